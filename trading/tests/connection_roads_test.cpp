// The frame's connection roads: the records they send (byte-exact), the server list they take, and the roads
// themselves, against the host's trading control and the trading server stand-in (the host account's login,
// its failures, new and deleted connections), or the recording stand-in of the control where the road only
// decides what to open.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KestroResource.h"
#include "frame/ConnectionRecords.h"
#include "frame/KestroSuperFrameWnd.h"
#include "settings/KestroSaveData.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "support/TradeCtrlStandIn.h"
#include "tests/support/TradingRoad.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "windows/ZylView_Archives.h"
#include "windows/ZylView_SaveScreen.h"
#include "windows/ZylWnd_StartTrade.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/QorNode.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

using kestrotest::TradingRoad;

// The size is passed in rather than taken from strlen, so embedded NULs and the bytes behind a
// text's terminator take part in each comparison.
std::string Bytes(const void* record, std::size_t size) {
  return std::string(static_cast<const char*>(record), size);
}

// Overwrites in place and writes no terminator; the zero fill of the expected buffer supplies it.
// A text running past the end would lengthen the string, and the comparison with the record would
// then fail on size.
void Put(std::string& bytes, std::size_t offset, std::string_view text) { bytes.replace(offset, text.size(), text); }

// The host's own trading account as the host registers it (strings 1000-1004), which start-up reads; with no
// arguments, none.
void RegisterHostAccount(const char* kind = "", const char* market = "", const char* account = "",
                         const char* password = "") {
  // These strings live outside the fixtures, so both TearDown methods call this without arguments
  // to keep one test's account from reaching the next.
  zylfc::SetRegistryString(zylfc::kRegistryTradeLoginKind, kind);
  zylfc::SetRegistryString(zylfc::kRegistryTradeMarket, market);
  zylfc::SetRegistryString(zylfc::kRegistryTradeAccount, account);
  zylfc::SetRegistryString(zylfc::kRegistryTradePassword, password);
}

// Gives each field its own letter or text, so a value copied to the wrong offset or from the wrong
// field shows up in the byte comparisons. Fields filled to their full width have no terminator and
// catch code that copies them as C strings.
tagAns_Fun1002 LoginAnswer() {
  tagAns_Fun1002 login{};
  std::memset(login.identity, 'I', sizeof login.identity);
  // Copies the four characters without their NUL; the value-initialised record already holds zeros
  // behind them.
  std::memcpy(login.szRoute, "HQ01", 4);
  std::memset(login.szCustomer, 'C', sizeof login.szCustomer);  // full width, no NUL
  win::CopyToField(login.szFundAccount, "F100");
  win::CopyToField(login.szBranchId, "B7");
  login.cKind = 'k';
  win::CopyToField(login.szText124, "T124");
  std::memset(login.szText132, 'T', sizeof login.szText132);
  win::CopyToField(login.szName, "Name");
  return login;
}

// Compares whole records, so a stray byte in an unused part fails as well as a wrong market or
// board. The board follows the market text whatever the kind is, while the market byte leaves 11
// only for kind S with SHB or SZB.
TEST(ConnectionRecordsTest, VerificationMarketAndBoardFollowTheHostsKindAndMarket) {
  struct Case {
    const char* kind;
    const char* market;
    char marketByte;
    char board;
  };
  // Kind S with SHB gives 13 and with SZB 12, but kind C with SHB stays at 11. SH markets give
  // board 1, PT markets 2, and SZ, unknown or empty markets 0.
  const Case cases[] = {
      {"S", "SHB", 13, 1}, {"S", "SZB", 12, 0}, {"S", "SHA", 11, 1}, {"C", "PTA", 11, 2}, {"C", "SHB", 11, 1},
      {"A", "SZB", 11, 0}, {"S", "PTB", 11, 2}, {"S", "XYZ", 11, 0}, {"", "", 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "/" + c.market);
    const tagReq_Fun1002 record = kestro::MakeVerifyRecord(c.kind, c.market, "acct", "pw");
    std::string expected(sizeof record, '\0');
    // For the empty kind this reads the literal's terminator, so the expected first byte is 0.
    expected[0] = c.kind[0];
    expected[1] = c.marketByte;
    expected[2] = c.board;
    // The account starts at byte 3 and the password at byte 35, which leaves 32 bytes for the
    // account.
    Put(expected, 3, "acct");
    Put(expected, 35, "pw");
    EXPECT_EQ(Bytes(&record, sizeof record), expected);
  }
}

// Both records are built from one login answer and share their first 121 bytes, so the second
// expectation is derived from the first.
TEST(ConnectionRecordsTest, HoldersQueryAndFollowUpCarryTheLoginAnswerWhole) {
  const tagAns_Fun1002 login = LoginAnswer();
  const tagReq_Fun1020 query = kestro::MakeHoldersQuery(login, "secret");
  // The size is written out instead of using sizeof, so a change in the record's packing or length
  // fails here too.
  std::string expected(182, '\0');
  expected[0] = 'k';
  Put(expected, 1, "F100");
  Put(expected, 17, "B7");
  // Sixteen letters fill bytes 33 to 48 with no NUL between them and the next field. A copy that
  // stopped one byte short to terminate the text would differ at byte 48.
  Put(expected, 33, std::string(16, 'C'));
  Put(expected, 49, std::string(8, 'T'));
  // The identity takes 64 bytes, 57 to 120, so the password follows directly at 121.
  Put(expected, 57, std::string(64, 'I'));
  Put(expected, 121, "secret");
  // This is the character '1', not the number 1.
  expected[145] = '1';
  EXPECT_EQ(Bytes(&query, sizeof query), expected);

  const tagReq_Fun1004 followUp = kestro::MakeFollowUp(login);
  std::string expectedFollowUp(236, '\0');
  // Only the part before the password is taken over. Bytes 121 to 144 stay zero, so the follow-up
  // must not carry the password that the query has there.
  expectedFollowUp.replace(0, 121, expected, 0, 121);
  Put(expectedFollowUp, 145, "T124");
  EXPECT_EQ(Bytes(&followUp, sizeof followUp), expectedFollowUp);
}

