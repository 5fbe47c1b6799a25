// The forum post window and the forum dock's editor pane: the checks before a post goes, long paths copied
// into the submission's private folder, the "AddInfo" and "ModInfo" requests with the uploads after them, and
// the dock pane's hand-over of files and post to the relay, ending in the forum's refresh page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "conversation/SendOverDlg.h"
#include "forum/BbsEditWnd.h"
#include "forum/QorBbsBaseView.h"
#include "forum/ZylBBSEditWnd.h"
#include "panel_test_support.h"
#include "ticklon/TransmitPacket.h"
#include "websvc/WebServiceStandIn.h"
#include "win/combobox.h"
#include "win/copydata.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylMiniDockCtrl.h"
#include "zyltest/TempFolder.h"
#include "zyltest/Texts.h"

namespace {

using zyltest::NoticeTexts;

namespace ui = win::ui;
using win::UiKind;

// The logged-in user's id, set in both fixtures. A post whose m_strAuthorId equals it goes out as
// IsAuthor true, and the dock pane sends it as UserID.
constexpr char kOwnId[] = "001001000001";
constexpr char kFolder[] = "C:\\posts\\";
// The id the stubbed server gives each accepted post. It comes back in the upload requests and as
// the last folder of the local copies, which shows that both take the id from the answer.
constexpr char kNewPostId[] = "I9";

// A file of size bytes at the Windows path (sparse beyond a megabyte), its folders made.
void MakeFile(const std::string& windowsPath, std::uintmax_t size, char fill = 'x') {
  // MapPathForCreate is used since the file need not exist yet; the readers below use MapPath on
  // files already made.
  const std::filesystem::path file = win::MapPathForCreate(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  constexpr std::uintmax_t kWritten = 1 << 20;
  // At most a megabyte is really written. The temporary stream closes at the end of this
  // statement, so the bytes are on disk before resize_file stretches the file; 4294967297 bytes
  // thus cost one megabyte of writing.
  std::ofstream(file, std::ios::binary) << std::string(std::min(size, kWritten), fill);
  if (size > kWritten) std::filesystem::resize_file(file, size);
}

std::string FileBytes(const std::string& windowsPath) {
  // A file that can't be opened gives an empty string, so comparing with expected bytes that
  // aren't empty also proves that the file exists.
  std::ifstream in(win::MapPath(windowsPath), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A path of exactly length characters under kFolder ending in name.
std::string PathOfLength(std::size_t length, const std::string& name, char folderLetter = 'd') {
  // kFolder has 9 characters and one more is the separator: for length 128 and "p.png" the folder
  // name gets 128 - 9 - 1 - 5 = 113 letters. The length must be at least 10 plus the name's size,
  // or the unsigned subtraction wraps.
  const std::size_t folder = length - std::string(kFolder).size() - 1 - name.size();
  return kFolder + std::string(folder, folderLetter) + "\\" + name;
}

std::string Text(const CString& text) { return text.GetString(); }

// Fixture for the post window in a dock control, with the web client's three operations replaced
// by recorders. A test drops files, writes text, calls OnSendMsg or one of its steps, and then
// reads sent_, uploads_, the notices and the posted messages.
class BbsEditTest : public PanelTest {
 protected:
  void SetUp() override {
    // The fatal failure of a called function returns from that function alone, so this macro is
    // needed to stop here when the base set-up failed.
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    panel_->m_myInfo.strUserID = kOwnId;
    panel_->m_myInfo.strAccount = "wang@branch";
    AnswerPosts();
    ASSERT_TRUE(hostWindow_.CreateEx(0, nullptr, "", WS_OVERLAPPED, RECT{0, 0, 600, 400}, nullptr, 0));
    dock_ = std::make_unique<CZylMiniDockCtrl>(&hostWindow_);
    ASSERT_TRUE(window_.Create("贴子", 0, RECT{0, 0, 600, 400}, 0, 1, dock_.get()));
    // With a sort id already set, a test that wants the refusal for a missing one has to empty it.
    // The info id goes out as ReApplyInfoID in a new post and as InfoID in an edit.
    window_.m_strSortId = "S1";
    window_.m_strInfoId = "I1";
    // Notices raised while the windows were created are dropped, since the tests compare the whole
    // list.
    zylfc::ClearNotices();
  }
  void TearDown() override {
    // The child window goes before its host, and both before the base fixture takes down what they
    // were built on.
    window_.DestroyWindow();
    hostWindow_.DestroyWindow();
    zylfc::ClearNotices();
    PanelTest::TearDown();
  }

  // "AddInfo" and "ModInfo" are kept as "<operation> <body>" and answered with kNewPostId; "AddInfoDt" keeps
  // its file's title and fails for the files named in failingUploads_.
  void AnswerPosts() {
    for (const char* operation : {"AddInfo", "ModInfo"})
      client_->SetHandler(operation, [this, operation](const CClntRequest& request) -> zylhost::QorAnswer {
        // The body is stored as serialised XML, so a test can compare the request field by field,
        // in order and with its escapes.
        sent_.push_back(operation + std::string(" ") + request.m_pBody->ConvertToXML().GetString());
        auto answer = std::make_unique<CQorNode>("Answer");
        answer->AddMultiLevelNode("Info/InfoID", kNewPostId);
        return answer;
      });
    client_->SetHandler("AddInfoDt", [this](const CClntRequest& request) -> zylhost::QorAnswer {
      const std::string title = request.m_pBody->GetValue("InfoDt/Title").GetString();
      // An entry reads "<title> <post id> <type>" and is stored before the failure check, so a
      // refused upload is listed too. For the uploads, the title is the file's full local path.
      uploads_.push_back(title + " " + request.m_pBody->GetValue("Info/InfoID").GetString() + " " +
                         request.m_pBody->GetValue("InfoDt/Type").GetString());
      // A string as the answer stands for a server error with that text; a node stands for
      // success.
      if (std::find(failingUploads_.begin(), failingUploads_.end(), title) != failingUploads_.end())
        return std::string("磁盘已满");
      return std::make_unique<CQorNode>("Answer");
    });
  }

  CZylBBSEditView& Editor() { return *window_.GetPostEditor(); }
  void Drop(const std::vector<std::string>& paths) {
    std::vector<CString> files;
    for (const std::string& path : paths) files.emplace_back(path.c_str());
    // A fatal assertion in a helper ends the helper, not the test, so a short count is reported
    // here while the test runs on.
    ASSERT_EQ(Editor().DropFiles(files), static_cast<int>(files.size()));
  }
  void Write(const char* html, const char* title) {
    Editor().SetHtmlStr(html);
    window_.SetTitle(title);
  }

  // Members are destroyed in reverse order: window_ before the dock it was created with, and the
  // dock before the host window it points to.
  CWnd hostWindow_;
  std::unique_ptr<CZylMiniDockCtrl> dock_;
  CZylBBSEditWnd window_;
  std::vector<std::string> uploads_;
  std::vector<std::string> failingUploads_;
};

// ---- The post window's send action -----------------------------------------------------------------------------

TEST_F(BbsEditTest, RefusalsSendNothingAndKeepTheTextAndTitle) {
  // The two names differ in folder and in case, so the duplicate check has to compare bare file
  // names without regard to case.
  const std::string same1 = std::string(kFolder) + "a\\same.txt";
  const std::string same2 = std::string(kFolder) + "b\\SAME.txt";
  const std::string gone = std::string(kFolder) + "gone.txt";
  // At 140 characters the path is over the 128 that may stay as they are, so the missing file is
  // noticed by the copying step, which gives a notice. The short "gone.txt" is caught by the
  // attachment check, which shows a message box.
  const std::string missingPicture = PathOfLength(140, "lost.png");
  // Each row breaks one condition and leaves the others met, so its message can come from that
  // check alone. A missing sort id is refused silently, with neither notice nor box.
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> removed;  // after they were dropped
    const char* title;
    const char* sortId;
    std::vector<std::string> notices;
    std::string box;
  } cases[] = {
      {"no text", {}, {}, "标题", "S1", {"提示：\n请填写内容！"}, ""},
      {"no title", {}, {}, "", "S1", {"提示：\n请填写标题！"}, ""},
      {"two attachments of one name", {same1, same2}, {}, "标题", "S1", {}, "有附件文件名相同，发送停止！\n请修改文件名。"},
      {"an attachment gone", {gone}, {gone}, "标题", "S1", {}, "有附件无法打开，发送停止！\n请确认所有文件来自本地。"},
      {"a long picture gone", {missingPicture}, {missingPicture}, "标题", "S1", {"要发送的文件不存在：提示"}, ""},
      {"no sort id", {}, {}, "标题", "", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    // The driver's records pile up over the rows; without the reset the box count below would
    // include those of earlier rows.
    win::UiDriver::Instance().Reset();
    Editor().ClearSendMsg();
    for (const std::string& file : c.files) MakeFile(file, 10);
    Drop(c.files);
    // Files are removed after the drop, because DropFiles has to take them first; the send must
    // notice that they have gone since.
    for (const std::string& file : c.removed) std::filesystem::remove(win::MapPath(file));
    if (std::string(c.name) != "no text") Editor().InsertHtmlIn("正文");
    window_.SetTitle(c.title);
    window_.m_strSortId = c.sortId;
    // The answer is queued before the send, as the box is modal and OnSendMsg doesn't return until
    // it is closed.
    if (!c.box.empty()) win::UiDriver::Instance().ExpectMessageBox(IDOK);
    const CString before = Editor().GetSrcMsg();

    window_.OnSendMsg();
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(NoticeTexts(), c.notices);
    const std::vector<win::UiRecord> boxes = win::UiDriver::Instance().Records(UiKind::MessageBox);
    // Fatal, because boxes[0] is read next.
    ASSERT_EQ(boxes.size(), c.box.empty() ? 0u : 1u);
    if (!c.box.empty()) {
      EXPECT_EQ(boxes[0].text, c.box);
      EXPECT_EQ(boxes[0].caption, "Kiv提示");
    }
    EXPECT_EQ(Editor().GetSrcMsg(), before);
    EXPECT_EQ(window_.GetTitle(), c.title);
    // A refusal has to put the sending mark back to 0, just as a finished send does.
    EXPECT_EQ(window_.m_nSending, 0);
    // The window posts this message to itself after a successful send; a refused one must not
    // announce a post.
    EXPECT_FALSE(TakePosted(window_.GetSafeHwnd(), CZylBBSEditWnd::kMsgPostSent));
  }
}

// The request bodies: the tree escapes titles and texts once, so the server reads back what was written.
TEST_F(BbsEditTest, PostsGoAsAddInfoOrModInfo) {
  // A new post carries ReApplyInfoID, NoteStatus and Reserved. An edit has IsAuthor, InfoID and
  // DeleteAllDt in their place, with IsAuthor true just when the author id equals the user's own.
  // The urgent level goes as 1 and the normal one as 2.
  const struct {
    const char* name;
    int modify;
    const char* authorId;
    int level;
    const char* reserved;
    std::string sent;
  } cases[] = {
      {"an urgent new post", 0, "", CZylBBSEditWnd::kLevelUrgent, "R7",
       "AddInfo <Business><Info><Title>a&lt;b&gt;&amp;</Title><Addressee/>"
       "<ShortContent>x &amp;lt; y</ShortContent><Type>信息</Type><ContentType>Html</ContentType>"
       "<InfoSortID>S1</InfoSortID><ReApplyInfoID>I1</ReApplyInfoID><NoteStatus>0</NoteStatus>"
       "<Reserved>R7</Reserved><Level>1</Level></Info></Business>"},
      {"an edit of another's post", 1, "001001000002", CZylBBSEditWnd::kLevelNormal, "",
       "ModInfo <Business><Info><Title>a&lt;b&gt;&amp;</Title><Addressee/>"
       "<ShortContent>x &amp;lt; y</ShortContent><Type>信息</Type><ContentType>Html</ContentType>"
       "<InfoSortID>S1</InfoSortID><IsAuthor>false</IsAuthor><InfoID>I1</InfoID><Level>2</Level></Info>"
       "<DeleteAllDt>true</DeleteAllDt></Business>"},
      {"an edit of the own post", 1, kOwnId, CZylBBSEditWnd::kLevelNormal, "",
       "ModInfo <Business><Info><Title>a&lt;b&gt;&amp;</Title><Addressee/>"
       "<ShortContent>x &amp;lt; y</ShortContent><Type>信息</Type><ContentType>Html</ContentType>"
       "<InfoSortID>S1</InfoSortID><IsAuthor>true</IsAuthor><InfoID>I1</InfoID><Level>2</Level></Info>"
       "<DeleteAllDt>true</DeleteAllDt></Business>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    window_.m_nModify = c.modify;
    window_.m_strAuthorId = c.authorId;
    window_.m_strReserved = c.reserved;
    window_.GetLevelCombo()->SetCurSel(c.level);
    // Written anew for each row, since a successful send empties the editor and the title. The
    // text is already HTML, so its "&lt;" becomes "&amp;lt;" in the request, while the raw title
    // "a<b>&" becomes "a&lt;b&gt;&amp;".
    Write("x &lt; y", "a<b>&");

    window_.OnSendMsg();
    ASSERT_EQ(sent_, std::vector<std::string>{c.sent});
    CQorNode read;
    // Everything after the first space is the XML. Parsing it undoes one level of escaping, so the
    // values below match what was written only if it was escaped exactly once.
    ASSERT_TRUE(read.LoadXML(sent_[0].substr(sent_[0].find(' ') + 1).c_str()));
    EXPECT_EQ(Text(read.GetValue("Info/Title")), "a<b>&");
    EXPECT_EQ(Text(read.GetValue("Info/ShortContent")), "x &lt; y");
    EXPECT_TRUE(Editor().GetSrcMsg().IsEmpty());
    EXPECT_TRUE(window_.GetTitle().IsEmpty());
    // TakePosted shows that the success message was posted to the window rather than handled
    // inside OnSendMsg.
    EXPECT_TRUE(TakePosted(window_.GetSafeHwnd(), CZylBBSEditWnd::kMsgPostSent));
    EXPECT_TRUE(NoticeTexts().empty());
  }
}

TEST_F(BbsEditTest, TheTitleAndTheTextHaveTheirLimits) {
  EXPECT_EQ(window_.GetTitleEdit()->GetLimitText(), 250u);
  // As long as the title field permits, to show further down that the request doesn't cut it
  // shorter than the field does.
  const std::string title(250, 't');
  // 256K is 256 * 1024 = 262144, and the limit itself is already refused: 262143 characters go,
  // 262144 don't.
  const struct {
    const char* name;
    int htmlLength;
    bool sent;
  } cases[] = {{"a quarter megabyte less one", 262143, true}, {"a quarter megabyte", 262144, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    zylfc::ClearNotices();
    window_.SetTitle(title.c_str());
    const CString html(std::string(static_cast<std::size_t>(c.htmlLength), 'h').c_str());

    // SubmitPost is called directly with the text as an argument, so the length is exactly the
    // row's and isn't changed by the editor.
    EXPECT_EQ(window_.SubmitPost(0, html, "S1", "I1", "", "信息", ""), c.sent);
    ASSERT_EQ(sent_.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_NE(sent_[0].find("<Title>" + title + "</Title>"), std::string::npos) << "the whole title";
      EXPECT_TRUE(NoticeTexts().empty());
    } else {
      EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"帖子内容超过256K，发送失败！\nKiv提示"});
    }
  }
}

TEST_F(BbsEditTest, AServerRefusalIsShownAndTheTextKept) {
  // Replaces the handler from SetUp. The string is the server's refusal, which the notice has to
  // show with its own lead-in and closing mark.
  client_->SetHandler("AddInfo", [](const CClntRequest&) -> zylhost::QorAnswer { return std::string("无权发帖"); });
  const std::string picture = std::string(kFolder) + "pic.png";
  MakeFile(picture, 10);
  // No text is written: the dropped picture alone is enough for the content check, so the send
  // reaches the server.
  Drop({picture});
  window_.SetTitle("标题");

  window_.OnSendMsg();
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"向服务器发送贴子失败：\n无权发帖！"});
  // Uploads need the id of an accepted post, so none may start after a refusal.
  EXPECT_TRUE(uploads_.empty());
  EXPECT_FALSE(Editor().GetSrcMsg().IsEmpty());
  EXPECT_EQ(window_.GetTitle(), "标题");
}

// ---- The post's files ---------------------------------------------------------------------------------------------

TEST_F(BbsEditTest, AfterThePostItsFilesAreUploadedAndCopiedLocally) {
  const std::string picture = std::string(kFolder) + "pic.png";
  const std::string document = std::string(kFolder) + "doc.txt";
  const std::string failing = std::string(kFolder) + "big.txt";
  // A different fill for each file lets the copies below be told apart by their bytes.
  MakeFile(picture, 10, 'p');
  MakeFile(document, 20, 'd');
  MakeFile(failing, 30, 'f');
  // The failing file is matched by its full path, because that is the title it is uploaded under.
  failingUploads_ = {failing};
  Drop({picture, document, failing});
  window_.SetTitle("标题");

  window_.OnSendMsg();
  EXPECT_EQ(uploads_, (std::vector<std::string>{picture + " I9 Pic", document + " I9 Exe", failing + " I9 Exe"}));
  // The copies lie under ZDep, then the sort id, then the post id the server answered with.
  const std::string copies = Text(resource_->m_strConfigPath) + "ZDep\\S1\\I9\\";
  EXPECT_EQ(FileBytes(copies + "pic.png"), std::string(10, 'p'));
  EXPECT_EQ(FileBytes(copies + "doc.txt"), std::string(20, 'd'));
  EXPECT_FALSE(std::filesystem::exists(win::MapPath(copies + "big.txt")));
  // The last notice alone is compared, so others may come before it. One failed upload doesn't
  // undo the post or the other two files, but the failed file gets no local copy.
  const std::vector<std::string> notices = NoticeTexts();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "Kiv提示\n附件：" + failing + "没有发送成功") << "the post went, one file did not";
}

TEST_F(BbsEditTest, IdsThatAreNoPlainNamesGetNoLocalCopies) {
  const std::string picture = std::string(kFolder) + "pic.png";
  MakeFile(picture, 10);
  Drop({picture});
  // OnSendMsg is bypassed here, so the lists of the post's pictures and attachments have to be
  // filled first; the upload works from them.
  Editor().TakePostFiles();

  // The post id comes first, then the sort id. Joined into the copy path, these would lead out of
  // the configuration folder, so the copy is left out while the upload still carries the id as
  // given.
  Editor().UploadAttachments("..", "..\\..\\escape");
  EXPECT_EQ(uploads_, std::vector<std::string>{picture + " .. Pic"}) << "the upload itself still goes";
  const std::string config = Text(resource_->m_strConfigPath);
  EXPECT_FALSE(std::filesystem::exists(win::MapPath(config + "ZDep\\..\\..\\escape")));
  // ZDep itself must be absent too: the ids are checked before the first folder is made.
  EXPECT_FALSE(std::filesystem::exists(win::MapPath(config + "ZDep")));
}

TEST_F(BbsEditTest, TheSizeLimitCountsPicturesAndAttachmentsTogether) {
  // The sum must stay below 10 * 1024 * 1024 = 10485760 bytes. 5000000 + 5485759 is one less and
  // passes; one byte more reaches the limit and is refused unless the user is a listed one. The
  // last row adds up to 4294967298, which 32 bits would turn into 2.
  const struct {
    const char* name;
    std::uintmax_t pictureBytes;
    std::uintmax_t attachmentBytes;
    int listed;
    int allowed;
  } cases[] = {
      {"at the limit", 5000000, 5485759, 0, 1},
      {"a byte over", 5000000, 5485760, 0, 0},
      {"over, for a listed user", 5000000, 5485760, 1, 1},
      {"over four gigabytes, which a 32-bit sum would wrap", 1, (std::uintmax_t{1} << 32) + 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    // Drops the files of the previous row, which would otherwise count towards this row's sum.
    Editor().ClearSendMsg();
    const std::string picture = std::string(kFolder) + "size.png";
    const std::string attachment = std::string(kFolder) + "size.bin";
    MakeFile(picture, c.pictureBytes);
    MakeFile(attachment, c.attachmentBytes);
    Drop({picture, attachment});
    panel_->m_myInfo.bGroupMember = c.listed;
    Editor().TakePostFiles();

    EXPECT_EQ(Editor().CheckAttachmentSize(), c.allowed);
    EXPECT_EQ(NoticeTexts(),
              c.allowed ? std::vector<std::string>{} : std::vector<std::string>{"附件（包括图片）的总大小必须小于10M：提示"});
  }
}

TEST_F(BbsEditTest, LongPathsAreCopiedIntoTheSubmissionsPrivateFolder) {
  // Lies beside the submissions' own folders, in their common parent, to show at the end that
  // deleting a temporary folder leaves its neighbours alone.
  const std::string foreign = std::string(CZylBBSEditView::kTempParentFolder) + "foreign.txt";
  MakeFile(foreign, 3);
  // 128 characters is the longest path left as it is, for pictures and attachments alike; from 129
  // on the file is copied and its link rewritten.
  const struct {
    const char* name;
    std::size_t length;
    const char* fileName;
    bool copied;
  } cases[] = {
      {"a picture path of 128 characters", 128, "p.png", false},
      {"a picture path of 129 characters", 129, "p.png", true},
      {"an attachment path of 128 characters", 128, "a.txt", false},
      {"an attachment path of 129 characters", 129, "a.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool picture = std::string(c.fileName).ends_with(".png");
    const std::string path = PathOfLength(c.length, c.fileName);
    MakeFile(path, 12, 'c');
    Editor().ClearSendMsg();
    Drop({path});
    Editor().TakePostFiles();
    CString html;
    Editor().GetSendMsg(html);
    // Kept because ShortenAttachmentPaths changes the text in place; a short path must leave it
    // exactly as it was.
    const CString before = html;

    // 1 means that the submission may go on, and is also the result when nothing had to be copied.
    ASSERT_EQ(Editor().ShortenAttachmentPaths(html), 1);
    // Read before the deletion below, which empties the stored name.
    const std::string folder = Text(Editor().GetTempFolder());
    const std::vector<CString>& entries = picture ? Editor().GetPostPictures() : Editor().GetPostAttachments();
    ASSERT_EQ(entries.size(), 1u);
    if (c.copied) {
      ASSERT_FALSE(folder.empty());
      // The folder holds copies of the writer's files, so its owner alone may have rights to it.
      EXPECT_EQ(std::filesystem::status(win::MapPath(folder)).permissions(), std::filesystem::perms::owner_all);
      const std::string copy = folder + c.fileName;
      std::string linked = copy;
      // A copied picture is listed and linked with forward slashes, an attachment with
      // backslashes. The file is still read through the backslash path.
      if (picture) std::replace(linked.begin(), linked.end(), '\\', '/');
      EXPECT_EQ(Text(entries[0]), linked);
      EXPECT_EQ(FileBytes(copy), std::string(12, 'c'));
      EXPECT_EQ(Text(html).find(path), std::string::npos);
      EXPECT_NE(Text(html).find(linked), std::string::npos);
    } else {
      EXPECT_EQ(Text(entries[0]), path);
      EXPECT_EQ(html, before);
      EXPECT_TRUE(folder.empty()) << "no folder without a long path";
    }

    Editor().DeleteTempFolder();
    // With no folder made the name is empty, and there is no path to look for; DeleteTempFolder
    // still has to be harmless then.
    if (!folder.empty()) {
      EXPECT_FALSE(std::filesystem::exists(win::MapPath(folder)));
    }
    EXPECT_TRUE(Editor().GetTempFolder().IsEmpty());
  }
  EXPECT_EQ(FileBytes(foreign), "xxx") << "only the submission's own files go";
}

TEST_F(BbsEditTest, LongPathsOfOneNameAreNumbered) {
  // Same name and length, but folders of other letters: two distinct files that would meet under
  // one name in the temporary folder.
  const std::string first = PathOfLength(140, "same.png", 'a');
  const std::string second = PathOfLength(140, "same.png", 'b');
  MakeFile(first, 5, '1');
  MakeFile(second, 5, '2');
  Drop({first, second});
  Editor().TakePostFiles();
  CString html;
  Editor().GetSendMsg(html);

  ASSERT_EQ(Editor().ShortenAttachmentPaths(html), 1);
  const std::string folder = Text(Editor().GetTempFolder());
  EXPECT_EQ(FileBytes(folder + "same.png"), "11111");
  EXPECT_EQ(FileBytes(folder + "same2.png"), "22222") << "numbered by the running count, before the extension";
  std::string linked = folder + "same2.png";
  std::replace(linked.begin(), linked.end(), '\\', '/');
  EXPECT_EQ(Text(Editor().GetPostPictures().at(1)), linked);
  // The closing quote is part of the search, so the link must end right after the name.
  EXPECT_NE(Text(html).find("file:///" + linked + "\""), std::string::npos);
  Editor().DeleteTempFolder();
}

TEST_F(BbsEditTest, ANameTooLongForTheFolderStopsTheSubmission) {
  // The name has 114 characters with its extension and the folder above it 200 - 9 - 1 - 114 = 76.
  // The path is over 128, so a copy is needed, and this name is refused for it.
  const std::string path = PathOfLength(200, std::string(110, 'n') + ".png");
  MakeFile(path, 5);
  Drop({path});
  window_.SetTitle("标题");

  window_.OnSendMsg();
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"文件名太长，请务必小于110：提示"});
  EXPECT_TRUE(sent_.empty());
  // The writer keeps the text and can send again after renaming the file.
  EXPECT_FALSE(Editor().GetSrcMsg().IsEmpty());
  EXPECT_TRUE(Editor().GetTempFolder().IsEmpty()) << "the folder went with the refusal";
}

// ---- The forum dock's editor pane ----------------------------------------------------------------------------------

constexpr char kForumService[] = "http://bbs.example/BbsService.asmx";

class BbsEditPaneTest : public PanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    panel_->m_myInfo.strUserID = kOwnId;
    panel_->m_myInfo.strAccount = "wang@branch";
    const std::filesystem::path pages = pages_.Path() / "Qor_BBS";
    std::filesystem::create_directories(pages);
    std::ofstream(pages / "Refresh.html") << "<html><body>ok</body></html>";
    ASSERT_TRUE(standIn_.Start());
    base_ = standIn_.Address("");
    // Drops the last character of the address, so that adding "/Qor_BBS/..." gives a single slash.
    base_.pop_back();
    resource_->m_strBbsBaseUrl = base_.c_str();
    resource_->m_strBbsSvr = kForumService;
    forum_ = resource_->GetBbsDisplay(1);
    ASSERT_NE(forum_, nullptr);
    zylfc::ClearNotices();
    // Packets from the set-up are dropped, as the tests count packets and index them from 0.
    relay_->packets.clear();
  }
  void TearDown() override {
    standIn_.Stop();
    zylfc::ClearNotices();
    PanelTest::TearDown();
  }

  CBbsEditWnd& Pane() { return forum_->GetEditPane(); }
  void Open(const char* infoId, const char* bigClassId, DWORD flags) {
    CBbsEditWnd::OpenRequest request;
    request.infoId = infoId;
    request.bigClassId = bigClassId;
    // The same small class and answer id for every call; they come back in the post as
    // SmallClassID and AInfoID.
    request.smallClassId = "C2";
    request.answerId = "A3";
    request.flags = flags;
    Pane().Open(request);
  }

  // A hand-over dialog the relay answers, after meanwhile ran; a null text leaves it unanswered (the driver
  // cancels it).
  void ExpectHandOver(int command, const char* answer, bool failed = false, std::function<void()> meanwhile = {}) {
    std::vector<win::UiStep> steps;
    // Runs while the dialog is open and before the answer, which is the time when a second send
    // could be attempted.
    if (meanwhile) steps.push_back(ui::Call(meanwhile));
    if (answer)
      steps.push_back(ui::Call([this, command, answer, failed] {
        // The steps run later, inside the send, so the lambda copies its arguments. The packet can
        // be a local buffer because SendMessage returns only after the dialog has handled it. The
        // relay's window is named as the sender.
        int total = 0;
        const std::unique_ptr<BYTE[]> packet = MakeAnswerPacket(command, answer, failed, &total);
        COPYDATASTRUCT data{0, static_cast<DWORD>(total), packet.get()};
        ::SendMessageA(::GetActiveWindow(), WM_COPYDATA, reinterpret_cast<WPARAM>(relay_->GetSafeHwnd()),
                       reinterpret_cast<LPARAM>(&data));
      }));
    // Dialogs are met in the order they were queued, so the calls have to follow the order of the
    // hand-overs.
    win::UiDriver::Instance().ExpectDialog(CSendOverDlg::kTemplateId, steps);
  }

  // The commands of the packets the relay got, and the text fields of the uploads and the post.
  std::vector<int> RelayCommands() const {
    std::vector<int> commands;
    for (const std::vector<BYTE>& packet : relay_->packets) commands.push_back(ReadTransmitHeader(packet).nCommand);
    return commands;
  }
  // The uploaded file's path: the field after the 16-byte user id.
  static std::string UploadedPath(const std::vector<BYTE>& packet) {
    // Reads up to the first zero byte, so the packet has to carry the path zero-terminated.
    return reinterpret_cast<const char*>(packet.data() + kTransmitHeaderSize + 16);
  }
  // In a post packet the XML follows the header directly, without the user id field of an upload.
  static std::unique_ptr<CQorNode> PostDocument(const std::vector<BYTE>& packet) {
    auto document = std::make_unique<CQorNode>();
    EXPECT_TRUE(document->LoadXML(reinterpret_cast<const char*>(packet.data() + kTransmitHeaderSize)));
    return document;
  }
  // In order of arrival and including pages loaded before the send, so tests look at the last
  // entry or compare counts.
  std::vector<std::string> PageTargets() const {
    std::vector<std::string> targets;
    for (const auto& request : standIn_.PageRequests()) targets.push_back(request.target);
    return targets;
  }

  // Declared before standIn_, which takes its path during initialisation; the folder also outlives
  // the server that uses it.
  zyltest::TempFolder pages_{"bbsedit"};
  zylwebsvc::WebServiceStandIn standIn_{pages_.Path()};
  std::string base_;
  ZylQor_BBS::CQorBbsBaseView* forum_ = nullptr;
};

