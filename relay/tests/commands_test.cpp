// The command handlers against web services played by the test: the requests each command sends, and the
// answers it gives for each outcome.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "transmitter_fixture.h"

namespace relaytest {
namespace {

// Starts with a space and closes the tag, so it can only follow an unclosed "<Name"; Nil("Level")
// gives <Level xsi:nil="1"/>.
const std::string kNil = " xsi:nil=\"1\"/>";

// The children of the operation's element in a request body.
std::string InputsOf(const ReceivedCall& call) {
  // The search includes the namespace attribute, so an operation element written any other way is
  // not found. An operation without inputs gives an empty string, provided it is sent as an
  // opening and a closing tag; command 517 expects just that.
  const std::string open = "<" + call.operation + " xmlns=\"http://tempuri.org/\">";
  const auto start = call.body.find(open);
  const auto end = call.body.rfind("</" + call.operation + ">");
  // This text matches no expected inputs, so the comparison in the caller fails and prints the
  // whole body that was sent.
  if (start == std::string::npos || end == std::string::npos) return "(no operation element) " + call.body;
  return call.body.substr(start + open.size(), end - start - open.size());
}

// Nothing is escaped here. The caller passes the content as it must stand on the wire, already
// UTF-8 and with entities written out, such as "&lt;R/&gt;".
std::string Element(const std::string& name, const std::string& utf8) {
  return "<" + name + ">" + utf8 + "</" + name + ">";
}
// An absent value, which the tests keep apart from an empty one: Element(name, "") expects an
// opening and a closing tag with nothing between them.
std::string Nil(const std::string& name) { return "<" + name + kNil; }

// The user id starts at 0 and the token at 16. The size varies because several commands begin with
// these two fields: 80 bytes for the login, 84 and 120 for the two history commands, which keep
// their further fields from offset 80 on.
std::vector<BYTE> UserAndToken(std::size_t size, std::string_view user = "u1", std::string_view token = "tok") {
  return Record(size).Text(0, user).Text(16, token).Bytes();
}
// The id takes bytes 16 to 19, so the record ends right behind it.
std::vector<BYTE> UserAndId(std::int32_t id) { return Record(20).Text(0, "u1").Int32(16, id).Bytes(); }
// The path field runs from 16 to 272 and the kind follows it. Command 515 derives the file type
// from the kind: 1 is sent as a bulletin, 3 as a nil FileType. The cases for 257 leave it at 0.
std::vector<BYTE> UploadRecord(std::string_view path, std::int32_t kind = 0) {
  return Record(276).Text(0, "u1").Text(16, path).Int32(272, kind).Bytes();
}
// The name is put in as GBK and is expected in the request as UTF-8, so this record also exercises
// the conversion.
std::vector<BYTE> ProfileRecord() { return Record(96).Text(0, "u1").Text(16, "李四").Text(80, "13800000000").Bytes(); }
// The number at offset 8 is the command the answer comes back under, so a test can tell its
// answers apart or pick a number that is no command at all. The field at 76 holds a single space:
// it must be sent as a title of one space, while the fields left empty here must be sent as nil.
std::vector<BYTE> OfflineQuery(std::int32_t answerCommand) {
  return Record(444)
      .Byte(0, 1)
      .Int32(4, 3)
      .Int32(8, answerCommand)
      .Text(12, "u1")
      .Text(28, "离线记录")
      .Text(76, " ")
      .Text(332, "未读")
      .Bytes();
}
// A fixed part of 5688 bytes, followed directly by the mail text, which has no field of its own.
// The one user id at 5560 is expected in three inputs: UserID, FromUserID and SenderID.
std::vector<BYTE> MailRecord() {
  Record record(5688);
  record.Text(0, "a,b")
      .Text(4024, "c")
      .Text(5048, "标题")
      .Text(5304, "f1,")
      .Text(5560, "u1")
      .Text(5576, "张三")
      .Text(5640, "3");
  auto bytes = record.Bytes();
  // The ampersand and the tag are there to be escaped: the request must carry them as &amp; and
  // &lt;b&gt;.
  const auto body = TextPayload("正文 & <b>");
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}
// The data field is filled to its full 102400 bytes whatever the length says: 272 + 102400 =
// 102672, where the length stands, followed by the file offset 4096. A test can therefore claim
// fewer bytes than are there, or more than the field can hold.
std::vector<BYTE> ChunkRecord(std::int32_t length) {
  return Record(102680)
      .Text(0, "u1")
      .Text(16, "srv/a.doc")
      .Fill(272, 102400, 'x')
      .Int32(102672, length)
      .Int32(102676, 4096)
      .Bytes();
}

// The flag and the text are checked separately because the text alone does not tell the outcome:
// command 3 answers with the same words whether it succeeded or failed.
struct ExpectedAnswer {
  int command;
  bool failed;
  std::string text;  // GBK
};

// The inputs are compared as one string, so their order, their spelling and the choice between nil
// and empty all count.
struct ExpectedCall {
  std::string operation;
  std::string inputs;  // UTF-8, exactly as sent
};

using RelayCommandsTest = TransmitterTest;

// Pins the whole request, headers and body, for one command. The table test further down compares
// only the operation and its inputs, so a change to the envelope or the headers shows up here.
TEST_F(RelayCommandsTest, SendsTheSoapRequestByteForByte) {
  RegisterAll();
  // Scripted before Send, because the service is called while the command is being handled. The
  // Error output without a value must not turn the answer into a failure.
  m_services.Script("GetMailboxInfo",
                    {200, AnswerBody("GetMailboxInfo", {{"GetMailboxInfoResult", "<Mails><Id>7</Id></Mails>"},
                                                        {"Error", std::nullopt}})});

  Send(kCmdGetMailboxInfo, TextPayload("u001"), m_window);

  const auto calls = m_services.Calls();
  ASSERT_EQ(calls.size(), 1u);
  // Built by hand instead of with Element, so that the expected bytes do not depend on the
  // helpers. There is no XML declaration, and the mailbox type is converted because the literals
  // here are GBK and the body is UTF-8.
  const std::string envelope =
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
      " xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\"><soap:Body>"
      "<GetMailboxInfo xmlns=\"http://tempuri.org/\"><UserID>u001</UserID><InfoID>0</InfoID><EmailType>" +
      Utf8("已收邮件") + "</EmailType></GetMailboxInfo></soap:Body></soap:Envelope>";
  EXPECT_EQ(calls[0].requestLine, "POST /svc/EmailInfo.asmx HTTP/1.1");
  EXPECT_EQ(calls[0].Header("Host"), "127.0.0.1:" + std::to_string(m_services.Port()));
  EXPECT_EQ(calls[0].Header("Content-Type"), "text/xml; charset=utf-8");
  // The quotation marks are part of the header value.
  EXPECT_EQ(calls[0].Header("SOAPAction"), "\"http://tempuri.org/GetMailboxInfo\"");
  EXPECT_EQ(calls[0].Header("Accept"), "text/xml");
  // The length counts UTF-8 bytes, not characters; each Chinese character of the mailbox type adds
  // three.
  EXPECT_EQ(calls[0].Header("Content-Length"), std::to_string(envelope.size()));
  EXPECT_EQ(calls[0].body, envelope);
  ASSERT_EQ(m_window.answers.size(), 1u);
  EXPECT_EQ(m_window.answers[0].command, kCmdGetMailboxInfo);
  EXPECT_FALSE(m_window.answers[0].failed);
  EXPECT_EQ(m_window.answers[0].text, "<Mails><Id>7</Id></Mails>");
  // The answer's header takes 20 bytes and one more byte goes with the text. Here the text has 25
  // characters, so the packet has 46 bytes.
  EXPECT_EQ(m_window.answers[0].bytes.size(), 21 + m_window.answers[0].text.size());
}

// The packet's text is GBK; what XML cannot carry in it is never sent, and the command fails as it does when
// the call fails.
TEST_F(RelayCommandsTest, TextXmlCannotCarryIsNotSentAndTheCommandFails) {
  // With the addresses registered, a missing address cannot be the cause of the failure; the text
  // itself has to be refused.
  RegisterAll();
  // One control character and one noncharacter, the latter as a four-byte sequence of the GBK
  // superset GB18030. The second shows that the check has to look at the decoded character, since
  // none of its bytes is a control character.
  const char* uncarried[] = {"u\x01", "u\x84\x31\xA4\x39" /* U+FFFF */};
  for (const char* userId : uncarried) {
    // Emptied for each text, so that answers[0] belongs to the packet just sent.
    m_window.answers.clear();
    Send(kCmdGetMailboxInfo, TextPayload(userId), m_window);
    ASSERT_EQ(m_window.answers.size(), 1u);
    EXPECT_TRUE(m_window.answers[0].failed);
    // The code at the end sets this failure apart from a missing address, which ends in 80070057.
    // Both sides are converted to UTF-8, so that a mismatch prints readably.
    EXPECT_EQ(Utf8(m_window.answers[0].text), Utf8("用户获取邮箱信息失败，原因：发送WebService调用过程失败！8007000d"));
  }
  EXPECT_TRUE(m_services.Calls().empty());

  // Tab, carriage return and line feed are the control characters below a space that XML 1.0
  // allows, so this text has to go out.
  Send(kCmdGetMailboxInfo, TextPayload("u\t\r\n"), m_window);
  const auto calls = m_services.Calls();
  ASSERT_EQ(calls.size(), 1u);
  // They are sent as character references. A literal CR LF would reach the service as a single LF,
  // because an XML parser normalises line ends.
  EXPECT_NE(calls[0].body.find("<UserID>u&#9;&#13;&#10;</UserID>"), std::string::npos) << calls[0].body;
}

// One row of the table test. An empty list of calls means that no request may go out, and the
// service answer of such a row is not used.
struct CommandCase {
  const char* name;
  int command;
  std::vector<BYTE> payload;
  std::vector<ExpectedCall> calls;
  ScriptedAnswer service;  // how every operation of the case is answered
  // Without a value, no answer may arrive, even if the service was called: command 131 sends its
  // request and leaves the requester without a reply.
  std::optional<ExpectedAnswer> answer;
  // Stands last with a default, so that rows with a requester can leave it out. Commands differ
  // here: 128, 512, 516 and 517 make no call when nobody waits for the answer, while 129 and 256
  // still do.
  bool anonymous = false;  // sent without a requester window
};

TEST_F(RelayCommandsTest, EachCommandSendsItsInputsAndAnswersItsOutcome) {
  RegisterAll();
  // 64 characters fill the token field from 16 to 79 completely, so there is no NUL to stop at and
  // the reader has to end at the field's edge.
  const std::string token(64, 'T');
  const std::string plan = m_folder.WriteFileOnC("up\\plan.doc", "PLAN");
  const std::string readme = m_folder.WriteFileOnC("up\\README", "R");
  const std::string empty = m_folder.WriteFileOnC("up\\empty.txt", "");
  const std::string notice = m_folder.WriteFileOnC("up\\n.txt", "hi");
  // Base64 of the full data field. 102400 bytes are 34133 groups of three and one byte over: each
  // "xxx" gives "eHh4" and the last "x" gives "eA==". A claimed length of 200000 must produce
  // exactly this.
  const std::string chunkOfX = [] {
    std::string encoded;
    for (int i = 0; i < 34133; ++i) encoded += "eHh4";
    return encoded + "eA==";
  }();
  const auto mailboxInputs = Element("UserID", "u1") + Element("InfoID", "0") + Element("EmailType", Utf8("已收邮件"));
  const auto loginInputs = Element("UserID", "u1") + Element("strMD5", token);
  const auto historyInputs = Element("UserID", "u1") + Element("sMD5", "tok") + Element("sBegTime", "2024-01-01") +
                             Element("sEndTime", "2024-02-01");
  // Only the content varies between the chunk cases. ContenLength is expected as 0 and IsEnd as
  // false even when 102400 bytes are sent; the offset is the 4096 from the record.
  const auto chunkInputs = [](const std::string& content) {
    return Element("strUserID", "u1") + Element("strFullFileName", "srv/a.doc") + Element("offSet", "4096") +
           Element("bFileContent", content) + Element("ContenLength", "0") + Element("IsEnd", "false");
  };
  // The file type comes as a finished element, because it is either a value or nil. The title is
  // the full path, unlike the forum upload, which sends the bare file name. The content is the
  // Base64 of "hi", and the size 2 counts the bytes before encoding.
  const auto uploadInputs = [&](const std::string& fileType, const std::string& title) {
    return Element("UserID", "u1") + Element("InfoID", "0") + fileType + Nil("ContentEncoding") +
           Element("Content", "aGk=") + Element("Title", title) + Element("Size", "2");
  };
  // The extension keeps its dot and is empty, not nil, for a file without one. The content type is
  // text/plain even for a .doc file.
  const auto forumInputs = [](const std::string& name, const std::string& content, const std::string& extension,
                              const std::string& size) {
    return Element("userId", "u1") + Element("sFileName", name) + Element("sContent", content) +
           Element("sContentType", "text/plain") + Element("sFileExt", extension) + Element("nFileSize", size);
  };
  const auto answer = [](std::string_view operation, std::vector<Output> outputs) {
    return ScriptedAnswer{200, AnswerBody(operation, outputs)};
  };
  // A reply without a body, hence without result or error. The commands read it differently: 129
  // and 135 report a failure, 132 reports success, and 517 succeeds with an empty text.
  const ScriptedAnswer accepted{202, ""};
  // Shared by the three rows of command 3, which differ only in the result: 12 is a success, while
  // 0 and "abc" are failures. UserGroup is sent empty, as the record has no field for it.
  const ExpectedCall profileCall{"ModifyUser", Element("UserID", "u1") + Element("UserGroup", "") +
                                                   Element("TrueName", Utf8("李四")) +
                                                   Element("Mobile", "13800000000")};

  // Each name begins with the command number. When a reply holds both a result and an error, the
  // commands do not agree: 128, 134 and 257 fail with the error, 135 answers with the result.
  // Command 256 answers with the new id 35 although its boolean is false. Keep these differences
  // when sharing code between handlers, since requesters see them.
  const std::vector<CommandCase> cases = {
      {"128 result and error: the error wins",
       kCmdGetMailboxInfo,
       TextPayload("u1"),
       {{"GetMailboxInfo", mailboxInputs}},
       answer("GetMailboxInfo", {{"GetMailboxInfoResult", "<M/>"}, {"Error", "nope"}}),
       ExpectedAnswer{kCmdGetMailboxInfo, true, "用户获取邮箱信息失败，原因：nope"}},
      {"128 without a requester calls nothing", kCmdGetMailboxInfo, TextPayload("u1"), {}, {}, std::nullopt, true},
      {"129 accepted, a full token without NUL",
       kCmdChenkUserPwd,
       UserAndToken(80, "u1", token),
       {{"ChenkUserPwd", loginInputs}},
       answer("ChenkUserPwd", {{"ChenkUserPwdResult", "true"}}),
       ExpectedAnswer{kCmdChenkUserPwd, false, "登录成功"}},
      {"129 refused without a reason",
       kCmdChenkUserPwd,
       UserAndToken(80, "u1", token),
       {{"ChenkUserPwd", loginInputs}},
       answer("ChenkUserPwd", {{"ChenkUserPwdResult", "false"}}),
       ExpectedAnswer{kCmdChenkUserPwd, true, "用户登录邮箱失败"}},
      {"129 refused with a reason",
       kCmdChenkUserPwd,
       UserAndToken(80, "u1", token),
       {{"ChenkUserPwd", loginInputs}},
       answer("ChenkUserPwd", {{"ChenkUserPwdResult", "false"}, {"Error", "bad token"}}),
       ExpectedAnswer{kCmdChenkUserPwd, true, "用户登录邮箱失败，原因：bad token"}},
      {"129 answered 202",
       kCmdChenkUserPwd,
       UserAndToken(80, "u1", token),
       {{"ChenkUserPwd", loginInputs}},
       accepted,
       ExpectedAnswer{kCmdChenkUserPwd, true, "用户登录邮箱失败"}},
      {"129 without a requester still calls",
       kCmdChenkUserPwd,
       UserAndToken(80, "u1", token),
       {{"ChenkUserPwd", loginInputs}},
       answer("ChenkUserPwd", {{"ChenkUserPwdResult", "true"}}),
       std::nullopt,
       true},
      {"130 result",
       kCmdGetMailInfoList,
       UserAndId(42),
       {{"GetMailInfoList", Element("UserID", "u1") + Element("InfoID", "42")}},
       answer("GetMailInfoList", {{"GetMailInfoListResult", "<Mail/>"}, {"Error", std::nullopt}}),
       ExpectedAnswer{kCmdGetMailInfoList, false, "<Mail/>"}},
      {"131 is never answered",
       kCmdDeleteEmailInfo,
       UserAndId(42),
       {{"DeleteEmailInfo", Element("UserID", "u1") + Element("InfoID", "42")}},
       answer("DeleteEmailInfo", {{"DeleteEmailInfoResult", "true"}}),
       std::nullopt},
      {"132 answered 202",
       kCmdInsertAllEmailInfo,
       MailRecord(),
       {{"InsertAllEmailInfo",
         Element("IsSave", "false") + Element("UserID", "u1") + Element("FromUserID", "u1") +
             Element("FromUserName", Utf8("张三")) + Element("SenderID", "u1") + Element("SendToID", "a,b") +
             Element("ChaoSender", "") + Element("PrivateSender", "c") + Element("ReEmailInfoID", "0") +
             Element("Title", Utf8("标题")) + Element("Content", Utf8("正文 &amp; &lt;b&gt;")) + Nil("MineVersion") +
             Nil("MulContentType") + Element("Xprioity", "3") + Element("XmSmailPriority", "0") + Nil("XMailer") +
             Nil("XMineOle") + Element("IsTextType", "Fa") + Element("IsHtmlType", "Tr") + Nil("ContentEncoding") +
             Nil("Reserved") + Element("DtID", "f1,")}},
       accepted,
       ExpectedAnswer{kCmdInsertAllEmailInfo, false, "成功"}},
      {"133 negative size goes signed",
       kCmdCreateFile,
       Record(276).Text(0, "u1").Text(16, "a.doc").Int32(272, -5).Bytes(),
       {{"CreateFile", Element("strFullFileName", "a.doc") + Element("strUserID", "u1") + Element("FileSize", "-5")}},
       answer("CreateFile", {{"CreateFileResult", "srv/a.doc"}}),
       ExpectedAnswer{kCmdCreateFile, false, "srv/a.doc"}},
      {"134 empty chunk",
       kCmdAppendFile,
       ChunkRecord(0),
       {{"AppendFile", chunkInputs("")}},
       answer("AppendFile", {}),
       ExpectedAnswer{kCmdAppendFile, false, "成功"}},
      {"134 oversized length is cut to the field",
       kCmdAppendFile,
       ChunkRecord(200000),
       {{"AppendFile", chunkInputs(chunkOfX)}},
       answer("AppendFile", {{"strError", "disk"}}),
       ExpectedAnswer{kCmdAppendFile, true, "附件异步传送失败：disk"}},
      {"135 result and error: the result wins",
       kCmdGetHistoryMailByTime,
       Record(120).Text(0, "u1").Text(16, "tok").Text(80, "2024-01-01").Text(100, "2024-02-01").Bytes(),
       {{"GetHistoryMailByTime", historyInputs}},
       answer("GetHistoryMailByTime", {{"GetHistoryMailByTimeResult", "<H/>"}, {"sError", "late"}}),
       ExpectedAnswer{kCmdGetHistoryMailByTime, false, "<H/>"}},
      {"135 neither result nor error",
       kCmdGetHistoryMailByTime,
       Record(120).Text(0, "u1").Text(16, "tok").Text(80, "2024-01-01").Text(100, "2024-02-01").Bytes(),
       {{"GetHistoryMailByTime", historyInputs}},
       accepted,
       ExpectedAnswer{kCmdGetHistoryMailByTime, true, "获取历史邮件列表失败"}},
      {"136 error",
       kCmdGetHistoryMailInfo,
       Record(84).Text(0, "u1").Text(16, "tok").Int32(80, 9).Bytes(),
       {{"GetHistoryMailInfo", Element("UserID", "u1") + Element("sMD5", "tok") + Element("nInfoID", "9")}},
       answer("GetHistoryMailInfo", {{"sError", "gone"}}),
       ExpectedAnswer{kCmdGetHistoryMailInfo, true, "失败：gone"}},
      {"256 the new id, whatever the boolean says",
       kCmdSendMsgToSvr,
       TextPayload("<Post/>"),
       {{"SendMsgToSvr", Element("sXml", "&lt;Post/&gt;")}},
       answer("SendMsgToSvr", {{"SendMsgToSvrResult", "false"}, {"nID", "35"}}),
       ExpectedAnswer{kCmdSendMsgToSvr, false, "35"}},
      {"256 without a requester still calls",
       kCmdSendMsgToSvr,
       TextPayload("<Post/>"),
       {{"SendMsgToSvr", Element("sXml", "&lt;Post/&gt;")}},
       accepted,
       std::nullopt,
       true},
      {"256 empty text", kCmdSendMsgToSvr, TextPayload(""), {}, {}, std::nullopt},
      {"257 upload",
       kCmdInsertMsgDt,
       UploadRecord(plan),
       {{"InsertMsgDt", forumInputs("plan.doc", "UExBTg==", ".doc", "4")}},
       answer("InsertMsgDt", {{"InsertMsgDtResult", "7"}}),
       ExpectedAnswer{kCmdInsertMsgDt, false, "7"}},
      {"257 without extension",
       kCmdInsertMsgDt,
       UploadRecord(readme),
       {{"InsertMsgDt", forumInputs("README", "Ug==", "", "1")}},
       answer("InsertMsgDt", {{"InsertMsgDtResult", "8"}, {"sError", "full"}}),
       ExpectedAnswer{kCmdInsertMsgDt, true, "论坛附件README查入失败：full"}},
      {"257 missing file",
       kCmdInsertMsgDt,
       UploadRecord("C:\\up\\none.doc"),
       {},
       {},
       ExpectedAnswer{kCmdInsertMsgDt, true, "文件读取失败"}},
      {"257 empty file",
       kCmdInsertMsgDt,
       UploadRecord(empty),
       {},
       {},
       ExpectedAnswer{kCmdInsertMsgDt, true, "文件读取失败"}},
      {"3 positive result",
       kCmdModifyUser,
       ProfileRecord(),
       {profileCall},
       answer("ModifyUser", {{"ModifyUserResult", "12"}}),
       ExpectedAnswer{kCmdModifyUser, false, "用户信息保存失败"}},
      {"3 zero result",
       kCmdModifyUser,
       ProfileRecord(),
       {profileCall},
       answer("ModifyUser", {{"ModifyUserResult", "0"}}),
       ExpectedAnswer{kCmdModifyUser, true, "用户信息保存失败"}},
      {"3 result not a number",
       kCmdModifyUser,
       ProfileRecord(),
       {profileCall},
       answer("ModifyUser", {{"ModifyUserResult", "abc"}}),
       ExpectedAnswer{kCmdModifyUser, true, "用户信息保存失败"}},
      {"512 stored",
       kCmdInsertOutLineByXml,
       TextPayload("<R/>"),
       {{"InsertOutLineByXml", Element("strXml", "&lt;R/&gt;")}},
       answer("InsertOutLineByXml", {{"InsertOutLineByXmlResult", "true"}, {"InfoID", "4"}}),
       ExpectedAnswer{kCmdInsertOutLineByXml, false, "消息发送成功"}},
      {"512 not stored",
       kCmdInsertOutLineByXml,
       TextPayload("<R/>"),
       {{"InsertOutLineByXml", Element("strXml", "&lt;R/&gt;")}},
       answer("InsertOutLineByXml", {{"InsertOutLineByXmlResult", "false"}}),
       ExpectedAnswer{kCmdInsertOutLineByXml, true, "消息发送失败！"}},
      {"512 without a requester calls nothing",
       kCmdInsertOutLineByXml,
       TextPayload("<R/>"),
       {},
       {},
       std::nullopt,
       true},
      {"514 answered under its own command, empty fields nil",
       kCmdGetOutLineInfo,
       OfflineQuery(7000),
       {{"GetOutLineInfo", Element("InfoID", "3") + Element("UserID", "u1") + Element("InfoType", Utf8("离线记录")) +
                               Nil("ReciverID") + Nil("Level") + Element("Title", " ") + Element("OrderAsc", "true") +
                               Element("Status", Utf8("未读")) + Nil("InputStartTime") + Nil("InputEndTime") +
                               Nil("CheckUserID") + Nil("CheckStatus") + Element("IsAll", "false")}},
       answer("GetOutLineInfo", {{"GetOutLineInfoResult", "<NewDataSet/>"}}),
       ExpectedAnswer{7000, false, "<NewDataSet/>"}},
      {"515 bulletin",
       kCmdInsertOutLineDt,
       UploadRecord(notice, 1),
       {{"InsertOutLineDt", uploadInputs(Element("FileType", Utf8("公告")), "C:\\up\\n.txt")}},
       answer("InsertOutLineDt", {{"InsertOutLineDtResult", "5"}}),
       ExpectedAnswer{kCmdInsertOutLineDt, false, "5"}},
      {"515 other kind sends no file type",
       kCmdInsertOutLineDt,
       UploadRecord(notice, 3),
       {{"InsertOutLineDt", uploadInputs(Nil("FileType"), "C:\\up\\n.txt")}},
       answer("InsertOutLineDt", {{"Error", "e"}}),
       ExpectedAnswer{kCmdInsertOutLineDt, true, "信息附件C:\\up\\n.txt查入失败：e"}},
      {"515 missing file",
       kCmdInsertOutLineDt,
       UploadRecord("C:\\up\\none.txt", 2),
       {},
       {},
       ExpectedAnswer{kCmdInsertOutLineDt, true, "文件读取失败"}},
      {"516 two checks",
       kCmdCheckUserMonitorType,
       TextPayload("u1"),
       {{"CheckUserMonitorType", Element("UserID", "u1") + Element("MonitorType", Utf8("被监控"))},
        {"CheckUserMonitorType", Element("UserID", "u1") + Element("MonitorType", Utf8("监控"))}},
       answer("CheckUserMonitorType", {{"CheckUserMonitorTypeResult", "true"}}),
       ExpectedAnswer{kCmdCheckUserMonitorType, false, "1:1"}},
      {"516 without a requester calls nothing",
       kCmdCheckUserMonitorType,
       TextPayload("u1"),
       {},
       {},
       std::nullopt,
       true},
      {"517 neither result nor error",
       kCmdGetAllMonitorUser,
       {0},
       {{"GetAllMonitorUser", ""}},
       accepted,
       ExpectedAnswer{kCmdGetAllMonitorUser, false, ""}},
      {"517 without a requester calls nothing", kCmdGetAllMonitorUser, {0}, {}, {}, std::nullopt, true},
      {"2 without a folder touches no network",
       kCmdDownloadAttachment,
       Record(1024).Text(0, "http://127.0.0.1:9/f/a.doc?InfoDtID=1").Bytes(),
       {},
       {},
       ExpectedAnswer{kCmdDownloadAttachment, true, "下载文件失败：附件网址或本地地址为空！"}},
      {"513 is no command", 513, TextPayload("x"), {}, {}, std::nullopt},
      {"518 does nothing", kCmdReservedText, TextPayload("x"), {}, {}, std::nullopt},
      {"519 is no command", 519, TextPayload("x"), {}, {}, std::nullopt},
  };

  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // A row without calls scripts nothing. The two calls of command 516 name the same operation
    // and get the same answer.
    for (const auto& call : testCase.calls) m_services.Script(call.operation, testCase.service);
    // The service's log grows over all rows, so the calls of this row are those from this index
    // on.
    const std::size_t callsBefore = m_services.Calls().size();
    m_window.answers.clear();

    // The result is 1 for every row, including the numbers that are no command, so it says nothing
    // about the outcome. The checks below follow without waiting and rely on the calls and the
    // answer being complete when Send returns.
    EXPECT_EQ(Send(testCase.command, testCase.payload, testCase.anonymous ? nullptr : m_window.GetSafeHwnd()), 1);

    const auto calls = m_services.Calls();
    // Guards the indexing below. A wrong count ends the whole test, so the later rows do not run.
    ASSERT_EQ(calls.size() - callsBefore, testCase.calls.size());
    for (std::size_t i = 0; i < testCase.calls.size(); ++i) {
      EXPECT_EQ(calls[callsBefore + i].operation, testCase.calls[i].operation);
      // Compared in the order of sending, which matters for 516: the check for being monitored
      // comes before the check for monitoring.
      EXPECT_EQ(InputsOf(calls[callsBefore + i]), testCase.calls[i].inputs);
    }
    if (!testCase.answer) {
      EXPECT_TRUE(m_window.answers.empty());
      continue;
    }
    ASSERT_EQ(m_window.answers.size(), 1u);
    EXPECT_EQ(m_window.answers[0].command, testCase.answer->command);
    EXPECT_EQ(m_window.answers[0].failed, testCase.answer->failed);
    EXPECT_EQ(Utf8(m_window.answers[0].text), Utf8(testCase.answer->text));
  }
}

// No address is registered, so each command gets as far as its call and fails there. Command 2 is
// not in the list because it takes its address from its own payload.
TEST_F(RelayCommandsTest, WithoutRegisteredAddressesEveryCommandReportsATransportFailure) {
  // The two uploads read their file before they call the service. Without real files they would
  // answer with the read failure and not reach the missing address.
  const std::string plan = m_folder.WriteFileOnC("up\\plan.doc", "PLAN");
  const std::string notice = m_folder.WriteFileOnC("up\\n.txt", "hi");
  const std::string cause = "发送WebService调用过程失败！80070057";
  // Some records are shorter than in the table test, such as 20 bytes for the file creation, which
  // normally has 276. The expected answers do not depend on the fields left out.
  const std::vector<std::pair<int, std::vector<BYTE>>> requests = {
      {kCmdGetMailboxInfo, TextPayload("u1")},
      {kCmdChenkUserPwd, UserAndToken(80)},
      {kCmdGetMailInfoList, UserAndId(1)},
      {kCmdInsertAllEmailInfo, MailRecord()},
      {kCmdCreateFile, UserAndId(1)},
      {kCmdAppendFile, ChunkRecord(3)},
      {kCmdGetHistoryMailByTime, UserAndToken(120)},
      {kCmdGetHistoryMailInfo, UserAndToken(84)},
      {kCmdSendMsgToSvr, TextPayload("<P/>")},
      {kCmdInsertMsgDt, UploadRecord(plan)},
      {kCmdModifyUser, ProfileRecord()},
      {kCmdInsertOutLineByXml, TextPayload("<R/>")},
      {kCmdGetOutLineInfo, OfflineQuery(513)},
      {kCmdInsertOutLineDt, UploadRecord(notice, 1)},
      {kCmdCheckUserMonitorType, TextPayload("u1")},
      {kCmdGetAllMonitorUser, {0}},
  };
  // Runs parallel to the requests, one answer for each, in the same order. Some commands quote the
  // full cause, some only its code and some neither. The offline query answers under 513 because
  // its record asks for that, and 516 counts each failed check as 0 and still reports success.
  const std::vector<ExpectedAnswer> expected = {
      {kCmdGetMailboxInfo, true, "用户获取邮箱信息失败，原因：" + cause},
      {kCmdChenkUserPwd, true, "用户登录邮箱失败，原因：" + cause},
      {kCmdGetMailInfoList, true, "用户获取邮件信息失败，原因：" + cause},
      {kCmdInsertAllEmailInfo, true, "保存邮件正文失败"},
      {kCmdCreateFile, true, "附件文件创建失败"},
      {kCmdAppendFile, true, "附件异步传送失败"},
      {kCmdGetHistoryMailByTime, true, "用户获取历史邮件列表失败，原因：" + cause},
      {kCmdGetHistoryMailInfo, true, "获取失败：80070057"},
      {kCmdSendMsgToSvr, true, "帖子写入失败：80070057"},
      {kCmdInsertMsgDt, true, "论坛附件plan.doc调用失败"},
      {kCmdModifyUser, true, "投资管理WebService调用失败！"},
      {kCmdInsertOutLineByXml, true, "消息发送失败，原因：" + cause},
      {513, true, "离线消息获取失败，原因：" + cause},
      {kCmdInsertOutLineDt, true, "信息附件C:\\up\\n.txt调用失败"},
      {kCmdCheckUserMonitorType, false, "0:0"},
      {kCmdGetAllMonitorUser, true, "获取监控组用户失败，原因：" + cause},
  };

  // The answers are collected over all requests and not cleared in between, so an extra or a
  // missing one shifts the rest; the size check below catches that first.
  for (const auto& [command, payload] : requests) Send(command, payload, m_window);

  ASSERT_EQ(m_window.answers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].command);
    EXPECT_EQ(m_window.answers[i].command, expected[i].command);
    EXPECT_EQ(m_window.answers[i].failed, expected[i].failed);
    EXPECT_EQ(Utf8(m_window.answers[i].text), Utf8(expected[i].text));
  }
  // The test's server received nothing, so the failures arose before a connection to it was used.
  EXPECT_TRUE(m_services.Calls().empty());
}

