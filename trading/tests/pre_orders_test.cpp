/*
 * Checks how a session keeps pre-set orders in one file per account and day, counts them, records
 * the answers to them and guards them at logout. LoadPreOrders builds the key from the login
 * record and reads the file of that key; SavePreOrders writes the orders back and, when it
 * succeeds, clears both the count and the key. A save therefore needs a load before it, even one
 * that finds no file. The fixture places the client's folders in a temporary root and sets the
 * clock to 09:29, which the expected paths and waiting times rest on. Failed and killed saves are
 * run in child processes, and the file they leave is read back in the parent.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "road/KestroFunView.h"
#include "session/PreOrderFile.h"
#include "session/ZylWnd_TreeGroup.h"
#include "tests/support/TradeCtrlStandIn.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/FileSizeLimit.h"
#include "zyltest/TempFolder.h"

namespace {

using kestrotest::SessionTest;

// The key is the three login texts joined in the order SetUp passes them: "ACC1", "BR01", "C9".
constexpr char kKey[] = "ACC1BR01C9";
constexpr std::size_t kHeadSize = sizeof(tagPreShotOrderHead);
constexpr std::size_t kRecordSize = sizeof(tagPreShotOrder);

// The local time of day 2026-01-01 at hh:mm:ss on the platform clock.
std::time_t LocalTimeOfDay(int hours, int minutes, int seconds) {
  // The month stays 0 from the initialiser, which is January in std::tm.
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mday = 1;
  local.tm_hour = hours;
  local.tm_min = minutes;
  local.tm_sec = seconds;
  // A negative value lets mktime work out whether summer time applies, so the hour isn't shifted
  // by a wrong guess.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// Times are written as hhmmss numbers, so 93000 is 09:30:00. A leading zero must be left off, as
// it would make the literal octal. Fields not set here are zero.
tagPreShotOrder Order(int status, int sendState, int sendTime, int identifier = 0, const char* stock = "600000") {
  tagPreShotOrder order{};
  order.nStatus = status;
  order.nSendState = sendState;
  order.nSendTime = sendTime;
  order.nIdentifier = identifier;
  win::CopyToField(order.szStockCode, stock);
  return order;
}

class PreOrdersTest : public SessionTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp only returns from that function; the wrapper makes this
    // one stop as well.
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    win::SetFileSystemRoot(root_.Path().string());
    // The folder is the lower-case form of C:\ZylQor under the root, the same path FileOf builds;
    // the two must change together.
    std::filesystem::create_directories(root_.Path() / "c/zylqor/users/route1/u1");
    zylfc::ResetHostInformation();
    zylfc::SetClientHome("C:\\ZylQor");
    ASSERT_TRUE(zylfc::SetUserFolders("route1", "u1"));
    clock_->SetTimeOfDay(LocalTimeOfDay(9, 29, 0));
    today_ = kestro::TodayDate();
    std::memset(login_, 0, sizeof login_);
    SetLoginTexts("ACC1", "BR01", "C9");
  }
  void TearDown() override {
    SessionTest::TearDown();
    zylfc::ResetHostInformation();
  }

  // The parameters stand in key order, not in record order: the text at 72 comes last in the key
  // although it lies first in the record.
  void SetLoginTexts(const char* at88, const char* at104, const char* at72) {
    win::CopyToField(login_ + 88, 16, at88);
    win::CopyToField(login_ + 104, 16, at104);
    win::CopyToField(login_ + 72, 16, at72);
  }
  std::filesystem::path FileOf(const std::string& key) const {
    return root_.Path() / "c/zylqor/users/route1/u1" / ("f8" + key + ".ord");
  }
  // A missing file reads as an empty string, from which HeadOf then makes an all-zero header.
  std::string FileBytes(const std::string& key = kKey) const {
    std::ifstream in(FileOf(key), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The stream is a temporary, so the file is closed at the end of the statement and whole before
  // a load reads it.
  void WriteFile(const std::string& bytes) const { std::ofstream(FileOf(kKey), std::ios::binary) << bytes; }
  tagPreShotOrderHead HeadOf(const std::string& bytes) const {
    tagPreShotOrderHead head{};
    // Copies no more than there is, so a file shorter than a header leaves the rest of the fields
    // zero.
    std::memcpy(&head, bytes.data(), std::min(bytes.size(), kHeadSize));
    return head;
  }
  // Replaces the session's array, which the session owns and which must come from new[] to match
  // the delete[] here. There is room for ten more orders than given, all zeroed, and the count
  // covers just the given ones.
  void GiveOrders(std::initializer_list<tagPreShotOrder> orders) {
    delete[] session_->m_pPreOrders;
    session_->m_nPreOrderMax = static_cast<int>(orders.size()) + 10;
    session_->m_pPreOrders = new tagPreShotOrder[static_cast<std::size_t>(session_->m_nPreOrderMax)]();
    std::copy(orders.begin(), orders.end(), session_->m_pPreOrders);
    session_->m_nPreOrderCount = static_cast<int>(orders.size());
  }

  zyltest::TempFolder root_{"kestro_pre_orders"};
  char login_[kestro::kLoginRecordSize];
  int today_ = 0;
};

TEST_F(PreOrdersTest, SavedOrdersLoadBackTheSameDayAndASmallerSaveHoldsJustItsOrders) {
  // Finding no file returns 0 but still sets the key, and that lets the first save go ahead.
  EXPECT_EQ(session_->LoadPreOrders(login_), 0) << "no file yet";
  EXPECT_EQ(std::string(session_->m_strPreOrderKey), kKey);
  GiveOrders({Order(1, 0, 93000, 1), Order(1, 0, 93100, 2), Order(2, 0, 93200, 3), Order(1, 2, 93300, 4),
              Order(3, 0, 93400, 5)});
  EXPECT_EQ(session_->SavePreOrders(), 1);
  EXPECT_EQ(session_->m_nPreOrderCount, 0);
  EXPECT_TRUE(session_->m_strPreOrderKey.IsEmpty());
  const std::string five = FileBytes();
  // 148 + 5 * 362 = 1958 bytes, with nothing after the last record.
  ASSERT_EQ(five.size(), kHeadSize + 5 * kRecordSize);
  const tagPreShotOrderHead head = HeadOf(five);
  // The unary + passes a copy of the value, since EXPECT_EQ would otherwise bind a reference to
  // the field, which fields of a packed record don't allow.
  EXPECT_EQ(+head.nSize, 148);
  EXPECT_STREQ(head.szLabel, kestro::kPreOrderLabel);
  EXPECT_EQ(+head.nDate, today_);
  EXPECT_EQ(+head.nCount, 5);
  EXPECT_EQ(+head.nRecordSize, 362);
  EXPECT_STREQ(head.szKey, kKey);

  ASSERT_EQ(session_->LoadPreOrders(login_), 1);
  ASSERT_EQ(session_->m_nPreOrderCount, 5);
  // A load makes room for 100 orders beyond those it read: 5 + 100.
  EXPECT_EQ(session_->m_nPreOrderMax, 105);
  EXPECT_EQ(+session_->m_pPreOrders[4].nIdentifier, 5);
  // Lowering the count is enough to drop the last two orders from the next save; the array itself
  // stays as loaded.
  session_->m_nPreOrderCount = 3;
  EXPECT_EQ(session_->SavePreOrders(), 1);

  const std::string three = FileBytes();
  EXPECT_EQ(three.size(), kHeadSize + 3 * kRecordSize) << "the file is written anew";
  EXPECT_EQ(+HeadOf(three).nCount, 3);
  ASSERT_EQ(session_->LoadPreOrders(login_), 1);
  EXPECT_EQ(session_->m_nPreOrderCount, 3);
}

TEST_F(PreOrdersTest, AFileThatIsNotTodaysFileOfTheAccountLoadsNothingAndIsReplaced) {
  tagPreShotOrder two[2] = {Order(1, 0, 93000), Order(1, 0, 94000)};
  // Starts from a valid file of two orders and changes the header alone, so a refusal can only
  // come from the changed field.
  const auto withHead = [&](const std::function<void(tagPreShotOrderHead&)>& change) {
    std::string bytes = kestro::EncodePreOrderFile(kKey, today_, two, 2);
    tagPreShotOrderHead head = HeadOf(bytes);
    change(head);
    std::memcpy(bytes.data(), &head, kHeadSize);
    return bytes;
  };
  const std::string whole = kestro::EncodePreOrderFile(kKey, today_, two, 2);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The counts are set against two stored records, so 4 promises more than there is. The half case
  // keeps 148 + 362 + 181 = 691 bytes of 872: one whole record isn't accepted when the header
  // counts two.
  const Case cases[] = {
      {"written yesterday", withHead([&](auto& h) { h.nDate = today_ - 1; })},
      {"count 1000", withHead([](auto& h) { h.nCount = 1000; })},
      {"count 0", withHead([](auto& h) { h.nCount = 0; })},
      {"count negative", withHead([](auto& h) { h.nCount = -1; })},
      {"more counted than stored", withHead([](auto& h) { h.nCount = 4; })},
      {"half of the records", whole.substr(0, kHeadSize + kRecordSize + kRecordSize / 2)},
      {"another account's key", withHead([](auto& h) { win::CopyToField(h.szKey, "OTHER"); })},
      {"foreign mark", withHead([](auto& h) { h.nMark2 = 1; })},
      {"other record size", withHead([](auto& h) { h.nRecordSize = 361; })},
      {"shorter than a header", whole.substr(0, 100)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.bytes);
    EXPECT_EQ(session_->LoadPreOrders(login_), 0);
    EXPECT_EQ(session_->m_nPreOrderCount, 0);
    EXPECT_EQ(session_->SavePreOrders(), 1) << "the key stays, so the save replaces the file";
    const tagPreShotOrderHead head = HeadOf(FileBytes());
    EXPECT_EQ(+head.nDate, today_);
    EXPECT_EQ(+head.nCount, 0);
    EXPECT_EQ(+head.nMark1, kestro::kPreOrderMark1);
  }
  // The last save in the loop succeeded and so cleared the key. The result is -1 here, apart from
  // the 0 of a save that fails while writing.
  EXPECT_EQ(session_->SavePreOrders(), -1) << "nothing loaded since: no key";
}

TEST_F(PreOrdersTest, KeyKeepsPlainBytesHexEncodesTheRestAndStaysInItsFolder) {
  struct Case {
    const char* name;
    std::string first, second, third;
    std::string key;
  };
  // Bytes outside the plain set become % and two hex digits, so "." is %2E and "\" is %5C. The
  // limit of 45 counts the escaped form: after 43 letters, ":" would need three more bytes and
  // reach 46, so it is dropped whole.
  const Case cases[] = {
      {"plain", "12345", "A_b-9", "", "12345A_b-9"},
      {"separators and dots", "..\\..", "/x", "", "%2E%2E%5C%2E%2E%2Fx"},
      {"GBK bytes", "中", "", "", "%D6%D0"},
      {"cut at 45 bytes", std::string(40, 'a'), "bcdefgh", "z", std::string(40, 'a') + "bcdef"},
      {"no escape split by the cut", std::string(43, 'a'), ":", "", std::string(43, 'a')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kestro::PreOrderFileKey(c.first, c.second, c.third), c.key) << c.name;
  }

  // The first text would climb out of the user's folder if it went into the path unescaped.
  SetLoginTexts("..\\..\\..", "evil", "");
  session_->LoadPreOrders(login_);
  GiveOrders({Order(1, 0, 93000)});
  ASSERT_EQ(session_->SavePreOrders(), 1);
  EXPECT_TRUE(std::filesystem::exists(FileOf("%2E%2E%5C%2E%2E%5C%2E%2Eevil")));
  // The walk covers the whole root and not just the user's folder, so a file written elsewhere
  // under it would show up.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.Path()))
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().parent_path(), FileOf("x").parent_path()) << entry.path();
    }
}

TEST_F(PreOrdersTest, InfoCountsSentInactiveAndWaitingWithTheNextDistance) {
  // At 09:29:00 the 09:30 order is 60 seconds away and the 10:00 one 1860, and the nearer gives
  // the distance. The seven split into 1 sent, 2 inactive, 2 waiting, 1 sending and 1 passed. The
  // last order has send state 2 but status 3, so it counts as inactive and not as sent.
  GiveOrders({Order(1, 0, 93000), Order(1, 0, 100000), Order(1, 2, 90000), Order(2, 0, 93000), Order(1, 1, 93000),
              Order(1, 0, 92800), Order(3, 2, 0)});
  int total = 0, sent = 0, inactive = 0, waiting = 0, next = 0;
  session_->GetPreOrderInfo(&total, &sent, &inactive, &waiting, &next);
  EXPECT_EQ(total, 7);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(inactive, 2);
  EXPECT_EQ(waiting, 2) << "09:30 and 10:00; 09:28 has passed, sending counts nowhere";
  EXPECT_EQ(next, 60);
  // Each output may be null; this call only has to return without writing through one.
  session_->GetPreOrderInfo(nullptr, nullptr, nullptr, nullptr, nullptr);

  GiveOrders({Order(1, 2, 93000)});
  session_->GetPreOrderInfo(nullptr, nullptr, nullptr, &waiting, &next);
  EXPECT_EQ(waiting, 0);
  // With no order waiting the distance is -1, which can't be mistaken for an order due now.
  EXPECT_EQ(next, -1);
}

TEST_F(PreOrdersTest, AnswerOfTheOrderInFlightGoesIntoItsRecord) {
  constexpr short kOrderNumber = 7;
  std::string longMessage;
  for (int i = 0; i < 20; ++i) longMessage += "错";
  struct Case {
    const char* name;
    std::string code;
    std::string message;
    std::string contract;
    std::string result;
  };
  // Each Chinese character takes two bytes here. The refused text is one space and 14 characters,
  // 29 bytes, because a 30th byte would be half a character. Of the 30 digits of the contract
  // number, 28 are kept.
  const Case cases[] = {
      {"accepted", "000", "", std::string(30, '7'), "委托成功，合同号:" + std::string(28, '7')},
      {"refused: the message cut on a character", "E12", " " + longMessage, "", " " + longMessage.substr(0, 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first two orders share identifier 8 and differ only in stock, so the identifier alone
    // would pick the wrong record.
    GiveOrders({Order(1, 1, 93000, 8, "600001"), Order(1, 1, 93000, 8, "600000"), Order(1, 2, 93000, 9)});
    session_->m_PreOrderInFlight = Order(1, 1, 93000, 8, "600000");
    kestrotest::ScriptedAnswerSet answer;
    answer.code = c.code;
    answer.message = c.message;
    answer.recordSize = 87;
    answer.records = c.contract;
    // Pads the contract number with zero bytes to one full record of the size declared above.
    answer.records.resize(87);
    control_.SetAnswer(kConnectId, 1010, 0, answer);

    ASSERT_TRUE(session_->RecordPreOrderAnswer(kConnectId, kOrderNumber));
    ASSERT_FALSE(control_.reads.empty());
    EXPECT_EQ(control_.reads.back().nNumber, kOrderNumber) << "the order's own answer, by its number";
    const tagPreShotOrder& order = session_->m_pPreOrders[1];
    EXPECT_EQ(+order.nSendState, 2);
    EXPECT_EQ(win::FieldText(order.szAnswerCode), c.code.substr(0, 3));
    EXPECT_EQ(win::FieldText(order.szResult), c.result);
    EXPECT_EQ(+session_->m_pPreOrders[0].nSendState, 1) << "another stock";
    // The first record still has send state 1, so the session can't be looking for that state
    // alone; it has to match the order in flight.
    EXPECT_FALSE(session_->RecordPreOrderAnswer(kConnectId, kOrderNumber)) << "no order is sending any more";
  }
}

TEST_F(PreOrdersTest, ASaveOnAFullDiskKeepsTheOrdersAndTheFileItReplaces) {
  session_->LoadPreOrders(login_);
  GiveOrders({Order(1, 0, 93000, 1), Order(1, 0, 93100, 2), Order(1, 0, 93200, 3), Order(1, 0, 93300, 4),
              Order(1, 0, 93400, 5)});
  ASSERT_EQ(session_->SavePreOrders(), 1);
  const std::string five = FileBytes();
  // The save before it cleared the count and the key, so the orders are loaded again to give the
  // failing save something to lose.
  ASSERT_EQ(session_->LoadPreOrders(login_), 1);
  session_->m_nPreOrderCount = 20;  // within the room made at the load

  // The limit is 1958 + 362 = 2320 bytes, while 20 orders need 148 + 20 * 362 = 7388, so the write
  // breaks off partway. The child returns its findings as text, since its changes to the session
  // don't reach the parent.
  const std::string answer = zyltest::InChildUnderFileSizeLimit(five.size() + kRecordSize, [&] {
    const int saved = session_->SavePreOrders();
    return std::to_string(saved) + " " + std::to_string(session_->m_nPreOrderCount) + " " +
           std::string(session_->m_strPreOrderKey);
  });
  EXPECT_EQ(answer, std::string("0 20 ") + kKey) << "not saved: the orders and the key stay";
  EXPECT_TRUE(FileBytes() == five) << "the file is as it was";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FileOf(kKey).parent_path()), {}), 1)
      << "nothing left beside it";
  ASSERT_EQ(session_->LoadPreOrders(login_), 1);
  EXPECT_EQ(session_->m_nPreOrderCount, 5);
}

// Writes ever more pre-set orders stamped with run to path until killed, telling the count of each one saved.
[[noreturn]] void SaveUntilKilled(const std::string& path, int today, int run, int confirmations) {
  std::vector<tagPreShotOrder> orders(kestro::kPreOrderCountMax);
  // The run number goes in as the send time and the position as the identifier, so the reader can
  // tell which run wrote a record and whether it is in its place.
  for (std::size_t i = 0; i < orders.size(); ++i) orders[i] = Order(1, 0, run, static_cast<int>(i) + 1);
  // At kPreOrderCountMax the remainder is 0, so the count starts again at 1.
  for (int count = 1;; count = count % kestro::kPreOrderCountMax + 1) {
    // The count is told only after the save has returned success, so a number in the pipe stands
    // for a finished file. A failed save tells nothing and the loop goes on.
    if (kestro::WritePreOrderFile(path, kKey, today, orders.data(), count) &&
        ::write(confirmations, &count, sizeof count) != sizeof count)
      ::_exit(1);
  }
}

TEST_F(PreOrdersTest, ASaveKilledAtAnyMomentLeavesEveryConfirmedOrderInTheFile) {
  constexpr int kRuns = 30;
  constexpr int kMostConfirmationsBeforeKill = 12;
  const std::string path = kestro::PreOrderFileName(CZylDataChannelCtrl::GetUserDocumentPath(), kKey);
  // The fixed seed repeats the same series of kill points on each execution, though the exact
  // moment of a kill still varies.
  std::mt19937 random(20070101);
  for (int run = 1; run <= kRuns; ++run) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
      ::close(ends[0]);
      // This call never returns, so the child can't run on into the parent's part of the test.
      SaveUntilKilled(path, today_, run, ends[1]);
    }
    ::close(ends[1]);
    // Zero is possible too: the writer may then be killed before its first save.
    const int killAfter = std::uniform_int_distribution<int>(0, kMostConfirmationsBeforeKill)(random);
    int confirmed = 0;
    for (int read = 0, count = 0; read < killAfter && ::read(ends[0], &count, sizeof count) == sizeof count; ++read)
      confirmed = count;
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    // Confirmations sent before the kill may still lie unread in the pipe, and the last one
    // counts. The loop ends because the parent closed its own write end and the child is dead;
    // with a write end open it would wait forever.
    for (int count = 0; ::read(ends[0], &count, sizeof count) == sizeof count;) confirmed = count;
    ::close(ends[0]);

    const std::vector<tagPreShotOrder> loaded = kestro::ReadPreOrderFile(path, kKey, today_);
    SCOPED_TRACE("run " + std::to_string(run) + ", " + std::to_string(confirmed) + " confirmed");
    if (confirmed == 0) continue;  // the file may still be an earlier run's
    // The file may hold more than was confirmed: a writer killed between saving 6 orders and
    // telling so leaves 5 confirmed and 6 stored.
    ASSERT_GE(loaded.size(), static_cast<std::size_t>(confirmed));
    for (std::size_t i = 0; i < loaded.size(); ++i) {
      ASSERT_EQ(+loaded[i].nSendTime, run) << i;
      ASSERT_EQ(+loaded[i].nIdentifier, static_cast<int>(i) + 1);
    }
  }
}

TEST_F(PreOrdersTest, AFailedSaveStopsTheLogoutUnlessTheUserGoesOnWithoutTheOrders) {
  // A folder with something in it stands under the file's name, so the save fails, while a load
  // still sets the key.
  std::filesystem::create_directories(FileOf(kKey) / "in the way");  // the file can't be replaced
  using Step = void (CKestro_FunView::*)();
  struct Case {
    const char* name;
    Step step;
    int answer;
    bool loggedOut;
  };
  const Case cases[] = {
      {"disconnect, the user stays", &CKestro_FunView::Disconnect, IDNO, false},
      {"re-login, the user stays", &CKestro_FunView::Relogin, IDNO, false},
      {"re-login, the user goes on", &CKestro_FunView::Relogin, IDYES, true},
      {"disconnect, the user goes on", &CKestro_FunView::Disconnect, IDYES, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::UiDriver::Instance().Reset();
    // The load comes first because it supplies the key and resets the count, which would wipe
    // orders given earlier.
    session_->LoadPreOrders(login_);
    GiveOrders({Order(1, 0, 93000, 1)});
    control_.calls.clear();
    // The answer has to be queued beforehand, as the message box opens and closes inside the step.
    win::UiDriver::Instance().ExpectMessageBox(c.answer);

    ((*view_).*c.step)();

    EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(), 1u);
    // CallsOf is empty when no logout was sent, so it must be the opposite of loggedOut.
    EXPECT_EQ(control_.CallsOf({tradectrl::kLogout}).empty(), !c.loggedOut);
    if (!c.loggedOut) {
      EXPECT_EQ(session_->m_nPreOrderCount, 1);
    }
  }
  // The driver is a shared instance, so its records and answers are cleared for the tests that
  // follow.
  win::UiDriver::Instance().Reset();
}

}  // namespace
