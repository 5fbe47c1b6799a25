// The offline-record store (a queue of messages in a saved-data file, uploaded through the relay) and the
// relay's list of offline records for the own user: announcements for contacts, follow-up queries for
// strangers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/SystemMessages.h"
#include "offline/OfflineRecordFile.h"
#include "peers_test_support.h"
#include "ticklon/TransmitPacket.h"
#include "win/path.h"
#include "zylfc/SaveData.h"

namespace {

constexpr char kQueueFile[] = "C:\\ZylQor\\DownRecord.rcd";
constexpr char kOwnNickname[] = "王五";
constexpr char kOfflineStrangerId[] = "001001000009";

// Reads the payload as a C string: it starts right after the header and ends at the first NUL,
// which the result leaves out. The packet must be longer than the header and carry that NUL,
// otherwise the read runs past its end.
std::string PayloadText(const std::vector<BYTE>& packet) {
  return std::string(reinterpret_cast<const char*>(packet.data() + kTransmitHeaderSize));
}

// Starts the tests from a known nickname, the offline-record option switched on and a fixed time
// zone. A test acts through panel_ or a store of its own and reads the outcome from
// relay_->packets and the host's log.
class OfflineRecordsTest : public PeersTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    // Local times are written in a zone of its own, eight hours ahead of UTC.
    if (const char* zone = std::getenv("TZ")) previousZone_ = zone;
    // POSIX zone strings count hours west of Greenwich, so CST-8 means UTC+8: time 0 is written as
    // 1970-01-01 08:00:00, the value the upload test expects. TZ is process-wide, which is why
    // TearDown has to put it back.
    setenv("TZ", "CST-8", 1);
    tzset();
    panel_->m_myInfo.strNickname = kOwnNickname;
    panel_->m_nOptionBits |= CKivNetSession::kOptionOfflineRecords;
    relay_->packets.clear();
  }
  void TearDown() override {
    if (previousZone_)
      setenv("TZ", previousZone_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    PeersTest::TearDown();
  }

  // The packets the relay got with the command.
  std::vector<std::vector<BYTE>> RelayPackets(int command) const {
    std::vector<std::vector<BYTE>> found;
    for (const std::vector<BYTE>& packet : relay_->packets)
      if (ReadTransmitHeader(packet).nCommand == command) found.push_back(packet);
    return found;
  }

  // Writes a queue file as the store keeps it: records of structure 10 with the mine flag (member 1), the
  // text (2) and the time (3), and the two ids.
  static void WriteQueueFile(int records) {
    zylfc::SaveDataArray queue{10, {}};
    // Record 3, for example, gets the mine flag 1, the text 消息3 and the time 1767225603. With 0
    // records the array is still written, only empty, which is a different case from having no
    // file at all.
    for (int i = 0; i < records; ++i)
      queue.records.push_back({{1, i % 2}, {2, "消息" + std::to_string(i)}, {3, 1767225600 + i}});
    const std::string bytes = zylfc::EncodeSaveData(
        {{2, "001001000002"}, {3, "001001000001"}, {10, zylfc::EncodeSaveDataArray(queue)}});
    std::ofstream(win::MapPathForCreate(kQueueFile), std::ios::binary) << bytes;
  }

  // How often "接收对话" was raised (a raise replaces a waiting message of the same number).
  int RaisedConversations() {
    int raised = 0;
    for (const zylhost::HostEvent& event : host_.Log().EventsOf(zylhost::HostEvent::Kind::SystemMessage))
      if (event.subject == murmelo::kMsgConversation && event.text.find("raised") != std::string::npos) ++raised;
    return raised;
  }

  std::optional<std::string> previousZone_;
};

// ---- Upload ----------------------------------------------------------------------------------------------

