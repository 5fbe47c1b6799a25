// The history download dialog: its requests and how it reads the answers (HistoryMailRelay), and the dialog
// itself run modally through the UI driver under a logged-in module, with the relay stand-in keeping what it
// sends and each answer handed to the dialog as the relay would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ado/AdoConnection.h"
#include "core/ModuleResources.h"
#include "frame/DownHistroryMailDlg.h"
#include "frame/HistoryMailRelay.h"
#include "frame/MailCommandIds.h"
#include "mail_element_support.h"
#include "postwick_test_support.h"
#include "store/MailQuery.h"
#include "ticklon/TransmitPacket.h"
#include "views/ZylMailInfoView.h"
#include "win/button.h"
#include "win/copydata.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"

namespace {

using namespace postwick;
using namespace postwick_test;
using Dlg = CDownHistroryMailDlg;

// The text of a fixed-width field, without the padding behind it: a 64-byte field that holds T0KEN
// compares equal to those five characters.
std::string FieldAt(const std::vector<BYTE>& packet, std::size_t offset, std::size_t width) {
  return win::FieldText(reinterpret_cast<const char*>(packet.data() + offset), width);
}

// Copies the packet out, so the bytes outlive the temporary request they are usually taken from.
std::vector<BYTE> Bytes(const RelayRequest& request) {
  return {request.packet.get(), request.packet.get() + request.length};
}

// Pins the packet layout byte by byte: the header fills the first 20 bytes, then come the user id
// (16), the token (64) and the two times (20 each), which makes 20 + 16 + 64 + 20 + 20 = 140.
TEST(HistoryMailRelayTest, RequestsCarryTheirFieldsAtTheirOffsets) {
  const std::vector<BYTE> list = Bytes(HistoryListRequest(kUserId, "T0KEN", "2026-01-01 00:00:00", "2026-01-02 23:59:59"));
  ASSERT_EQ(list.size(), 140u);
  EXPECT_EQ(ReadTransmitHeader(list).nCommand, kCmdGetHistoryMailByTime);
  EXPECT_EQ(ReadTransmitHeader(list).nTotalLength, 140);
  EXPECT_EQ(FieldAt(list, 20, 16), kUserId);
  EXPECT_EQ(FieldAt(list, 36, 64), "T0KEN");
  EXPECT_EQ(FieldAt(list, 100, 20), "2026-01-01 00:00:00");
  EXPECT_EQ(FieldAt(list, 120, 20), "2026-01-02 23:59:59");

  // The request for one mail shares the layout up to offset 100, where a 4-byte mail id replaces
  // the two times, hence 104 bytes.
  const std::vector<BYTE> mail = Bytes(HistoryMailRequest(kUserId, "T0KEN", 70001));
  ASSERT_EQ(mail.size(), 104u);
  EXPECT_EQ(ReadTransmitHeader(mail).nCommand, kCmdGetHistoryMailInfo);
  EXPECT_EQ(FieldAt(mail, 36, 64), "T0KEN");
  EXPECT_EQ(ReadInt32(mail, 100), 70001);
}

// A field keeps one byte less than its width for text, so 80 characters of token become 63 and 30
// of time become 19. The user id has room for 15 bytes: the 14 digits fit, but the two-byte
// character after them would be split, so it is dropped whole rather than leaving half of it.
TEST(HistoryMailRelayTest, OverlongTextsAreCutToTheirFieldsAtACharacterBoundary) {
  const std::string longId = std::string(14, '1') + "\xD6\xD0";  // 16 bytes: the character does not fit
  const std::vector<BYTE> list = Bytes(HistoryListRequest(longId.c_str(), std::string(80, 't').c_str(),
                                                          std::string(30, '1').c_str(), "end"));
  EXPECT_EQ(FieldAt(list, 20, 16), std::string(14, '1'));
  EXPECT_EQ(FieldAt(list, 36, 64), std::string(63, 't'));
  EXPECT_EQ(FieldAt(list, 100, 20), std::string(19, '1'));
  EXPECT_EQ(FieldAt(list, 120, 20), "end");
}

// A time is rewritten only when it starts with a complete, valid date and time of 19 characters.
// What follows those, a fraction or a zone offset, is dropped without shifting the hour: 08:15
// with +08:00 stays 08:15. Anything else comes back unchanged instead of being emptied, so a
// strange time from the service still shows.
TEST(HistoryMailRelayTest, ServiceTimesBecomeStoreTimes) {
  const struct {
    const char* time;
    const char* stored;
  } cases[] = {
      {"2026-01-01T08:15:00", "2026-01-01 08:15:00"},
      {"2026-01-01 08:15:00", "2026-01-01 08:15:00"},
      {"2026-01-01T08:15:00.1234567+08:00", "2026-01-01 08:15:00"},
      {"2026-01-01T08:15", "2026-01-01T08:15"},             // 16 characters: as it is
      {"2026-02-30T08:15:00", "2026-02-30T08:15:00"},       // no such day: as it is
      {"2026-01-01T24:00:00", "2026-01-01T24:00:00"},       // no such hour: as it is
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(FormatHistoryTime(c.time)), c.stored) << c.time;
}

// One mail as the service writes it. The body's markup is escaped, so the XML reader sees it as
// the text of ShortContent and not as child elements. The default time has the T form, which is
// why the rows and stored mails below show it with a space.
std::string MailElement(int id, std::string_view title, std::string_view time = "2026-01-01T08:15:00") {
  return Element("EmailInfo", Element("InfoID", std::to_string(id)) + Element("SendToID", kUserId) +
                                  SenderChildren() + Element("InputTime", time) + Element("Title", title) +
                                  Element("InfoSize", "2048") + Element("DtCount", "1") +
                                  Element("ShortContent", "&lt;p&gt;hello &lt;b&gt;you&lt;/b&gt;&lt;/p&gt;"));
}

// The body arrives once, as HTML; the plain text is derived from it by taking the tags out. The
// status text and the read mark are both set, since the store keeps them in separate columns.
TEST(HistoryMailRelayTest, AMailAnswerBecomesAReadMailOfNoFolder) {
  const HistoryMailAnswer answer = ReadHistoryMailAnswer(Element("NewDataSet", MailElement(701, "周报")).c_str());
  ASSERT_TRUE(answer.mail.has_value()) << answer.strError;
  const MailRecord& mail = *answer.mail;
  EXPECT_EQ(std::string(mail.strMsgId), "701");
  EXPECT_EQ(std::string(mail.strTo), kUserId);
  ExpectFromSender(mail);
  EXPECT_EQ(std::string(mail.strDate), "2026-01-01 08:15:00");
  EXPECT_EQ(std::string(mail.strSubject), "周报");
  EXPECT_EQ(std::string(mail.strContent), "<p>hello <b>you</b></p>");
  EXPECT_EQ(std::string(mail.strText), "hello you");
  EXPECT_EQ(mail.nSize, 2048);
  EXPECT_EQ(mail.nAttachCount, 1);
  EXPECT_EQ(std::string(mail.strStatus), "已读");
  EXPECT_EQ(mail.nRead, 1);
}

// The same texts go through both readers. The mail reader must give a reason whenever it gives no
// mail, because the dialog shows that reason to the user; of the list reader it is asked just that
// no entry comes out.
TEST(HistoryMailRelayTest, DocumentsWithoutAMailGiveTheReason) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no XML", "<NewDataSet><EmailInfo>"},
      {"empty", ""},
      {"no EmailInfo", Element("NewDataSet", Element("Other", "1"))},
      {"an id that is no number", Element("NewDataSet", Element("EmailInfo", Element("InfoID", "x1")))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HistoryMailAnswer answer = ReadHistoryMailAnswer(c.text.c_str());
    EXPECT_FALSE(answer.mail.has_value());
    EXPECT_FALSE(answer.strError.IsEmpty());
    EXPECT_FALSE(ReadHistoryListAnswer(c.text.c_str()).entries.size() > 0);
  }
}

