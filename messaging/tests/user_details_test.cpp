// The user-details answer with the user's custom picture, the custom-face table and the screen snapshot for a
// service person.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "answers_test_support.h"
#include "faces/FaceNumbering.h"
#include "faces/FaceVariant.h"
#include "views/BaseTreeView.h"
#include "views/LinkManView.h"
#include "win/path.h"
#include "zylfc/Base64.h"
#include "zylfc/ZylFileCombinate.h"

namespace {

namespace fs = std::filesystem;

// A COLORREF holds its bytes as 0x00BBGGRR, so 0x0000FF is pure red and 0x00FF00 pure green. The
// two differ so that a test can tell a newly received picture from one that was already stored.
constexpr COLORREF kUserPictureColour = 0x0000FF;
constexpr COLORREF kOldPictureColour = 0x00FF00;

// The bytes of a 32 x 32 BMP file of one colour.
std::string PictureBytes(const fs::path& scratch, COLORREF colour) {
  // The picture takes a detour over a file because the helper draws to disk. The result is
  // dereferenced unchecked, so the folder of the scratch path must exist.
  WriteSolidBmp(scratch, 32, colour);
  return *win::ReadWholeFile(scratch.string());
}

// The length is passed on its own, so zero bytes inside a BMP are encoded like others.
std::string Base64Of(const std::string& bytes) {
  return zylfc::Base64EncodeLines(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()).GetString();
}

// A "User!Get" answer naming one user.
std::string UserAnswer(const std::string& userId, const std::string& face, const std::string& customFace) {
  // The values are pasted in without XML escaping, so callers must pass text free of markup
  // characters; Base64 text is. The account is li@branch whatever user id is given.
  return "<Answer><User><UserID>" + userId + "</UserID><QorAccount>li@branch</QorAccount><Face>" + face +
         "</Face><CustomFace>" + customFace + "</CustomFace></User></Answer>";
}

class UserDetailsTest : public AnswersTest {
 protected:
  // The tests' C: drive is the folder "c" below root_, so this is where the panel looks for the
  // picture of a user under the users folder.
  fs::path FaceOnDisk(const std::string& userId) const {
    return root_ / "c/zylqor/users" / kRoute / userId / "face1.bmp";
  }
  void WriteFace(const std::string& userId, COLORREF colour) {
    fs::create_directories(FaceOnDisk(userId).parent_path());
    WriteSolidBmp(FaceOnDisk(userId), 32, colour);
  }
  // Calls share one scratch file, each overwriting the last. The bytes are returned by value, so
  // an earlier result stays valid.
  std::string Picture(COLORREF colour) { return PictureBytes(root_ / "scratch.bmp", colour); }
  bool ReadAnswer(const std::string& xml, DWORD_PTR context) {
    // The context must be set before the call, since it decides how an existing picture is
    // treated: with 0 a stored file is kept, with 1 it is rewritten and loaded. The answer stays
    // owned here; the panel only gets a plain pointer.
    const std::unique_ptr<CResponse> answer = Answer("User!Get", xml.c_str());
    answer->m_dwContext = context;
    return panel_->OnUserAnswer(answer.get());
  }
  int LargeCount() { return resource_->GetLargeFaceList().GetImageCount(); }
  int SmallCount() { return resource_->GetSmallFaceList().GetImageCount(); }
  // The rows are copied into pairs because pairs compare with == and gtest can print them when a
  // check fails. Row order is kept and is part of what the tests compare.
  std::vector<std::pair<std::string, int>> FaceTable() {
    std::vector<std::pair<std::string, int>> rows;
    for (const CUSTOM_FACE& row : resource_->GetCustomFaceTable())
      rows.emplace_back(row.strUserID.GetString(), row.nImageIndex);
    return rows;
  }
  CTreeCtrl& Tree() { return panel_->GetUserList()->GetContactTree()->GetTreeCtrl(); }
};

// ---- The answer -----------------------------------------------------------------------------------------------

TEST_F(UserDetailsTest, AnAnswerThatCantBeReadQueuesTheNoticeAndChangesNothing) {
  // The picture is a good one and the context is 1, so had either answer been accepted, a file,
  // new images or a contact would show it.
  const std::string picture = Base64Of(Picture(kUserPictureColour));
  const struct {
    const char* name;
    std::string xml;
    const char* notice;
  } cases[] = {
      {"no User node", "<Answer><Users/></Answer>", "查询用户信息失败：\n无法找到用户节点！！"},
      {"no user id", UserAnswer("", "85", picture), "查询用户信息失败：\nKiv提示！"},
  };
  const int images = LargeCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The notices stay queued on the panel between cases, so without this the second case would
    // also see the first one's text.
    panel_->m_lstNotices.clear();
    EXPECT_FALSE(ReadAnswer(c.xml, 1));
    EXPECT_EQ(panel_->m_lstNotices, std::deque<CString>{c.notice});
    EXPECT_FALSE(fs::exists(FaceOnDisk("li")));
    EXPECT_EQ(LargeCount(), images);
    EXPECT_EQ(panel_->m_contacts.GetCount(), 0);
  }
  panel_->m_lstNotices.clear();
  // A response without an answer tree and a null response both count as handled: they return true
  // and queue nothing, unlike an answer that has a tree but no usable user.
  EXPECT_TRUE(panel_->OnUserAnswer(CResponse::CreateSucceeded("User!Get", nullptr).get())) << "no answer tree";
  EXPECT_TRUE(panel_->OnUserAnswer(nullptr));
  EXPECT_TRUE(panel_->m_lstNotices.empty());
}

