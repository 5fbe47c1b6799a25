// The mail send dialog against a relay stand-in that answers every packet at once: the body (132) with its
// retries and the question, an attachment created (133) and sent in chunks (134) with its progress, and the
// runs that end at once, by a time-out or by a refused answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compose/SendDtDlg.h"
#include "core/ModuleResources.h"
#include "core/PostwickResource.h"
#include "postwick_test_support.h"
#include "ticklon/TransmitPacket.h"
#include "win/profile.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/RelayStandIn.h"
#include "zyltest/Texts.h"

namespace {

using win::UiKind;
using zyltest::NoticeTexts;
namespace ui = win::ui;

constexpr char kServiceUrl[] = "http://127.0.0.1:8790/EmailWebService/EmailInfo.asmx";
constexpr char kServerName[] = "DT000001.bin";
// The payload helpers below add this, so the offsets they are given count from the end of the
// header, not from the packet's start.
constexpr int kHeader = kTransmitHeaderSize;

using Answer = CRelayStandIn::Reply;

// The dialog noting the progress each answer leaves, and the progress text when it closes.
class WatchedSendDtDlg : public CSendDtDlg {
 public:
  std::vector<int> progress;
  std::string progressTextAtClose;

 protected:
  // The text is read before the base class handles the close message, while the control still
  // exists. The bar is read after it, because handling the answer is what moves the bar.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgClose) progressTextAtClose = ProgressText();
    const LRESULT result = CSendDtDlg::WindowProc(message, wParam, lParam);
    // With nothing noted yet the bar counts as 0, so an answer that leaves it at 0 adds no entry.
    // The list holds changes, not answers.
    const int shownBefore = progress.empty() ? 0 : progress.back();
    if (message == kMsgRelayAnswer && Progress() && Progress()->GetPos() != shownBefore)
      progress.push_back(Progress()->GetPos());
    return result;
  }

 private:
  // Null when the control isn't there, since dynamic_cast passes a null pointer through; both
  // callers test for that.
  CTextProgressCtrl* Progress() { return dynamic_cast<CTextProgressCtrl*>(GetDlgItem(kProgressId)); }
  std::string ProgressText() {
    char text[128] = {};
    // One byte less than the buffer is offered, so the text ends in a zero from the initialiser
    // whatever the control writes.
    if (Progress()) Progress()->OnGetText(sizeof text - 1, reinterpret_cast<LPARAM>(text));
    return text;
  }
};

// strnlen stops at the width, so a field filled to its last byte is read without running into the
// next one.
std::string PayloadFieldAt(const std::vector<BYTE>& packet, std::size_t offset, std::size_t width) {
  const auto* field = reinterpret_cast<const char*>(packet.data() + kHeader + offset);
  return std::string(field, strnlen(field, width));
}

std::int32_t IntAt(const std::vector<BYTE>& packet, std::size_t offset) {
  return ReadInt32(packet, kHeader + offset);
}

struct ChunkSeen {
  int offset;
  int length;
  bool operator==(const ChunkSeen&) const = default;
};

// Lists the file parts in sending order. A chunk's payload is 16 bytes of user id, 256 of name and
// 102400 of data, so the length follows at 102672 and the offset at 102676.
std::vector<ChunkSeen> ChunksOf(const CRelayStandIn& relay) {
  std::vector<ChunkSeen> chunks;
  for (const std::vector<BYTE>& packet : relay.PacketsOf(kCmdAppendFile))
    chunks.push_back({IntAt(packet, 102676), IntAt(packet, 102672)});
  return chunks;
}