// The middle element has an empty id. It is left out without an error, so one bad entry doesn't
// cost the user the rest of the list, and 5 and 7 keep their order.
TEST(HistoryMailRelayTest, TheListKeepsDocumentOrderAndSkipsIdsThatAreNoNumber) {
  const std::string text = Element("Answer", MailElement(5, "a") + Element("EmailInfo", Element("InfoID", "")) +
                                                 MailElement(7, "b", "2026-01-02 10:00:00"));
  const HistoryListAnswer answer = ReadHistoryListAnswer(text.c_str());
  EXPECT_TRUE(answer.strError.IsEmpty());
  ASSERT_EQ(answer.entries.size(), 2u);
  EXPECT_EQ(answer.entries[0].nInfoId, 5);
  EXPECT_EQ(std::string(answer.entries[0].strTitle), "a");
  EXPECT_EQ(answer.entries[1].nInfoId, 7);
  EXPECT_EQ(std::string(answer.entries[1].strTime), "2026-01-02 10:00:00");
}

// The time is set to 15:30 on purpose: a request that spans whole days shows that the dialog drops
// the time of day its date fields carry. The third member, the day of the week, stays 0.
SYSTEMTIME Day(WORD year, WORD month, WORD day) { return SYSTEMTIME{year, month, 0, day, 15, 30, 0, 0}; }

