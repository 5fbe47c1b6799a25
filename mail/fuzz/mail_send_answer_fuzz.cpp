// The mail send dialog's relay answers as they arrive: the dialog runs (without its modal loop) in the mode
// the first byte chooses, attachment mode over a file of the size the next three bytes give; the rest is a
// sequence of arrivals, each a 16-bit little-endian length and that many bytes handed to the dialog as one
// WM_COPYDATA, after which 10 ms of platform time pass.  Whatever arrives, the dialog has at most one packet
// out, every chunk it sends lies within the file and names the file the service created, and a server file
// name it gives back fits the name field.
#include <cstdint>
#include <string>
#include <string_view>

#include "compose/SendDtDlg.h"
#include "core/ModuleResources.h"
#include "core/PostwickResource.h"
#include "ticklon/TransmitPacket.h"
#include "win/clock.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/FuzzSupport.h"
#include "zyltest/RelayStandIn.h"

namespace {

constexpr char kFilePath[] = "C:\\attachment.bin";
constexpr std::size_t kModeBytes = 4;
constexpr int kMaxFileSize = 3 * CSendDtDlg::kChunkSize;
constexpr std::uint64_t kStepMs = CSendDtDlg::kChunkDelayMs;
constexpr std::size_t kHeader = kTransmitHeaderSize;
constexpr std::size_t kChunkNameOffset = kHeader + 16, kChunkNameWidth = 256;
constexpr std::size_t kChunkLengthOffset = kHeader + 102672;
constexpr std::size_t kChunkFileOffsetOffset = kHeader + 102676;

struct World {
  World() : clock(win::UseManualClock()) {
    resource.m_strUserID = "001001000001";
    resource.m_strMailServiceUrl = "http://127.0.0.1/EmailInfo.asmx";
  }
  win::ManualClock& clock;
  CRelayStandIn relay;
  CPostwickResource resource;
};

std::string FieldText(const std::vector<BYTE>& packet, std::size_t offset, std::size_t width) {
  const auto* field = reinterpret_cast<const char*>(packet.data() + offset);
  return std::string(field, strnlen(field, width));
}

void CheckChunks(const CRelayStandIn& relay, int fileSize, const CString& serverName) {
  for (const std::vector<BYTE>& packet : relay.packets) {
    if (ReadTransmitHeader(packet).nCommand != kCmdAppendFile) continue;
    const std::int32_t length = ReadInt32(packet, kChunkLengthOffset);
    const std::int32_t offset = ReadInt32(packet, kChunkFileOffsetOffset);
    zyltest::FuzzRequire(length > 0 && length <= CSendDtDlg::kChunkSize, "a chunk holds 1 to 102400 bytes");
    zyltest::FuzzRequire(offset >= 0 && offset + length <= fileSize, "a chunk lies within the file");
    if (!serverName.IsEmpty())
      zyltest::FuzzRequire(FieldText(packet, kChunkNameOffset, kChunkNameWidth) == serverName.GetString(),
                           "every chunk names the file the service created");
  }
}

}  // namespace

ZYL_FUZZ_TARGET(mail_send_answer)(const std::uint8_t* data, std::size_t size) {
  static World world;
  if (size < kModeBytes) return 0;
  win::UiDriver::Instance().Reset();
  zylfc::ClearNotices();
  world.relay.packets.clear();

  const bool bodyMode = data[0] & 1;
  const int fileSize = (data[1] | data[2] << 8 | data[3] << 16) % (kMaxFileSize + 1);
  const postwick::ModuleResourceScope resources;
  CSendDtDlg dialog;
  if (bodyMode) {
    dialog.m_nMode = CSendDtDlg::kModeBody;
    dialog.m_strSubject = "subject";
    dialog.m_strBody = "<p>body</p>";
  } else {
    zyltest::WriteFuzzFile(kFilePath, std::string(static_cast<std::size_t>(fileSize), 'a'));
    dialog.m_strPath = kFilePath;
  }
  zyltest::FuzzRequire(dialog.Create(CSendDtDlg::kTemplateId), "the dialog is made");

  const auto arrive = [&](zyltest::FuzzBytes answer) {
    world.relay.Deliver(dialog.GetSafeHwnd(), answer);
    win::PumpMessages();
    world.clock.Advance(kStepMs);
    win::PumpMessages();
  };
  const std::size_t arrivals = zyltest::ForEachFuzzArrival(zyltest::FuzzBytes(data, size).subspan(kModeBytes), arrive);
  zyltest::FuzzRequire(world.relay.packets.size() <= arrivals + 1, "one packet out at a time");
  const CString serverName = dialog.m_strServerFileName;
  zyltest::FuzzRequire(serverName.GetLength() < static_cast<int>(kChunkNameWidth), "a server name fits its field");
  if (!bodyMode) CheckChunks(world.relay, fileSize, serverName);
  dialog.DestroyWindow();
  return 0;
}