// The input has 18 records: A100 twice, B200, one empty code and C0 to C13. That makes 16 distinct
// codes, of which the announcement holds the first 12 in input order: A100, B200 and C0 to C9.
TEST(ConnectionRecordsTest, AnnouncementListsDistinctNonEmptyShareholderCodesAfterTheFirstAccountPart) {
  std::vector<tagAns_Fun1020_Ext> records = {
      kestrotest::Holder(5, 11, 1, "A100"), kestrotest::Holder(5, 11, 0, "B200"),
      kestrotest::Holder(5, 13, 1, "A100"), kestrotest::Holder(5, 12, 0, ""),
  };
  // Gives the first record's account part a known first byte; that part starts at cMarket and is
  // compared as a block below.
  records[0].cMarket = 11;
  for (int i = 0; i < 14; ++i) records.push_back(kestrotest::Holder(5, 11, 2, ("C" + std::to_string(i)).c_str()));
  const tagReq_Fun1260 record = kestro::MakeAccountAnnouncement(records.data(), static_cast<int>(records.size()));
  // The account part is expected to be a straight copy of the first record's bytes from cMarket
  // onwards, so the two layouts must stay the same over that length.
  EXPECT_EQ(Bytes(&record.account, sizeof record.account), Bytes(&records[0].cMarket, sizeof record.account));
  // Copied to a local first because the gtest macros take their operands by reference, and a
  // member of a packed record may not be aligned for one.
  const int count = record.nCount;  // packed
  ASSERT_EQ(count, 12);
  EXPECT_EQ(win::FieldText(record.entries[0].szHolder), "A100");
  EXPECT_EQ(record.entries[0].cBoard, 1);
  EXPECT_EQ(win::FieldText(record.entries[1].szHolder), "B200");
  EXPECT_EQ(win::FieldText(record.entries[2].szHolder), "C0");
  EXPECT_EQ(record.entries[2].cBoard, 2);
  // The last of the 12 entries is C9: two codes come before C0, so Cn sits at index n + 2, and C10
  // to C13 no longer fit.
  EXPECT_EQ(win::FieldText(record.entries[11].szHolder), "C9");
  // With a count of 0 the null pointer must not be read.
  const int none = kestro::MakeAccountAnnouncement(nullptr, 0).nCount;
  EXPECT_EQ(none, 0);
}

// The check is EXPECT and not ASSERT because a fatal gtest assertion can't be used in a function
// that returns a value. The rows keep their texts in their own fields, so they may outlive the
// parsed node, which ends with this call.
std::vector<tagTradeServerRow> RowsOf(const char* xml) {
  CQorNode answer;
  EXPECT_TRUE(answer.LoadXML(xml));
  return kestro::ReadServerRows(&answer);
}

// Covers the two ways a text reaches a row: the intranet flag, which is mapped before it is
// stored, and the other texts, which are cut to the width of their field.
TEST(ConnectionRecordsTest, ServerRowsKeepFullWidthTextsAndMapTheIntranetFlag) {
  struct Case {
    const char* value;
    std::string stored;  // all four bytes
  };
  // Both spellings of a flag end as Tr or Fa, and any other text is stored as it came, so
  // \"maybe\" becomes \"mayb\" with no terminator. The explicit length of 4 keeps the NULs, which
  // a plain literal would lose.
  const Case cases[] = {{"true", std::string("Tr\0\0", 4)}, {"Tr", std::string("Tr\0\0", 4)},
                        {"false", std::string("Fa\0\0", 4)}, {"Fa", std::string("Fa\0\0", 4)},
                        {"yes", std::string("yes\0", 4)},    {"maybe", "mayb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto rows = RowsOf(("<Answer><Services><Service><IsIntranet>" + std::string(c.value) +
                              "</IsIntranet></Service></Services></Answer>")
                                 .c_str());
    // The size check must be fatal, as the next line reads the first row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Bytes(rows[0].IsIntranet, 4), c.stored);
  }

  const std::string id32(32, 'D');
  // The id is 35 characters long, the 32 letters and XYZ, so exactly the last three must be
  // dropped. The two other services carry only a bad port: 77x is not a number and 70000 is above
  // 65535, the highest port.
  const auto rows = RowsOf(("<Answer><Services><Service><ServiceID>" + id32 + "XYZ</ServiceID><Name>A</Name>"
                            "<IP>10.0.0.1</IP><Port>7708</Port><Reserved>X</Reserved></Service>"
                            "<Service><Port>77x</Port></Service><Service><Port>70000</Port></Service>"
                            "</Services></Answer>")
                               .c_str());
  // Rows with an unusable port stay in the list, with port 0; they are not left out.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Bytes(rows[0].ServiceID, 32), id32) << "cut to the field, every byte kept";
  EXPECT_EQ(win::FieldText(rows[0].IP), "10.0.0.1");
  const int ports[] = {rows[0].Port, rows[1].Port, rows[2].Port};  // packed
  EXPECT_EQ(ports[0], 7708);
  EXPECT_EQ(win::FieldText(rows[0].Reserved), "X");
  EXPECT_EQ(ports[1], 0) << "not a number";
  EXPECT_EQ(rows[1].IP[0], '\0') << "a missing node is zeros";
  EXPECT_EQ(ports[2], 0) << "out of range";
  // A null answer and an answer without services both give an empty list, so a caller needs no
  // check of its own before reading.
  EXPECT_TRUE(kestro::ReadServerRows(nullptr).empty());
  EXPECT_TRUE(RowsOf("<Answer/>").empty());
}

// ---- The roads against the trading server ----------------------------------------------------------------

