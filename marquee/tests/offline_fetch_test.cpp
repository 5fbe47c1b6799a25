// The offline fetch of the publishing view on the manual clock: the senders query after ZMD_STARTTIME (its
// bytes), one marquees query per sender row, where each display kind shows the newest marquee, and the
// answers that show nothing.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "editors/PopupMsgDlg.h"
#include "publish/MarqueeRecords.h"
#include "publish/SendRollMsgView.h"
#include "tickerra_test_support.h"
#include "ticklon/OfflineInfoQuery.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/uidriver.h"
#include "zyltest/Texts.h"

namespace {

using tickerra_test::LocalText;
using win::UiKind;
using zyltest::NoticeTexts;

// Written to ZMD_STARTTIME as seconds, while the manual clock advances in milliseconds, hence the
// factor of 1000 in the tests.
constexpr int kStartSeconds = 5;
// The reply numbers tell the two kinds of answer apart. A query carries its number at record
// offset 8, and the answer is delivered under that number as its command.
constexpr int kSendersReply = CSendRollMsgView::kSendersReply;
constexpr int kMarqueesReply = CSendRollMsgView::kMarqueesReply;

// The service's form of a time secondsAgo before the clock's now.
std::string InputTime(int secondsAgo) { return LocalText("%Y-%m-%dT%H:%M:%S", tickerra_test::kNow - secondsAgo); }
// The same instant as InputTime(secondsAgo), in the form the ticker keeps. The milliseconds are a
// fixed .000, since the clock values here are whole seconds.
std::string TickerTime(int secondsAgo) {
  return LocalText("%Y-%m-%d %H:%M:%S.000", tickerra_test::kNow - secondsAgo);
}

// One OutLineInfo of an answer. DataSet writes a member left empty as an element without text,
// which is how the missing InputTime case is made.
struct Row {
  std::string userId;
  std::string content;
  std::string inputTime;
  std::string title;
};

// A row of the senders answer, where the user id alone is filled.
Row Sender(const std::string& userId) { return {userId, "", "", ""}; }

// Copies the packet into a vector, so that a test can alter or shorten the bytes before delivering
// them. The failed flag marks the answer as unsuccessful while its text stays the same.
std::vector<BYTE> AnswerBytes(int command, const std::string& text, bool failed = false) {
  int total = 0;
  const auto packet = MakeAnswerPacket(command, text, failed, &total);
  return {packet.get(), packet.get() + total};
}

// Builds the answer text in the order given, which matters because the view looks at the last row
// of a marquees answer. Content that holds markup is escaped by the caller first.
std::string DataSet(const std::vector<Row>& rows) {
  using tickerra_test::Element;
  std::string xml = "<NewDataSet>";
  for (const Row& row : rows)
    xml += Element("OutLineInfo", Element("UserID", row.userId) + Element("Content", row.content) +
                                      Element("InputTime", row.inputTime) + Element("Title", row.title));
  return xml + "</NewDataSet>";
}

// Reads the text up to its first zero byte. The offset counts from the start of the query record,
// so the transmit header is skipped here.
std::string Field(const std::vector<BYTE>& packet, std::size_t offset) {
  return reinterpret_cast<const char*>(packet.data() + kTransmitHeaderSize + offset);
}

// The local ticker time of an instant given in UTC.
std::string TickerTimeOfUtc(int year, int month, int day, int hour, int minute, int second) {
  // tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11. timegm reads
  // the fields as UTC and LocalText writes local time, so the expected values hold in whatever
  // zone the tests run.
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  return LocalText("%Y-%m-%d %H:%M:%S.000", timegm(&utc));
}

// A time without a zone keeps its digits and loses its fraction. One with a zone is moved:
// 09:30:05+08:00 is 01:30:05 UTC, and 03:00+05:30 on 1 January is 21:30 UTC on the day before.
// Offsets up to 14:00 are taken, 14:01 is not. Anything malformed, such as a 30 February or a
// point without digits, gives the empty string.
TEST(InputTimeTest, TakesTheServiceFormOnlyAndWritesTheTickers) {
  const struct {
    const char* input;
    std::string normalised;
  } cases[] = {{"2026-12-15T09:30:05", "2026-12-15 09:30:05.000"},
               {"2026-12-15 09:30:05", "2026-12-15 09:30:05.000"},
               {"2026-12-15T09:30:05.1234567", "2026-12-15 09:30:05.000"},
               // A time with its zone is the same instant in local time, across a day and a year.
               {"2026-12-15T09:30:05+08:00", TickerTimeOfUtc(2026, 12, 15, 1, 30, 5)},
               {"2026-12-15T09:30:05.1234567+08:00", TickerTimeOfUtc(2026, 12, 15, 1, 30, 5)},
               {"2026-01-01T03:00:00+05:30", TickerTimeOfUtc(2025, 12, 31, 21, 30, 0)},
               {"2026-12-31T20:00:00-05:00", TickerTimeOfUtc(2027, 1, 1, 1, 0, 0)},
               {"2026-12-15T09:30:05Z", TickerTimeOfUtc(2026, 12, 15, 9, 30, 5)},
               {"2026-12-15T09:30:05+14:00", TickerTimeOfUtc(2026, 12, 14, 19, 30, 5)},
               {"4052-12-15T09:30:05Z", TickerTimeOfUtc(4052, 12, 15, 9, 30, 5)},
               {"9999-12-30T12:00:00Z", TickerTimeOfUtc(9999, 12, 30, 12, 0, 0)},
               {"2026-12-15T09:30:05+14:01", ""},
               {"2026-12-15T09:30:05+08:60", ""},
               {"2026-12-15T09:30:05+0800", ""},
               {"2026-12-15T09:30:05+08", ""},
               {"2026-12-15T09:30:05+08:00Z", ""},
               {"2026-12-15T09:30:05z", ""},
               {"2026-02-30T09:30:05Z", ""},
               {"2026-12-15T09:30", ""},
               {"2026-13-15T09:30:05", ""},
               {"2026-12-15T24:00:00", ""},
               {"2026-12-15X09:30:05", ""},
               {"2026-12-15T09:30:05.", ""},
               {"2026-12-15T09:30:05.Z", ""},
               {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(std::string(tickerra::NormaliseInputTime(c.input)), c.normalised) << c.input;
}

// The reader must find the rows whether NewDataSet is the root element or lies under another one.
// The result is checked before it is dereferenced, because unusable text gives no rows object.
TEST(OutlineAnswerTest, TakesTheDataSetAsTheRootOrUnderIt) {
  for (const char* text : {"<NewDataSet><OutLineInfo><UserID>u1</UserID></OutLineInfo></NewDataSet>",
                           "<Result><NewDataSet><OutLineInfo><UserID>u1</UserID></OutLineInfo></NewDataSet></Result>"}) {
    const auto rows = tickerra::ReadOutlineAnswer(text);
    ASSERT_TRUE(rows) << text;
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].userId, "u1");
  }
}

class OfflineFetchTest : public TickerraRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TickerraRootTest::SetUp());
    driver_.Reset();
    zylfc::ClearNotices();
    // Set before the module is created, so the value is in place whenever the module reads it.
    WriteConfig("ZMD_STARTTIME", std::to_string(kStartSeconds).c_str());
    module_ = std::make_unique<TickerraUnderHost>(&tables_);
    ASSERT_TRUE(module_->LogIn());
    view_ = module_->View();
    ASSERT_NE(view_, nullptr);
    ASSERT_NE(module_->Ticker(), nullptr);
    // Drops what creating the module and logging in may have sent, so the tests count just the
    // packets they cause.
    module_->relay.packets.clear();
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    // The module is destroyed here and not with the fixture's members, so it is gone before the
    // base class tears down what it set up.
    module_.reset();
    zylfc::ClearNotices();
    TickerraRootTest::TearDown();
  }

  // A reference to the relay's own record, so clearing it really empties the record.
  std::vector<std::vector<BYTE>>& Packets() { return module_->relay.packets; }
  // Arms the fetch as the messaging module does and lets ZMD_STARTTIME pass.
  void RunFetch() {
    module_->Send(CZylQorBrevResource::kCodeOfflineFetch);
    clock_->Advance(kStartSeconds * 1000);
    win::PumpMessages();
  }
  // The relay's answer as the view's reply window receives it: these bytes copied and handled.
  void Deliver(std::vector<BYTE> bytes) {
    // The window is asked of the view at each delivery, so this reaches the current user's reply
    // window. A late answer to an earlier user needs the older handle instead.
    module_->relay.Deliver(view_->OfflineReplyWindow(), bytes);
    win::PumpMessages();
  }
  void Answer(int command, const std::string& text, bool failed = false) {
    Deliver(AnswerBytes(command, text, failed));
  }
  const CZylQorRollWnd& Ticker() const { return *module_->Ticker(); }

  tickerra_test::MessagingTables tables_;
  std::unique_ptr<TickerraUnderHost> module_;
  CSendRollMsgView* view_ = nullptr;
  win::UiDriver& driver_ = win::UiDriver::Instance();
};

