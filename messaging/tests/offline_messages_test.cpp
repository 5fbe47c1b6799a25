// The messages a peer left while this user was away, as the received pane fetches them: the relay's answer to
// the offline query (command 514), and offline chat files stored as attachments of information items on the
// server ("QryInfoList" → "QryInfoDtList" → "QryInfoDt", then "DelInfo").
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversation/OfflineMessages.h"
#include "ado/AdoRecordset.h"
#include "db/KivDBSchema.h"
#include "received_pane_test_support.h"
#include "win/copydata.h"
#include "zylfc/QorNode.h"
#include "zylfc/SaveData.h"

namespace {

// ---- The relay's answer ------------------------------------------------------------------------------------

constexpr char kTwoMessages[] =
    "<NewDataSet><OutLineInfo><UserID>001001000002</UserID><Content>早上好</Content>"
    "<InputTime>2026-01-01T08:00:00</InputTime><Title>离线记录</Title></OutLineInfo>"
    "<OutLineInfo><UserID>001001000002</UserID><Content>&lt;b onmouseover=\"x()\"&gt;在吗&lt;/b&gt;</Content>"
    "<InputTime>2026-01-01T08:00:05</InputTime></OutLineInfo></NewDataSet>";

// Feeds the pane relay answers under a fixed time zone, so that the local times in them turn into
// the same stored seconds on every machine. The zone belongs to the whole process, hence the
// saving and restoring around each test.
class OfflineMessagesTest : public ReceivedPaneTest {
 protected:
  void SetUp() override {
    // Local times are read in a zone of its own, eight hours ahead of UTC.
    if (const char* zone = std::getenv("TZ")) previousZone_ = zone;
    // In a POSIX zone string the offset is what is added to local time to reach UTC, so "CST-8"
    // means eight hours ahead, not behind.
    setenv("TZ", "CST-8", 1);
    // Makes the C library take up the changed TZ; not every time function rereads it by itself.
    tzset();
    // Runs after the zone is set, so whatever the base fixture creates already works in it.
    ASSERT_NO_FATAL_FAILURE(ReceivedPaneTest::SetUp());
  }
  void TearDown() override {
    // The base fixture is taken down while the test's zone still holds; the old zone comes back
    // afterwards.
    ReceivedPaneTest::TearDown();
    // A TZ that was not set before is removed again, which is not the same as setting it to an
    // empty string.
    if (previousZone_)
      setenv("TZ", previousZone_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  // The relay's answer as it arrives: WM_COPYDATA, which the pane copies and posts to itself.
  void RelayAnswers(int command, const char* text, bool failed = false) {
    int total = 0;
    // Fills total as well, so it has to run before the structure below is built.
    const std::unique_ptr<BYTE[]> packet = MakeAnswerPacket(command, text, failed, &total);
    COPYDATASTRUCT data{0, static_cast<DWORD>(total), packet.get()};
    // SendMessage returns only after the pane has handled the message, so packet and data need to
    // live no longer than this function.
    Pane().SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    // Runs the message the pane posted to itself; without it the checks would look before the
    // answer was processed.
    Pump();
  }

  // A copy, because a later setenv may invalidate the text getenv returned. Without a value when
  // TZ was not set.
  std::optional<std::string> previousZone_;
};

TEST_F(OfflineMessagesTest, TwoOfflineMessagesAreStoredShownAndCounted) {
  RelayAnswers(514, kTwoMessages);

  const std::vector<MSG_RECORD> history = History();
  // Stops here on a wrong count, since the checks below index both records.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].strText, "早上好");
  EXPECT_EQ(history[0].nMine, 0);
  // 08:00:00 in the answer is local time; less the eight hours of the test's zone it is midnight
  // UTC.
  EXPECT_EQ(history[0].nTime, 1767225600);  // 2026-01-01 00:00:00 UTC
  EXPECT_EQ(history[1].nTime, 1767225605);
  // The script attribute is dropped while the b element and its text stay. This message has no
  // Title, and is stored all the same.
  EXPECT_EQ(history[1].strText, "<b>在吗</b>");
  EXPECT_TRUE(PageHas("早上好"));
  EXPECT_FALSE(PageHas("onmouseover"));
  EXPECT_TRUE(PageHas("您共收到<font color=\"red\">2条离线消息</font>"));
}

TEST_F(OfflineMessagesTest, AnswersWithoutMessagesShowNothing) {
  struct Case {
    const char* name;
    int command;
    const char* text;
    bool failed;
  };
  const Case cases[] = {
      {"no OutLineInfo", 514, "<NewDataSet><Other>x</Other></NewDataSet>", false},
      {"failed", 514, kTwoMessages, true},
      {"another command", 513, kTwoMessages, false},
      {"twenty characters", 514, "<NewDataSet></NewDataSet>x", false},
      {"no list", 514, "<Other><OutLineInfo><Content>x</Content></OutLineInfo></Other>", false},
      {"not XML", 514, "<NewDataSet><OutLineInfo><Content>x</Content>", false},
      {"no payload", 514, "", false},
  };
  // Taken once before the loop, so text added by any case also fails the comparison in the cases
  // after it.
  const CString before = Page();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayAnswers(c.command, c.text, c.failed);
    EXPECT_EQ(Page(), before);
    EXPECT_TRUE(History().empty());
  }
}

TEST(OfflineMessageTime, OnlyWholeLocalTimesAreRead) {
  // This test has no fixture and sets its own zone. With UTC0 local time equals UTC, so one second
  // past midnight must give 1767225600 + 1.
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(murmelo::OfflineMessageTime("2026-01-01T00:00:01"), 1767225601);
  // Zero is the answer for text that can't be read: a blank in place of the T, month 13, hour 24,
  // a trailing Z. The last one is well formed but lies a second before the epoch, and gives 0
  // rather than -1.
  for (const char* text : {"", "2026-01-01 00:00:01", "2026-13-01T00:00:00", "2026-01-01T24:00:00",
                           "2026-01-01T00:00:00Z", "1969-12-31T23:59:59"})
    EXPECT_EQ(murmelo::OfflineMessageTime(text), 0) << text;
  unsetenv("TZ");
  tzset();
}

// ---- Offline chat files ------------------------------------------------------------------------------------

// A pane whose server answers carry the attached file a "QryInfoDt" answer brings, as the server attaches
// it (the connection stand-in answers with trees only).
class DownloadingPane : public CZylWndViewMsg {
 public:
  std::map<std::string, std::string> files;  // attachment id -> the bytes the server keeps