// A frame whose branch dialog a test answers: each call takes the next answer (IDCANCEL when none is left);
// IDOK picks the server given with it.
class BranchAnsweringFrame : public CKestro_SuperFrameWnd {
 public:
  struct Pick {
    INT_PTR answer;
    tagTradeServer server;
  };
  // Stands in for the modal dialog, which would otherwise block the test. As the script runs out
  // into IDCANCEL, a road that keeps asking comes to an end.
  INT_PTR PickBranchServer(tagTradeServer& chosen) override {
    // Counted before the script is looked at, so calls that fall through to IDCANCEL count as
    // well.
    ++asked;
    if (answers.empty()) return IDCANCEL;
    // Taken by value, because the erase on the next line would leave a reference to the front
    // element dangling.
    const Pick pick = answers.front();
    answers.erase(answers.begin());
    // The caller's server is left untouched unless the answer is IDOK.
    if (pick.answer == IDOK) chosen = pick.server;
    return pick.answer;
  }
  std::vector<Pick> answers;
  int asked = 0;
};

class ConnectionRoadTest : public zyltest::ClientHomeRootTest {
 protected:
  ConnectionRoadTest() : ClientHomeRootTest("kestro-connections") {}

  void SetUp() override {
    // A fatal assertion leaves only the function it stands in, so the base SetUp is wrapped to
    // stop this one as well.
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    // Switched before the frame is created, so that the timers the frame sets run on the manual
    // clock from the start.
    clock_ = &win::UseManualClock();
    // The frame reaches its resource through this global pointer. It points at a fixture member,
    // so TearDown resets it before that member goes away.
    g_pKestroResource = &resource_;
    road_ = std::make_unique<TradingRoad>(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
    ASSERT_TRUE(road_->IsReady());
    frame_ = std::make_unique<BranchAnsweringFrame>();
    ASSERT_TRUE(frame_->CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr, 0));
    ASSERT_NE(frame_->m_pConnView, nullptr);
    frame_->KillTimer(kestro::kStartupTimer);  // each case starts its road itself
  }
  void TearDown() override {
    // A test may have closed the client itself, and an early stop in SetUp leaves no frame at all,
    // so both are checked.
    if (frame_ && frame_->GetSafeHwnd()) frame_->DestroyWindow();
    // The frame goes before the road, so it is gone by the time the control and the server it
    // talked to are taken down.
    frame_.reset();
    road_.reset();
    RegisterHostAccount();
    g_pKestroResource = nullptr;
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // The host's own trading account on the road's server (port 0: the server's own).
  void HostAccount(const char* kind, const char* market, const char* password, int port = 0) {
    // Array and count are set together: one entry, on the loopback address.
    resource_.m_pServers = std::make_unique<tagTradeServer[]>(1);
    win::CopyToField(resource_.m_pServers[0].IP, "127.0.0.1");
    resource_.m_pServers[0].Port = port ? port : road_->Server().Port();
    resource_.m_nServerCount = 1;
    RegisterHostAccount(kind, market, kestrotest::kRoadCustomer, password);
  }

  // Start-up with the host account, until the verification is sent: at once when the connection was made
  // before the frame looked at it, else by the state timer once it is made.  After the verification the
  // connection no longer stays connected (it logs in, or a refusal releases it), so what is awaited is only
  // that the connection was made.
  int StartHostLogin() {
    // The login id is read right after the start, before any messages are pumped that could change
    // it.
    frame_->StartConnect();
    const int id = frame_->m_nLoginConnect;
    // A negative id means that no connection was started; the callers assert on it.
    if (id < 0) return id;
    EXPECT_EQ(frame_->m_bLoginBusy, 1);
    // Waits only for the state to leave \"connecting\". Waiting for \"connected\" could miss it,
    // since the login or a release may follow within the same pumping.
    EXPECT_TRUE(road_->PumpUntil([&] { return road_->Control().State(id) != tradectrl::kStateConnecting; }));
    clock_->Advance(kestro::kLoginStateTickMs);  // no timer is due when the verification went at once
    return id;
  }

  std::size_t Boxes() const { return win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(); }
  // Needs at least one recorded box, so the tests check the count with ASSERT first.
  std::string LastBoxText() const { return win::UiDriver::Instance().Records(win::UiKind::MessageBox).back().text; }
  int Tabs() const { return frame_->m_pConnView->GetArchivesWndsCount(); }

  win::ManualClock* clock_ = nullptr;
  CKestro_Resource resource_;
  std::unique_ptr<TradingRoad> road_;
  std::unique_ptr<BranchAnsweringFrame> frame_;
};

// Runs the whole login for two kinds of account on one frame. The second pass also shows that a
// deleted connection leaves nothing behind that blocks a new login.
TEST_F(ConnectionRoadTest, HostAccountIsVerifiedAndItsSessionOpens) {
  const char* const kinds[][2] = {{"S", "SHB"}, {"C", "PTA"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind[0]);
    HostAccount(kind[0], kind[1], kestrotest::kRoadPassword);
    const int id = StartHostLogin();
    ASSERT_GE(id, 0);
    // The tab appears only once the server's answers have come in, so the test pumps until it is
    // there.
    ASSERT_TRUE(road_->PumpUntil([&] { return Tabs() == 1; }));
    EXPECT_EQ(frame_->m_nLoginConnect, id);
    auto* session = dynamic_cast<CZylWnd_TreeGroup*>(frame_->m_pConnView->GetActiveArchivesWnd());
    ASSERT_NE(session, nullptr);
    // A tab's window id is the connection id plus a fixed base, which is how a window can be
    // matched to its connection.
    EXPECT_EQ(session->GetDlgCtrlID(), id + kestro::kSessionWindowIdBase);
    EXPECT_TRUE(session->HasConnectID(id));
    EXPECT_GT(session->m_nHolderCount, 0) << "the shareholders of the login";
    EXPECT_EQ(frame_->m_bLoginBusy, 0);
    EXPECT_EQ(resource_.m_bServerChosen, 1);
    EXPECT_EQ(resource_.m_bHasConnect, 1);

    frame_->m_bReconnect = 1;  // no questions
    frame_->DeleteConnection();
    frame_->m_bReconnect = 0;
    EXPECT_EQ(Tabs(), 0);
    EXPECT_EQ(road_->Control().ConnectionCount(), 0);
    // The login set this flag; it is cleared so the second kind starts from the same state as the
    // first.
    resource_.m_bServerChosen = 0;
  }
}

// The wrong password reaches the server, so the failure comes back as an answer. No branch answers
// are scripted, so the dialog offered next returns IDCANCEL and the client closes.
TEST_F(ConnectionRoadTest, RefusedLoginReleasesTheConnectionAndOffersTheBranchDialog) {
  HostAccount("S", "SHA", "wrong");
  const std::size_t before = Boxes();
  // The box's answer must be queued before the road runs, because the box comes up inside the
  // message pumping.
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  const int id = StartHostLogin();
  ASSERT_GE(id, 0);
  ASSERT_TRUE(road_->PumpUntil([&] { return frame_->asked == 1; }));

  ASSERT_EQ(Boxes(), before + 1);
  EXPECT_NE(LastBoxText(), "") << "the server's answer text";
  EXPECT_EQ(frame_->m_bLoginBusy, 0) << "a later connection may start";
  EXPECT_EQ(frame_->m_nLoginConnect, -1);
  EXPECT_EQ(frame_->m_bReconnect, 0);
  EXPECT_EQ(road_->Control().State(id), tradectrl::kStateNone) << "released";
  EXPECT_TRUE(road_->PumpUntil([&] { return !frame_->GetSafeHwnd(); })) << "a cancelled dialog closes the client";
}

TEST_F(ConnectionRoadTest, ConnectionThatCannotBeMadeFailsOnTheStateTimer) {
  HostAccount("S", "SHA", kestrotest::kRoadPassword, 1);
  const std::size_t before = Boxes();
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  frame_->StartConnect();
  const int id = frame_->m_nLoginConnect;
  ASSERT_GE(id, 0);
  // The control knows of the failure first. The frame reports it only when its state timer fires,
  // which the unchanged box count below confirms.
  ASSERT_TRUE(road_->PumpUntil([&] { return road_->Control().State(id) == tradectrl::kStateCreateFailed; }));
  EXPECT_EQ(Boxes(), before) << "nothing before the timer";

  clock_->Advance(kestro::kLoginStateTickMs);
  ASSERT_TRUE(road_->PumpUntil([&] { return frame_->asked == 1; }));
  ASSERT_EQ(Boxes(), before + 1);
  EXPECT_EQ(LastBoxText(), "创建用户连接失败！");
  EXPECT_EQ(frame_->m_bLoginBusy, 0);
  EXPECT_EQ(frame_->m_nLoginConnect, -1);
}

// Feeds three picks into one start: the first two lack a port or an address and are refused with a
// message, and the third is used.
TEST_F(ConnectionRoadTest, BranchDialogPicksTheServerAndServersWithoutAddressOrPortAreRefused) {
  HostAccount("S", "SHA", kestrotest::kRoadPassword);
  tagTradeServer good{};
  win::CopyToField(good.IP, "127.0.0.1");
  good.Port = road_->Server().Port();
  tagTradeServer noPort = good;
  noPort.Port = 0;
  tagTradeServer noAddress = good;
  noAddress.IP[0] = '\0';
  frame_->answers = {{IDOK, noPort}, {IDOK, noAddress}, {IDOK, good}};
  // With this flag set the start asks for a branch server although the host account already has a
  // usable one.
  frame_->m_bReconnect = 1;
  const std::size_t before = Boxes();
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  win::UiDriver::Instance().ExpectMessageBox(IDOK);

  frame_->StartConnect();
  frame_->m_bReconnect = 0;

  // All three questions fall within the one StartConnect call, as no messages are pumped before
  // this check.
  EXPECT_EQ(frame_->asked, 3);
  const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), before + 2) << "each refusal says why before the next pick";
  EXPECT_EQ(boxes.back().text, "所选营业部没有委托服务器地址或端口，请重新选择！");
  ASSERT_GE(frame_->m_nLoginConnect, 0);
  ASSERT_EQ(resource_.m_bHasConnect, 1);
  // The picked server must also have reached the saved connection record, which is what this port
  // shows.
  const int port = resource_.m_pConnect[0].nPort;  // packed
  EXPECT_EQ(port, good.Port);
  EXPECT_EQ(resource_.m_bServerChosen, 1);
}