// The delay is checked to the millisecond: after 4999 ms nothing has been sent, and one more
// millisecond brings the single query.
TEST_F(OfflineFetchTest, AsksForTheSendersOnceTheStartTimeHasPassed) {
  module_->Send(CZylQorBrevResource::kCodeOfflineFetch);
  clock_->Advance(kStartSeconds * 1000 - 1);
  win::PumpMessages();
  EXPECT_TRUE(Packets().empty());

  clock_->Advance(1);
  win::PumpMessages();
  ASSERT_EQ(Packets().size(), 1u);
  const std::vector<BYTE>& packet = Packets()[0];
  // The 464 bytes are the transmit header followed by one query record of offline_query::kSize
  // bytes.
  ASSERT_EQ(packet.size(), 464u);
  const TransmitPacketHeader header = ReadTransmitHeader(packet);
  EXPECT_EQ(header.nCommand, kCmdGetOutLineInfo);
  EXPECT_EQ(header.nTotalLength, 464);
  EXPECT_EQ(header.bUrgent, 0);
  // Starting from zeros makes the comparison cover the unused bytes too: a query that leaves
  // anything in an unset field fails.
  std::vector<BYTE> expected(offline_query::kSize, 0);
  expected[0] = 1;
  expected[8] = 0x01;  // 513, little-endian
  expected[9] = 0x02;
  const std::string infoType = "走马灯", receiver = tickerra_test::kUserId;
  // The texts are copied without a terminator, because the zeros already there end them.
  std::copy(infoType.begin(), infoType.end(), expected.begin() + 28);
  std::copy(receiver.begin(), receiver.end(), expected.begin() + 44);
  EXPECT_EQ(std::vector<BYTE>(packet.begin() + kTransmitHeaderSize, packet.end()), expected);

  // A second full delay passes without a new code from the messaging module, so a repeating timer
  // would show up here as a second packet.
  clock_->Advance(kStartSeconds * 1000);
  win::PumpMessages();
  EXPECT_EQ(Packets().size(), 1u) << "one fetch per arming";
}

