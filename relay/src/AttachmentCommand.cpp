// Command 2: an attachment downloaded from a web address into a local folder.
#include "AttachmentUrl.h"
#include "CommandSupport.h"
#include "PayloadRecord.h"
#include "RelayLog.h"
#include "net/HttpDownload.h"
#include "win/gbk.h"

namespace {

constexpr std::size_t kDownloadRecordSize = 1024;
constexpr std::size_t kUrlOffset = 0, kUrlWidth = 512, kFolderOffset = 512, kFolderWidth = 512;

std::string FailureReason(int result) {
  switch (result) {
    case CHttpDownload::kDownloadSourceFailed:
      return "：找不到源文件";
    case CHttpDownload::kDownloadLocalFailed:
      return "：本地更新失败";
    case CHttpDownload::kDownloadAborted:
      return "：用户中断";
    default:
      return "";
  }
}

// Which bound of the download ended it, for the log.
std::string LimitNote(CHttpDownload::Limit limit) {
  switch (limit) {
    case CHttpDownload::Limit::Deadline:
      return " (its deadline)";
    case CHttpDownload::Limit::LowSpeed:
      return " (too slow)";
    case CHttpDownload::Limit::Size:
      return " (too large)";
    case CHttpDownload::Limit::None:
      break;
  }
  return "";
}

}  // namespace

void CMsgTransmitter::DownloadAttachment(HWND requester, std::span<const BYTE> payload) {
  if (payload.empty()) return;
  const PayloadRecord record(payload, kDownloadRecordSize);
  const std::string url = record.Text(kUrlOffset, kUrlWidth);
  const std::string folder = record.Text(kFolderOffset, kFolderWidth);
  if (url.empty() || folder.empty()) {
    return Reply(requester, kCmdDownloadAttachment, "下载文件失败：附件网址或本地地址为空！", true);
  }
  // The name comes from outside: it must name a file inside the folder, whatever its escapes decode to.
  const std::string name = AttachmentFileName(url);
  if (!IsSafeAttachmentName(name) || win::EndsWithLoneLeadByte(folder)) {
    relaylog::Info("attachment refused: its file name would not stay inside the folder");
    return Reply(requester, kCmdDownloadAttachment, "下载文件失败" + FailureReason(CHttpDownload::kDownloadLocalFailed),
                 true);
  }
  const std::string localPath = folder + "\\" + name;
  CHttpDownload download;
  HttpDownloadSettings& settings = download.Settings();
  settings.connectTimeout = settings.receiveTimeout = settings.sendTimeout = settings.lookupTimeout =
      m_settings.downloadTimeoutMs;
  // The download holds the one dispatch: bounded as a whole and by its pace, so that a server that drips
  // holds no one's mail for long.
  settings.totalTimeout = m_settings.downloadDeadlineMs;
  settings.lowSpeedLimit = m_settings.downloadLowSpeedBytes;
  settings.lowSpeedTime = m_settings.downloadLowSpeedMs;
  const int result = download.Download(url, localPath, FALSE);
  if (result != CHttpDownload::kDownloadDone)
    relaylog::Info("attachment download failed: result " + std::to_string(result) + LimitNote(download.LimitReached()));
  Reply(requester, kCmdDownloadAttachment,
        result == CHttpDownload::kDownloadDone ? TransmitAnswer{localPath, false}
                                               : TransmitAnswer{"下载文件失败" + FailureReason(result), true});
}