// Reading stops at the first character that is no digit, so "8x5" gives 8. Empty, missing,
// negative and too large values all fall back to face 0, and the picture is still stored.
// 2147483647 is the largest 32-bit int, so arithmetic that multiplies it before the range check
// would overflow.
TEST_F(UserDetailsTest, AFaceIsReadAsANumberTheFaceListsHoldElseTheDefault) {
  const std::string picture = Base64Of(Picture(kUserPictureColour));
  const struct {
    const char* name;
    std::string xml;
    int face;
  } cases[] = {
      {"empty", UserAnswer("li", "", picture), 0},
      {"digits and more", UserAnswer("li", "8x5", picture), 8},
      {"missing", "<Answer><User><UserID>li</UserID><CustomFace>" + picture + "</CustomFace></User></Answer>", 0},
      {"past the lists", UserAnswer("li", "2147483647", picture), 0},
      {"negative", UserAnswer("li", "-1", picture), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has to meet "li" as an unknown user. The index is rebuilt after the rows are
    // removed, so that it no longer refers to the previous case's row, and the folder is deleted
    // so that a file found later was written by this case.
    panel_->m_contacts.RemoveAll();
    panel_->RebuildUserIndex();
    fs::remove_all(FaceOnDisk("li").parent_path());
    EXPECT_TRUE(ReadAnswer(c.xml, 1));
    EXPECT_TRUE(panel_->m_lstNotices.empty());
    EXPECT_TRUE(fs::exists(FaceOnDisk("li"))) << "the picture is stored";
    // This has to be an ASSERT, because the next line dereferences the first contact.
    ASSERT_EQ(panel_->m_contacts.GetCount(), 1);
    EXPECT_EQ(panel_->GetUser(0)->nFace, c.face);
  }
}

TEST_F(UserDetailsTest, ThePictureIsWrittenAsTheContextAndTheTextAllow) {
  const std::string picture = Picture(kUserPictureColour);
  const std::string oldPicture = Picture(kOldPictureColour);
  // 1 << 20 is 1048576 bytes, the largest size still written; one byte more is refused. The text
  // is no picture at all, which shows that context 0 stores the bytes without needing to load
  // them.
  const std::string largest(std::size_t{1} << 20, 'x');
  const std::string tooLarge = largest + 'x';
  const struct {
    const char* name;
    const char* userId;
    bool fileBefore;
    DWORD_PTR context;
    // For "QUJD#RE" the four expected bytes show that decoding goes on past the '#'. The first
    // four characters give three bytes, and the last two carry 12 bits, enough for one more byte.
    std::string customFace;
    std::string fileAfter;  // empty: no file
    // How many images the case adds to each list. A loaded picture adds three: the plain one, the
    // grey one and the marked one.
    int newImages;
  } cases[] = {
      {"an empty text changes nothing", "li", true, 1, "", oldPicture, 0},
      {"context 0 writes an absent file", "li", false, 0, Base64Of(picture), picture, 0},
      {"context 0 keeps a file there is", "li", true, 0, Base64Of(picture), oldPicture, 0},
      {"context 1 rewrites it and loads it", "li", true, 1, Base64Of(picture), picture, 3},
      {"a broken text is written as far as it decodes", "li", false, 0, "QUJD#RE", "ABCD", 0},
      {"nothing decoded, nothing written", "li", false, 0, "#", "", 0},
      {"a picture of 1 MiB is written", "li", false, 0, Base64Of(largest), largest, 0},
      {"a picture above 1 MiB is not written", "li", false, 0, Base64Of(tooLarge), "", 0},
      {"an id that is no plain name names no file", "..\\li", false, 1, Base64Of(picture), "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(FaceOnDisk("li").parent_path());
    if (c.fileBefore) {
      fs::create_directories(FaceOnDisk("li").parent_path());
      // The temporary stream closes at the end of the statement, so the file is complete before
      // the panel looks at it. Binary mode keeps line-feed bytes in the picture from being
      // changed.
      std::ofstream(FaceOnDisk("li"), std::ios::binary) << oldPicture;
    }
    // Counted anew in each case, because images loaded by an earlier case stay in the lists.
    const int images = LargeCount();
    // The result is true in all the cases, even where nothing is written: a picture that can't be
    // used does not make the answer a failed one.
    EXPECT_TRUE(ReadAnswer(UserAnswer(c.userId, "85", c.customFace), c.context));
    // A missing file reads as the empty string, which is how fileAfter expresses it.
    EXPECT_EQ(win::ReadWholeFile(FaceOnDisk("li").string()).value_or(""), c.fileAfter);
    EXPECT_EQ(LargeCount(), images + c.newImages);
    // The large and small lists must grow together, since one index from the custom-face table is
    // used for both.
    EXPECT_EQ(SmallCount(), LargeCount());
    EXPECT_TRUE(panel_->m_lstNotices.empty());
  }
  // From the folder of the user's route, "..\li" would lead one level up to users/li. Neither that
  // place nor the users folder itself may have received a picture.
  EXPECT_FALSE(fs::exists(root_ / "c/zylqor/users/li/face1.bmp"));
  EXPECT_FALSE(fs::exists(root_ / "c/zylqor/users/face1.bmp"));
}

TEST_F(UserDetailsTest, AFreshPictureOfAStrangerAddsTheUserToTheStrangers) {
  // New images are appended, so the count before the answer is the index of the first image the
  // user will get.
  const int index = LargeCount();
  Deliver(Answer("User!Get", UserAnswer("li", "85", Base64Of(Picture(kUserPictureColour))).c_str()), 1);

  ASSERT_EQ(panel_->m_contacts.GetCount(), 1);
  const FRIEND_INFO& row = *panel_->GetUser(0);
  EXPECT_STREQ(row.szUserID, "li");
  EXPECT_EQ(row.nGroup, CKivCtrlView::kGroupStrangers);
  EXPECT_EQ(row.strNickname, "li") << "the account without its server part";
  EXPECT_EQ(row.strAccount, "li@branch");
  EXPECT_EQ(row.nFace, murmelo::kCustomFaceNumber);
  EXPECT_EQ(FaceTable(), (std::vector<std::pair<std::string, int>>{{"li", index}}));
}

TEST_F(UserDetailsTest, AFreshPictureOfAContactReplacesItsImagesAndRefreshesItsItem) {
  panel_->AddUserToTree("li", "", "我的好友", "li", "li@branch", murmelo::kCustomFaceNumber, 0);
  ASSERT_EQ(panel_->m_contacts.GetCount(), 1);
  // The old green picture is loaded first, so that the user already has images in the lists for
  // the answer to replace.
  WriteFace("li", kOldPictureColour);
  const int index = panel_->RefreshUserFace("li");
  // RefreshUserFace answers 0 on failure, so an index above 0 proves that the old picture was
  // loaded.
  ASSERT_GT(index, 0);
  const int images = LargeCount();

  EXPECT_TRUE(ReadAnswer(UserAnswer("li", "85", Base64Of(Picture(kUserPictureColour))), 1));
  EXPECT_EQ(LargeCount(), images) << "the user's images are replaced where they are";
  // The same index must now show red: the row in the custom-face table stays valid because the
  // images change beneath it.
  EXPECT_EQ(CentreOf(ImageOf(resource_->GetLargeFaceList(), index)), kUserPictureColour);
  EXPECT_EQ(panel_->m_contacts.GetCount(), 1) << "a contact stays where it is";
  // The tree item is looked up by its data value 0, the index of the only contact in the table.
  const HTREEITEM item = panel_->GetUserList()->GetContactTree()->FindItemByData(Tree().GetRootItem(), 0);
  ASSERT_NE(item, nullptr);
  int image = 0;
  int selected = 0;
  Tree().GetItemImage(item, image, selected);
  // A state is an offset from the user's first image, so the offline item shows index +
  // kFriendOffline.
  EXPECT_EQ(image, index + kFriendOffline);
}

// ---- The custom-face table ------------------------------------------------------------------------------------

TEST_F(UserDetailsTest, RefreshUserFaceAppendsThreeImagesAndKeepsOneRowPerUser) {
  WriteFace("li", kUserPictureColour);
  // Another user's row is there first, to show that adding and updating the row of "li" leaves it
  // alone.
  resource_->SetCustomFaceTable({{"zhao", 5}});
  const int images = LargeCount();

  // Unlike a fresh answer, a direct refresh appends every time. Starting from N images, the first
  // call returns N and the second N + 3, leaving N + 6. The row of "li" is moved to the second
  // index instead of being doubled.
  const int first = panel_->RefreshUserFace("li");
  const int second = panel_->RefreshUserFace("li");
  EXPECT_EQ(first, images);
  EXPECT_EQ(second, images + 3);
  EXPECT_EQ(LargeCount(), images + 6);
  EXPECT_EQ(SmallCount(), images + 6);
  EXPECT_EQ(FaceTable(), (std::vector<std::pair<std::string, int>>{{"zhao", 5}, {"li", second}}));
  // The order of the three images: as drawn, grey, marked. The marked image keeps the picture's
  // colour at its centre, because its band lies elsewhere.
  const COLORREF expected[] = {kUserPictureColour, murmelo::GreyOf(kUserPictureColour), kUserPictureColour};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CentreOf(ImageOf(resource_->GetLargeFaceList(), second + i)), expected[i]);
    EXPECT_EQ(CentreOf(ImageOf(resource_->GetSmallFaceList(), second + i)), expected[i]);
  }
  const win::Picture marked = ImageOf(resource_->GetSmallFaceList(), second + 2);
  EXPECT_NE(marked.Pixel(8, 13), kUserPictureColour) << "the small marked image carries the band";
}