// Three rows give three queries in row order, including one for the sender who appears twice, so
// rows are not merged by user id.
TEST_F(OfflineFetchTest, EachSenderRowAsksForThatSendersUnreadMarqueesOfTwoDays) {
  RunFetch();
  Packets().clear();

  Answer(kSendersReply, DataSet({Sender("001001000002"), Sender("001001000003"), Sender("001001000002")}));

  ASSERT_EQ(Packets().size(), 3u);
  const char* senders[] = {"001001000002", "001001000003", "001001000002"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::vector<BYTE>& packet = Packets()[i];
    ASSERT_EQ(packet.size(), 464u);
    EXPECT_EQ(ReadTransmitHeader(packet).nCommand, kCmdGetOutLineInfo);
    const std::span<const BYTE> record(packet.data() + kTransmitHeaderSize, offline_query::kSize);
    EXPECT_EQ(record[0], 1);
    // This byte is 1 in the marquees query and 0 in the senders query, as the expected bytes of
    // the test before show.
    EXPECT_EQ(record[1], 1);
    EXPECT_EQ(ReadInt32(record, 8), kMarqueesReply);
    EXPECT_EQ(Field(packet, 12), senders[i]);
    EXPECT_EQ(Field(packet, 28), "走马灯");
    EXPECT_EQ(Field(packet, 44), tickerra_test::kUserId);
    EXPECT_EQ(Field(packet, 332), "未读");
    // 172800 seconds are two days of 86400. The field holds the date without a time of day.
    EXPECT_EQ(Field(packet, 348), LocalText("%Y-%m-%d", tickerra_test::kNow - 172800));
  }
}

// The Title selects the display: 1 uses the ticker alone, 2 adds a system message and 3 adds the
// popup dialog. The ticker entry and the last shown time are set in all three cases.
TEST_F(OfflineFetchTest, EachDisplayKindShowsTheMarqueeWhereItBelongs) {
  const struct {
    const char* title;
    bool notice;
    bool popup;
  } cases[] = {{"1", false, false}, {"2", true, false}, {"3", false, true}};
  // Falls by 60 per case, giving 600, 540 and 480. Each marquee must be newer than the one shown
  // before it, otherwise the view would ignore it.
  int secondsAgo = 600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    zylfc::ClearNotices();
    driver_.Reset();
    // Announced beforehand, because the dialog opens while the answer is being handled.
    if (c.popup) driver_.ExpectDialog(CPopupMsgDlg::kTemplateId, {});
    const std::string content = std::string("通知") + c.title;

    Answer(kMarqueesReply, DataSet({{"001001000002", content, InputTime(secondsAgo), c.title}}));

    EXPECT_EQ(Ticker().Entries()[0].text, content.c_str());
    EXPECT_EQ(Ticker().Entries()[0].time, TickerTime(secondsAgo).c_str());
    EXPECT_EQ(NoticeTexts(), c.notice ? std::vector<std::string>{content} : std::vector<std::string>{});
    EXPECT_EQ(driver_.Records(UiKind::Dialog).size(), c.popup ? 1u : 0u);
    EXPECT_EQ(view_->LastShownTime(), TickerTime(secondsAgo).c_str());
    secondsAgo -= 60;
  }
}

