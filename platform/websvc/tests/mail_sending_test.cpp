// Sending mail through the stand-in's mail service: the body to the recipients' mailboxes, attachments uploaded
// in chunks, as the relay calls the operations.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "mail_service_support.h"
#include "websvc/MailService.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/WebServiceStandIn.h"
#include "zylxml/XmlText.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace mailtest;
using zylwebsvc::AnswerBody;
using zylwebsvc::ChunkCall;
using zylwebsvc::MailboxMail;
using zylwebsvc::MailUploads;
using zylwebsvc::UploadedFile;

constexpr char kSender[] = "001001000005";
constexpr char kThirdUser[] = "001001000007";
// The literal offsets 102400 and 204800 in the tests are one and two of these chunks, so they must
// change together with this value. It isn't a multiple of 3, so the base64 text of a full chunk
// ends in padding, and the chunks have to be decoded one by one.
constexpr std::size_t kChunkBytes = 102400;

// A mail as the mail module hands it to the relay.
struct OutgoingMail {
  // The three recipient lists hold user ids separated by commas; empty items and mail addresses
  // may stand among them.
  std::string to;
  std::string cc;
  std::string bcc;
  std::string title = Utf8(u8"季度报表");
  std::string content = Utf8(u8"<p>见附件 &amp; 链接</p>");
  // Server names of the uploaded attachments, each followed by a comma, as in
  // "DT000001.doc,DT000002,".
  std::string dtId;
  std::string userId = kSender;
  // Must equal userId for the mail to be accepted; a test sets them apart to see the refusal.
  std::string fromUserId = kSender;
  std::string stamp;  // the compose window's; MailTo gives each mail its own
};

OutgoingMail MailTo(std::string to, std::string cc = "", std::string bcc = "") {
  OutgoingMail mail;
  mail.to = std::move(to);
  mail.cc = std::move(cc);
  mail.bcc = std::move(bcc);
  // The counter is shared by the tests of one run, so the first mail ends in 1, the next in 2, and
  // no two mails made here have the same stamp. A test that needs a shared stamp copies the mail
  // instead.
  static int mailsMade = 0;
  mail.stamp = "20261215120" + std::to_string(++mailsMade);
  return mail;
}

// InsertAllEmailInfo's inputs, in the relay's order and with its fixed values.
std::string InsertRequest(const OutgoingMail& mail) {
  using zylxml::EscapeXmlText;
  // The stamp travels in Xprioity. Title and Content are escaped here because they may hold markup
  // of their own, while the ids and lists need no escaping.
  return Field("IsSave", "false") + Field("UserID", mail.userId) + Field("FromUserID", mail.fromUserId) +
         Field("FromUserName", "chenjing@zylmar") + Field("SenderID", mail.userId) + Field("SendToID", mail.to) +
         Field("ChaoSender", mail.cc) + Field("PrivateSender", mail.bcc) + Field("ReEmailInfoID", "0") +
         Field("Title", EscapeXmlText(mail.title)) + Field("Content", EscapeXmlText(mail.content)) +
         Nil("MineVersion") + Nil("MulContentType") + Field("Xprioity", mail.stamp) +
         Field("XmSmailPriority", "0") + Nil("XMailer") + Nil("XMineOle") + Field("IsTextType", "Fa") +
         Field("IsHtmlType", "Tr") + Nil("ContentEncoding") + Nil("Reserved") + Field("DtID", mail.dtId);
}

// A refusal comes as a normal answer with "false" and an error text; success has a nil Error.
std::string InsertAnswer(bool stored, std::optional<std::string> error = std::nullopt) {
  return AnswerBody("InsertAllEmailInfo",
                    {{"InsertAllEmailInfoResult", stored ? "true" : "false"}, {"Error", std::move(error)}});
}

// The size is text so that a test can send one that is no number.
std::string CreateRequest(const std::string& userId, const std::string& fileName, const std::string& size) {
  return Field("strFullFileName", zylxml::EscapeXmlText(fileName)) + Field("strUserID", userId) +
         Field("FileSize", size);
}