 protected:
  // Adds the bytes before the base class sees the answer, so the pane finds them as if they had
  // come with it. An id that isn't in files leaves the attachment as it was.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    auto* answer = reinterpret_cast<CResponse*>(wParam);
    // The message is tested first because wParam points to a response only for WM_QOR_RESPONSE;
    // the pointer must not be followed for other messages.
    if (message == WM_QOR_RESPONSE && answer && answer->IsResponseOf("QryInfoDt") && answer->GetAnswer()) {
      const auto file = files.find(answer->GetAnswer()->GetValue("InfoDt/InfoDtID").GetString());
      if (file != files.end()) answer->m_attachment.assign(file->second.begin(), file->second.end());
    }
    return CZylWndViewMsg::WindowProc(message, wParam, lParam);
  }
};

// An offline-record file as the compose pane uploads it: the peer's lines.
std::string RecordFile(std::initializer_list<const char*> lines) {
  zylfc::SaveDataArray queue{10, {}};
  int time = 1767225600;
  // Each line is stamped one second after the one before: "一" and "二" get 1767225600 and
  // 1767225601.
  for (const char* line : lines) queue.records.push_back({{1, 1}, {2, line}, {3, time++}});
  // The array is encoded first and then stored as field 10 of the outer record.
  return zylfc::EncodeSaveData({{2, "001001000001"}, {3, "001001000002"}, {10, zylfc::EncodeSaveDataArray(queue)}});
}

// One information item on the server: its attachments (id, title, type) and whether its list can be read.
struct Attachment {
  const char* id;
  const char* title;
  const char* type;
};
struct InfoItem {
  const char* id;
  std::vector<Attachment> attachments;
  // When false, the list request still gets an answer, but one without an InfoDts node.
  bool listReadable = true;
};

// Plays the server for the chain of requests that fetches offline files. ListAnswers starts it
// with the item ids, the handlers from Serve answer what the pane then asks, and sent_ and
// deleted_ keep the requests for checking. Serve has to come before ListAnswers.
class OfflineFilesTest : public OfflineMessagesTest {
 protected:
  CZylWndViewMsg& Pane() override { return pane_; }