TEST_F(OfflineFetchTest, AnotherUsersMarkupReachesTheSystemMessageWindowCleaned) {
  const std::string content =
      "<b>通知</b><script>alert(1)</script><a href=\"javascript:run()\">点此</a><img src=\"file:///etc/passwd\">";

  // Escaping keeps the markup as the text of Content. Unescaped, the tags would be read as child
  // elements of the answer.
  Answer(kMarqueesReply,
         DataSet({{"001001000002", std::string(CZylQorQQBaseFunction::ChangeToXML(content.c_str())), InputTime(60), "2"}}));

  const std::vector<std::string> shown = NoticeTexts();
  ASSERT_EQ(shown.size(), 1u);
  // The check goes both ways: harmless formatting must survive, while the script with its text,
  // the script link and the file source must be absent.
  EXPECT_NE(shown[0].find("<b>通知</b>"), std::string::npos) << shown[0];
  for (const char* unsafe : {"script", "alert", "javascript", "file:"})
    EXPECT_EQ(shown[0].find(unsafe), std::string::npos) << unsafe << " in " << shown[0];
  EXPECT_EQ(Ticker().Entries()[0].text, content.c_str()) << "the ticker takes out markup itself";
}

// 7200 seconds is beyond the half hour of 1800. Age changes the colour of the bar but does not
// keep the marquee from being shown.
TEST_F(OfflineFetchTest, AnOfflineMarqueeOlderThanHalfAnHourIsShownAsOld) {
  Answer(kMarqueesReply, DataSet({{"001001000002", "昨日收盘", InputTime(2 * 3600), "1"}}));

  EXPECT_EQ(Ticker().Entries()[0].text, "昨日收盘");
  EXPECT_EQ(Ticker().Bar().GetTextColor(), CZylQorRollWnd::kOldColor);
}

// The same instant is written in UTC with seven fraction digits and an explicit offset, so the
// ticker must convert it to local time and not copy the digits.
TEST_F(OfflineFetchTest, AnOfflineMarqueeWrittenWithItsZoneIsShownAtItsLocalTime) {
  const std::time_t written = tickerra_test::kNow - 600;
  std::tm utc{};
  gmtime_r(&written, &utc);
  char inUtc[64] = "";
  std::strftime(inUtc, sizeof inUtc, "%Y-%m-%dT%H:%M:%S.0000000+00:00", &utc);

  Answer(kMarqueesReply, DataSet({{"001001000002", "收盘提示", inUtc, "1"}}));

  EXPECT_EQ(Ticker().Entries()[0].text, "收盘提示");
  EXPECT_EQ(Ticker().Entries()[0].time, TickerTime(600).c_str());
  EXPECT_EQ(view_->LastShownTime(), TickerTime(600).c_str());
}

