// The option store of CZylQorQQBaseFunction: the option record and the automatic-reply texts of the user
// whose folder KivDB_setDir named.
#include <mutex>

#include "QikCodec.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/textfield.h"

namespace {

using ticklon::QikKind;
using ticklon::QikReader;
using ticklon::QikWriter;

constexpr char kOptionsFileName[] = "KivOption.Qik";
constexpr char kAutoReplyFileName[] = "KivAutoReply.Qik";

// One record: the option word, the automatic-reply text, the two numbers.
constexpr QikKind kOptionsFile{"KOPT", 1, 3, 1, QQOption::kAutoReplySize - 1};
// One text a record.
constexpr QikKind kAutoReplyFile{"KARP", CZylQorQQBaseFunction::kMaxAutoReplies, 0, 1,
                                 CZylQorQQBaseFunction::kMaxAutoReplyBytes};

// The store's folder; the lock also keeps two saves of one file from crossing.
std::mutex g_storeLock;
CString g_storeFolder;

// ReverseFind walks whole characters, so the second byte of a double-byte name is never taken for a "\".
CString StoreFilePath(LPCSTR fileName) {
  const int last = g_storeFolder.GetLength() - 1;
  const bool endsWithSeparator = g_storeFolder.ReverseFind('\\') == last || g_storeFolder.ReverseFind('/') == last;
  return g_storeFolder + (endsWithSeparator ? "" : "\\") + fileName;
}

// The reply text goes into a NUL-terminated field, so a NUL inside it is damage.
bool ReadOptions(QikReader& reader, QQOption& options) {
  std::int32_t word = 0;
  CString reply;
  if (!reader.Number(word) || !reader.Text(reply) || !reader.Number(options.nValue1) ||
      !reader.Number(options.nValue2)) {
    return false;
  }
  const std::string_view replyBytes(reply.GetString(), static_cast<std::size_t>(reply.GetLength()));
  if (replyBytes.find('\0') != std::string_view::npos) return false;
  options.dwOptions = static_cast<DWORD>(word);
  win::CopyToField(options.szAutoReply, replyBytes);
  return true;
}

// The reply text up to its NUL, cut at a character boundary to what a loaded record's field holds.
bool WriteOptions(QikWriter& writer, const QQOption& options) {
  const std::string reply = win::FieldText(options.szAutoReply);
  writer.Number(static_cast<std::int32_t>(options.dwOptions));
  const bool replyFits = writer.Text(CString(win::CutAtCharBoundary(reply, kOptionsFile.maxTextBytes)));
  writer.Number(options.nValue1);
  writer.Number(options.nValue2);
  return replyFits;
}

bool ReadAutoReply(QikReader& reader, CString& text) { return reader.Text(text); }
bool WriteAutoReply(QikWriter& writer, const CString& text) { return writer.Text(text); }

}  // namespace

void CZylQorQQBaseFunction::KivDB_setDir(LPCSTR folder) {
  const std::lock_guard lock(g_storeLock);
  g_storeFolder = folder;
}

QikFileResult CZylQorQQBaseFunction::KivDB_saveOptions(const QQOption& options, int) {
  const std::lock_guard lock(g_storeLock);
  if (g_storeFolder.IsEmpty()) return QikFileResult::NoFolder;
  return ticklon::WriteRecordFile(StoreFilePath(kOptionsFileName), kOptionsFile, std::span(&options, 1),
                                  WriteOptions);
}

QikFileResult CZylQorQQBaseFunction::KivDB_loadOptions(QQOption& options) {
  const std::lock_guard lock(g_storeLock);
  if (g_storeFolder.IsEmpty()) return QikFileResult::NoFolder;
  std::vector<QQOption> stored;
  const QikFileResult result = ticklon::ReadRecordFile(StoreFilePath(kOptionsFileName), kOptionsFile, stored,
                                                       ReadOptions);
  if (result != QikFileResult::Ok) return result;
  if (stored.size() != 1) return QikFileResult::Damaged;
  options = stored.front();
  return QikFileResult::Ok;
}

QikFileResult CZylQorQQBaseFunction::KivDB_saveAutoReply(const std::vector<CString>& texts, int) {
  const std::lock_guard lock(g_storeLock);
  if (g_storeFolder.IsEmpty()) return QikFileResult::NoFolder;
  return ticklon::WriteRecordFile(StoreFilePath(kAutoReplyFileName), kAutoReplyFile, std::span(texts),
                                  WriteAutoReply);
}

QikFileResult CZylQorQQBaseFunction::KivDB_loadAutoReply(std::vector<CString>& texts) {
  const std::lock_guard lock(g_storeLock);
  texts.clear();
  if (g_storeFolder.IsEmpty()) return QikFileResult::NoFolder;
  return ticklon::ReadRecordFile(StoreFilePath(kAutoReplyFileName), kAutoReplyFile, texts, ReadAutoReply);
}