// The module under a host with the relay stand-in, logged in, the store open; the dialog made over the frame.
class HistoryDialogTest : public PostwickRootTest {
 protected:
  // The order matters: the module needs the host that the base class sets up, and the dialog needs
  // the module's frame. The packets sent up to the end of the login are thrown away, so that what
  // Sent reports afterwards comes from the dialog alone.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    driver_.Reset();
    module_ = std::make_unique<PostwickUnderHost>();
    frame_ = module_->Frame();
    ASSERT_TRUE(frame_ && frame_->m_pInfoView);
    ASSERT_TRUE(module_->LogIn());
    win::PumpMessages();
    module_->relay.packets.clear();
    dialog_ = std::make_unique<CDownHistroryMailDlg>(frame_);
  }
  // Takes things down in the reverse order, the dialog before the module that owns its parent
  // frame. Notices are recorded outside the fixture and would otherwise reach the next test.
  // Anything the driver still reports at Finish fails the test.
  void TearDown() override {
    dialog_.reset();
    module_.reset();
    zylfc::ClearNotices();
    EXPECT_TRUE(driver_.Finish().empty());
    PostwickRootTest::TearDown();
  }

  // DoModal returns only when the dialog closes, so the steps have to be handed to the driver
  // beforehand; they run inside the modal loop. A test may call this repeatedly on the same dialog
  // object.
  void Run(std::vector<win::UiStep> steps) {
    driver_.ExpectDialog(Dlg::kTemplateId, std::move(steps));
    const ModuleResourceScope resources;
    dialog_->DoModal();
  }

  // The dialog that is up: the test's own, or the one the frame made.
  static Dlg* ActiveDialog() { return dynamic_cast<Dlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())); }

  // The dates are captured by value because the step runs later, when the caller's variables may
  // be gone. It works on whichever dialog is up, so it also serves the one the frame makes.
  static win::UiStep Range(SYSTEMTIME start, SYSTEMTIME end) {
    return win::ui::Call([start, end] {
      ActiveDialog()->m_StartDate.SetTime(&start);
      ActiveDialog()->m_EndDate.SetTime(&end);
    });
  }
  // The relay's answer to the dialog that is up, as it answers: WM_COPYDATA with the whole packet.
  static win::UiStep Answer(int command, std::string text, bool failed = false) {
    return win::ui::Call([command, text, failed] {
      int length = 0;
      const auto packet = MakeAnswerPacket(command, text, failed, &length);
      // SendMessage returns after the dialog has handled the answer, so the packet needs to live
      // no longer than this lambda, and the step after this one sees the answer's full effect.
      COPYDATASTRUCT data{0, static_cast<DWORD>(length), packet.get()};
      ActiveDialog()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    });
  }
  // The check runs while Run is still on the stack, so it may capture the test's own locals by
  // reference.
  static win::UiStep Expect(std::function<void()> check) { return win::ui::Call(std::move(check)); }
  // A list answer of mails 301, 302 and 303.
  static win::UiStep ListOfThree() {
    // Given in ascending order, the list appears reversed in the dialog: row 0 is 303, row 1 is
    // 302 and row 2 is 301. The row numbers in the tests below rely on this.
    return Answer(kCmdGetHistoryMailByTime,
                  Element("NewDataSet", MailElement(301, "甲") + MailElement(302, "乙") + MailElement(303, "丙")));
  }

  // The packets sent since the last call: "135 <start>|<end>", "136:<id>".
  std::vector<std::string> Sent() {
    // A command other than the two of this dialog appears as its bare number, so an unexpected
    // packet breaks the comparison instead of going unseen.
    std::vector<std::string> sent;
    for (const std::vector<BYTE>& packet : module_->relay.packets) {
      const int command = ReadTransmitHeader(packet).nCommand;
      if (command == kCmdGetHistoryMailByTime)
        sent.push_back("135 " + FieldAt(packet, 100, 20) + "|" + FieldAt(packet, 120, 20));
      else if (command == kCmdGetHistoryMailInfo)
        sent.push_back("136:" + std::to_string(ReadInt32(packet, 100)));
      else
        sent.push_back(std::to_string(command));
    }
    // Emptied so that the next call reports just what was sent since; some steps call this merely
    // to discard the earlier requests.
    module_->relay.packets.clear();
    return sent;
  }

  // The rows as "title|time|id" with "+" before a checked one.
  std::vector<std::string> Rows() const {
    // Reads the fixture's own dialog, and so can't be used for the one the frame makes. The id
    // comes from the row's item data, which ties a row to its mail on the server.
    std::vector<std::string> rows;
    const CListCtrl& list = dialog_->m_HistoryList;
    for (int row = 0; row < list.GetItemCount(); ++row)
      rows.push_back((list.GetCheck(row) ? "+" : "") + std::string(list.GetItemText(row, Dlg::kTitleColumn)) + "|" +
                     std::string(list.GetItemText(row, Dlg::kTimeColumn)) + "|" +
                     std::to_string(static_cast<LONG_PTR>(list.GetItemData(row))));
    return rows;
  }
  bool Enabled(int id) const { return dialog_->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  std::string Text(int id) const {
    CString text;
    dialog_->GetDlgItemText(id, text);
    return std::string(text);
  }
  std::string Status() const { return Text(Dlg::kStatusTextId); }

  // The stored mails as "server id|subject|date|status|read|folder|content".
  std::vector<std::string> Stored() {
    std::vector<std::string> stored;
    MailDatabase& store = frame_->m_pInfoView->m_MailDb;
    // Ordered by the local id, so the result shows the order in which new mails were stored,
    // whatever their server ids. The query has finished and closed the file before LoadContent
    // opens it for each mail.
    for (MailRecord& mail : store.QueryMails("SELECT * FROM MailInfo ORDER BY MAIL_ID")) {
      store.LoadContent(mail);
      stored.push_back(std::string(mail.strMsgId) + "|" + std::string(mail.strSubject) + "|" +
                       std::string(mail.strDate) + "|" + std::string(mail.strStatus) + "|" +
                       std::to_string(mail.nRead != 0) + "|" + std::to_string(mail.nGroup) + "|" +
                       std::string(mail.strContent));
    }
    return stored;
  }
  void StoreMail(int serverId) {
    MailRecord mail;
    mail.strMsgId = CString(std::to_string(serverId));
    mail.strSubject = "stored";
    // Writes a header without a body, which is enough to count as stored. A failed ASSERT leaves
    // just this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(frame_->m_pInfoView->m_MailDb.SaveMails(&mail, 1, false));
  }
  std::vector<std::string> MessageBoxTexts() const {
    std::vector<std::string> texts;
    for (const win::UiRecord& record : driver_.Records(win::UiKind::MessageBox)) texts.push_back(record.text);
    return texts;
  }

  // One driver serves the whole test program; SetUp resets it so that steps and records of an
  // earlier test don't count here.
  win::UiDriver& driver_ = win::UiDriver::Instance();
  std::unique_ptr<PostwickUnderHost> module_;
  // Not owned: it belongs to the module and dangles once module_ is reset.
  CZylMailBaseWnd* frame_ = nullptr;
  std::unique_ptr<CDownHistroryMailDlg> dialog_;
};