TEST_F(UserDetailsTest, RefreshUserFaceWithoutAReadablePictureChangesNothing) {
  // The user has a table row but no file, so the test also shows that a failed refresh keeps the
  // old index 7.
  resource_->SetCustomFaceTable({{"li", 7}});
  fs::create_directories(FaceOnDisk("broken").parent_path());
  std::ofstream(FaceOnDisk("broken")) << "no picture";
  const int images = LargeCount();
  // In order: no file, a file that is no picture, an id that is no plain name, and an empty id.
  // Each gives 0.
  for (const char* userId : {"li", "broken", "..\\li", ""}) {
    SCOPED_TRACE(userId);
    EXPECT_EQ(panel_->RefreshUserFace(userId), 0);
  }
  EXPECT_EQ(LargeCount(), images);
  EXPECT_EQ(FaceTable(), (std::vector<std::pair<std::string, int>>{{"li", 7}}));
}

// ---- The screen snapshot ----------------------------------------------------------------------------------

// A top-level window of the test's thread.
class TestWindow {
 public:
  explicit TestWindow(DWORD style) {
    // A window class name can be registered only once in a process, so a static local does it for
    // the first window and later ones reuse the result.
    static const bool registered = [] {
      WNDCLASS windowClass{0, &DefWindowProcA, "UserDetailsTestWindow"};
      return RegisterClassA(&windowClass) != FALSE;
    }();
    // EXPECT rather than ASSERT, because gtest's fatal checks return from the function and can't
    // be used in a constructor.
    EXPECT_TRUE(registered);
    m_hWnd = CreateWindowExA(0, "UserDetailsTestWindow", "", style, 100, 100, 200, 150, nullptr, 0, nullptr);
  }
  ~TestWindow() { DestroyWindow(m_hWnd); }
  // The destructor destroys the window, so a copy would destroy the same handle twice.
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND Handle() const { return m_hWnd; }

