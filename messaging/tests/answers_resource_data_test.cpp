// What other modules get from the messaging module by its registered name.
#include <cstring>
#include <filesystem>

#include "answers_test_support.h"
#include "core/ResourceData.h"
#include "panel/ZylWndQorQQStatus.h"
#include "session/DisplayLock.h"
#include "zylfc/HostRegistrations.h"

namespace {

LONG AskMurmelo(int code, WPARAM wParam = 0, LPARAM lParam = 0, char* buffer = nullptr, int length = 0,
                char** out = nullptr) {
  return CZylDataChannelCtrl::GetResourceData("Murmelo", code, wParam, lParam, buffer, length, out);
}

// Taking the argument by value lets a literal such as "li<u1>;" decay to a pointer, which the cast
// to an integer needs.
template <class Text>
WPARAM TextArg(Text text) {
  return reinterpret_cast<WPARAM>(text);
}

TEST_F(AnswersTest, UnknownCodeDoesNothing) {
  char buffer[8] = "keep";
  // out starts at a known non-null address, so a handler that cleared or replaced it would fail
  // the last check.
  char* out = buffer;
  EXPECT_EQ(AskMurmelo(0x30003099, 1, 2, buffer, sizeof buffer, &out), 1);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(out, buffer);
}

// The tables handed out stay as they were when asked, until the same code is asked again.
TEST_F(AnswersTest, TablesAreHandedOutAsCopies) {
  // A non-null start value, never dereferenced: finding null afterwards proves that the call
  // itself wrote it for an empty table.
  char* out = reinterpret_cast<char*>(1);
  EXPECT_EQ(AskMurmelo(murmelo::kDataContactTable, 0, 0, nullptr, 0, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(AskMurmelo(murmelo::kDataGroupTable, 0, 0, nullptr, 0, &out), 0);
  EXPECT_EQ(out, nullptr);

  SetContacts({ContactRow("u1"), ContactRow("u2")});
  // The return value is the number of rows behind out. It is asserted, not just expected, because
  // two rows are read through the pointer below.
  ASSERT_EQ(AskMurmelo(murmelo::kDataContactTable, 0, 0, nullptr, 0, &out), 2);
  const auto* rows = reinterpret_cast<const FRIEND_INFO*>(out);
  // The table is replaced while rows still points at the first answer; a pointer into the live
  // table would now show u3 or storage that is gone.
  SetContacts({ContactRow("u3")});
  EXPECT_STREQ(rows[0].szUserID, "u1");
  EXPECT_STREQ(rows[1].szUserID, "u2");
  ASSERT_EQ(AskMurmelo(murmelo::kDataContactTable, 0, 0, nullptr, 0, &out), 1);
  EXPECT_STREQ(reinterpret_cast<const FRIEND_INFO*>(out)->szUserID, "u3");

  GROUP_INFO group;
  group.strName = "营业部";
  panel_->m_groups.Replace({group});
  ASSERT_EQ(AskMurmelo(murmelo::kDataGroupTable, 0, 0, nullptr, 0, &out), 1);
  EXPECT_EQ(reinterpret_cast<const GROUP_INFO*>(out)->strName, "营业部");
}

TEST_F(AnswersTest, OwnFacePath) {
  const std::string config = "C:\\ZylQor\\zylconfig\\qqconfig\\";
  // Face numbers count from 0 and file names from 1, so face 3 asks for 4-1.bmp. It is the one
  // picture written here, so the other numbers fall back to 1-1.bmp, and the fallback path is
  // given without that file having been made by the test.
  WriteSolidBmp(faceFolder_ / "4-1.bmp", 32, RGB(1, 2, 3));
  const struct {
    std::int64_t face;
    std::string path;
  } cases[] = {{3, config + "face\\4-1.bmp"},
               {10, config + "face\\1-1.bmp"},  // no such file
               {86, config + "face\\1-1.bmp"},
               {-1, config + "face\\1-1.bmp"},
               {85, config + "face\\1-1.bmp"}};  // no own picture yet
  for (const auto& c : cases) {
    panel_->m_myInfo.nFace = c.face;
    // Cleared anew for each case, so a path left by the case before cannot pass for an answer.
    char buffer[260] = {};
    EXPECT_EQ(AskMurmelo(murmelo::kDataOwnFace, 0, 0, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer, c.path) << c.face;
  }
  const CString ownPicture =
      CString(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)) + "\\face1.bmp";
  WriteSolidBmp(win::MapPathForCreate(ownPicture.GetString()), 32, RGB(1, 2, 3));
  // The same number 85 as in the last case above; only the file face1.bmp in the user's data
  // folder is new, and it alone turns the answer from the fallback to the own picture.
  panel_->m_myInfo.nFace = 85;
  char buffer[260] = {};
  AskMurmelo(murmelo::kDataOwnFace, 0, 0, buffer, sizeof buffer);
  EXPECT_EQ(buffer, ownPicture);
}

TEST_F(AnswersTest, OwnFacePathIsCutToTheBufferAndNeedsALength) {
  panel_->m_myInfo.nFace = 86;
  char buffer[12];
  // Filled without a NUL so that each byte the call writes can be told from one it left alone.
  std::memset(buffer, 'x', sizeof buffer);
  AskMurmelo(murmelo::kDataOwnFace, 0, 0, buffer, 0);
  EXPECT_EQ(buffer[0], 'x') << "nothing without a positive length";
  AskMurmelo(murmelo::kDataOwnFace, 0, 0, buffer, -5);
  EXPECT_EQ(buffer[0], 'x');
  // A length of 8 counts the closing NUL: seven characters of the path, "C:\\ZylQ" as written in
  // the source, then the NUL in buffer[7]. buffer[8] is the first byte outside and must keep its
  // x.
  AskMurmelo(murmelo::kDataOwnFace, 0, 0, buffer, 8);
  EXPECT_STREQ(buffer, "C:\\ZylQ");
  EXPECT_EQ(buffer[8], 'x');
}

TEST_F(AnswersTest, OptionBits) {
  // Bit 129 is kept in m_nRefGroupFlags as bit 129 - 128 = 1, which the check on that field below
  // spells out. The call answers 1 for the refused bits too, so the return value does not tell
  // whether a bit was taken; only the fields do.
  EXPECT_EQ(AskMurmelo(murmelo::kDataOptionBit, 129, 1), 1);
  EXPECT_TRUE(panel_->IsOptionBitSet(129));
  EXPECT_EQ(AskMurmelo(murmelo::kDataOptionBit, 130, 1), 1);
  EXPECT_EQ(AskMurmelo(murmelo::kDataOptionBit, static_cast<WPARAM>(-1), 1), 1);
  EXPECT_EQ(panel_->m_nOptionBits, 0u);
  EXPECT_EQ(panel_->m_nRefGroupFlags, 1u << 1) << "bit 130 and above refused";
  AskMurmelo(murmelo::kDataOptionBit, 129, 0);
  EXPECT_FALSE(panel_->IsOptionBitSet(129));
}

TEST_F(AnswersTest, SwitchingTheConnectionQueuesTheLoginAndRestartsTheNotices) {
  const struct {
    WPARAM mode;
    int status;
  } cases[] = {{5, kFriendAway}, {murmelo::kSwitchHidden, kFriendHidden}, {murmelo::kSwitchOnline, kFriendOnline}};
  for (const auto& c : cases) {
    // Put back before each case: mode 5 leaves the status as it is, which shows only if the
    // starting value is known and is not what the two other modes set.
    panel_->m_myInfo.nStatus = kFriendAway;
    EXPECT_EQ(AskMurmelo(murmelo::kDataSwitchConnection, c.mode), 1);
    EXPECT_EQ(panel_->m_myInfo.nStatus, c.status) << c.mode;
    EXPECT_EQ(TakeAll(CKivCtrlView::kMsgAppLogin).size(), 1u) << c.mode;
  }
  panel_->m_lstNotices = {"通知"};
  // No timer is set in this test, so a tick here proves that the switch started the notice timer.
  EXPECT_TRUE(TimerFires(CKivCtrlView::kTimerNotices, CKivCtrlView::kNoticesMs));
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"通知"});
}

TEST_F(AnswersTest, TheForumViewIsActivatedAndTheStatusWindowShownOrHidden) {
  EXPECT_EQ(AskMurmelo(murmelo::kDataActivateForum), 1);
  EXPECT_EQ(zylfc::ActiveZylViewId(), 3023) << "the forum view";
  EXPECT_TRUE(CZylDataChannelCtrl::GetZylView(3023)->IsWindowVisible());
  ASSERT_NE(resource_->m_pStatusWnd, nullptr);
  // Hidden, shown and hidden again, so that both directions are seen whatever state the window
  // began in.
  for (const LPARAM show : {0, 1, 0}) {
    EXPECT_EQ(AskMurmelo(murmelo::kDataShowStatusWindow, 0, show), 1);
    EXPECT_EQ(resource_->m_pStatusWnd->IsWindowVisible() != FALSE, show != 0) << show;
  }
}

TEST_F(AnswersTest, RootCategoriesAreAskedOnlyWithARootCategory) {
  AnswerRequests({"InfoSort!GetChildren"});
  EXPECT_EQ(AskMurmelo(murmelo::kDataRootCategories), 0);
  panel_->m_strRootSortID = "S01";
  EXPECT_EQ(AskMurmelo(murmelo::kDataRootCategories), 1);
  // One request after two calls: the first call, made while m_strRootSortID was empty, answered 0
  // and sent nothing. The rights inside CheckRight travel as escaped text, not as child elements.
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0],
            "InfoSort!GetChildren <Business><InfoSort><InfoSortID>S01</InfoSortID><ObjectID>Bulletin</ObjectID>"
            "</InfoSort><CheckRight>&lt;CanSee&gt;true&lt;/CanSee&gt;&lt;Reserved1&gt;true&lt;/Reserved1&gt;"
            "&lt;CanCommit&gt;true&lt;/CanCommit&gt;&lt;CanManage&gt;true&lt;/CanManage&gt;&lt;CanRead&gt;true"
            "&lt;/CanRead&gt;</CheckRight></Business>");
}