// Sets up what a dialog needs before it is constructed: module resources, a resource object with
// user id and service address, and a relay that records packets. Each test decides through
// relay_.answerFor what comes back, and scripts the dialog through the driver.
class SendDialogTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    // The driver is one instance shared by the tests, so scripts and records from an earlier one
    // have to go first.
    driver_.Reset();
    zylfc::ClearNotices();
    // FillBody sets neither of these two; the dialog takes them from the resource object. Tests
    // that need one missing empty it in the dialog after construction.
    resource_.m_strUserID = postwick_test::kUserId;
    resource_.m_strMailServiceUrl = kServiceUrl;
    // The place that C:\files stands for under the test root; File writes here and returns the
    // Windows path.
    std::filesystem::create_directories(root_ / "c/files");
  }
  void TearDown() override {
    // Anything the driver has to report about the script fails the test, so an expected dialog
    // must really have run.
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    zylfc::ClearNotices();
    PostwickRootTest::TearDown();
  }

  // A file of size bytes (byte i is i % 251) and its Windows path.
  std::string File(const std::string& name, int size) {
    // The pattern doesn't line up with the chunk size: 102400 % 251 is 243, so the second chunk
    // starts with 243 and not with 0, and a chunk read from the wrong place shows. The stream
    // closes on return, before a dialog opens the file.
    std::ofstream out(root_ / "c/files" / name, std::ios::binary);
    for (int i = 0; i < size; ++i) out.put(static_cast<char>(i % 251));
    return "C:\\files\\" + name;
  }

  // Runs the dialog until it ends by itself: at once when it needs no time (every answer comes at once), or
  // within waitMs on the platform clock (the chunks' timer, a time-out).
  INT_PTR Run(CSendDtDlg& dialog, DWORD waitMs = 0) {
    // The script has to be in place before DoModal, which returns only once the dialog has ended.
    driver_.ExpectDialog(CSendDtDlg::kTemplateId, waitMs ? std::vector<win::UiStep>{ui::Wait(waitMs)}
                                                         : std::vector<win::UiStep>{});
    return dialog.DoModal();
  }
  // Platform-clock time that has to cover the longest chunk run here, nine sends of one chunk.
  static constexpr DWORD kChunksTime = 1000;

  // Creates succeed with kServerName, and the test decides about each chunk. The number counts
  // packets of the same command from 0, so the create doesn't use one up, and it starts again once
  // relay_.packets is cleared.
  void AnswerChunks(std::function<Answer(int number)> chunkAnswer) {
    relay_.answerFor = [chunkAnswer](int command, int number) -> std::optional<Answer> {
      if (command == kCmdCreateFile) return Answer{false, kServerName};
      if (command == kCmdAppendFile) return chunkAnswer(number);
      return std::nullopt;
    };
  }

  // Fills a body that is ready to go. Tests of a refusal call this first and then spoil one field,
  // so that field alone is the reason nothing is sent.
  void FillBody(CSendDtDlg& dialog) {
    dialog.m_nMode = CSendDtDlg::kModeBody;
    dialog.m_strTo = "001001000002,";
    dialog.m_strCc = "001001000003,";
    dialog.m_strBcc = "a@b.c";
    dialog.m_strSubject = "季度报告";
    dialog.m_strBody = "<p>正文</p>";
    dialog.m_strFileIds = "DT000001.bin,";
    dialog.m_strAccount = postwick_test::kAccount;
    dialog.m_strStamp = "2026111120000";
  }

  // Reads the platform clock, which the driver's waits move, so the time limits can be tested
  // without real waiting.
  std::uint64_t Now() const { return clock_->MonotonicMs(); }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  // Declared before the resource object and the relay, so it is built before them and destroyed
  // after them.
  const postwick::ModuleResourceScope resources_;
  CPostwickResource resource_;
  CRelayStandIn relay_;
};