  // The file event of the kind the network posts to the window next; null when none comes.
  std::unique_ptr<FILE_EVENT> TakeFileEvent(LPARAM kind) {
    MSG posted{};
    const auto arrived = [&] {
      constexpr UINT kEvent = CKivNetwork::kMsgFileEvent;
      // The filter's lower and upper bound are the same message, so other messages stay in the
      // queue. PM_REMOVE makes sure that an event is handed out once.
      return ::PeekMessageA(&posted, m_hWnd, kEvent, kEvent, PM_REMOVE) != FALSE;
    };
    if (!zyltest::WaitUntil(arrived)) return nullptr;
    // Ownership is taken before the kind is checked, so an event of another kind is freed too. It
    // is used up all the same: the method looks at one event and does not wait for a further one.
    std::unique_ptr<FILE_EVENT> event = OwnFileEvent(posted.wParam, posted.lParam);
    return posted.lParam == kind ? std::move(event) : nullptr;
  }

 private:
  HWND m_hWnd = nullptr;
};

// The service person's session, which hears the network's file events in a window.
class ServicePerson : public PeerEndpoint {
 public:
  static constexpr char kAddress[] = "10.0.0.7:4000";
  ServicePerson() : PeerEndpoint(kAddress) {}
  // Members are destroyed after the destructor's body, so this call still runs while the window
  // exists.
  ~ServicePerson() override { SetNetFrameQQToNull(); }