TEST_F(HistoryDialogTest, OpensWithItsControlsAndAskedForNothing) {
  Run({Expect([this] {
    EXPECT_EQ(Text(Dlg::kQueryButton), "点击获取");
    EXPECT_EQ(Text(Dlg::kDownloadButton), "下载");
    EXPECT_EQ(dialog_->IsDlgButtonChecked(Dlg::kSelectAllCheck), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Status(), "注：只显示时间段内本地没有的邮件");
    // Masked before comparing, so the list may carry further style bits without failing.
    EXPECT_EQ(dialog_->m_HistoryList.GetExtendedStyle() & 0x25u, 0x25u);
    EXPECT_TRUE(Enabled(Dlg::kQueryButton) && Enabled(Dlg::kDownloadButton));
  })});
  const auto shown = driver_.Records(win::UiKind::Dialog);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "服务器历史邮件下载");
  // Opening alone must not ask the relay; a list is requested when the user presses the query
  // button.
  EXPECT_TRUE(Sent().empty());
}

// Both days are covered whole: the start becomes 00:00:00 and the end 23:59:59, whatever time the
// date fields hold. The second case crosses a year's end, where day, month and year all change
// within the range.
TEST_F(HistoryDialogTest, ARangeAsksFromTheFirstDaysStartToTheLastDaysEnd) {
  const struct {
    const char* name;
    SYSTEMTIME start, end;
    std::string asked;
  } cases[] = {
      {"one day", Day(2026, 1, 1), Day(2026, 1, 1), "135 2026-01-01 00:00:00|2026-01-01 23:59:59"},
      {"three days over a year's end", Day(2025, 12, 30), Day(2026, 1, 1), "135 2025-12-30 00:00:00|2026-01-01 23:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog closes with this request still unanswered. The next case opens the same object
    // again and must be able to ask, so waiting can't carry over from one showing to the next.
    Run({Range(c.start, c.end), win::ui::Press(Dlg::kQueryButton),
         Expect([this] { EXPECT_FALSE(Enabled(Dlg::kQueryButton)) << "until the answer"; })});
    // Copied before Sent is called below, since Sent empties the list of packets.
    const std::vector<BYTE> packet = module_->relay.packets.at(0);
    EXPECT_EQ(packet.size(), 140u);
    EXPECT_EQ(FieldAt(packet, 20, 16), kUserId);
    EXPECT_EQ(FieldAt(packet, 36, 64), std::string(g_pPostwickResource->m_strToken));
    EXPECT_EQ(Sent(), std::vector<std::string>{c.asked});
  }
}

// The token must be made for each request and not kept from the login or from the opening of the
// dialog: here the query goes out on one day and the download on the next, within one showing.
TEST_F(HistoryDialogTest, RequestsAfterMidnightCarryTheNewDaysToken) {
  // The zone is fixed so that midnight lies four hours ahead on whatever machine runs the test;
  // with another zone the advance below might not change the day.
  const ScopedTimeZone zone(kChinaTimeZone);
  std::vector<std::string> tokens;
  // Clears the packets after reading, so that at(0) is the newest request at its next use; at
  // throws when nothing was sent, rather than reading past the end.
  const auto keepToken = [this, &tokens] {
    return Expect([this, &tokens] {
      tokens.push_back(FieldAt(module_->relay.packets.at(0), 36, 64));
      module_->relay.packets.clear();
    });
  };
  Run({Range(Day(2026, 1, 1), Day(2026, 1, 1)), win::ui::Press(Dlg::kQueryButton), keepToken(), ListOfThree(),
       Expect([this] { clock_->Advance(4 * 3600 * 1000); }),  // 20:00 local time becomes midnight
       win::ui::Press(Dlg::kDownloadButton), keepToken()});
  EXPECT_EQ(tokens, (std::vector<std::string>{kTokenOfNow, kTokenOfNextDay}));
}

// Covers the wait for both kinds of request. After giving up, the dialog must drop the answer that
// arrives late and still accept a new query, whose own answer then fills the list.
TEST_F(HistoryDialogTest, ARequestLeftUnansweredIsGivenUpAndItsLateAnswerIgnored) {
  const auto givenUp = [this] {
    return Expect([this] {
      EXPECT_EQ(Status(), "邮件服务长时间没有应答，请稍后再试。");
      EXPECT_TRUE(Enabled(Dlg::kQueryButton) && Enabled(Dlg::kDownloadButton));
    });
  };
  // 59000 ms is still inside the wait and one more second completes the 60. The mail request is
  // left for the full 60000 ms and then gets an answer with exactly the id it asked for, which
  // must be ignored all the same.
  Run({Range(Day(2026, 1, 1), Day(2026, 1, 1)), win::ui::Press(Dlg::kQueryButton), win::ui::Wait(59000),
       Expect([this] { EXPECT_FALSE(Enabled(Dlg::kQueryButton)) << "still waiting"; }), win::ui::Wait(1000),
       givenUp(), ListOfThree(), Expect([this] { EXPECT_TRUE(Rows().empty()) << "the late list is ignored"; }),
       win::ui::Press(Dlg::kQueryButton), ListOfThree(), win::ui::Press(Dlg::kDownloadButton), win::ui::Wait(60000),
       givenUp(), Answer(kCmdGetHistoryMailInfo, Element("NewDataSet", MailElement(303, "丙"))),
       Expect([this] { EXPECT_EQ(Rows().at(0), "+丙|2026-01-01 08:15:00|303") << "the mail given up stays checked"; })});
  // Each packet carries the dialog's wait, so the relay never serves one the dialog has given up on, and no
  // late answer can be taken for the next request of the same command.
  for (const std::vector<BYTE>& packet : module_->relay.packets) EXPECT_EQ(ReadTransmitHeader(packet).nAnswerWaitSeconds, 60);
  // One mail request for three checked rows: giving up on 303 ends the download instead of waiting
  // a further minute for 302 and again for 301. Called after the loop above, as it empties the
  // packets.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"135 2026-01-01 00:00:00|2026-01-01 23:59:59",
                                              "135 2026-01-01 00:00:00|2026-01-01 23:59:59", "136:303"}));
  EXPECT_TRUE(Stored().empty()) << "its late answer is not stored";
}