  // The server: every item's attachment list, each file's description; DelInfo kept.
  void Serve(const std::vector<InfoItem>& items) {
    // Captures items by value, because the handler is called after Serve has returned and the
    // caller's list may be gone.
    client_->SetHandler("QryInfoDtList", [this, items](const CClntRequest& request) -> zylhost::QorAnswer {
      sent_.push_back("QryInfoDtList " + std::string(request.m_pBody->ConvertToXML().GetString()));
      const CString id = request.m_pBody->GetValue("Info/InfoID");
      auto answer = std::make_unique<CQorNode>("Answer");
      for (const InfoItem& item : items) {
        if (id != item.id || !item.listReadable) continue;
        CQorNode* list = answer->AddNode("InfoDts");
        for (const Attachment& attachment : item.attachments) {
          CQorNode* entry = list->AddNode("InfoDt");
          entry->AddNode("InfoDtID", attachment.id);
          entry->AddNode("Title", attachment.title);
          entry->AddNode("Type", attachment.type);
        }
      }
      return answer;
    });
    client_->SetHandler("QryInfoDt", [this](const CClntRequest& request) -> zylhost::QorAnswer {
      const CString id = request.m_pBody->GetValue("InfoDt/InfoDtID");
      sent_.push_back("QryInfoDt " + std::string(id.GetString()));
      // A string in place of a tree refuses the request, which is how a case makes a download
      // fail: it leaves the id out of files.
      if (!pane_.files.contains(id.GetString())) return std::string("没有这个附件");
      auto answer = std::make_unique<CQorNode>("Answer");
      CQorNode* file = answer->AddNode("InfoDt");
      // Repeats the id asked for, by which DownloadingPane finds the bytes to attach.
      file->AddNode("InfoDtID", id);
      file->AddNode("ModifyTime", "2026-01-01 08:00:00");
      file->AddNode("Type", "Exe");
      return answer;
    });
    client_->SetHandler("DelInfo", [this](const CClntRequest& request) -> zylhost::QorAnswer {
      deleted_.push_back(request.m_pBody->GetValue("Info/InfoID").GetString());
      return std::make_unique<CQorNode>("Answer");
    });
  }

  // Hands the pane the answer that starts the chain: the information items of the list.
  void ListAnswers(const std::vector<InfoItem>& items) {
    auto tree = std::make_unique<CQorNode>("Answer");
    CQorNode* infos = tree->AddNode("Infos");
    // Only the ids are sent; the pane has to ask for the attachments of each item itself.
    for (const InfoItem& item : items) infos->AddNode("Info")->AddNode("InfoID", item.id);
    CResponse* answer = CResponse::CreateSucceeded("QryInfoList", std::move(tree)).release();
    // With this flag the pane deletes the response, which is why release() gave it up above. It
    // must not be used after the SendMessage.
    answer->m_dwFlags |= CResponse::kDeletedByReceiver;
    Pane().SendMessage(WM_QOR_RESPONSE, reinterpret_cast<WPARAM>(answer), 0);
    Pump();
  }