TEST_F(BbsEditPaneTest, HandsTheFilesThenThePostToTheRelayAndShowsTheRefreshPage) {
  const std::string picture = std::string(kFolder) + "pic.png";
  const std::string document = std::string(kFolder) + "年报 2.txt";
  MakeFile(picture, 10);
  MakeFile(document, 10);
  Open("", "B1", CBbsEditWnd::kOpenFileButtons);
  ASSERT_TRUE(Pane().IsWindowVisible());
  ASSERT_EQ(Pane().GetEditor()->DropFiles({picture.c_str(), document.c_str()}), 2);
  // The send keys pressed again while the first hand-over runs start nothing.
  ExpectHandOver(257, "a", false, [this] { Pane().OnSendMsg(); });
  // The uploads are answered with the file ids "a" and "b", which the post then uses in DtList and
  // in its links; so the files have to go before the post.
  ExpectHandOver(257, "b");
  ExpectHandOver(256, "P1");

  Pane().OnSendMsg();
  // Exactly three packets, so the second OnSendMsg during the first hand-over added nothing.
  ASSERT_EQ(RelayCommands(), (std::vector<int>{257, 257, 256}));
  EXPECT_EQ(UploadedPath(relay_->packets[0]), picture);
  EXPECT_EQ(UploadedPath(relay_->packets[1]), document);
  const std::unique_ptr<CQorNode> post = PostDocument(relay_->packets[2]);
  EXPECT_EQ(Text(post->GetName()), "Business");
  // No title was set, and a new post then goes under this default.
  EXPECT_EQ(Text(post->GetValue("Note")), "无标题");
  EXPECT_EQ(Text(post->GetValue("UserID")), kOwnId);
  EXPECT_EQ(Text(post->GetValue("UserName")), "wang@branch");
  EXPECT_EQ(Text(post->GetValue("QInfoID")), "");
  EXPECT_EQ(Text(post->GetValue("AInfoID")), "A3");
  EXPECT_EQ(Text(post->GetValue("BigClassID")), "B1");
  EXPECT_EQ(Text(post->GetValue("SmallClassID")), "C2");
  EXPECT_EQ(Text(post->GetValue("NewsType")), "1");
  EXPECT_EQ(Text(post->GetValue("DtList")), "a,b");
  const std::string content = Text(post->GetValue("Content"));
  // A picture is linked by its id alone. An attachment also has its name in the path, as
  // percent-encoded GBK bytes: the two characters give %C4%EA and %B1%A8, the space %20, and
  // "2.txt" stays.
  EXPECT_NE(content.find("/Qor_BBS/show.aspx?InfoDtID=a"), std::string::npos);
  EXPECT_NE(content.find("/Qor_BBS/show.aspx/%C4%EA%B1%A8%202.txt?InfoDtID=b"), std::string::npos);
  // Neither a local file link nor the editor's own attachment link may be left, as other readers
  // couldn't open them.
  EXPECT_EQ(content.find("file:///"), std::string::npos);
  EXPECT_EQ(content.find("app:hfile"), std::string::npos);

  EXPECT_EQ(PageTargets().back(), "/Qor_BBS/Refresh.aspx?PostID=P1");
  EXPECT_EQ(Text(forum_->GetContentView()->GetLocationURL()), base_ + "/Qor_BBS/Refresh.aspx?PostID=P1");
  EXPECT_FALSE(Pane().IsWindowVisible());
  EXPECT_TRUE(Pane().GetEditor()->GetSrcMsg().IsEmpty());
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(BbsEditPaneTest, TheRelayCarriesThePostTextAsWritten) {
  Open("", "B1", 0);
  Pane().GetEditor()->SetHtmlStr("x &lt; <B>y</B>");
  // The editor's own version is the yardstick, not the string passed in, so any change the editor
  // makes on loading doesn't matter.
  const std::string written = Text(Pane().GetEditor()->GetSrcMsg());
  // Makes sure there is markup in the text; without it the comparison below wouldn't show that
  // tags survive the XML.
  ASSERT_NE(written.find("<B>"), std::string::npos);
  ExpectHandOver(256, "P1");

  Pane().OnSendMsg();
  ASSERT_EQ(RelayCommands(), std::vector<int>{256});
  EXPECT_EQ(Text(PostDocument(relay_->packets[0])->GetValue("Content")), written);
}

TEST_F(BbsEditPaneTest, AFileTheRelayRefusedKeepsItsLinkAndAFailedPostKeepsTheText) {
  const std::string picture = std::string(kFolder) + "pic.png";
  MakeFile(picture, 10);
  Open("7", "", CBbsEditWnd::kOpenReply);
  ASSERT_EQ(Pane().GetEditor()->DropFiles({picture.c_str()}), 1);
  const CString before = Pane().GetEditor()->GetSrcMsg();
  ExpectHandOver(257, "文件太大", true);
  // The file is refused with an error text, yet the post is still handed over. Its own dialog then
  // gets no answer, which counts as a failed post.
  ExpectHandOver(256, nullptr);
  const std::size_t pagesBefore = PageTargets().size();

  Pane().OnSendMsg();
  ASSERT_EQ(RelayCommands(), (std::vector<int>{257, 256}));
  const std::unique_ptr<CQorNode> post = PostDocument(relay_->packets[1]);
  EXPECT_EQ(Text(post->GetValue("DtList")), "");
  EXPECT_EQ(Text(post->GetValue("Note")), "") << "a reply has no title of its own";
  EXPECT_EQ(Text(post->GetValue("NewsType")), "3");
  // Without an id from the relay there is nothing to link to, so the local link stays and DtList
  // is empty.
  EXPECT_NE(Text(post->GetValue("Content")).find("file:///" + picture), std::string::npos);
  EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{"文件太大", "向服务器发送贴子失败"}));
  EXPECT_EQ(PageTargets().size(), pagesBefore);
  EXPECT_TRUE(Pane().IsWindowVisible());
  EXPECT_EQ(Pane().GetEditor()->GetSrcMsg(), before);
  // With the mark back at 0 the writer can send the kept text again.
  EXPECT_EQ(Pane().m_nSending, 0);
}