// The limit is checked against the tabs already open: with 100 a further one is still opened, with
// 101 the request is refused.
TEST_F(ConnectionRoadTest, NewConnectionOpensTheHundredAndFirstTabButNoMore) {
  HostAccount("S", "SHA", kestrotest::kRoadPassword);
  for (int i = 0; i < 100; ++i)
    ASSERT_NE(frame_->m_pConnView->AddArchivesWnd("tab", "", 7009, 9000 + i, RUNTIME_CLASS(CZylWnd_TreeGroup), 0),
              nullptr);
  frame_->NewConnection();
  EXPECT_EQ(Tabs(), 101);

  const std::size_t before = Boxes();
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  frame_->NewConnection();
  EXPECT_EQ(Tabs(), 101);
  ASSERT_EQ(Boxes(), before + 1);
  EXPECT_EQ(LastBoxText(), "管理帐号数量太多!\r\n请先删除不常用的连接，再重新。");
  EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox).back().type,
            static_cast<UINT>(MB_OK | MB_ICONSTOP));

  frame_->m_bLoginBusy = 1;
  // Brings the count back to 100, at which a new connection was allowed above. That the count
  // stays at 100 is therefore due to the busy flag and not to the limit.
  frame_->m_pConnView->DelArchivesWnd(9000);
  frame_->NewConnection();
  EXPECT_EQ(Tabs(), 100) << "nothing while a login is busy";
}

