// A "FindFriend" answer from the server read into the found-user row: there is one row exactly when the
// answer names a friend, its id ends inside its field, its birthday keeps at most ten bytes and its status
// is one of the four.
#include <cstring>

#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "zylfc/ClntRequest.h"
#include "zyltest/FuzzSupport.h"

namespace {

class AnswerReader : public CKivNetSession {
 public:
  ~AnswerReader() override { SetNetFrameQQToNull(); }
  int OnReceiveFile(CString, CString, CString) override { return 0; }
  void OnHeadCmd(int, LPCSTR, BYTE*, UINT) override {}
  void OnUserOnline(LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, int) override {}
  void OnFriendRequest(LPCSTR, LPCSTR, LPCSTR) override {}
  void OnMessage(QQMsg*, int) override {}
  void AddUserToTree(LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int) override {}
  void OpenContact(int) override {}
};

}  // namespace

ZYL_FUZZ_TARGET(find_friend_answer)(const std::uint8_t* data, std::size_t size) {
  // Made once and never destroyed: its windows belong to a thread queue that is gone at exit.
  static AnswerReader& session = *new AnswerReader;
  const auto answer = CResponse::CreateFromXML("FindFriend", CString(zyltest::FuzzText({data, size})));
  const bool read = session.ReadFindFriend(answer.get());
  CQQDisplayLock lock;
  zyltest::FuzzRequire(session.m_foundUser.GetCount() == (read ? 1 : 0), "one row exactly when read");
  if (!read) return 0;
  const FRIEND_INFO& row = session.m_foundUser.Rows().front();
  zyltest::FuzzRequire(std::memchr(row.szUserID, '\0', sizeof row.szUserID) != nullptr, "the id ends in its field");
  zyltest::FuzzRequire(row.strBirthday.GetLength() <= 10, "the birthday keeps its date");
  zyltest::FuzzRequire(row.nStatus >= kFriendOnline && row.nStatus <= kFriendHidden, "a known status");
  return 0;
}