  std::vector<std::string> deleted_;
  DownloadingPane pane_;
};

TEST_F(OfflineFilesTest, AnItemIsDeletedOnlyWhenEveryOfItsFilesWasStored) {
  struct Case {
    const char* name;
    std::vector<InfoItem> items;
    std::map<std::string, std::string> files;
    std::vector<std::string> deleted;
    std::vector<const char*> stored;
    const char* countLine;  // null: none
  };
  // Attachments are listed as "A1" but files are keyed "a1", the form in which the id arrives in
  // the download request. In "a download fails", A1 is stored although A2 is refused, so item 101
  // stays on the server; with B1 that makes two messages, and only 102 is deleted.
  const Case cases[] = {
      {"two items with files",
       {{"101", {{"A1", "C:\\x\\DownRecord.rcd", "Exe"}}}, {"102", {{"B1", "DownRecord.rcd", "Exe"}}}},
       {{"a1", RecordFile({"一", "二"})}, {"b1", RecordFile({"三"})}},
       {"101", "102"},
       {"一", "二", "三"},
       "您共收到<font color=\"red\">3条离线消息</font>"},
      {"no offline chat file of type Exe",
       {{"101", {{"A1", "DownRecord.rcd", "Txt"}, {"A2", "notes.doc", "Exe"}}}},
       {{"a1", RecordFile({"一"})}, {"a2", RecordFile({"二"})}},
       {},
       {},
       nullptr},
      {"a download fails",
       {{"101", {{"A1", "DownRecord.rcd", "Exe"}, {"A2", "DownRecord.rcd", "Exe"}}},
        {"102", {{"B1", "DownRecord.rcd", "Exe"}}}},
       {{"a1", RecordFile({"一"})}, {"b1", RecordFile({"三"})}},
       {"102"},
       {"一", "三"},
       "您共收到<font color=\"red\">2条离线消息</font>"},
      {"a file that is no record file",
       {{"101", {{"A1", "DownRecord.rcd", "Exe"}}}},
       {{"a1", "damaged"}},
       {},
       {},
       nullptr},
      {"an unreadable attachment list",
       {{"101", {{"A1", "DownRecord.rcd", "Exe"}}, false}, {"102", {{"B1", "DownRecord.rcd", "Exe"}}}},
       {{"a1", RecordFile({"一"})}, {"b1", RecordFile({"三"})}},
       {"102"},
       {"三"},
       "您共收到<font color=\"red\">1条离线消息</font>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one pane and one database, so the stored records, the page and the deletions
    // are cleared before each.
    panel_->m_dbManager.DeleteRecords(
        panel_->m_dbManager.DatabasePath("msg.mdb"),
        CString("SELECT * FROM ") + QuoteSqlIdentifier(murmelo::PeerTableName(kPeerId)).c_str());
    Pane().GetHtmlView()->SetHtmlStr("");
    deleted_.clear();
    pane_.files = c.files;
    Serve(c.items);

    ListAnswers(c.items);

    EXPECT_EQ(deleted_, c.deleted);
    std::vector<std::string> stored;
    for (const MSG_RECORD& record : History()) stored.push_back(record.strText.GetString());
    // The expected texts become strings first, so contents are compared and not pointers.
    EXPECT_EQ(stored, std::vector<std::string>(c.stored.begin(), c.stored.end()));
    // Without a count line, not even the wording common to all counts may appear.
    if (c.countLine)
      EXPECT_TRUE(PageHas(c.countLine)) << Page().GetString();
    else
      EXPECT_FALSE(PageHas("条离线消息"));
    // No downloaded record file may stay behind in the user's folder, whether the case stored it,
    // refused it or never fetched it.
    EXPECT_FALSE(std::filesystem::exists(win::MapPath((UserDataFolder() + "\\DownRecord.rcd").GetString())));
  }
}

TEST_F(OfflineFilesTest, TheChainAsksForTheItemsOfTheOwnUser) {
  pane_.files = {{"a1", RecordFile({"一"})}};
  Serve({{"101", {{"A1", "DownRecord.rcd", "Exe"}}}});

  // The attachments are left empty here because ListAnswers uses only the id; the list itself
  // comes from Serve.
  ListAnswers({{"101", {}}});

  EXPECT_EQ(sent_, (std::vector<std::string>{
                       "QryInfoDtList <Business><Info><InfoID>101</InfoID><InfoSortID>001001000001</InfoSortID></Info>"
                       "</Business>",
                       "QryInfoDt a1"}));
}

TEST_F(OfflineFilesTest, AFailedRequestIsNoticedAndDeletesNothing) {
  // Would accept and record a deletion, so an empty deleted_ shows that the pane never asked for
  // one.
  client_->SetHandler("DelInfo", [this](const CClntRequest& request) -> zylhost::QorAnswer {
    deleted_.push_back(request.m_pBody->GetValue("Info/InfoID").GetString());
    return std::make_unique<CQorNode>("Answer");
  });
  // No handler for "QryInfoDtList": the server connection refuses it.
  ListAnswers({{"101", {}}});

  EXPECT_TRUE(deleted_.empty());
  // Stops on an empty list, on which back() must not be called.
  ASSERT_FALSE(panel_->m_lstNotices.empty());
  // Position 0 means the notice begins with this text; what follows it is not checked.
  EXPECT_EQ(panel_->m_lstNotices.back().Find("获取附件信息失败："), 0);
}

}  // namespace