TEST_F(OfflineRecordsTest, UploadSendsTheQueueAsOneEscapedRecordInLocalTime) {
  // The middle record holds a character XML can't carry: it is left out.
  MSG_RECORD records[] = {{1, 0, "a<b & c", 7}, {1, 5, "bell\a", 0}, {0, 1767225600, "第二条", 0}};
  COfflineRecordFile store;
  // The answer is 1 although one of the three records is dropped: it tells that a packet was
  // handed over, not how many records it holds.
  EXPECT_EQ(store.Upload(kQueueFile, records, 3, kPeerId, kOwnId), 1) << "handed to the relay";

  const auto packets = RelayPackets(kCmdInsertOutLineByXml);
  ASSERT_EQ(packets.size(), 1u);
  const std::vector<BYTE>& packet = packets[0];
  const std::string xml = PayloadText(packet);
  // The bell record vanishes as a whole, not just its bad character. The two others keep their
  // order; < and & are escaped, the times 0 and 1767225600 come out eight hours later than UTC,
  // and neither the mine flag nor the message id is sent.
  EXPECT_EQ(xml,
            "<Business><SubOperation>离线记录</SubOperation><UserID>001001000001</UserID><UserName>王五</UserName>"
            "<CheckUserID/><ReciverID>001001000002</ReciverID>"
            "<Info><ShortContent>a&lt;b &amp; c</ShortContent><Time>1970-01-01 08:00:00</Time></Info>"
            "<Info><ShortContent>第二条</ShortContent><Time>2026-01-01 08:00:00</Time></Info></Business>");
  const TransmitPacketHeader header = ReadTransmitHeader(packet);
  // 21 is the header's 20 bytes plus the NUL behind the XML. The length counts bytes, so each
  // Chinese character adds more than one.
  EXPECT_EQ(header.nTotalLength, static_cast<int>(xml.size()) + 21);
  EXPECT_EQ(packet.size(), xml.size() + 21) << "the XML and its NUL";
  EXPECT_EQ(header.bUrgent, 1);
}

TEST_F(OfflineRecordsTest, UploadSendsNothingToTheOwnUserOrWhileTheOptionIsOff) {
  MSG_RECORD record{1, 0, "hi", 0};
  const struct {
    const char* what;
    const char* receiver;
    bool optionOn;
  } cases[] = {{"addressed to the own user", kOwnId, true}, {"option off", kPeerId, false}};
  for (const auto& c : cases) {
    // The bit is not set again, so this case has to stay last: ahead of the other one it would
    // stop that upload too, and the check of the own user would prove nothing.
    if (!c.optionOn) panel_->m_nOptionBits &= ~CKivNetSession::kOptionOfflineRecords;
    COfflineRecordFile store;
    EXPECT_EQ(store.Upload(kQueueFile, &record, 1, c.receiver, kOwnId), 0) << c.what;
    EXPECT_TRUE(relay_->packets.empty()) << c.what;
  }
}

TEST_F(OfflineRecordsTest, UploadWithoutARunningRelayAnswersThatNothingWasHandedOver) {
  MSG_RECORD record{1, 0, "hi", 0};
  relay_->DestroyWindow();
  COfflineRecordFile store;
  EXPECT_EQ(store.Upload(kQueueFile, &record, 1, kPeerId, kOwnId), 0);
}

// ---- Load ------------------------------------------------------------------------------------------------

// A queue bound by Upload and saved comes back whole, the ids as their first 12 bytes, the message id unsaved.
TEST_F(OfflineRecordsTest, AQueueOfTheMostRecordsComesBackAsSaved) {
  std::vector<MSG_RECORD> queue(COfflineRecordFile::kMaxRecords);
  // The id 42 is there to be lost: Load must give 0 back. The alternating flag and the rising time
  // reveal records that were swapped.
  for (int i = 0; i < COfflineRecordFile::kMaxRecords; ++i)
    queue[static_cast<std::size_t>(i)] = {i % 2, 1767225600 + i, CString("消息 <") + std::to_string(i).c_str(), 42};
  {
    COfflineRecordFile writer;
    // SaveRegistSaveData takes no arguments: the file name, the records and the ids come from this
    // call, so it has to run first.
    writer.Upload(kQueueFile, queue.data(), static_cast<int>(queue.size()), kPeerId, kOwnId);
    ASSERT_TRUE(writer.SaveRegistSaveData());
  }
  // Decodes the file without the store's own Load, so an error that writing and reading share
  // would still show. The dereference is covered by the ASSERT above, which ends the test if
  // saving failed.
  const auto entries = zylfc::DecodeSaveData(*win::ReadWholeFile(win::MapPath(kQueueFile)));
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->at(2), kPeerId);
  EXPECT_EQ(entries->at(3), kOwnId);

  COfflineRecordFile reader;
  int count = -1;
  const std::unique_ptr<MSG_RECORD[]> loaded(reader.Load(kQueueFile, count));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(count, COfflineRecordFile::kMaxRecords);
  for (int i = 0; i < count; ++i) {
    const MSG_RECORD& record = loaded[static_cast<std::size_t>(i)];
    ASSERT_EQ(record.nMine, i % 2);
    ASSERT_EQ(record.nTime, 1767225600 + i);
    ASSERT_EQ(std::string(record.strText), "消息 <" + std::to_string(i));
    ASSERT_EQ(record.nId, 0);
  }
}