// The first marquee, 60 seconds old, sets the last shown time against which the cases below are
// measured.
TEST_F(OfflineFetchTest, OnlyTheLastRowCountsAndOnlyWhenItIsNewerThanTheLastShown) {
  Answer(kMarqueesReply, DataSet({{"001001000002", "新", InputTime(60), "1"}}));
  ASSERT_EQ(Ticker().Entries()[0].text, "新");

  // Newer means strictly newer, so an equal time shows nothing. In the third case the first row, 0
  // seconds old, would qualify, but the last row is 300 seconds old and decides alone.
  const struct {
    const char* name;
    std::vector<Row> rows;
  } cases[] = {{"older than the last shown", {{"001001000003", "旧", InputTime(120), "2"}}},
               {"as old as the last shown", {{"001001000003", "同时", InputTime(60), "2"}}},
               {"a newer row before an older last row",
                {{"001001000003", "更新", InputTime(0), "2"}, {"001001000003", "旧", InputTime(300), "2"}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(kMarqueesReply, DataSet(c.rows));
    EXPECT_EQ(Ticker().Entries()[0].text, "新");
    // An empty second entry shows that nothing was added, not even behind the current text.
    EXPECT_EQ(Ticker().Entries()[1].text, "");
    EXPECT_TRUE(NoticeTexts().empty());
  }
}

TEST_F(OfflineFetchTest, AnswersThatAreNoUsableDataSetShowNothing) {
  // This data set would be shown if it arrived intact, so the cases built on it fail to show for
  // the one thing changed in them.
  const std::string good = DataSet({{"001001000002", "通知", InputTime(60), "2"}});
  std::vector<BYTE> otherHeaderSize = AnswerBytes(kMarqueesReply, good);
  // Offset 0 holds the header size; the remaining bytes stay those of a good answer.
  WriteInt32(otherHeaderSize, 0, 24);
  std::vector<BYTE> cutShort = AnswerBytes(kMarqueesReply, good);
  // Half of the bytes go while the header still states the full length.
  cutShort.resize(cutShort.size() / 2);
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"failed", AnswerBytes(kMarqueesReply, good, true)},
      {"20 characters", AnswerBytes(kMarqueesReply, "<NewDataSet></NewDat")},
      {"no XML", AnswerBytes(kMarqueesReply, "离线消息获取失败，原因：发送WebService调用过程失败！")},
      {"no NewDataSet", AnswerBytes(kMarqueesReply, "<Answer><OutLineInfo><Title>2</Title></OutLineInfo></Answer>")},
      {"no InputTime", AnswerBytes(kMarqueesReply, DataSet({{"001001000002", "通知", "", "2"}}))},
      {"malformed InputTime", AnswerBytes(kMarqueesReply, DataSet({{"001001000002", "通知", "2026-13-01T25:00", "2"}}))},
      {"another command", AnswerBytes(kCmdInsertOutLineByXml, good)},
      {"header size 24", otherHeaderSize},
      {"cut short", cutShort}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Deliver(c.bytes);
    EXPECT_EQ(Ticker().Entries()[0].text, "");
    EXPECT_TRUE(NoticeTexts().empty());
    EXPECT_TRUE(Packets().empty());
  }
}

// An answer to the user who logged off reaches nobody: neither the next user's ticker nor a query in his name.
TEST_F(OfflineFetchTest, AnAnswerForTheUserWhoLoggedOffShowsNothingToTheNext) {
  RunFetch();
  // The handle is taken before the next user logs in, because it belongs to the first user's
  // replies. The query sent by RunFetch is what made it known to the relay.
  const HWND firstUsersReplies = module_->relay.replyWindows.at(kCmdGetOutLineInfo);
  ASSERT_NE(firstUsersReplies, nullptr);
  ASSERT_TRUE(module_->LogInAsNextUser());
  Packets().clear();

  // Delivers to the remembered window and not through Answer, which would ask the view for its
  // present one.
  const auto late = [&](int command, const std::string& text) {
    module_->relay.Deliver(firstUsersReplies, AnswerBytes(command, text));
    win::PumpMessages();
  };
  late(kSendersReply, DataSet({Sender("001001000002")}));
  late(kMarqueesReply, DataSet({{"001001000002", "给甲的", InputTime(60), "2"}}));

  EXPECT_TRUE(Packets().empty());
  EXPECT_EQ(Ticker().Entries()[0].text, "");
  EXPECT_TRUE(NoticeTexts().empty());
  // The next user's last shown time stays unset too, so a dropped answer cannot hold back his own
  // marquees as older.
  EXPECT_TRUE(view_->LastShownTime().IsEmpty());
}

// A fetch armed for the user who logs off before it runs asks nothing for him or the next.
TEST_F(OfflineFetchTest, AFetchArmedBeforeALogOffDoesNotRunAfterIt) {
  module_->Send(CZylQorBrevResource::kCodeOfflineFetch);
  ASSERT_TRUE(module_->LogInAsNextUser());
  // The whole delay passes after the change of user, so a timer that survived the log-off would
  // fire here.
  clock_->Advance(kStartSeconds * 1000);
  win::PumpMessages();
  EXPECT_TRUE(Packets().empty());
}

// The first answer breaks off inside a user id; the second is well formed but marked failed.
// Neither may lead to a marquees query.
TEST_F(OfflineFetchTest, ASendersAnswerThatIsNoDataSetAsksForNothing) {
  Answer(kSendersReply, "<NewDataSet><OutLineInfo><UserID>0010010");
  Answer(kSendersReply, DataSet({Sender("001001000002")}), true);
  EXPECT_TRUE(Packets().empty());
}

}  // namespace