// One of the two is expected to be nil: a created file has a server name and no error, a refused
// one the reverse.
std::string CreateAnswer(std::optional<std::string> serverName, std::optional<std::string> error = std::nullopt) {
  return AnswerBody("CreateFile", {{"CreateFileResult", std::move(serverName)}, {"strError", std::move(error)}});
}

// Takes three bytes at a time as a 24-bit group and writes it as four digits of six bits. A short
// last group is filled up with zero bits and padded with '=': the single byte "a" (0x61) makes the
// group 0x610000, whose first two digits are 24 and 16, so the text is "YQ==".
std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    // The cast to unsigned char matters: a byte of 0x80 or more would otherwise be a negative
    // number where char is signed, and would overwrite the bytes already in the group.
    for (std::size_t j = 0; j < 3; ++j)
      group = group << 8 | (j < count ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    // count bytes fill count + 1 digits, so the digits up to index count are real and the rest is
    // padding.
    for (std::size_t j = 0; j < 4; ++j) text += j <= count ? kDigits[(group >> (18 - 6 * j)) & 0x3F] : '=';
  }
  return text;
}

// AppendFile's inputs as the relay sends every chunk: ContenLength 0 and IsEnd false.
std::string AppendRequest(const std::string& userId, const std::string& serverName, std::int64_t offset,
                          const std::string& encodedData) {
  // The data comes already encoded, so that a test can pass text that is no base64.
  return Field("strUserID", userId) + Field("strFullFileName", serverName) + Field("offSet", std::to_string(offset)) +
         Field("bFileContent", encodedData) + Field("ContenLength", "0") + Field("IsEnd", "false");
}

// AppendFile has no result of its own: a nil strError is what tells that the chunk was taken.
std::string AppendAnswer(std::optional<std::string> error = std::nullopt) {
  return AnswerBody("AppendFile", {{"strError", std::move(error)}});
}

// Bytes that differ from chunk to chunk, so that a chunk in the wrong place shows.
std::string FileBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone repeats every 256 bytes, and a chunk is 400 times 256 bytes long, so the chunks
  // would all be alike. Adding the chunk's number shifts them: byte 0 is 0, while byte 102400 is
  // 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / kChunkBytes) & 0xFF);
  return bytes;
}

// A started stand-in with kUser's one waiting mail (id 11) and one history mail (id 9), on 2026-12-15 12:00
// local.
class MailSendingTest : public MailStandInTest {
 protected:
  MailSendingTest()
      : MailStandInTest("zylwebsvc_send",
                        MailboxFixture(MailElement("Mail", kUser, 11, "waiting", 100, 0, "<p>1</p>") +
                                       MailElement("HistoryMail", kUser, 9, "old", 10, 0, "<p>9</p>")),
                        false) {}

  // The server name CreateFile answers, "" when it answers none.
  std::string Create(const std::string& fileName, std::size_t size) const {
    const std::string body = Call("CreateFile", CreateRequest(kSender, fileName, std::to_string(size))).body;
    // A nil result is written with an attribute in its tag, so this search doesn't find it and the
    // function returns "".
    const std::size_t start = body.find("<CreateFileResult>");
    if (start == std::string::npos) return {};
    const std::size_t textStart = start + std::string("<CreateFileResult>").size();
    return body.substr(textStart, body.find('<', textStart) - textStart);
  }

  // Sends as kSender, who must also be the one who created the file. Tests with another user or
  // with broken data build the request themselves.
  Reply Append(const std::string& serverName, std::int64_t offset, const std::string& bytes) const {
    return Call("AppendFile", AppendRequest(kSender, serverName, offset, Base64(bytes)));
  }

  // Sends the file in chunks of kChunkBytes as the send dialog does, each chunk once.
  void SendInChunks(const std::string& serverName, const std::string& bytes) const {
    // The last chunk is what is left: 250000 bytes go as 102400, 102400 and 45200. An empty file
    // would send no chunk at all.
    for (std::size_t offset = 0; offset < bytes.size(); offset += kChunkBytes)
      EXPECT_EQ(Append(serverName, offset, bytes.substr(offset, kChunkBytes)).body, AppendAnswer()) << offset;
  }
};