TEST_F(HistoryDialogTest, AReversedRangeIsRefusedWithoutARequest) {
  // The button stays enabled because no request went out; disabled here, it would have no answer
  // to bring it back.
  Run({Range(Day(2026, 1, 2), Day(2026, 1, 1)), win::ui::Press(Dlg::kQueryButton),
       Expect([this] { EXPECT_TRUE(Enabled(Dlg::kQueryButton)); })});
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"日期设置非法，截至日期要大于起始日期！"});
  EXPECT_TRUE(Sent().empty());
}

TEST_F(HistoryDialogTest, TheListShowsTheMailsNotStoredNewestOnTopAllChecked) {
  // Stored before the dialog runs, through the view's store. The dialog must find it in the same
  // user's file, so the answer 301, 302, 303 leaves 303 and 301 as rows.
  ASSERT_NO_FATAL_FAILURE(StoreMail(302));
  Run({Range(Day(2026, 1, 1), Day(2026, 1, 1)), win::ui::Press(Dlg::kQueryButton), ListOfThree(),
       Expect([this] {
         EXPECT_EQ(Rows(), (std::vector<std::string>{"+丙|2026-01-01 08:15:00|303", "+甲|2026-01-01 08:15:00|301"}));
         EXPECT_TRUE(Enabled(Dlg::kQueryButton));
       }),
       // A second query empties the list first.
       win::ui::Press(Dlg::kQueryButton), Answer(kCmdGetHistoryMailByTime, Element("NewDataSet", MailElement(9, "丁"))),
       Expect([this] { EXPECT_EQ(Rows(), std::vector<std::string>{"+丁|2026-01-01 08:15:00|9"}); })});
}