TEST_F(ConnectionRoadTest, DeleteWithoutAnActiveTabDoesNothing) {
  const std::size_t before = Boxes();
  // No box answer is queued, since without an active tab there is nothing to ask about.
  frame_->DeleteConnection();
  EXPECT_EQ(Boxes(), before);
  EXPECT_EQ(Tabs(), 0);
}

// ---- Roads that only decide what to open (the recording stand-in of the control) ---------------------------

class StandInRoadTest : public kestrotest::TradeCtrlTest {
 protected:
  // Here the control records calls and plays back scripted answers, so no server is needed. The
  // start-up timer is not killed as in the other fixture; no test here advances the clock, and one
  // sends the timer message by hand.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TradeCtrlTest::SetUp());
    clock_ = &win::UseManualClock();
    g_pKestroResource = &resource_;
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
    ASSERT_TRUE(frame_->CreateEx(0, nullptr, "frame", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0));
  }
  void TearDown() override {
    if (frame_->GetSafeHwnd()) frame_->DestroyWindow();
    frame_.reset();
    RegisterHostAccount();
    g_pKestroResource = nullptr;
    win::UseRealClock();
    TradeCtrlTest::TearDown();
  }

  // The fixture owns the response, so the returned pointer is good only until the next call, which
  // replaces it.
  CResponse* ServerList(const char* services, int context) {
    response_ = CResponse::CreateFromXML("ServerList", (std::string("<Answer><Services>") + services +
                                                        "</Services></Answer>")
                                                           .c_str());
    // The context decides what the frame does with the list: the tests use 2 to start a connection
    // and 3 to only keep the rows.
    response_->m_dwContext = static_cast<DWORD_PTR>(context);
    return response_.get();
  }

  // A session tab per connection; the first is the function view's current session and the active tab.
  std::vector<CZylWnd_TreeGroup*> Sessions(int count, int firstId = 1) {
    // Adds the tabs directly to the connection view instead of through OpenSession, so the links
    // that a session needs are made by hand here: its function view, its connection id and the
    // current session.
    std::vector<CZylWnd_TreeGroup*> sessions;
    for (int id = firstId; id < firstId + count; ++id) {
      auto* session = dynamic_cast<CZylWnd_TreeGroup*>(frame_->m_pConnView->AddArchivesWnd(
          "tab", "", 7009, id + kestro::kSessionWindowIdBase, RUNTIME_CLASS(CZylWnd_TreeGroup), 0));
      // The helper returns a value and so can't use ASSERT; the break keeps a null session out of
      // the list.
      EXPECT_NE(session, nullptr);
      if (!session) break;
      session->SetFunView(frame_->m_pFunView);
      session->AddConnectID(id);
      sessions.push_back(session);
    }
    if (!sessions.empty()) frame_->m_pFunView->m_pCurSession = sessions.front();
    return sessions;
  }
  // Answers are used in the order queued, one per box, so the list must match the questions in
  // number and order.
  void Answer(std::vector<int> answers) {
    for (const int answer : answers) win::UiDriver::Instance().ExpectMessageBox(answer);
  }
  // Boxes are told apart by a count taken beforehand, because the record also holds those of
  // earlier cases.
  std::vector<win::UiRecord> BoxesSince(std::size_t before) const {
    const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
    return {boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end()};
  }
  std::size_t Boxes() const { return win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(); }

  win::ManualClock* clock_ = nullptr;
  CKestro_Resource resource_;
  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
  std::unique_ptr<CResponse> response_;
};

TEST_F(StandInRoadTest, RowsSharingOneReservedTextConnectTheFirstElseNothingIsOpened) {
  struct Case {
    const char* name;
    const char* services;
    bool connects;
  };
  const Case cases[] = {
      {"all X", "<Service><IP>10.1.1.1</IP><Port>81</Port><Reserved>X</Reserved></Service>"
                "<Service><IP>10.1.1.2</IP><Port>82</Port><Reserved>X</Reserved></Service>",
       true},
      {"X and Y", "<Service><IP>10.1.1.1</IP><Reserved>X</Reserved></Service>"
                  "<Service><IP>10.1.1.2</IP><Reserved>Y</Reserved></Service>",
       false},
      {"empty first", "<Service><IP>10.1.1.1</IP></Service>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegisterHostAccount("H");
    // Drops the connection saved by the previous case, so the record read below can only come from
    // this one.
    resource_.SetConnects(nullptr, 0);
    control_.calls.clear();

    // The result is 1 even where nothing is opened: it tells that the list was taken, not that a
    // connection started.
    EXPECT_EQ(frame_->OnServerAnswer(ServerList(c.services, 2)), 1);

    const auto opened = control_.CallsOf({tradectrl::kNewConnection});
    EXPECT_EQ(opened.size(), c.connects ? 1u : 0u);
    if (c.connects) {
      ASSERT_EQ(resource_.m_bHasConnect, 1);
      EXPECT_EQ(win::FieldText(resource_.m_pConnect[0].szServerAddress), "10.1.1.1");
      const int port = resource_.m_pConnect[0].nPort;  // packed
      const int selectKind = resource_.m_pConnect[0].nSelectKind;
      EXPECT_EQ(port, 81);
      EXPECT_EQ(selectKind, 1);
    }
  }
}

// The roads that show the function view do their work while the screen is locked and leave the lock on top.
TEST_F(StandInRoadTest, RoadsThatRunWhileLockedLeaveTheLockOnTop) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a server list that starts the road",
       [this] { frame_->OnServerAnswer(ServerList("<Service><IP>10.0.0.1</IP><Port>7708</Port></Service>", 2)); }},
      {"the start-up timer", [this] { frame_->SendMessage(WM_TIMER, kestro::kStartupTimer, 0); }},
      {"the session's view asked for",
       [this] {
         // The message names the view to show by its window handle, passed in lParam.
         frame_->SendMessage(kestro::kMsgZylProcessor, kestro::kProcessorShowView,
                             reinterpret_cast<LPARAM>(frame_->m_pFunView->GetSafeHwnd()));
       }},
  };
  // The third road asks for a session's view, so a current session must exist before the lock goes
  // on.
  Sessions(1);
  frame_->LockScreen(1);
  ASSERT_NE(frame_->m_pLockView, nullptr);
  // Reads the view's own style bit. IsWindowVisible would also ask the parents, and this fixture's
  // frame is created without WS_VISIBLE, so it would report every view as hidden.
  const auto shown = [](CWnd* view) { return (view->GetStyle() & WS_VISIBLE) != 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    EXPECT_TRUE(shown(frame_->m_pLockView));
    EXPECT_FALSE(shown(frame_->m_pFunView));
    EXPECT_FALSE(shown(frame_->m_pConnView));
  }
  // Shows that the first road did its work behind the lock and wasn't simply ignored.
  EXPECT_EQ(frame_->m_nBranchRowCount, 1) << "the server list was taken";
}