  // Without WS_VISIBLE the window stays hidden and merely receives messages.
  TestWindow window{WS_POPUP};
};

class ScreenSnapshotTest : public UserDetailsTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function; the wrapper stops this
    // one as well.
    ASSERT_NO_FATAL_FAILURE(UserDetailsTest::SetUp());
    // The address has to be in the user's data before SetMyInfo passes them on and the panel
    // connects.
    panel_->m_myInfo.strNetAddress = kPanelAddress;
    panel_->SetMyInfo(&panel_->m_myInfo);
    ASSERT_TRUE(panel_->ConnectServer(*panel_));
    ASSERT_TRUE(service_.ConnectServer(service_.window.Handle()));
    SetContacts({ContactRow("kefu", CKivCtrlView::kGroupServiceStaff)});
    // The request must have come in before a test sends the accept command, since it tells the
    // panel who wants to see the screen and at which address.
    panel_->OnScreenViewRequest("kefu", "kefu@branch", ServicePerson::kAddress);
    zylfc::ClearNotices();
    // The user settings folder, as the login's settings make it.
    resource_->m_strUserSetPath = "C:\\ZylQor\\users\\000001\\me\\ChatSet\\";
    // This also makes the settings folder itself, as create_directories adds missing parents.
    fs::create_directories(settings_ / "Orvik");
  }
  void TearDown() override {
    panel_->SetNetFrameQQToNull();
    UserDetailsTest::TearDown();
  }

  // The files of the user settings folder whose names start with "Screen".
  std::vector<fs::path> Snapshots() const {
    // The iterator throws when the folder is missing, so a test that deletes it must not call
    // this.
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(settings_))
      if (entry.path().filename().string().starts_with("Screen")) files.push_back(entry.path());
    return files;
  }

  // A head command the service person only counts.
  static constexpr int kProbeCommand = 265;

  // Declared before service_ and therefore destroyed after it.
  CKivNetwork network_;
  ServicePerson service_;
  const fs::path settings_ = root_ / "c/zylqor/users" / kRoute / "me/ChatSet";
};