TEST_F(HistoryDialogTest, SelectAllChecksAndUnchecksEveryRow) {
  // No range is set, as the prepared answer doesn't depend on the dates. Row 1 is unchecked first,
  // so that clearing all starts from a mixed list and has to reach rows in either state.
  Run({win::ui::Press(Dlg::kQueryButton), ListOfThree(), win::ui::Uncheck(Dlg::kHistoryListId, win::UiItem::Row(1)),
       Expect([this] { EXPECT_EQ(Rows().at(1), "乙|2026-01-01 08:15:00|302"); }),
       win::ui::Uncheck(Dlg::kSelectAllCheck),
       Expect([this] {
         for (const std::string& row : Rows()) EXPECT_NE(row.front(), '+') << row;
         EXPECT_EQ(dialog_->m_bSelectAll, 0);
       }),
       win::ui::Check(Dlg::kSelectAllCheck),
       Expect([this] {
         for (const std::string& row : Rows()) EXPECT_EQ(row.front(), '+') << row;
       })});
}

// Follows the chain of a download: the button sends one request, and each answer stores its mail,
// unchecks its row and sends the request for the next checked row below. The buttons stay disabled
// until the last answer, so a second query can't change the list under a running download.
TEST_F(HistoryDialogTest, CheckedRowsAreFetchedOneAfterAnotherAndStoredAsRead) {
  // The Sent call in the step after the list throws away the list request, leaving the mail
  // requests for the comparisons.
  Run({win::ui::Press(Dlg::kQueryButton), ListOfThree(),
       Expect([this] { Sent(); }),
       win::ui::Press(Dlg::kDownloadButton),
       Expect([this] {
         EXPECT_EQ(Sent(), std::vector<std::string>{"136:303"}) << "one at a time";
         EXPECT_FALSE(Enabled(Dlg::kQueryButton) || Enabled(Dlg::kDownloadButton));
         EXPECT_EQ(Status(), "正在下载邮件《丙》");
       }),
       Answer(kCmdGetHistoryMailInfo, Element("NewDataSet", MailElement(303, "丙"))),
       Expect([this] {
         EXPECT_EQ(Sent(), std::vector<std::string>{"136:302"});
         EXPECT_NE(Rows().at(0).front(), '+') << "a stored mail's row unchecked";
         EXPECT_FALSE(Enabled(Dlg::kDownloadButton));
       }),
       Answer(kCmdGetHistoryMailInfo, Element("NewDataSet", MailElement(302, "乙"))),
       Expect([this] { EXPECT_EQ(Sent(), std::vector<std::string>{"136:301"}); }),
       Answer(kCmdGetHistoryMailInfo, Element("NewDataSet", MailElement(301, "甲"))),
       Expect([this] {
         EXPECT_TRUE(Sent().empty());
         EXPECT_TRUE(Enabled(Dlg::kQueryButton) && Enabled(Dlg::kDownloadButton));
         EXPECT_EQ(Status(), "《甲》下载完毕");
         EXPECT_EQ(Rows(), (std::vector<std::string>{"丙|2026-01-01 08:15:00|303", "乙|2026-01-01 08:15:00|302",
                                                     "甲|2026-01-01 08:15:00|301"}));
       })});
  const std::string content = "<p>hello <b>you</b></p>";
  // The order is that of fetching, from the top row down, since every mail got its local id when
  // it was stored. The stored body is the unescaped HTML.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"303|丙|2026-01-01 08:15:00|已读|1|0|" + content,
                                                "302|乙|2026-01-01 08:15:00|已读|1|0|" + content,
                                                "301|甲|2026-01-01 08:15:00|已读|1|0|" + content}));
}

