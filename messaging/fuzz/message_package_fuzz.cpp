// Message packages from a contact, unpacked by the main panel into the user settings folder.  Whatever the
// package holds and whatever a room's or department's package is called, no file appears outside the
// settings folder, no file there is replaced, and no package file of a fixed name stays behind.
// The input: byte 0 picks the kind (message, chat room, room, department), byte 1 is the length n of the
// package's name, the next n bytes are the name, and the rest is the package without its check word
// (SealedInput.h).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "FuzzModule.h"
#include "SealedInput.h"
#include "session/DisplayLock.h"
#include "session/FileEvent.h"
#include "win/path.h"
#include "win/textfield.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSettings[] = "C:\\ChatSet\\";
constexpr char kPeerAddress[] = "10.0.0.2:4000";
constexpr int kKinds[] = {kFileEventMessagePackage, kFileEventChatRoomPackage, kFileEventRoomPackage,
                          kFileEventDepartmentFile};
// Files that lie where entries are unpacked before each input, which must keep their bytes.
constexpr const char* kKeptFiles[] = {"C:\\ChatSet\\Orvik\\li\\a.png", "C:\\ChatSet\\Chat\\a.png",
                                     "C:\\ChatSet\\Chat\\接收的文件\\a.png"};
constexpr char kKeptBytes[] = "kept";
constexpr const char* kPackageNames[] = {"QQSendall.qtemp", "ChatSendall.qtemp", "MyChatall.ctemp"};

// The main panel with the settings folder and the contact who sends the packages.
CKivCtrlView& PanelWithSender() {
  static CKivCtrlView& panel = [] {
    FuzzModule().m_strUserSetPath = kSettings;
    CKivCtrlView* made = FuzzModule().GetQQDisplay(0);
    FRIEND_INFO contact;
    win::CopyToField(contact.szUserID, "li");
    contact.strNetAddress = kPeerAddress;
    CQQDisplayLock lock;
    made->m_contacts.Replace({contact});
    made->RebuildUserIndex();
    return std::ref(*made);
  }();
  return panel;
}

fs::path SettingsFolder() { return win::MapPath(kSettings); }

void PrepareSettingsFolder() {
  fs::remove_all(SettingsFolder());
  for (const char* kept : kKeptFiles) {
    const fs::path file = win::MapPath(kept);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << kKeptBytes;
  }
}

std::set<fs::path> FilesOutsideSettings() {
  std::set<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(zyltest::FuzzRoot())) {
    const auto relative = entry.path().lexically_relative(SettingsFolder());
    if (entry.is_regular_file() && (relative.empty() || *relative.begin() == "..")) files.insert(entry.path());
  }
  return files;
}

// Drops the messages the panel posted for its conversations.
void DropDeliveredMessages(CKivCtrlView& panel) {
  MSG posted{};
  while (::PeekMessageA(&posted, panel.GetSafeHwnd(), CKivCtrlView::kMsgIncomingMessage,
                        CKivCtrlView::kMsgIncomingMessage, PM_REMOVE))
    delete reinterpret_cast<QQMsg*>(posted.wParam);
}

}  // namespace

ZYL_FUZZ_TARGET(message_package)(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size < 2u + data[1]) return 0;
  CKivCtrlView& panel = PanelWithSender();
  PrepareSettingsFolder();
  const std::set<fs::path> outsideBefore = FilesOutsideSettings();

  const std::string package = SealedInput(zyltest::FuzzText({data + 2 + data[1], size - 2 - data[1]}));
  auto* event = new FILE_EVENT;
  event->strPeerAddress = kPeerAddress;
  event->strFilePath = CString(zyltest::FuzzText({data + 2, data[1]}));
  event->pData = new BYTE[package.size()];
  std::copy(package.begin(), package.end(), event->pData);
  event->nLength = static_cast<int>(package.size());
  panel.SendMessage(CKivCtrlView::kMsgHeadCmdEvent, reinterpret_cast<WPARAM>(event), kKinds[data[0] % 4]);
  DropDeliveredMessages(panel);

  zyltest::FuzzRequire(FilesOutsideSettings() == outsideBefore, "nothing is written outside the settings folder");
  for (const char* kept : kKeptFiles) {
    std::ifstream file(win::MapPath(kept), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    zyltest::FuzzRequire(bytes == kKeptBytes, "no file is replaced");
  }
  for (const auto& entry : fs::recursive_directory_iterator(SettingsFolder()))
    for (const char* name : kPackageNames)
      zyltest::FuzzRequire(entry.path().filename() != name, "the package file is removed");
  return 0;
}