// A user named several times, in one list or across To, Cc and Bcc, gets one copy. Empty items and
// mail addresses are passed over as long as at least one user remains.
TEST_F(MailSendingTest, AMailReachesEachRecipientOnce) {
  const struct {
    const char* what;
    std::string to, cc, bcc;
    std::vector<std::string> recipients;
  } cases[] = {
      {"To, Cc and Bcc", kUser, kOtherUser, kThirdUser, {kUser, kOtherUser, kThirdUser}},
      {"two in To", std::string(kUser) + "," + kOtherUser, "", "", {kUser, kOtherUser}},
      {"named twice, empty items", std::string(kUser) + ",," + kUser + ",", kUser, std::string(",") + kUser, {kUser}},
      {"an address beside an id", "lisa@example.com," + std::string(kOtherUser), "", "", {kOtherUser}},
  };
  for (const auto& c : cases) {
    OutgoingMail mail = MailTo(c.to, c.cc, c.bcc);
    // The mails of the earlier cases stay in the mailboxes, so each case marks its own mail with
    // its title and counts by that.
    mail.title = c.what;
    const Reply reply = Call("InsertAllEmailInfo", InsertRequest(mail));
    EXPECT_EQ(reply.status, 200) << c.what;
    EXPECT_EQ(reply.body, InsertAnswer(true)) << c.what;
    for (const char* user : {kUser, kOtherUser, kThirdUser}) {
      // The users who aren't recipients are checked as well, for a count of zero.
      const bool isRecipient = std::ranges::find(c.recipients, user) != c.recipients.end();
      EXPECT_EQ(std::ranges::count(standIn_.WaitingMails(user), mail.title, &MailboxMail::title), isRecipient ? 1 : 0)
          << c.what << ": " << user;
    }
  }
}

// Each copy is a mail of its own as the receive road reads it: a new id, the sender, the visible recipients, the
// body and its attachments' server names.
// A mail sent again with its stamp, as its sender does when the first answer was lost, is delivered once; the
// stamp is the sender's own, and a mail without one is delivered each time.  A stamp names a mail only with
// its content: compose windows opened in the same second share one, and so do some seconds ("%d%d..." makes
// 10:01:11 and 10:11:01 alike), so another mail under a stamp used before is delivered, never answered
// "true" and dropped.
TEST_F(MailSendingTest, AMailIsDeliveredOncePerSenderAndStamp) {
  // The variants below are copies of this mail, stamp included, and each differs from it in one
  // respect. Calling MailTo again would give them new stamps and prove nothing about a shared one.
  const OutgoingMail mail = MailTo(kUser);
  OutgoingMail fromAnother = mail;
  fromAnother.userId = fromAnother.fromUserId = kOtherUser;
  OutgoingMail unstamped = MailTo(kUser);
  unstamped.stamp.clear();
  OutgoingMail sameStampOtherTitle = mail;
  sameStampOtherTitle.title = "another mail";
  OutgoingMail sameStampOtherBody = mail;
  sameStampOtherBody.content += " (edited)";
  OutgoingMail sameStampOtherFiles = mail;
  sameStampOtherFiles.dtId = "DT000009.doc,";
  // The rows build on each other: copies is the running total, so they can't be reordered without
  // new numbers. The rows refer to the mails above and don't copy them.
  const struct {
    const char* what;
    const OutgoingMail& mail;
    std::size_t copies;  // the user's mails delivered so far
  } sends[] = {
      {"first", mail, 1}, {"again", mail, 1}, {"another sender's", fromAnother, 2},
      {"unstamped", unstamped, 3}, {"unstamped again", unstamped, 4},
      {"another title under the stamp", sameStampOtherTitle, 5}, {"its re-send", sameStampOtherTitle, 5},
      {"another body under the stamp", sameStampOtherBody, 6},
      {"other files under the stamp", sameStampOtherFiles, 7},
  };
  // The fixture already has one waiting mail, so the mailbox goes from 1 to 2 with the first send
  // and ends at 8.
  const std::size_t waiting = standIn_.WaitingMails(kUser).size();
  for (const auto& send : sends) {
    // A repeated mail is also answered "true", though nothing is added: its sender has to learn
    // that the mail arrived.
    EXPECT_EQ(Call("InsertAllEmailInfo", InsertRequest(send.mail)).body, InsertAnswer(true)) << send.what;
    EXPECT_EQ(standIn_.WaitingMails(kUser).size(), waiting + send.copies) << send.what;
  }
}