TEST_F(OfflineRecordsTest, LoadRefusesQueuesOutsideItsBoundsAndMissingFiles) {
  const struct {
    const char* what;
    int records;  // -1: no file
    int loaded;
  } cases[] = {{"one record", 1, 1}, {"one too many", 201, 0}, {"none", 0, 0}, {"no file", -1, 0}};
  for (const auto& c : cases) {
    ::DeleteFile(kQueueFile);
    // The file of the previous case was deleted first, otherwise the no-file case would load what
    // an earlier case left.
    if (c.records >= 0) WriteQueueFile(c.records);
    COfflineRecordFile reader;
    // -1 can't be a real count, so a 0 afterwards shows that Load sets it even when it refuses the
    // file.
    int count = -1;
    const std::unique_ptr<MSG_RECORD[]> loaded(reader.Load(kQueueFile, count));
    EXPECT_EQ(count, c.loaded) << c.what;
    EXPECT_EQ(loaded != nullptr, c.loaded > 0) << c.what;
  }
}

// ---- The offline-record list -----------------------------------------------------------------------------

std::string ListOf(const std::vector<std::string>& senders) {
  std::string text = "<NewDataSet>";
  for (const std::string& sender : senders)
    text += "<OutLineInfo><UserID>" + sender + "</UserID><Type>离线记录</Type></OutLineInfo>";
  return text + "</NewDataSet>";
}

TEST_F(OfflineRecordsTest, EachListedRecordOfAContactIsAnnouncedWithItsSound) {
  FRIEND_INFO quiet = ContactRow(kPeerId, 1, kPeerAddress);
  quiet.strAccount = kPeerAccount;
  quiet.strMessageSound = "unused.wav";
  FRIEND_INFO sounding = ContactRow("001001000003", 1);
  // Bit 0x4 turns on the contact's own sound. The quiet row names a sound file too but does not
  // set the bit here, so its announcement must come without one.
  sounding.dwOptions = 0x4;
  sounding.strMessageSound = "ding.wav";
  SetContacts({quiet, sounding});

  panel_->ReadOfflineList(ListOf({kPeerId, "001001000003", kPeerId}).c_str(), 0);
  EXPECT_EQ(RaisedConversations(), 3) << "a sender listed twice is announced twice";
  const auto announced = Waiting(murmelo::kMsgConversation);
  ASSERT_EQ(announced.size(), 2u) << "the second announcement of a sender replaces the first";
  const auto waitingOf = [this, &announced](const char* userId) {
    for (const zylfc::WaitingSystemMessage& waiting : announced)
      if (waiting.number == panel_->UserMessageNumber(userId)) return waiting;
    ADD_FAILURE() << userId << " not announced";
    return zylfc::WaitingSystemMessage{};
  };
  const zylfc::WaitingSystemMessage peer = waitingOf(kPeerId);
  EXPECT_EQ(peer.text, "昵称001001000002给你发了离线消息");
  // lParam is the contact's row as given to SetContacts: 0 for the quiet one, 1 for the sounding
  // one.
  EXPECT_EQ(peer.lParam, 0);
  EXPECT_EQ(peer.n1, 1);
  EXPECT_EQ(peer.soundFile, "") << "the contact's sound only with its option";
  const zylfc::WaitingSystemMessage other = waitingOf("001001000003");
  EXPECT_EQ(other.lParam, 1);
  EXPECT_EQ(other.soundFile, "ding.wav");
  ASSERT_NE(peer.wParam, 0u);
  const QQMsg& notice = MessageOf(peer);
  EXPECT_EQ(notice.nType, 0);
  EXPECT_EQ(notice.nFlags, 0);
  EXPECT_EQ(notice.nTime, clock_->TimeOfDay());
  EXPECT_EQ(notice.strNetAddress, "") << "the notice carries no address";
  EXPECT_EQ(notice.strAccount, kPeerAccount);
  EXPECT_EQ(notice.strUserID, kPeerId);
  EXPECT_EQ(notice.strMessage, "");
  EXPECT_TRUE(relay_->packets.empty());
}