TEST_F(StandInRoadTest, ContextThreeKeepsTheRowsWithoutStartingAndFailuresKeepThem) {
  EXPECT_EQ(frame_->OnServerAnswer(ServerList("<Service><IP>10.1.1.1</IP></Service>", 3)), 1);
  EXPECT_EQ(frame_->m_nBranchRowCount, 1);
  EXPECT_TRUE(control_.CallsOf({tradectrl::kNewConnection, tradectrl::kDefaultConnection}).empty());

  // In quiet mode the failure brings up no box, so no answer is queued for it.
  resource_.m_bQuietMode = 1;
  auto failed = CResponse::CreateFailed("ServerList", "down");
  // Context 2 would start a connection with a good list; a failed answer must stop before that and
  // leave the one kept row alone.
  failed->m_dwContext = 2;
  EXPECT_EQ(frame_->OnServerAnswer(failed.get()), 0);
  EXPECT_EQ(frame_->m_nBranchRowCount, 1);
  EXPECT_EQ(frame_->OnServerAnswer(nullptr), 0);
}

// The start screen's start reaches the frame, which opens one connection.
TEST_F(StandInRoadTest, StartScreenStartsAConnectionThroughTheFrame) {
  CZylWnd_StartTrade start;
  ASSERT_TRUE(start.CreateEx(0, nullptr, "start", WS_POPUP, RECT{0, 0, 300, 200}, nullptr, 0));
  EXPECT_EQ(start.OnZylProcessor(kProcessorStartTrade, 0), 1);
  // The start is carried out through the message queue, so the connection is counted only after
  // pumping.
  win::PumpMessages();
  EXPECT_EQ(control_.CallsOf({tradectrl::kNewConnection, tradectrl::kDefaultConnection}).size(), 1u);
  start.DestroyWindow();
}

// Opens a session on a connection that the control already holds as logged in, then checks what
// the frame sends from the stored login answer: first the follow-up, then the account
// announcement.
TEST_F(StandInRoadTest, SessionOfALoginSendsTheFollowUpAndAnnouncesItsAccounts) {
  constexpr int kId = 6;
  tagAns_Fun1002 login = LoginAnswer();
  // LoginAnswer leaves this field at zero; it is set here for the follow-up expected below.
  login.cFollowUp = 1;
  kestrotest::ScriptedAnswerSet answer;
  answer.recordSize = sizeof login;
  answer.records = Bytes(&login, sizeof login);
  control_.SetAnswer(kId, tradectrl::kLogin, 0, answer);
  control_.SetFunctions(kId, {1002, 1260});
  // A1 is there twice, so three records must give two entries. Only the first record has the route
  // RT, which the announcement is expected to use.
  control_.holders[kId] = {kestrotest::Holder(kId, 11, 1, "A1", "RT"), kestrotest::Holder(kId, 12, 0, "B2"),
                           kestrotest::Holder(kId, 13, 1, "A1")};
  tagTradeConnect record{};
  win::CopyToField(record.szBranchName, "-Branch");
  control_.connections[kId] = record;
  control_.loggedIn.insert(kId);

  CZylWnd_TreeGroup* session = frame_->OpenSession(1, kId);

  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->GetDlgCtrlID(), kId + kestro::kSessionWindowIdBase);
  EXPECT_EQ(win::FieldText(session->m_Connect.szBranchName), "-Branch") << "the connection's record, copied";
  const std::string tab = static_cast<LPCSTR>(frame_->m_pConnView->GetArchivesWndName(session));
  EXPECT_TRUE(tab.ends_with("6:Name")) << "named as the function view shows a logged-in session: " << tab;
  EXPECT_EQ(session->m_nNextWndType, 3);
  EXPECT_EQ(frame_->m_nLoginConnect, kId);
  std::vector<int> codes;
  for (const kestrotest::SentRequest& sent : control_.sent) codes.push_back(sent.block.nRequestCode);
  // The order matters as well as the content, and the fatal check guards the two indexed reads
  // below.
  ASSERT_EQ(codes, (std::vector<int>{tradectrl::kAfterLogin, tradectrl::kAnnounceAccounts}));
  const kestrotest::SentRequest& followUp = control_.sent[0];
  const tagReq_Fun1004 expected = kestro::MakeFollowUp(login);
  EXPECT_EQ(followUp.record, Bytes(&expected, sizeof expected));
  EXPECT_EQ(win::FieldText(followUp.block.szRoute), "HQ01");
  // The answer is to go to the function view, not to the frame. The handle is narrowed to 32 bits,
  // which Windows handles fit in.
  EXPECT_EQ(followUp.block.nReplyWnd, static_cast<int>(HandleToUlong(frame_->m_pFunView->GetSafeHwnd())));
  const kestrotest::SentRequest& announce = control_.sent[1];
  ASSERT_EQ(announce.record.size(), 381u);
  EXPECT_EQ(win::FieldText(announce.block.szRoute), "RT");
  int entries = 0;
  // Copied out with memcpy because the count sits at the odd offset 145 of a byte string, where an
  // int can't be read directly.
  std::memcpy(&entries, announce.record.data() + 145, sizeof entries);
  EXPECT_EQ(entries, 2) << "A1 once, B2";
}