TEST_F(AnswersTest, ComposeGoesToTheMailModule) {
  EXPECT_EQ(AskMurmelo(murmelo::kDataCompose, TextArg("li<u1>;"), 0), 1);
  ASSERT_EQ(mail_->calls.size(), 1u);
  EXPECT_EQ(mail_->calls[0].code, CMailModuleStub::kCompose);
}

TEST_F(ContactCyclesTest, TextsAndCommandsToPeers) {
  // The user u2 has two rows, the first without an address. Sending to him reaches nobody, because
  // only a user's first row is looked at and the address in the second is not tried.
  SetContacts({ContactRow("u1", 1, "10.0.0.2:1"), ContactRow("u2", 1, ""), ContactRow("u2", 2, "10.0.0.3:1")});
  char empty[] = "";
  char hello[] = "你好";
  const struct {
    const char* label;
    int code;
    const char* target;
    LPARAM lParam;
    char* text;
    std::vector<int> heard;
    int command;
  } cases[] = {
      {"empty text sends the command", murmelo::kDataSendToAddress, "10.0.0.2:1", 265, empty, {1, 0}, 265},
      {"no text sends the command", murmelo::kDataSendToAddress, "10.0.0.2:1", 263, nullptr, {1, 0}, 263},
      {"a text goes as type 31", murmelo::kDataSendToAddress, "10.0.0.2:1", 265, hello, {1, 0}, 31},
      {"no address", murmelo::kDataSendToAddress, "", 265, empty, {0, 0}, 0},
      {"user's first row", murmelo::kDataSendToUser, "u1", 270, hello, {1, 0}, 270},
      {"first row without an address", murmelo::kDataSendToUser, "u2", 265, empty, {0, 0}, 0},
      {"unknown user", murmelo::kDataSendToUser, "nobody", 265, empty, {0, 0}, 0},
  };
  int total = 0;
  for (const auto& c : cases) {
    // The peers' counters run on through all cases, so a case is judged by the difference between
    // before and after. total is the sum of commands expected so far and is what Heard is given.
    const std::vector<int> before = Heard(total);
    EXPECT_EQ(AskMurmelo(c.code, TextArg(c.target), c.lParam, c.text, 0), 1);
    for (int n : c.heard) total += n;
    std::vector<int> heard = Heard(total);
    for (std::size_t i = 0; i < c.heard.size(); ++i) EXPECT_EQ(heard[i] - before[i], c.heard[i]) << c.label;
    // A 0 marks the cases in which nothing is sent; the peer then still holds the command of an
    // earlier case, so there is nothing to compare.
    if (c.command) {
      EXPECT_EQ(peers_[0]->m_lastCommand, c.command) << c.label;
    }
  }
  // A null target is answered with 1 like the others, both for an address and for a user.
  EXPECT_EQ(AskMurmelo(murmelo::kDataSendToAddress, 0, 265, empty, 0), 1);
  EXPECT_EQ(AskMurmelo(murmelo::kDataSendToUser, 0, 265, empty, 0), 1);
}

}  // namespace