// The query of a stranger's unread records: the list query's record with every record and another answer.
TEST_F(OfflineRecordsTest, EachListedRecordOfAStrangerIsAskedFor) {
  // The sender is not among the contacts, so nothing is announced; two rows give two queries, as
  // repeats are not merged.
  panel_->ReadOfflineList(ListOf({kOfflineStrangerId, kOfflineStrangerId}).c_str(), 0);
  EXPECT_EQ(RaisedConversations(), 0);
  const auto queries = RelayPackets(kCmdGetOutLineInfo);
  ASSERT_EQ(queries.size(), 2u);

  // The payload is a block of 444 bytes with fields at fixed offsets, 464 with the header. Zeros
  // fill the gaps and also end the texts, since put copies no NUL: the id takes bytes 12 to 23 and
  // the next field starts at 28.
  std::vector<BYTE> expected(444, 0);
  const auto put = [&expected](std::size_t offset, const std::string& text) {
    std::copy(text.begin(), text.end(), expected.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  expected[0] = 1;  // oldest first
  expected[1] = 1;  // read records too
  WriteInt32(expected, 8, 514);
  put(12, kOfflineStrangerId);
  put(28, "离线记录");
  put(44, kOwnId);
  put(332, "未读");
  for (const std::vector<BYTE>& packet : queries) {
    const TransmitPacketHeader header = ReadTransmitHeader(packet);
    EXPECT_EQ(header.nTotalLength, 464);
    EXPECT_EQ(header.bUrgent, 0);
    ASSERT_EQ(packet.size(), 464u);
    EXPECT_EQ(std::vector<BYTE>(packet.begin() + kTransmitHeaderSize, packet.end()), expected);
  }
}

TEST_F(OfflineRecordsTest, AnswersThatHoldNoListLeaveNothingBehind) {
  SetContacts({ContactRow(kPeerId, 1)});
  const std::string list = ListOf({kPeerId});
  // Some rows name the known contact, which would be announced if the answer were taken; that
  // leaves the failure flag, the top element, the row element or the entity as the reason it is
  // not. The 20 characters are 13 of XML and 7 blanks.
  const struct {
    const char* what;
    std::string text;
    int failed;
  } cases[] = {
      {"a failed query", list, 1},
      {"exactly 20 characters", "<NewDataSet/>       ", 0},
      {"not XML", "offline records: none to report", 0},
      {"another top element", "<DataSet><OutLineInfo><UserID>001001000002</UserID></OutLineInfo></DataSet>", 0},
      {"no rows", "<NewDataSet><Table><UserID>001001000002</UserID></Table></NewDataSet>", 0},
      {"empty or missing UserID",
       "<NewDataSet><OutLineInfo><UserID></UserID><Type>1</Type></OutLineInfo><OutLineInfo><Type>1</Type>"
       "</OutLineInfo></NewDataSet>",
       0},
      {"a declared entity",
       "<!DOCTYPE NewDataSet [<!ENTITY who \"001001000002\">]><NewDataSet><OutLineInfo><UserID>&who;</UserID>"
       "</OutLineInfo></NewDataSet>",
       0},
  };
  for (const auto& c : cases) {
    panel_->ReadOfflineList(c.text.c_str(), c.failed);
    // Nothing is cleared between the cases, so the first one that announces or asks makes the
    // later ones fail as well.
    EXPECT_EQ(RaisedConversations(), 0) << c.what;
    EXPECT_TRUE(relay_->packets.empty()) << c.what;
  }
}

}  // namespace