// The second address for a type replaces the first, and an address sent with the type value 5 must
// leave the one for offline information alone.
TEST_F(RelayCommandsTest, ServiceAddressesAreReplacedByTypeAndOnlyByKnownTypes) {
  Register(ServiceType::OfflineInformation, "old/OutlineInfo.asmx");
  Register(ServiceType::OfflineInformation, "new/OutlineInfo.asmx");
  Send(kCmdSetServiceUrl, ServiceAddressPayload(static_cast<ServiceType>(5), m_services.Address("five/x.asmx")),
       nullptr);

  // Nothing is scripted for this operation, so the test looks at where the request went and that
  // one answer came, not at what it says.
  Send(kCmdGetAllMonitorUser, {0}, m_window);

  const auto calls = m_services.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].requestLine, "POST /new/OutlineInfo.asmx HTTP/1.1");
  EXPECT_EQ(m_window.answers.size(), 1u);
}

TEST_F(RelayCommandsTest, PayloadsAreReadOnlyUpToTheBytesReceived) {
  RegisterAll();
  // 20 bytes: nothing but a header, dropped.
  auto header = RequestPacket(kCmdGetMailboxInfo, {});
  // A result of 0 sets the dropped packet apart: even a packet with an unknown command gives 1.
  EXPECT_EQ(m_transmitter.Receive(OwnedCopy(header), 20, m_window), 0);
  // 21 bytes whose header claims 100: one payload byte, without a NUL, is the whole text.
  auto packet = RequestPacket(kCmdGetMailboxInfo, {'A'});
  // Bytes 12 to 15 of the header hold the claimed length. The number of bytes handed to Receive
  // has to win, or the handler would read past the 21 that exist.
  WriteInt32(packet, 12, 100);
  EXPECT_EQ(m_transmitter.Receive(OwnedCopy(packet), 21, m_window), 1);
  // A text without NUL ends where the packet ends.
  Send(kCmdSendMsgToSvr, {'<', 'P', '/', '>'}, m_window);

  const auto calls = m_services.Calls();
  // Two calls from three packets: the one that was only a header made none.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(InputsOf(calls[0]),
            Element("UserID", "A") + Element("InfoID", "0") + Element("EmailType", Utf8("已收邮件")));
  EXPECT_EQ(InputsOf(calls[1]), Element("sXml", "&lt;P/&gt;"));
  // The dropped packet got no answer either, not even a failure.
  EXPECT_EQ(m_window.answers.size(), 2u);
}

}  // namespace
}  // namespace relaytest