// The opened session is the function view's current one at once, first tab or not; a connection the control
// hands back without a login shows the login window and the trees of a session that is not logged in.
TEST_F(StandInRoadTest, OpenedSessionBecomesCurrentAndWithoutALoginShowsTheLoginWindow) {
  struct Case {
    const char* name;
    int id;
    bool loggedIn;
    int shown;  // window type, the function view's dock mode
  };
  const Case cases[] = {{"first tab, logged in", 1, true, 3},
                        {"second tab, login left to the user", 2, false, 2},
                        {"third tab, logged in", 3, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The login marks add up over the cases, but each case uses an id of its own, so connection 2
    // stays without one.
    if (c.loggedIn) control_.loggedIn.insert(c.id);
    control_.SetFunctions(c.id, {1002});
    CZylWnd_TreeGroup* session = frame_->OpenSession(1, c.id);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(frame_->m_pFunView->m_pCurSession, session);
    EXPECT_EQ(frame_->m_pConnView->GetActiveArchivesWnd(), session);
    EXPECT_EQ(session->m_nNextWndType, c.shown);
    EXPECT_EQ(frame_->m_pFunView->GetZylWndDockMode(), c.shown);
    // Compares two truth values: the tree has at most three items exactly when the session is not
    // logged in.
    EXPECT_EQ(session->Tree(0).GetCount() <= 3, !c.loggedIn) << "the first items of the catalogue only";
  }
}

TEST_F(StandInRoadTest, RefusedVerificationTakesTheFailureRoad) {
  win::CopyToField(resource_.m_szHostLoginType, "S");
  // Puts the frame in the middle of a login on connection 5 without running the steps before it.
  frame_->m_nLoginConnect = 5;
  frame_->m_bLoginBusy = 1;
  // The control now refuses each send, so the verification fails at once and not through an
  // answer.
  control_.sendResult = 0;
  const std::size_t before = Boxes();
  Answer({IDOK});

  frame_->VerifyHolder();

  ASSERT_EQ(Boxes(), before + 1);
  EXPECT_EQ(BoxesSince(before)[0].text, "校验股东失败!");
  EXPECT_EQ(frame_->m_bLoginBusy, 0) << "later connections may start";
  EXPECT_EQ(frame_->m_nLoginConnect, -1);
  EXPECT_EQ(frame_->m_bReconnect, 0);
  const auto released = control_.CallsOf({tradectrl::kDeleteConnection});
  ASSERT_EQ(released.size(), 1u);
  // The second part of a recorded call is the connection id, so this checks that the login's own
  // connection was released.
  EXPECT_EQ(released[0].second, 5);
}

// Each case replays one failing answer to the login or to the holders query. All of them must end
// the same way: one box with the server's text, the connection released and the login state reset.
TEST_F(StandInRoadTest, LoginAnswersThatFailLeadBackToStartUp) {
  struct Case {
    const char* name;
    int requestCode;
    const char* code;
    int records;
  };
  // Only the exact code 000 together with a record counts as success, so \"000 \" with a trailing
  // space fails, and so does 000 with no records.
  const Case cases[] = {
      {"1002 refused", tradectrl::kLogin, "101", 1},
      {"1002 \"000 \"", tradectrl::kLogin, "000 ", 1},
      {"1002 without a record", tradectrl::kLogin, "000", 0},
      {"1020 refused", tradectrl::kHoldersQuery, "101", 1},
      {"1020 without a record", tradectrl::kHoldersQuery, "000", 0},
  };
  constexpr int kId = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kestrotest::ScriptedAnswerSet answer;
    answer.code = std::string(c.code, std::strlen(c.code));
    answer.message = "拒绝";
    answer.recordSize = c.requestCode == tradectrl::kLogin ? 184 : 124;
    // With zero records the product is 0 and the answer holds no data; otherwise one record's
    // width of filler is enough, as the contents play no part in a failure.
    answer.records = std::string(static_cast<std::size_t>(answer.recordSize * c.records), 'r');
    control_.SetAnswer(kId, c.requestCode, 0, answer);
    control_.calls.clear();
    frame_->m_nLoginConnect = kId;
    frame_->m_bLoginBusy = 1;
    const std::size_t before = Boxes();
    Answer({IDOK});

    frame_->SendMessage(tradectrl::kAnswerMessage, 0, MAKELPARAM(0, c.requestCode));
    EXPECT_EQ(Boxes(), before) << "wParam 0 is no answer";
    constexpr short kNumber = 9;
    // Forgets the reads made so far, so the loop below judges only those caused by the real
    // announcement.
    control_.reads.clear();
    frame_->SendMessage(tradectrl::kAnswerMessage, MAKEWPARAM(0, kId),
                        tradectrl::AnswerAnnouncement(0, c.requestCode, kNumber, false, kId));

    // Without this check the loop would also pass if nothing had been read.
    ASSERT_FALSE(control_.reads.empty());
    for (const tagTradeReadReq& read : control_.reads)
      EXPECT_EQ(read.nNumber, kNumber) << "the announced request's own answer";
    ASSERT_EQ(Boxes(), before + 1);
    EXPECT_EQ(BoxesSince(before)[0].text, "拒绝");
    EXPECT_EQ(frame_->m_bLoginBusy, 0);
    EXPECT_EQ(frame_->m_nLoginConnect, -1);
    EXPECT_EQ(frame_->m_bReconnect, 0);
    EXPECT_EQ(control_.CallsOf({tradectrl::kDeleteConnection}).size(), 1u);
  }
}