TEST_F(BbsEditPaneTest, TheCloseButtonClearsAndHidesThePane) {
  Open("", "B1", 0);
  Pane().GetEditor()->SetHtmlStr("草稿");
  Pane().SetTitle("标题");

  Pane().SendMessage(WM_COMMAND, CTicklonWndSendMsg::kCloseButton, 0);
  EXPECT_FALSE(Pane().IsWindowVisible());
  EXPECT_TRUE(Pane().GetEditor()->GetSrcMsg().IsEmpty());
  EXPECT_TRUE(Pane().GetTitle().IsEmpty());
  EXPECT_NE(forum_->GetSafeHwnd(), nullptr) << "the forum view stays";
  EXPECT_EQ(Text(Pane().GetSendToolBar()->GetButtonText(CTicklonWndSendMsg::kCloseButton)), "关闭");
  EXPECT_EQ(Text(Pane().GetSendToolBar()->GetButtonTip(CTicklonWndSendMsg::kCloseButton)), "关闭当前窗口");
}

// The writer logs off (the host closes the forum view) with a post in the editor: he is asked before it goes.
TEST_F(BbsEditPaneTest, APostStillInTheEditorWhenTheForumIsLeftIsOfferedToItsWriter) {
  // For each question the writer answers yes to, a send follows. If it isn't taken, the question
  // comes again, until the post has gone or he answers no. The second row counts one post, because
  // the packet reached the relay though no answer came back.
  const struct {
    const char* name;
    std::vector<int> answers;           // to the question, in turn
    std::vector<const char*> handOvers;  // the relay's answers to the sends; null: left unanswered
    std::size_t postsSent;
  } kCases[] = {
      {"sent", {IDYES}, {"P1"}, 1},
      {"not taken, asked again and dropped", {IDYES, IDNO}, {nullptr}, 1},
      {"dropped", {IDNO}, {}, 0},
  };
  win::UiDriver& driver = win::UiDriver::Instance();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Also clears the boxes recorded so far, so the count below covers this row alone.
    driver.Reset();
    relay_->packets.clear();
    Open("", "B1", 0);
    Pane().GetEditor()->SetHtmlStr("甲没写完的贴子");
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      driver.ExpectMessageBox(c.answers[i]);
      // Queued right after its question, so question and hand-over alternate as they do in the
      // send; a final no has no hand-over.
      if (i < c.handOvers.size()) ExpectHandOver(256, c.handOvers[i]);
    }

    // Closing succeeds in every row, whether the post was sent or dropped.
    EXPECT_EQ(forum_->OnCloseZylView(), 1);
    const std::vector<win::UiRecord> boxes = driver.Records(UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), c.answers.size());
    EXPECT_EQ(boxes[0].text, "您的贴子还没有发出，是否现在发出？选“否”将放弃该贴子。");
    ASSERT_EQ(relay_->packets.size(), c.postsSent);
    if (c.postsSent) {
      EXPECT_NE(Text(PostDocument(relay_->packets[0])->GetValue("Content")).find("甲没写完的贴子"), std::string::npos);
    }
    EXPECT_FALSE(Pane().IsWindowVisible());
    EXPECT_TRUE(Pane().GetEditor()->GetSrcMsg().IsEmpty()) << "nothing of it is left for the next user";
  }
}