TEST_F(HistoryDialogTest, UncheckedRowsAreSkipped) {
  // Rows 0 and 2 are 303 and 301, so the download has to skip a row both before and after the one
  // it fetches, and must end after 302 instead of waiting for another answer.
  Run({win::ui::Press(Dlg::kQueryButton), ListOfThree(), Expect([this] { Sent(); }),
       win::ui::Uncheck(Dlg::kHistoryListId, win::UiItem::Row(0)),
       win::ui::Uncheck(Dlg::kHistoryListId, win::UiItem::Row(2)), win::ui::Press(Dlg::kDownloadButton),
       Answer(kCmdGetHistoryMailInfo, Element("NewDataSet", MailElement(302, "乙"))),
       Expect([this] { EXPECT_TRUE(Enabled(Dlg::kDownloadButton)); })});
  EXPECT_EQ(Sent(), std::vector<std::string>{"136:302"});
  EXPECT_EQ(Stored().size(), 1u);
}

// The upper mail y is fetched first and fails; x below it must still be fetched and stored. An
// answer that can't be read shows a message box, while a failure told by the relay opens none, so
// the two are checked differently.
TEST_F(HistoryDialogTest, AFailedMailKeepsItsRowCheckedAndTheNextIsFetched) {
  const struct {
    const char* name;
    std::string answer;
    bool failed;
    std::string shown;  // the start of a message box's text; a relay failure goes to the status line instead
  } cases[] = {
      {"no XML", "<NewDataSet><EmailInfo>", false, "解析失败："},
      {"no mail in it", Element("NewDataSet", ""), false, "解析失败："},
      {"the relay's failure", "获取失败：no such mail", true, ""},
  };
  // Raised by 10 for each case: 410 and 411, then 420 and 421, then 430 and 431. Each case stores
  // its x, and a stored mail would no longer be listed if its id came up again.
  int first = 400;  // each case lists two mails the cases before have not stored
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    first += 10;
    const std::string x = std::to_string(first), y = std::to_string(first + 1);
    // Drops the message boxes of the case before, so that the count below is for this case alone.
    driver_.Reset();
    Run({win::ui::Press(Dlg::kQueryButton),
         Answer(kCmdGetHistoryMailByTime, Element("NewDataSet", MailElement(first, "x") + MailElement(first + 1, "y"))),
         Expect([this] { Sent(); }), win::ui::Press(Dlg::kDownloadButton),
         Answer(kCmdGetHistoryMailInfo, c.answer, c.failed),
         Expect([&] {
           // Both requests are there before x is answered: the failure of y itself moves the
           // download on.
           EXPECT_EQ(Sent(), (std::vector<std::string>{"136:" + y, "136:" + x})) << "the next row asked for";
           EXPECT_EQ(Rows().at(0).front(), '+');
           // The status line already names the next mail, because its request follows the relay's
           // failure at once.
           if (c.shown.empty()) {
             EXPECT_EQ(Status(), "正在下载邮件《x》");
           }
         }),
         Answer(kCmdGetHistoryMailInfo, Element("NewDataSet", MailElement(first, "x"))),
         Expect([&] {
           // The failed y keeps its check mark, so pressing download again would retry it; x was
           // stored and lost its mark.
           EXPECT_EQ(Rows(), (std::vector<std::string>{"+y|2026-01-01 08:15:00|" + y, "x|2026-01-01 08:15:00|" + x}));
         })});
    const std::vector<std::string> boxes = MessageBoxTexts();
    if (c.shown.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      // The box has to start with the prefix and, by the length check below, go on with the
      // reason.
      EXPECT_EQ(boxes[0].rfind(c.shown, 0), 0u) << boxes[0];
      EXPECT_GT(boxes[0].size(), c.shown.size()) << "with the reader's reason";
    }
    // A fresh dialog, so that the next case starts without the rows and state left by this one.
    dialog_ = std::make_unique<CDownHistroryMailDlg>(frame_);
  }
}