// The bundle's entries by name, read from its bytes.
std::map<std::string, std::string> BundleEntries(const fs::path& file, const BYTE* data, int length) {
  // The stream is a temporary, closed at the end of the statement, so the bundle opens a complete
  // file.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), length);
  CZylFileCombinate bundle;
  std::map<std::string, std::string> entries;
  // The bundle is opened by its Windows path, which keeps just the file name, so the file must lie
  // directly in the "c" folder. On failure the map is empty and the caller's count check fails.
  if (!bundle.OpenCombinatedFile(("C:\\" + file.filename().string()).c_str())) return entries;
  for (POSITION position = bundle.GetFirstFilePosition(); position;) {
    CString name;
    // This call moves the position on, so the continue below can't repeat the same entry.
    bundle.GetNextFile(position, name);
    char* bytes = nullptr;
    int size = 0, date = 0, time = 0;
    if (!bundle.ReadFile(name, bytes, size, date, time)) continue;
    // The size is given because a PNG holds zero bytes. The buffer belongs to the caller, hence
    // the delete[].
    entries[name.GetString()].assign(bytes, static_cast<std::size_t>(size));
    delete[] bytes;
  }
  return entries;
}

TEST_F(ScreenSnapshotTest, TheScreenGoesToTheServicePersonAsAPictureOfThePage) {
  // Something on the screen besides the desktop.
  const TestWindow shown(WS_POPUP | WS_VISIBLE);
  // SendMessage returns after the command has been handled, so the file can be checked at once.
  // The package travels over the network and has to be waited for.
  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdAcceptScreenView);

  const std::vector<fs::path> snapshots = Snapshots();
  ASSERT_EQ(snapshots.size(), 1u);
  const std::string name = snapshots[0].filename().string();
  EXPECT_TRUE(name.ends_with(".png")) << name;
  const std::string png = *win::ReadWholeFile(snapshots[0].string());
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // In a PNG the width and height follow the 8-byte signature and the 8-byte chunk head, at
  // offsets 16 and 20, high byte first: 0x0400 is 1024 and 0x0300 is 768. The length 8 is needed
  // because the text contains zero bytes.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x04\0\0\0\x03\0", 8)) << "the whole screen, 1024 x 768";

  const std::unique_ptr<FILE_EVENT> package = service_.window.TakeFileEvent(kFileEventMessagePackage);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->strFilePath, "QQSendall.qtemp");
  std::string lowerName = name;
  // The page names the file in lower case, while the file on disk keeps its own spelling. The
  // unsigned char parameter matters, as tolower is undefined for negative values.
  std::ranges::transform(lowerName, lowerName.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string page = "<img src=\"file:///c:/zylqor/users/000001/me/chatset/" + lowerName + "\">";
  const std::map<std::string, std::string> entries =
      BundleEntries(root_ / "c/package.qtemp", package->pData, package->nLength);
  // One entry is the page and the other the picture, whose bytes must equal those of the saved
  // file.
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& [entry, bytes] : entries) {
    SCOPED_TRACE(entry);
    if (entry.ends_with("QQSendtemp.htm"))
      EXPECT_EQ(bytes, page);
    else
      EXPECT_EQ(bytes, png);
  }
  EXPECT_TRUE(zylfc::RecordedNotices().empty());
}

TEST_F(ScreenSnapshotTest, ASnapshotThatCantBeSavedIsToldAndNothingIsSent) {
  // With its folder gone the snapshot has nowhere to be written, although the settings path still
  // names it.
  fs::remove_all(settings_);
  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdAcceptScreenView);

  const auto notices = zylfc::RecordedNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "Kiv提示：\n屏幕截图无法保存!");
  EXPECT_EQ(notices[0].icon, nullptr);
  EXPECT_EQ(notices[0].owner, nullptr);
  // What the panel sends the service person reaches it in order, so once a later command has arrived, a
  // package would be there.
  panel_->sendqqcmd(ServicePerson::kAddress, kProbeCommand, 0);
  // A count of exactly 1 means that the probe is the only command heard.
  ASSERT_TRUE(zyltest::WaitUntil([&] { return service_.m_nHeard.load() == 1; }));
  MSG posted{};
  EXPECT_FALSE(::PeekMessageA(&posted, service_.window.Handle(), CKivNetwork::kMsgFileEvent, CKivNetwork::kMsgFileEvent,
                              PM_NOREMOVE));
}

}  // namespace
