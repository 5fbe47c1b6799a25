// The relay's list of offline records (command 513) read by the main panel: whatever the answer, every
// announcement names a contact of the table and carries its user id, and there are no more announcements than
// the answer has rows.
#include <functional>
#include <iterator>
#include <string_view>
#include <vector>

#include "FuzzModule.h"
#include "core/SystemMessages.h"
#include "session/DisplayLock.h"
#include "win/textfield.h"
#include "zylfc/HostRegistrations.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr const char* kContactIds[] = {"001001000002", "001001000003"};

// The main panel, with the own user and two contacts, the second with its own message sound.
CKivCtrlView& PanelWithTwoContacts() {
  static CKivCtrlView& panel = [] {
    CKivCtrlView* made = FuzzModule().GetQQDisplay(0);
    made->m_myInfo.strUserID = "001001000001";
    std::vector<FRIEND_INFO> rows(std::size(kContactIds));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      win::CopyToField(rows[i].szUserID, kContactIds[i]);
      rows[i].strNickname = kContactIds[i];
    }
    rows[1].dwOptions = 0x4;
    rows[1].strMessageSound = "ding.wav";
    CQQDisplayLock lock;
    made->m_contacts.Replace(rows);
    made->RebuildUserIndex();
    return std::ref(*made);
  }();
  return panel;
}

bool IsContact(const CString& userId) {
  for (const char* id : kContactIds)
    if (userId == id) return true;
  return false;
}

}  // namespace

ZYL_FUZZ_TARGET(offline_list_answer)(const std::uint8_t* data, std::size_t size) {
  CKivCtrlView& panel = PanelWithTwoContacts();
  const std::string_view text = zyltest::FuzzText({data, size});
  panel.ReadOfflineList(CString(text), 0);
  std::size_t announced = 0;
  for (const zylfc::WaitingSystemMessage& waiting : zylfc::WaitingSystemMessages()) {
    if (waiting.name != murmelo::kMsgConversation) continue;
    ++announced;
    const auto& notice = *reinterpret_cast<const QQMsg*>(waiting.wParam);
    zyltest::FuzzRequire(IsContact(notice.strUserID), "only contacts are announced");
    zyltest::FuzzRequire(waiting.soundFile.empty() == (notice.strUserID != kContactIds[1]),
                         "the sound only of the contact that has its option");
    zylfc::WithdrawSystemMessage(waiting.name, waiting.number);
  }
  zyltest::FuzzRequire(announced <= zyltest::CountOccurrences(text, "OutLineInfo"),
                       "one announcement at most per row");
  return 0;
}