TEST_F(MailSendingTest, ADeliveredMailIsReceivedWithItsFields) {
  OutgoingMail sent = MailTo(kUser, kOtherUser, kThirdUser);
  // Two names make a dtCount of 2, the comma at the end adding none. This test uploads no files of
  // these names, and the mail is taken all the same.
  sent.dtId = "DT000001.doc,DT000002,";
  ASSERT_EQ(Call("InsertAllEmailInfo", InsertRequest(sent)).body, InsertAnswer(true));

  MailboxMail expected;
  expected.ownerId = kUser;
  // Ids are counted over all mailboxes and not per user: the three copies get 12, 13 and 14 in the
  // order To, Cc, Bcc.
  expected.infoId = 12;  // the next after the mailbox's highest
  expected.sendToId = kUser;
  expected.chaoSender = kOtherUser;
  expected.fromUserId = kSender;
  expected.fromUserName = "chenjing@zylmar";
  expected.inputTime = "2026-12-15T12:00:00";
  expected.title = sent.title;
  // The size is that of the content in UTF-8 bytes and not in characters, which differ for the
  // Chinese text.
  expected.infoSize = static_cast<std::int32_t>(sent.content.size());
  expected.dtCount = 2;
  expected.shortContent = sent.content;
  expected.dtIds = sent.dtId;
  const std::vector<MailboxMail> waiting = standIn_.WaitingMails(kUser);
  // An assertion that ends the test, because the next line reads waiting[1].
  ASSERT_EQ(IdsOf(waiting), (std::vector<int>{11, 12}));
  EXPECT_EQ(waiting[1], expected);
  EXPECT_EQ(IdsOf(standIn_.WaitingMails(kOtherUser)), (std::vector<int>{13}));
  EXPECT_EQ(IdsOf(standIn_.WaitingMails(kThirdUser)), (std::vector<int>{14}));
  EXPECT_EQ(standIn_.WaitingMails(kThirdUser)[0].chaoSender, kOtherUser) << "the blind copies are never shown";

  // The answers carry their data set as escaped text, so the element looked for is escaped the
  // same way first.
  const auto holds = [](const Reply& reply, const std::string& element) {
    return reply.body.find(zylxml::EscapeXmlText(element)) != std::string::npos;
  };
  // The copy must also be there for a client that asks through the service's operations, not just
  // in the owner's view of the store.
  const Reply mailbox = Call("GetMailboxInfo", Field("UserID", kUser) + Field("InfoID", "0"));
  EXPECT_TRUE(holds(mailbox, "<EmailInfo><InfoID>12</InfoID></EmailInfo>")) << mailbox.body;
  const Reply received = Call("GetMailInfoList", Field("UserID", kUser) + Field("InfoID", "12"));
  EXPECT_TRUE(holds(received, "<FromUserID>001001000005</FromUserID>")) << received.body;
  EXPECT_TRUE(holds(received, "<DtCount>2</DtCount>")) << received.body;
}

// The refusals come in the answer's Error and not as a fault, and nothing is stored: mail 11 stays
// the user's only waiting mail after each case.
TEST_F(MailSendingTest, AMailWithoutAUserToReachOrFromAnotherSenderIsRefused) {
  OutgoingMail otherSender = MailTo(kUser);
  // UserID stays kSender, so the two sender fields disagree.
  otherSender.fromUserId = kOtherUser;
  const struct {
    const char* what;
    OutgoingMail mail;
    std::string error;
  } cases[] = {
      {"addresses and empty items only", MailTo("lisa@example.com", ","), "no recipient is a user"},
      {"no recipient", MailTo(""), "no recipient is a user"},
      {"FromUserID of another user", otherSender, "the sender is not the user"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Call("InsertAllEmailInfo", InsertRequest(c.mail)).body, InsertAnswer(false, c.error)) << c.what;
    EXPECT_EQ(IdsOf(standIn_.WaitingMails(kUser)), (std::vector<int>{11})) << c.what;
  }
}