TEST_F(BbsEditPaneTest, OpeningChoosesThePostModeFromTheFlags) {
  // The page's link starts at the server root; in the editor it needs the forum's address in
  // front.
  const std::string absolute = base_ + "/Qor_BBS/show.aspx/f.txt?InfoDtID=5";
  // An edit takes over title and text, a quote wraps the text in a frame, and a reply starts empty
  // though the page had both. The title bar is hidden for reply and quote, even though the quote
  // has a title. m_nModify is 1 for the edit alone.
  const struct {
    const char* name;
    const char* infoId;
    const char* bigClassId;
    DWORD flags;
    int mode;
    const char* title;
    std::string html;
    int modify;
    bool titleBar;
  } cases[] = {
      {"a new post in a class", "", "B1", 0, CBbsEditWnd::kNewPost, "", "", 0, true},
      {"an edit, its links made absolute", "7", "", CBbsEditWnd::kOpenModify, CBbsEditWnd::kEditPost, "旧标题",
       "正文<A href=\"" + absolute + "\">f</A>", 1, true},
      {"a reply", "7", "", CBbsEditWnd::kOpenReply, CBbsEditWnd::kReply, "", "", 0, false},
      {"a quote", "7", "", CBbsEditWnd::kOpenQuote, CBbsEditWnd::kQuote, "旧标题",
       "<UL><B>引用：</B><HR width=100% size=1>原文如下：<BR>正文<A href=\"" + absolute +
           "\">f</A><HR width=100% size=1></UL>",
       0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBbsEditWnd::OpenRequest request;
    request.infoId = c.infoId;
    request.bigClassId = c.bigClassId;
    request.flags = c.flags;
    request.pageTitle = "旧标题";
    request.pageContent = "正文<A href=\"/Qor_BBS/show.aspx/f.txt?InfoDtID=5\">f</A>";
    // As if a send were still marked as running: opening has to clear the mark, or it would carry
    // over to the new post.
    Pane().m_nSending = 1;

    // The same pane is opened again for each row, so whatever the previous row left in it has to
    // be replaced.
    Pane().Open(request);
    EXPECT_EQ(Pane().GetPostMode(), c.mode);
    EXPECT_EQ(Pane().GetTitle(), c.title);
    EXPECT_EQ(Text(Pane().GetEditor()->GetSrcMsg()), c.html);
    EXPECT_EQ(Pane().m_nModify, c.modify);
    EXPECT_EQ(Pane().m_nSending, 0);
    EXPECT_EQ(Pane().m_strQuestionInfoId, c.infoId);
    EXPECT_EQ(Pane().GetTitleBar()->IsWindowVisible() != FALSE, c.titleBar);
    EXPECT_TRUE(Pane().IsWindowVisible());
  }
}

}  // namespace