TEST_F(HistoryDialogTest, AMailTheStoreDidNotKeepStaysChecked) {
  // Declared outside the steps so that the connection stays open through the download. It holds
  // the file exclusively, which makes the dialog's save fail without damaging the file.
  AdoConnection holder;
  Run({win::ui::Press(Dlg::kQueryButton), Answer(kCmdGetHistoryMailByTime, Element("NewDataSet", MailElement(501, "z"))),
       Expect([&] { ASSERT_TRUE(holder.Open(win::MapPath(std::string(dialog_->m_MailDb.Path())))); }),
       win::ui::Press(Dlg::kDownloadButton), Answer(kCmdGetHistoryMailInfo, Element("NewDataSet", MailElement(501, "z"))),
       Expect([this] {
         EXPECT_EQ(Rows().at(0).front(), '+');
         EXPECT_TRUE(Enabled(Dlg::kDownloadButton));
       })});
  // The user is told which mail was lost, and the row stays checked so that it can be fetched
  // again.
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"《z》保存失败"});
}

// Three ways to get no list, each of which must give the query button back: a failure told by the
// relay, a document that can't be read, and an empty answer. They come one after another in one
// showing, so each also proves that the dialog could ask again after the last.
TEST_F(HistoryDialogTest, ListAnswersThatGiveNoListSayWhy) {
  Run({win::ui::Press(Dlg::kQueryButton), Answer(kCmdGetHistoryMailByTime, "获取历史邮件列表失败", true),
       Expect([this] {
         EXPECT_TRUE(Enabled(Dlg::kQueryButton));
         EXPECT_EQ(dialog_->m_HistoryList.GetItemCount(), 0);
       }),
       win::ui::Press(Dlg::kQueryButton), Answer(kCmdGetHistoryMailByTime, "<NewDataSet>"),
       Expect([this] {
         EXPECT_TRUE(Enabled(Dlg::kQueryButton));
         EXPECT_EQ(Status().rfind("解析失败：", 0), 0u) << Status();
       }),
       win::ui::Press(Dlg::kQueryButton), Answer(kCmdGetHistoryMailByTime, ""),
       Expect([this] { EXPECT_TRUE(Enabled(Dlg::kQueryButton)); })});
  const std::vector<zylfc::HostNotice> notices = zylfc::RecordedNotices();
  // Exactly one notice: the relay's failure goes to the host with its own text, whereas the
  // unreadable document is explained on the status line.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(std::string(notices[0].text), "获取历史邮件列表失败");
}

TEST_F(HistoryDialogTest, WithoutTheRelayTheButtonsComeBack) {
  // Destroyed after SetUp, since the login needs the host in working order. With no window to take
  // the request, no answer can come, so the dialog must restore the button itself at once.
  module_->relay.DestroyWindow();
  Run({win::ui::Press(Dlg::kQueryButton), Expect([this] {
         EXPECT_TRUE(Enabled(Dlg::kQueryButton));
         EXPECT_EQ(Status(), "无法连接邮件中转程序");
       })});
}

TEST_F(HistoryDialogTest, TheFramesButtonRunsTheDialogThenListsTheInbox) {
  // The frame makes its own dialog here, so the steps go to the driver directly instead of through
  // Run, and the checks avoid the helpers that read dialog_.
  driver_.ExpectDialog(Dlg::kTemplateId,
                       {Range(Day(2026, 1, 1), Day(2026, 1, 1)), win::ui::Press(Dlg::kQueryButton),
                        Answer(kCmdGetHistoryMailByTime, Element("NewDataSet", MailElement(701, "周报"))),
                        win::ui::Press(Dlg::kDownloadButton),
                        Answer(kCmdGetHistoryMailInfo, Element("NewDataSet", MailElement(701, "周报")))});
  // Returns after the frame's dialog has closed; messages posted meanwhile are handled by the pump
  // below, before the results are read.
  frame_->SendMessage(WM_COMMAND, kDownloadHistoryCommand, 0);
  win::PumpMessages();
  EXPECT_EQ(driver_.Records(win::UiKind::Dialog).size(), 1u);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"135 2026-01-01 00:00:00|2026-01-01 23:59:59", "136:701"}));
  std::vector<std::string> listed;
  for (const MailRecord& mail : frame_->m_pInfoView->m_Mails) listed.push_back(std::string(mail.strMsgId));
  // The dialog wrote the mail to the file, so the view shows it only if the frame read the list
  // anew after the dialog closed.
  EXPECT_EQ(listed, std::vector<std::string>{"701"});
  EXPECT_EQ(frame_->m_nCurrentFolder, kFolderInbox);
}

}  // namespace