// An owner can fail the next calls of an operation, to show how a sender retries.
TEST_F(MailSendingTest, AnOperationFailsTheNextCallsTheOwnerAsks) {
  // The plan is for two calls, so the third goes through with the same mail and the same stamp.
  // The new mail's id is 12, which shows that the failed calls reached neither the mailbox nor the
  // record of stamps: they used up no id, and the retry wasn't taken for a repeat.
  standIn_.FailNextCalls("InsertAllEmailInfo", "the mail store is busy", 2);
  const OutgoingMail mail = MailTo(kUser);
  EXPECT_TRUE(IsFault(Call("InsertAllEmailInfo", InsertRequest(mail)), "the mail store is busy"));
  EXPECT_TRUE(IsFault(Call("InsertAllEmailInfo", InsertRequest(mail)), "the mail store is busy"));
  EXPECT_EQ(Call("InsertAllEmailInfo", InsertRequest(mail)).body, InsertAnswer(true));
  EXPECT_EQ(IdsOf(standIn_.WaitingMails(kUser)), (std::vector<int>{11, 12}));
}

// A file of exactly two chunks is sent without an empty third one, and the file counts as complete
// as soon as its declared size is reached, although the chunks are sent with IsEnd false.
TEST_F(MailSendingTest, AFileIsAssembledFromItsChunks) {
  const struct {
    const char* what;
    std::size_t size;
    std::vector<std::int64_t> offsets;
  } cases[] = {
      {"250,000 bytes", 250000, {0, 102400, 204800}},
      {"exactly two chunks", 204800, {0, 102400}},
      {"one short chunk", 10, {0}},
  };
  for (const auto& c : cases) {
    const std::string bytes = FileBytes(c.size);
    const std::string serverName = Create("report.doc", c.size);
    ASSERT_FALSE(serverName.empty()) << c.what;
    SendInChunks(serverName, bytes);
    const std::optional<UploadedFile> file = standIn_.Upload(serverName);
    ASSERT_TRUE(file) << c.what;
    EXPECT_TRUE(file->IsComplete()) << c.what;
    // Compared inside EXPECT_TRUE, so that a failure doesn't print the whole file.
    EXPECT_TRUE(file->bytes == bytes) << c.what;
    EXPECT_EQ(file->ownerId, kSender) << c.what;
    EXPECT_EQ(file->title, "report.doc") << c.what;
    std::vector<std::int64_t> offsets;
    // The list holds the chunks of all files, those of the earlier cases too, so it is narrowed to
    // this one's server name.
    for (const ChunkCall& chunk : standIn_.ChunkCalls())
      if (chunk.serverName == serverName) offsets.push_back(chunk.offset);
    EXPECT_EQ(offsets, c.offsets) << c.what;
  }
}

// A client that gives an upload up never says so: the part it left half written is dropped once it has waited
// ten minutes for its next chunk, at the service's next call.  A whole file stays, however old.
TEST_F(MailSendingTest, AnUploadGivenUpMidwayIsDroppedAWholeOneStays) {
  const std::string bytes = FileBytes(250000);
  const std::string given = Create("given-up.bin", bytes.size());
  // One of three chunks: enough to make the upload half written, and the moment from which the
  // wait is counted.
  ASSERT_EQ(Append(given, 0, bytes.substr(0, kChunkBytes)).body, AppendAnswer());
  const std::string whole = Create("whole.bin", 10);
  SendInChunks(whole, FileBytes(10));
  const struct {
    const char* when;
    std::time_t waited;
    bool givenUpKept;
  } cases[] = {{"a moment before ten minutes", MailUploads::kAbandonedAfterSeconds - 1, true},
               {"ten minutes after its last chunk", MailUploads::kAbandonedAfterSeconds, false}};
  // The clock moves only when the test sets now_, so this is still the time at which the chunk
  // above was taken. Both waits are counted from here and not from each other.
  const std::time_t lastChunk = now_.load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    now_ = lastChunk + c.waited;
    // The old upload is dropped during a call to the service, so one has to come between moving
    // the clock and looking. A wait of exactly the limit is already too long, and one second less
    // is not.
    Create("next.bin", 1);
    EXPECT_EQ(standIn_.Upload(given).has_value(), c.givenUpKept);
    EXPECT_TRUE(standIn_.Upload(whole).has_value());
  }
  EXPECT_NE(Append(given, kChunkBytes, bytes.substr(kChunkBytes, kChunkBytes)).body, AppendAnswer())
      << "a dropped upload takes no more chunks";
}