// Which questions come up depends on the number of tabs and the edition. A refusal at any of them
// must leave both the tab and its connection in place.
TEST_F(StandInRoadTest, DeleteAsksForTheActiveTabAndReleasesItsConnections) {
  const std::string deleteQuestion =
      "账户:tab\r\n_________________________________________________\r\n\r\n是否删除, 请确认？";
  const std::string lastQuestion = "只有一个连接设置!!!\r\n____________________________________\r\n\r\n删除此设置?";
  struct Case {
    const char* name;
    int tabs;
    int edition;
    std::vector<int> answers;
    std::vector<std::string> asked;
    bool deleted;
  };
  // The last two cases differ only in the second answer: yes and then no keeps the only tab, while
  // yes twice deletes it.
  const Case cases[] = {
      {"single edition keeps its only tab", 1, 0x1000001, {IDOK}, {"只有一个连接设置\r\n 禁止删除此设置!"}, false},
      {"no keeps it", 2, 0, {IDNO}, {deleteQuestion}, false},
      {"yes deletes", 2, 0, {IDYES}, {deleteQuestion}, true},
      {"the only tab asks twice", 1, 0, {IDYES, IDNO}, {deleteQuestion, lastQuestion}, false},
      {"the only tab, yes twice", 1, 0, {IDYES, IDYES}, {deleteQuestion, lastQuestion}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Connection ids start at 1 and the first tab is the active one, which is why the released id
    // is expected to be 1.
    const auto sessions = Sessions(c.tabs);
    resource_.m_nEdition = c.edition;
    control_.calls.clear();
    const std::size_t before = Boxes();
    Answer(c.answers);

    frame_->DeleteConnection();

    std::vector<std::string> asked;
    for (const win::UiRecord& box : BoxesSince(before)) asked.push_back(box.text);
    EXPECT_EQ(asked, c.asked);
    const auto released = control_.CallsOf({tradectrl::kDeleteConnection});
    EXPECT_EQ(released.size(), c.deleted ? 1u : 0u);
    if (c.deleted) {
      EXPECT_EQ(released[0].second, 1);
    }
    EXPECT_EQ(frame_->m_pConnView->GetArchivesWndsCount(), c.tabs - (c.deleted ? 1 : 0));
    if (c.deleted && c.tabs > 1) {
      // With two tabs the second one must take over both as active tab and as current session;
      // otherwise the function view would keep pointing at the deleted session.
      EXPECT_EQ(frame_->m_pConnView->GetActiveArchivesWnd(), sessions[1]) << "the first remaining tab";
      EXPECT_EQ(frame_->m_pFunView->m_pCurSession, sessions[1]) << "the function view's current session";
    }
    // Clears what the case left, because the next one creates tabs with the same ids and counts
    // from zero.
    while (frame_->m_pConnView->GetArchivesWndsCount() > 0)
      frame_->m_pConnView->DelArchivesWnd(frame_->m_pConnView->GetActiveArchivesWnd()->GetDlgCtrlID());
  }
}

TEST_F(StandInRoadTest, ChangeServerNeedsASecondServerAndTheUsersYes) {
  resource_.m_nServerCount = 1;
  std::size_t before = Boxes();
  Answer({IDOK});
  frame_->ChangeServer();
  ASSERT_EQ(Boxes(), before + 1);
  EXPECT_EQ(BoxesSince(before)[0].text, "只有一个委托处理机，无需修改！");

  Sessions(1);
  resource_.m_nServerCount = 2;
  // Set to 1 so that the 0 expected after the question shows a change and not just the starting
  // value.
  resource_.m_bServerChosen = 1;
  before = Boxes();
  Answer({IDNO});
  frame_->ChangeServer();
  ASSERT_EQ(Boxes(), before + 1);
  EXPECT_EQ(BoxesSince(before)[0].text, "确认是否修改连接委托服务器?");
  EXPECT_EQ(resource_.m_bServerChosen, 0);
  EXPECT_EQ(frame_->m_pConnView->GetArchivesWndsCount(), 1);

  // The server count and the tab still allow a change at this point, so the missing question is
  // due to the busy flag alone.
  frame_->m_bLoginBusy = 1;
  before = Boxes();
  frame_->ChangeServer();
  EXPECT_EQ(Boxes(), before) << "no question while a login is busy";
}

// Shows where each saved record comes from: the control's record where it has one, else the copy
// kept by the session.
TEST_F(StandInRoadTest, CollectingSavesEveryTabsConnectionUpToTheSettingsFilesRoom) {
  const auto sessions = Sessions(101);
  ASSERT_EQ(sessions.size(), 101u);
  // The control gets a record for connection 1 only. The second session, connection 2, has none
  // there, so its own record must be saved.
  tagTradeConnect fromControl{};
  win::CopyToField(fromControl.szServerAddress, "10.0.0.1");
  control_.connections[1] = fromControl;
  win::CopyToField(sessions[1]->m_Connect.szServerAddress, "10.0.0.2");

  frame_->CollectConnections();

  // The field carries the number of saved connections here, not just a yes or no, and it must stop
  // at the limit although 101 tabs are open.
  ASSERT_EQ(resource_.m_bHasConnect, kestro::kMaxSavedConnects);
  EXPECT_EQ(win::FieldText(resource_.m_pConnect[0].szServerAddress), "10.0.0.1");
  EXPECT_EQ(win::FieldText(resource_.m_pConnect[1].szServerAddress), "10.0.0.2") << "the session's own record";
  // The current connection is that of the first tab, which Sessions made the current session.
  EXPECT_EQ(win::FieldText(resource_.m_CurConnect.szServerAddress), "10.0.0.1");
}

}  // namespace