// Percentages are rounded down: 102400 of 250000 is 40.96 and shows 40, 204800 is 81.92 and shows
// 81. The last chunk is the rest, 250000 - 204800 = 45200. An empty file sends no chunk, and the
// answer to its create takes the bar straight to 100.
TEST_F(SendDialogTest, SendsAFileInChunksWithItsProgress) {
  const struct {
    const char* name;
    int size;
    std::vector<ChunkSeen> chunks;
    std::vector<int> progress;
  } cases[] = {
      {"250,000 bytes", 250000, {{0, 102400}, {102400, 102400}, {204800, 45200}}, {40, 81, 100}},
      {"exactly two chunks", 204800, {{0, 102400}, {102400, 102400}}, {50, 100}},
      {"one byte", 1, {{0, 1}}, {100}},
      {"an empty file: created, nothing to send", 0, {}, {100}},
  };
  AnswerChunks([](int) { return Answer{false, "成功"}; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relay_.packets.clear();
    WatchedSendDtDlg dialog;
    dialog.m_strPath = File("report.bin", c.size).c_str();

    // Without chunks there is no timer to wait for, so the empty file must end with no time
    // passing.
    EXPECT_EQ(Run(dialog, c.chunks.empty() ? 0 : kChunksTime), IDOK);
    EXPECT_EQ(dialog.m_strServerFileName, kServerName);
    EXPECT_EQ(dialog.m_strFileTitle, "report.bin");
    EXPECT_EQ(ChunksOf(relay_), c.chunks);
    EXPECT_EQ(dialog.progress, c.progress);
    const auto creates = relay_.PacketsOf(kCmdCreateFile);
    ASSERT_EQ(creates.size(), 1u);
    // 20 of header, 16 of user id, 256 of file name and 4 of size; the size is therefore at 272 of
    // the payload.
    EXPECT_EQ(creates[0].size(), 296u);
    EXPECT_EQ(PayloadFieldAt(creates[0], 0, 16), postwick_test::kUserId);
    EXPECT_EQ(PayloadFieldAt(creates[0], 16, 256), "report.bin");
    EXPECT_EQ(IntAt(creates[0], 272), c.size);
  }
}

// The unit is chosen from the byte count before rounding: 1048575 is still below 1 MB, so it shows
// as 1024.00KB, and one byte more gives 1.00MB. Up to 1023 the plain byte count is shown.
TEST_F(SendDialogTest, ShowsTheFileAndItsSizeBeforeTheFirstChunk) {
  const struct {
    int size;
    const char* shown;
  } cases[] = {
      {10, "a.bin(10字节)"},          {1023, "a.bin(1023字节)"},    {1024, "a.bin(1.00KB)"},
      {1048575, "a.bin(1024.00KB)"}, {1048576, "a.bin(1.00MB)"},
  };
  // Refusing the create ends the run before a chunk goes out, so the text at close is still the
  // one set for the file.
  relay_.answerFor = [](int, int) { return Answer{true, "磁盘已满"}; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    WatchedSendDtDlg dialog;
    dialog.m_strPath = File("a.bin", c.size).c_str();

    EXPECT_EQ(Run(dialog), IDCANCEL);
    EXPECT_EQ(dialog.progressTextAtClose, c.shown);
  }
  EXPECT_EQ(driver_.Records(UiKind::Dialog)[0].caption, "正在发送附件中");
}

TEST_F(SendDialogTest, AChunkPacketCarriesItsPartOfTheFile) {
  AnswerChunks([](int) { return Answer{false, "成功"}; });
  CSendDtDlg dialog;
  dialog.m_strPath = File("a.bin", 102400 + 300).c_str();
  ASSERT_EQ(Run(dialog, kChunksTime), IDOK);

  const auto chunks = relay_.PacketsOf(kCmdAppendFile);
  ASSERT_EQ(chunks.size(), 2u);
  const std::vector<BYTE>& last = chunks[1];
  // A chunk packet has a fixed size, 20 + 16 + 256 + 102400 + 4 + 4 = 102700, even with only 300
  // bytes of data in it. That the test file is 102700 bytes long too is a coincidence.
  EXPECT_EQ(last.size(), 102700u);
  EXPECT_EQ(PayloadFieldAt(last, 0, 16), postwick_test::kUserId);
  EXPECT_EQ(PayloadFieldAt(last, 16, 256), kServerName);
  // Checks the first two and the last of the 300 bytes; by the file's pattern they are 243, 244
  // and 40.
  for (int i : {0, 1, 299}) EXPECT_EQ(last[kHeader + 272 + i], static_cast<BYTE>((102400 + i) % 251)) << i;
  EXPECT_EQ(last[kHeader + 272 + 300], 0) << "the rest of the data field is empty";
}

// Three failures leave the offset at 0, so the first chunk is sent four times before the second
// follows. 102400 of 150000 is 68.27, shown as 68. Nine failures in a row end the upload, and a
// text saying so replaces the file's name and size.
TEST_F(SendDialogTest, AFailedChunkIsSentAgainAtTheSameOffset) {
  const struct {
    const char* name;
    int failuresOfTheFirstChunk;
    INT_PTR result;
    std::vector<ChunkSeen> chunks;
    std::vector<int> progress;
    std::string progressText;
  } cases[] = {
      {"three failures, then success", 3, IDOK, {{0, 102400}, {0, 102400}, {0, 102400}, {0, 102400}, {102400, 47600}},
       {68, 100}, "report.bin(146.48KB)"},
      {"nine failures end the upload", 9, IDCANCEL, std::vector<ChunkSeen>(9, {0, 102400}), {}, "附件异步传送失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relay_.packets.clear();
    // Refers to this case's entry, so it is installed anew in each round before the dialog runs.
    // With 3 failures, numbers 0 to 2 fail and number 3 succeeds.
    AnswerChunks([&c](int number) {
      return number < c.failuresOfTheFirstChunk ? Answer{true, "写文件失败"} : Answer{false, "成功"};
    });
    WatchedSendDtDlg dialog;
    dialog.m_strPath = File("report.bin", 150000).c_str();

    EXPECT_EQ(Run(dialog, kChunksTime), c.result);
    EXPECT_EQ(ChunksOf(relay_), c.chunks);
    EXPECT_EQ(dialog.progress, c.progress) << "the bar moves only after a success";
    EXPECT_EQ(dialog.progressTextAtClose, c.progressText);
    // The create had already given a name, but after a failed upload it must not be left behind,
    // or the caller could attach an incomplete file.
    EXPECT_EQ(dialog.m_strServerFileName, c.result == IDOK ? kServerName : "");
  }
}

// The name has to fit a 256-byte field with its NUL, so 255 bytes pass and 256 end the run with a
// notice. A refusal shows the service's own text; an answer without a name ends the run silently.
TEST_F(SendDialogTest, TheCreateAnswerDecidesWhetherTheFileGoes) {
  const struct {
    const char* name;
    Answer answer;
    INT_PTR result;
    std::size_t chunks;
    std::vector<std::string> notices;
  } cases[] = {
      {"refused", {true, "磁盘已满"}, IDCANCEL, 0, {"磁盘已满"}},
      {"no name", {false, ""}, IDCANCEL, 0, {}},
      {"a name longer than its field", {false, std::string(256, 'n')}, IDCANCEL, 0,
       {"邮件服务给出的附件名过长，附件未发送。"}},
      {"the longest name that fits", {false, std::string(255, 'n')}, IDOK, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relay_.packets.clear();
    zylfc::ClearNotices();
    relay_.answerFor = [&c](int command, int) -> std::optional<Answer> {
      return command == kCmdCreateFile ? c.answer : Answer{false, "成功"};
    };
    CSendDtDlg dialog;
    dialog.m_strPath = File("a.bin", 10).c_str();

    EXPECT_EQ(Run(dialog, c.chunks ? kChunksTime : 0), c.result);
    EXPECT_EQ(relay_.PacketsOf(kCmdAppendFile).size(), c.chunks);
    EXPECT_EQ(NoticeTexts(), c.notices);
    if (c.chunks) {
      // The name from the create answer has to come back unchanged in the chunk packet, at full
      // length too.
      EXPECT_EQ(PayloadFieldAt(relay_.PacketsOf(kCmdAppendFile)[0], 16, 256), c.answer.text);
    }
  }
}

TEST_F(SendDialogTest, SendsTheBodyRecord) {
  relay_.answerFor = [](int, int) { return Answer{false, "成功"}; };
  CSendDtDlg dialog;
  FillBody(dialog);
  // Unlike the recipient lists, a subject that is too long is cut and still sent: 255 of the 300
  // bytes remain, with the NUL in byte 256.
  dialog.m_strSubject = CString(std::string(300, 's').c_str());

  EXPECT_EQ(Run(dialog), IDOK);
  ASSERT_EQ(relay_.packets.size(), 1u);
  const std::vector<BYTE>& packet = relay_.packets[0];
  const std::string body = "<p>正文</p>";
  EXPECT_EQ(ReadTransmitHeader(packet).nCommand, kCmdInsertAllEmailInfo);
  // The fixed fields add up to 3000 + 1024 + 1024 + 256 + 256 + 16 + 64 + 48 = 5688. The text
  // follows with its own length and a NUL, so only this last part makes the packet grow.
  EXPECT_EQ(packet.size(), 20u + 5688u + body.size() + 1);
  const std::map<std::size_t, std::string> fields{{0, "001001000002,"},          {3000, "001001000003,"},
                                                  {4024, "a@b.c"},                {5048, std::string(255, 's')},
                                                  {5304, "DT000001.bin,"},        {5560, postwick_test::kUserId},
                                                  {5576, postwick_test::kAccount}, {5640, "2026111120000"}};
  // Needs the same offsets as the map above, because at() throws for one that is missing.
  const std::map<std::size_t, std::size_t> widths{{0, 3000},   {3000, 1024}, {4024, 1024}, {5048, 256},
                                                  {5304, 256}, {5560, 16},   {5576, 64},   {5640, 48}};
  for (const auto& [offset, text] : fields)
    EXPECT_EQ(PayloadFieldAt(packet, offset, widths.at(offset)), text) << offset;
  EXPECT_EQ(PayloadFieldAt(packet, 5688, body.size() + 1), body);
  EXPECT_EQ(packet.back(), 0);
  const auto dialogs = driver_.Records(UiKind::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "正在发送邮件正文，请稍候");
}

// Failures below nine are retried without a word. The ninth brings the question, and OK starts a
// new count: with 18 failures the user is asked after packets 9 and 18, and packet 19 succeeds.
TEST_F(SendDialogTest, ABodyThatFailsIsSentAgainAndTheUserAskedAfterNine) {
  const struct {
    const char* name;
    int failures;
    std::vector<int> buttons;  // the user's answers to the questions
    INT_PTR result;
    std::size_t packets;
  } cases[] = {
      {"once: sent again without a question", 1, {}, IDOK, 2},
      {"nine: asked, and Cancel ends it", 9, {IDCANCEL}, IDCANCEL, 9},
      {"nine: asked, and OK sends again", 9, {IDOK}, IDOK, 10},
      {"eighteen: asked twice", 18, {IDOK, IDOK}, IDOK, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Records are counted per case, so those of the case before are dropped first.
    driver_.Reset();
    relay_.packets.clear();
    zylfc::ClearNotices();
    relay_.answerFor = [&c](int, int number) {
      return number < c.failures ? Answer{true, "服务器忙"} : Answer{false, "成功"};
    };
    CSendDtDlg dialog;
    FillBody(dialog);
    // Scripted here instead of through Run, because the message boxes have to be announced before
    // DoModal starts.
    driver_.ExpectDialog(CSendDtDlg::kTemplateId, {});
    for (int button : c.buttons) driver_.ExpectMessageBox(button);

    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(relay_.packets.size(), c.packets);
    const std::vector<win::UiRecord> boxes = driver_.Records(UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), c.buttons.size());
    // The service's text appears once for each question, not for each failure, so a quiet retry
    // leaves no notice.
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>(c.buttons.size(), "服务器忙"));
    for (const win::UiRecord& box : boxes) {
      EXPECT_EQ(box.caption, "Kiv提示");
      EXPECT_EQ(box.text, "正文已发送失败8次，是否继续发送正文？");
      EXPECT_EQ(box.type, 0x21u);
    }
    // Checked inside the loop, as the next round's Reset clears the driver before TearDown could
    // ask it.
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  }
}

// No answer is set, so the body stays out and the status text keeps moving: one dot more per
// interval, and after six it starts again at one, which takes seven ticks to see.
TEST_F(SendDialogTest, ShowsMovingDotsWhileTheBodyIsOut) {
  CSendDtDlg dialog;
  FillBody(dialog);
  std::vector<std::string> shown;
  std::vector<win::UiStep> steps;
  for (int tick = 0; tick < 7; ++tick) {
    steps.push_back(ui::Wait(CSendDtDlg::kDotsMs));
    // Runs inside DoModal; the list and the dialog are captured by reference and both outlive that
    // call.
    steps.push_back(ui::Call([&shown, &dialog] {
      char text[64] = {};
      dialog.GetDlgItemText(CSendDtDlg::kStatusId, text, sizeof text);
      shown.push_back(text);
    }));
  }
  // Ends the dialog by its own close message, whose value 1 comes back from DoModal as IDOK.
  steps.push_back(ui::Call([&dialog] { dialog.PostMessage(CSendDtDlg::kMsgClose, 1); }));
  driver_.ExpectDialog(CSendDtDlg::kTemplateId, steps);

  EXPECT_EQ(dialog.DoModal(), IDOK);
  std::vector<std::string> expected;
  for (int dots : {1, 2, 3, 4, 5, 6, 1}) expected.push_back("正在发送邮件正文" + std::string(dots, '.'));
  EXPECT_EQ(shown, expected);
}

// Without a mode set the dialog sends a file, so the untouched one fails for lack of a path. The
// list cases are exactly one byte too long: 3000 bytes of text need 3001 with the NUL.
TEST_F(SendDialogTest, EndsAtOnceWhenNothingCanGoOut) {
  const struct {
    const char* name;
    std::function<void(CSendDtDlg&)> prepare;
  } cases[] = {
      {"no path", [](CSendDtDlg&) {}},
      {"a file that cannot be read", [](CSendDtDlg& d) { d.m_strPath = "C:\\files\\missing.bin"; }},
      {"a body without subject",
       [this](CSendDtDlg& d) {
         FillBody(d);
         d.m_strSubject.Empty();
       }},
      {"a body without user id",
       [this](CSendDtDlg& d) {
         FillBody(d);
         d.m_strUserID.Empty();
       }},
      {"a body without text",
       [this](CSendDtDlg& d) {
         FillBody(d);
         d.m_strBody.Empty();
       }},
      {"no service address",
       [this](CSendDtDlg& d) {
         FillBody(d);
         d.m_strServiceUrl.Empty();
       }},
      // Lists that don't fit their fields are never cut: a cut would drop recipients or name no file.
      {"recipients beyond To's 3000 bytes",
       [this](CSendDtDlg& d) {
         FillBody(d);
         d.m_strTo = CString(std::string(3000, 'a').c_str());
       }},
      {"recipients beyond Cc's 1024 bytes",
       [this](CSendDtDlg& d) {
         FillBody(d);
         d.m_strCc = CString(std::string(1024, 'a').c_str());
       }},
      {"recipients beyond Bcc's 1024 bytes",
       [this](CSendDtDlg& d) {
         FillBody(d);
         d.m_strBcc = CString(std::string(1024, 'a').c_str());
       }},
      {"file names beyond their 256 bytes",
       [this](CSendDtDlg& d) {
         FillBody(d);
         d.m_strFileIds = CString(std::string(256, 'a').c_str());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSendDtDlg dialog;
    c.prepare(dialog);
    const std::uint64_t start = Now();

    EXPECT_EQ(Run(dialog), IDCANCEL);
    // Equality, not a limit: the refusal must not depend on a timer or on the answer wait.
    EXPECT_EQ(Now(), start) << "ended before any time passed";
    EXPECT_TRUE(relay_.packets.empty());
    EXPECT_TRUE(dialog.m_strServerFileName.IsEmpty());
  }
}

// A missing setting and a setting of 0 both give 60 seconds; 0 must not mean giving up at once.
TEST_F(SendDialogTest, GivesUpWhenTheRelayDoesNotAnswer) {
  const struct {
    const char* name;
    const char* setting;  // [Mail] SendAnswerSeconds; null: none
    std::uint64_t waitMs;
  } cases[] = {
      {"the default minute", nullptr, 60000},
      {"a setting of its own", "5", 5000},
      {"a setting that is no time", "0", 60000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    relay_.packets.clear();
    // Null removes the key, so the default case really runs without a setting.
    ASSERT_TRUE(WritePrivateProfileString("Mail", "SendAnswerSeconds", c.setting, kConfigFile));
    CSendDtDlg dialog;
    FillBody(dialog);
    const std::uint64_t start = Now();

    // Offers far more time than needed, so it is the dialog's own limit that ends the run.
    EXPECT_EQ(Run(dialog, 10 * 60000), IDCANCEL);
    EXPECT_GE(Now() - start, c.waitMs);
    // The end may come late by up to one interval of the moving dots, but no more. The single
    // packet below shows that a time-out is not treated as a failure to retry.
    EXPECT_LT(Now() - start, c.waitMs + CSendDtDlg::kDotsMs + 1);
    EXPECT_EQ(relay_.packets.size(), 1u);
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"邮件服务长时间没有应答，发送已取消。"});
  }
}

// After OnWriterGone a refusal brings no retry, question or notice, and silence ends the run
// without a word. A body already out can still succeed, so its result is IDOK if the service takes
// it. The two packets of the attachment are its create and its first chunk.
TEST_F(SendDialogTest, OnceItsWriterIsGoneItSendsNothingMoreAndTellsNothing) {
  const struct {
    const char* name;
    bool attachment;
    std::optional<Answer> answerAfter;  // the answer to the packet out when the writer went; none: never
    INT_PTR result;
    std::size_t packets;
  } cases[] = {
      {"between two chunks", true, std::nullopt, IDCANCEL, 2},
      {"the body out, then refused", false, Answer{true, "服务器忙"}, IDCANCEL, 1},
      {"the body out, then taken", false, Answer{false, "成功"}, IDOK, 1},
      {"the body out, never answered", false, std::nullopt, IDCANCEL, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relay_.packets.clear();
    zylfc::ClearNotices();
    CSendDtDlg dialog;
    std::vector<win::UiStep> steps;
    if (c.attachment) {
      AnswerChunks([](int) { return Answer{false, "成功"}; });  // created and the first chunk taken at once
      // Three chunks long, so there is still something left to send when the writer goes.
      dialog.m_strPath = File("a.bin", 3 * 102400).c_str();
      steps.push_back(ui::Wait(CSendDtDlg::kChunkDelayMs));
    } else {
      // Removes the automatic answers the attachment case set; the body's answer is delivered by
      // hand, after the writer has gone.
      relay_.answerFor = nullptr;
      FillBody(dialog);
    }
    steps.push_back(ui::Call([&dialog] { dialog.OnWriterGone(); }));
    if (c.answerAfter)
      steps.push_back(ui::Call([&] {
        relay_.Deliver(dialog.GetSafeHwnd(), CRelayStandIn::AnswerBytes(kCmdInsertAllEmailInfo, *c.answerAfter));
      }));
    else if (!c.attachment)
      steps.push_back(ui::Wait(10 * 60000));  // past the answer wait
    driver_.ExpectDialog(CSendDtDlg::kTemplateId, steps);

    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(relay_.packets.size(), c.packets);
    EXPECT_TRUE(driver_.Records(UiKind::MessageBox).empty());
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{});
    // Collected before the Reset below, which prepares the driver for the next case.
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    driver_.Reset();
  }
}

// Answers to other commands, and one with nothing after its header, must leave the body waiting.
// The cut one still counts as a failure and causes the single resend. Escape and Enter don't close
// the dialog; the success at the end does.
TEST_F(SendDialogTest, ReadsOnlyAnswersToThePacketOut) {
  CSendDtDlg dialog;
  FillBody(dialog);
  // Copies the bytes into the step, since it runs later, inside DoModal, when the argument is long
  // gone.
  auto deliver = [&dialog, this](std::vector<BYTE> bytes) {
    return ui::Call([&dialog, this, bytes] { relay_.Deliver(dialog.GetSafeHwnd(), bytes); });
  };
  auto answer = [](int command, std::string text, bool failed) {
    return CRelayStandIn::AnswerBytes(command, {failed, std::move(text)});
  };
  std::vector<BYTE> headerOnly = answer(kCmdInsertAllEmailInfo, "", true);
  headerOnly.resize(kHeader);
  std::vector<BYTE> cutShort = answer(kCmdInsertAllEmailInfo, "服务器忙", true);
  // Leaves two bytes of the text while the header still gives the full length, so the reader has
  // to go by what arrived.
  cutShort.resize(kHeader + 2);  // its length says more than arrived
  driver_.ExpectDialog(CSendDtDlg::kTemplateId,
                       {deliver(headerOnly), deliver(answer(kCmdAppendFile, "", false)),
                        deliver(answer(kCmdCreateFile, kServerName, false)), deliver(cutShort), ui::Key(VK_ESCAPE),
                        ui::Key(VK_RETURN), deliver(answer(kCmdInsertAllEmailInfo, "成功", false))});

  EXPECT_EQ(dialog.DoModal(), IDOK) << "Enter and Esc did not end it";
  EXPECT_EQ(relay_.packets.size(), 2u) << "only the failed answer, read within what arrived, sent it again";
}

}  // namespace