// The server name is generated: nothing of the client's name but a plain extension reaches it.
TEST_F(MailSendingTest, ServerNamesAreGeneratedWithAPlainExtension) {
  // The number goes up with each created file, so the expected names depend on the order of the
  // rows. The extension is what follows the last dot, and it is left out unless it is short and
  // plain: "a.b/../../x" gives "/x" there, and "extension12" is too long. The name of 251 + 4 =
  // 255 bytes is the longest that is accepted.
  const struct {
    const char* what;
    std::string fileName;
    std::string serverName;
  } cases[] = {
      {"a document", "report.doc", "DT000001.doc"},
      {"a Chinese name", Utf8(u8"季度报表.xls"), "DT000002.xls"},
      {"a path", "..\\..\\windows\\win.ini", "DT000003.ini"},
      {"a path in the extension", "a.b/../../x", "DT000004"},
      {"no extension", "README", "DT000005"},
      {"a long extension", "a.extension12", "DT000006"},
      {"255 bytes", std::string(251, 'a') + ".txt", "DT000007.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(Create(c.fileName, 5), c.serverName) << c.what;
  EXPECT_EQ(standIn_.Uploads().size(), std::size(cases));
}

// A name of 252 + 4 = 256 bytes is one over the limit. The size -1 is a valid number, so it is
// refused in strError, while a size that is no number gets a fault. A refused file leaves no
// upload behind.
TEST_F(MailSendingTest, AFileThatCanNotBeCreatedIsRefused) {
  const struct {
    const char* what;
    std::string fileName;
    std::string size;
    std::string error;
  } cases[] = {
      {"an empty name", "", "5", "the file name is empty or longer than 255 bytes"},
      {"a name of 256 bytes", std::string(252, 'a') + ".txt", "5", "the file name is empty or longer than 255 bytes"},
      {"a negative size", "a.txt", "-1", "the file size -1 is negative"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Call("CreateFile", CreateRequest(kSender, c.fileName, c.size)).body, CreateAnswer(std::nullopt, c.error))
        << c.what;
  EXPECT_TRUE(standIn_.Uploads().empty());
}

// A chunk whose answer was lost is sent again as it was: taken, and written once.  Other bytes at its place are
// still refused.
TEST_F(MailSendingTest, TheLastChunkSentAgainIsTakenAndWrittenOnce) {
  // The file takes two chunks, of 102400 and 47600 bytes, so it is still unfinished when the first
  // chunk is repeated.
  const std::string bytes = FileBytes(150000);
  const std::string serverName = Create("report.doc", bytes.size());
  const std::string first = bytes.substr(0, kChunkBytes);
  ASSERT_EQ(Append(serverName, 0, first).body, AppendAnswer());
  EXPECT_EQ(Append(serverName, 0, first).body, AppendAnswer());
  // The same offset and length as the chunk already written, but bytes shifted by one. It is
  // refused, so a repeat is known by its content and not by its place alone.
  EXPECT_EQ(Append(serverName, 0, bytes.substr(1, kChunkBytes)).body,
            AppendAnswer("the offset 0 is not the file's end 102400"));
  // The repeat was answered as a success but not appended: the file holds the first chunk once,
  // and the second still goes to 102400.
  EXPECT_TRUE(standIn_.Upload(serverName)->bytes == first);
  EXPECT_EQ(Append(serverName, 102400, bytes.substr(102400)).body, AppendAnswer());
  EXPECT_TRUE(standIn_.Upload(serverName)->bytes == bytes);
}

// A chunk is taken only at the file's end and within its declared size; a refused chunk changes nothing.
TEST_F(MailSendingTest, AChunkOutOfPlaceIsRefused) {
  const std::string bytes = FileBytes(250000);
  const std::string serverName = Create("report.doc", bytes.size());
  ASSERT_EQ(Append(serverName, 0, bytes.substr(0, kChunkBytes)).body, AppendAnswer());
  const std::string next = bytes.substr(kChunkBytes, kChunkBytes);
  // The file stands at 102400 of 250000 bytes in each case, and each row breaks one rule. The
  // first row isn't a true repeat, since it sends the second chunk's bytes at offset 0. The chunk
  // that is too long has the remaining 147600 bytes and one more.
  const struct {
    const char* what;
    std::string user;
    std::string serverName;
    std::int64_t offset;
    std::string data;
    std::string error;
  } cases[] = {
      {"the first chunk again", kSender, serverName, 0, next, "the offset 0 is not the file's end 102400"},
      {"a chunk ahead", kSender, serverName, 204800, next, "the offset 204800 is not the file's end 102400"},
      {"an offset past the size", kSender, serverName, 250001, "x",
       "the offset 250001 lies outside the file's 250000 bytes"},
      {"a negative offset", kSender, serverName, -1, next, "the offset -1 lies outside the file's 250000 bytes"},
      {"more than the size", kSender, serverName, 102400, bytes.substr(kChunkBytes) + "x",
       "a chunk of 147601 bytes at 102400 goes past the file's 250000 bytes"},
      {"another user's file", kUser, serverName, 102400, next, "the user has no file of that name"},
      {"an unknown file", kSender, "DT000099.doc", 0, next, "the user has no file of that name"},
  };
  for (const auto& c : cases) {
    // Built without Append, which would send as kSender, because one row comes from another user.
    const Reply reply = Call("AppendFile", AppendRequest(c.user, c.serverName, c.offset, Base64(c.data)));
    EXPECT_EQ(reply.body, AppendAnswer(c.error)) << c.what;
    EXPECT_TRUE(standIn_.Upload(serverName)->bytes == bytes.substr(0, kChunkBytes)) << c.what;
  }
  // The refused chunks didn't move the file's end, so the upload goes on where it stood.
  EXPECT_EQ(Append(serverName, 102400, next).body, AppendAnswer());
  EXPECT_EQ(Append(serverName, 204800, bytes.substr(204800)).body, AppendAnswer());
  EXPECT_TRUE(standIn_.Upload(serverName)->bytes == bytes);
  const std::vector<ChunkCall> chunks = standIn_.ChunkCalls();
  // Refused chunks are recorded too, even those for a file the user doesn't have: the first chunk,
  // the seven cases and the two that finish the file make 10.
  ASSERT_EQ(chunks.size(), 1 + std::size(cases) + 2);
  // Index 0 is the accepted first chunk, so index 1 is the first case, recorded with its offset,
  // its size in decoded bytes and its error.
  EXPECT_EQ(chunks[1], (ChunkCall{serverName, 0, kChunkBytes, cases[0].error}));
}

// The owner can make a chunk fail a number of times; the sender resends it at the same offset.
TEST_F(MailSendingTest, AChunkFailsAsOftenAsTheOwnerAsks) {
  const std::string bytes = FileBytes(250000);
  // A failure is planned by the client's file name and the chunk's index, before the file has a
  // server name. Index 1 is the chunk at offset 102400. The plan for other.bin must leave this
  // file alone, so chunk 0 passes below.
  standIn_.FailChunk("big.bin", 1, 3);
  standIn_.FailChunk("other.bin", 0, 5);
  const std::string serverName = Create("big.bin", bytes.size());
  EXPECT_EQ(Append(serverName, 0, bytes.substr(0, kChunkBytes)).body, AppendAnswer());
  // A failed chunk isn't written, so the file's end stays at 102400 and the sender repeats the
  // same offset until the three failures are used up.
  for (int attempt = 1; attempt <= 3; ++attempt)
    EXPECT_EQ(Append(serverName, 102400, bytes.substr(102400, kChunkBytes)).body,
              AppendAnswer(std::string(zylwebsvc::MailUploads::kChunkFailure)))
        << attempt;
  EXPECT_EQ(Append(serverName, 102400, bytes.substr(102400, kChunkBytes)).body, AppendAnswer());
  EXPECT_EQ(Append(serverName, 204800, bytes.substr(204800)).body, AppendAnswer());
  EXPECT_TRUE(standIn_.Upload(serverName)->bytes == bytes);
  // One first chunk, three failed tries, the fourth try that passes and the last chunk make 6.
  EXPECT_EQ(standIn_.ChunkCalls().size(), 6u);

  standIn_.FailChunk("", 0, 1);
  const std::string anyFile = Create("any.txt", 3);
  EXPECT_EQ(Append(anyFile, 0, "abc").body, AppendAnswer(std::string(zylwebsvc::MailUploads::kChunkFailure)))
      << "a failure for every file";
  // One failure was planned and has been used up, so the same chunk is now taken.
  EXPECT_EQ(Append(anyFile, 0, "abc").body, AppendAnswer());
}

TEST_F(MailSendingTest, RequestsWithMalformedInputsGetAFault) {
  const std::string serverName = Create("a.txt", 3);
  // A valid request, from which most of the rows for AppendFile differ by one replaced field, so
  // that nothing else can cause the fault. Two rows break the base64 in different ways: "YW*j" has
  // a character outside the alphabet, and "YWJjZA" has six digits, which is no multiple of four.
  const std::string append = AppendRequest(kSender, serverName, 0, Base64("abc"));
  ExpectFaults({
      {"no file size", "CreateFile", Field("strFullFileName", "a.txt") + Field("strUserID", kSender),
       "CreateFile: FileSize is missing"},
      {"a size that is no number", "CreateFile", CreateRequest(kSender, "a.txt", "12kB"),
       "CreateFile: FileSize &quot;12kB&quot; is no 64-bit decimal number"},
      {"no user", "CreateFile", CreateRequest("", "a.txt", "3"), "CreateFile: strUserID is missing"},
      {"an offset that is no number", "AppendFile", Replaced(append, "<offSet>0<", "<offSet>zero<"),
       "AppendFile: offSet &quot;zero&quot; is no 64-bit decimal number"},
      {"data that is no base64", "AppendFile", Replaced(append, Base64("abc"), "YW*j"),
       "AppendFile: bFileContent is no base64"},
      {"unpadded base64", "AppendFile", Replaced(append, Base64("abc"), "YWJjZA"),
       "AppendFile: bFileContent is no base64"},
      {"no data", "AppendFile", Replaced(append, Field("bFileContent", Base64("abc")), ""),
       "AppendFile: bFileContent is missing"},
      {"an end flag that is no boolean", "AppendFile", Replaced(append, "<IsEnd>false<", "<IsEnd>no<"),
       "AppendFile: IsEnd &quot;no&quot; is no boolean"},
      {"a length that is no number", "AppendFile", Replaced(append, "<ContenLength>0<", "<ContenLength>3.0<"),
       "AppendFile: ContenLength &quot;3.0&quot; is no 32-bit decimal number"},
      {"no sender", "InsertAllEmailInfo", Replaced(InsertRequest(MailTo(kUser)), Field("UserID", kSender), ""),
       "InsertAllEmailInfo: UserID is missing"},
      {"a reply id that is no number", "InsertAllEmailInfo",
       Replaced(InsertRequest(MailTo(kUser)), Field("ReEmailInfoID", "0"), Field("ReEmailInfoID", "x")),
       "InsertAllEmailInfo: ReEmailInfoID &quot;x&quot; is no 32-bit decimal number"},
      {"no recipient list", "InsertAllEmailInfo", Replaced(InsertRequest(MailTo(kUser)), Field("SendToID", kUser), ""),
       "InsertAllEmailInfo: SendToID is missing"},
  });
  // The faults leave nothing behind: the file from the first line is still empty and the only
  // upload, and no mail has joined mail 11.
  EXPECT_TRUE(standIn_.Upload(serverName)->bytes.empty());
  EXPECT_EQ(standIn_.Uploads().size(), 1u);
  EXPECT_EQ(IdsOf(standIn_.WaitingMails(kUser)), (std::vector<int>{11}));
}

}  // namespace
