// The personal settings dialog as the user meets it from the panel's command: what OK sends to the server and
// the relay, what the pages refuse, and the history cleaning.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/FaceDlgs.h"
#include "dialogs/ModMyInfoDlg.h"
#include "panel_test_support.h"
#include "session/DisplayLock.h"
#include "ticklon/TransmitPacket.h"
#include "win/button.h"
#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
namespace ui = win::ui;
using win::UiItem;
using win::UiKind;
using Base = CModMyInfoBasePage;
using ContactPage = CModMyInfoContactPage;
using Password = CModMyInfoPasswordPage;
using History = CModMyInfoPage7;

// Doubles as a folder name: the user's data folder ends in it, and so do the Mail and HMsg folders
// that the history cleaning walks.
constexpr char kUserId[] = "001001000001";
constexpr char kCardId[] = "110101198001020034";
constexpr char kMobile[] = "1380013800012345";  // 16 characters, the box's limit
constexpr char kTzglBase[] = "http://tzgl.example";
// Zero-based rows of the category list. Row 0 is the basic page, which is up when the dialog
// opens, so tests of that page select nothing.
constexpr int kContactRow = 1;
constexpr int kPasswordRow = 2;
constexpr int kHistoryRow = 3;

// Fills the stored record, opens the dialog through the panel's command and reads back what went
// out: request bodies from sent_, relay packets from relay_, and dialogs and message boxes from
// the UI driver's records.
class PersonalSettingsTest : public PanelTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base set-up leaves just that function. The macro makes this one stop
    // too, before it touches the panel and the client.
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kUserId));
    userData_ = root_ / "c/zylqor/users" / kRoute / kUserId;
    fs::create_directories(userData_);
    // The stored nISP is a zero-based index into this list, so the 1 set below shows as "ADSL".
    client_->SetAccessTypes({"拨号", "ADSL", "专线"});
    // A reference to the panel's stored record, not a copy. Its values are the baseline: a test
    // sees a request when a page reads back something different or counts as changed by itself.
    DIRode& own = panel_->m_myInfo;
    own.strNetAddress = "10.0.0.5:4000";
    own.strUserID = kUserId;
    own.strAccount = "me@zylqor";
    own.strNickname = "我";
    own.strName = "王小明";
    own.strCardID = kCardId;
    own.strMobileTel = kMobile;
    own.strBirthday = "1980-02-03";
    own.strCity = "北京";
    own.nISP = 1;
    own.nFace = 7;
    panel_->m_strTzglBase = kTzglBase;
    // Gives ModSelfUserInfo a ready answer, so a save succeeds by default. Tests that need a
    // failure or a delay put their own handler in its place.
    AnswerRequests({"ModSelfUserInfo"});
  }

  // Opens the dialog with the panel's command and runs the steps in it; expectLater queues what the steps
  // open in turn.
  void Open(std::vector<win::UiStep> steps, const std::function<void(win::UiDriver&)>& expectLater = {}) {
    // The script has to be queued before the command is sent, because the dialog runs inside
    // SendMessage on the next lines. By the time Open returns the dialog has closed, so steps can
    // write to the test's locals by reference and the test can check them straight afterwards.
    win::UiDriver::Instance().ExpectDialog(CModMyInfoDlg::kTemplateId, std::move(steps));
    if (expectLater) expectLater(win::UiDriver::Instance());
    panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdPersonalSettings, 0);
  }
  // Presses a button of the page shown: page templates share control ids, and a script's press finds the
  // first control of the id in any page.
  static win::UiStep PressOnShownPage(int buttonId) {
    // The button is looked up when the step runs, not when the script is built, since at that time
    // neither the dialog nor its pages exist.
    return ui::Call([buttonId] {
      HWND button = ShownPageItem(buttonId);
      // In a lambda without a result this returns on failure, so the lines below are not reached
      // with a null button. The command then goes to the button's parent, the page, as a real
      // click would send it.
      ASSERT_NE(button, nullptr);
      ::SendMessageA(::GetParent(button), WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    });
  }
  // Walks the direct children of the active window, skips hidden pages, and returns the control
  // from the first visible child that has one with this id. Visibility is what tells pages with
  // shared ids apart.
  static HWND ShownPageItem(int id) {
    HWND dialog = ::GetActiveWindow();
    for (HWND page = ::GetWindow(dialog, GW_CHILD); page; page = ::GetWindow(page, GW_HWNDNEXT))
      if (::IsWindowVisible(page))
        if (HWND item = ::GetDlgItem(page, id)) return item;
    // No visible page has the id; callers have to expect null.
    return nullptr;
  }
  // Returns the last dialog record. With no record it marks the test as failed and hands back an
  // empty one, because a function with a result can't use ASSERT and back() on an empty list is
  // undefined.
  static win::UiRecord DialogRecord() {
    const auto dialogs = win::UiDriver::Instance().Records(UiKind::Dialog);
    EXPECT_FALSE(dialogs.empty());
    return dialogs.empty() ? win::UiRecord{} : dialogs.back();
  }
  // The text of a control of the dialog or of the page shown.
  static std::string ItemText(int id) {
    // Holds at most 255 bytes and the NUL; a longer text arrives cut.
    char text[256] = {};
    // The dialog's own controls come first and the shown page second, so for an id present in both
    // the dialog's text is returned.
    HWND item = ::GetDlgItem(::GetActiveWindow(), id);
    ::GetWindowTextA(item ? item : ShownPageItem(id), text, sizeof text);
    return text;
  }
  // Picks the profile changes out of everything the relay received, in order of arrival, so that
  // other traffic does not disturb the counts in the tests.
  std::vector<std::vector<BYTE>> ProfileNotices() const {
    std::vector<std::vector<BYTE>> notices;
    for (const auto& packet : relay_->packets) {
      TransmitPacketHeader header;
      // The command sits at byte 8 of the packet. It is copied out rather than read through a cast
      // pointer, as the bytes need not be aligned for it.
      std::memcpy(&header.nCommand, packet.data() + 8, sizeof header.nCommand);
      if (header.nCommand == kCmdModifyUser) notices.push_back(packet);
    }
    return notices;
  }
  // The offset counts from the end of the transmit header. strnlen stops at the first NUL or at
  // the width, so a field filled to its last byte does not run on into the next one.
  static std::string Field(const std::vector<BYTE>& packet, std::size_t offset, std::size_t width) {
    const auto* start = reinterpret_cast<const char*>(packet.data() + kTransmitHeaderSize + offset);
    return std::string(start, strnlen(start, width));
  }

  fs::path userData_;
};

TEST_F(PersonalSettingsTest, OkAtOnceSendsNothingAndCloses) {
  // A running counter, so the test compares the difference instead of expecting a fixed value.
  const int trackRequests = zylfc::IgnoreWindowTrackRequests();
  std::string title;
  std::string connectionType;
  // Texts must be read before OK is pressed, while the controls still exist.
  Open({ui::Call([&] {
          title = ItemText(CModMyInfoDlg::kTitleStripId);
          connectionType = ItemText(Base::kConnectionTypeId);
        }),
        ui::Press(IDOK)});
  const win::UiRecord dialog = DialogRecord();
  EXPECT_EQ(dialog.caption, "个人设置");
  EXPECT_EQ(dialog.answer, IDOK);
  EXPECT_EQ(title, "  基本资料修改　（公开信息）");
  EXPECT_EQ(connectionType, "ADSL");
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(ProfileNotices().empty());
  EXPECT_EQ(zylfc::IgnoreWindowTrackRequests(), trackRequests + 1) << "before the first page";
}

TEST_F(PersonalSettingsTest, ConnectionTypeIndexFollowsTheOfferedTypes) {
  const struct {
    const char* name;
    std::vector<std::string> types;
    int stored;
    const char* shown;
    const char* sentIsp;  // nullptr: nothing sent
  } cases[] = {
      {"none offered: read back as -1, which is a change", {}, 1, "", "<ISP>-1</ISP>"},
      {"index past the list: the first is selected", {"拨号", "ADSL"}, 2, "拨号", "<ISP>0</ISP>"},
      {"index in the list: no change", {"拨号", "ADSL"}, 1, "ADSL", nullptr},
  };
  // The cases share one panel, and a save writes the new index back to the stored record. Each
  // round therefore sets the offered types and nISP again and empties sent_. In the second case
  // index 2 is past a list of two, the box falls back to row 0, and 0 differs from 2, so it is
  // sent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    client_->SetAccessTypes(c.types);
    panel_->m_myInfo.nISP = c.stored;
    std::string shown;
    Open({ui::Call([&] { shown = ItemText(Base::kConnectionTypeId); }), ui::Press(IDOK)});
    EXPECT_EQ(shown, c.shown);
    if (!c.sentIsp) {
      EXPECT_TRUE(sent_.empty());
      continue;
    }
    // Has to be fatal, since the next line reads the first element.
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_NE(sent_[0].find(c.sentIsp), std::string::npos) << sent_[0];
  }
}

// Nothing is edited here: showing the contact page is enough for OK to send a request and a relay
// notice.
TEST_F(PersonalSettingsTest, TheContactPageAlwaysCountsAndTheRelayHearsTheMobileNumberCut) {
  std::string cardShown;
  std::string mobileShown;
  Open({ui::Select(CModMyInfoDlg::kCategoryListId, UiItem::Row(kContactRow)), ui::Call([&] {
          cardShown = ItemText(ContactPage::kCardIdId);
          mobileShown = ItemText(ContactPage::kMobileId);
        }),
        ui::Press(IDOK)});
  // The box shows the first six digits and then stars, yet the request checked below carries the
  // whole number. The masked text must not find its way back into the record.
  EXPECT_EQ(cardShown, "110101***************");
  EXPECT_EQ(mobileShown, kMobile);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_NE(sent_[0].find(std::string("<CardID>") + kCardId + "</CardID>"), std::string::npos) << "sent unchanged";
  EXPECT_NE(sent_[0].find(std::string("<MobileTel>") + kMobile + "</MobileTel>"), std::string::npos);
  EXPECT_NE(sent_[0].find("<CardType>身份证</CardType>"), std::string::npos);

  const auto notices = ProfileNotices();
  ASSERT_EQ(notices.size(), 1u);
  // The exact size is checked first because the field reads below index into the packet without a
  // bounds check.
  ASSERT_EQ(notices[0].size(), static_cast<std::size_t>(kTransmitHeaderSize + profile_notice::kSize));
  EXPECT_EQ(Field(notices[0], profile_notice::kUserIdOffset, profile_notice::kUserIdWidth), kUserId);
  EXPECT_EQ(Field(notices[0], profile_notice::kNameOffset, profile_notice::kNameWidth), "王小明");
  // Sixteen digits go in and the first fifteen come out: "1380013800012345" arrives as
  // "138001380001234", and the byte after them is the NUL.
  EXPECT_EQ(Field(notices[0], profile_notice::kMobileOffset, profile_notice::kMobileWidth),
            std::string(kMobile).substr(0, 15));
  EXPECT_EQ(notices[0][kTransmitHeaderSize + profile_notice::kMobileOffset + 15], 0);
  EXPECT_EQ(DialogRecord().answer, IDOK);
  const auto notices2 = zylfc::RecordedNotices();
  ASSERT_FALSE(notices2.empty());
  EXPECT_EQ(notices2.back().text, "个人信息修改成功");
}

TEST_F(PersonalSettingsTest, RelayFieldsAreCutAtACharacterBoundary) {
  // 63 bytes of name field: 31 two-byte characters fit, the 32nd would need bytes 62 and 63.
  CString name;
  // Forty characters of two bytes make 80 bytes, well past the field.
  for (int i = 0; i < 40; ++i) name += "王";
  const profile_notice::Payload payload = profile_notice::Build("1", name, "2");
  const std::string shown(reinterpret_cast<const char*>(payload.data() + profile_notice::kNameOffset));
  // 31 characters times two bytes. A cut by bytes alone would give 63 and end in half a character.
  EXPECT_EQ(shown.size(), 62u);
  EXPECT_EQ(payload[profile_notice::kNameOffset + 62], 0);
}

TEST_F(PersonalSettingsTest, PageRefusalsKeepTheDialogOpenAndSendNothing) {
  const struct {
    const char* name;
    std::vector<win::UiStep> steps;
    const char* refusal;
  } cases[] = {
      {"a password box empty",
       {ui::Select(CModMyInfoDlg::kCategoryListId, UiItem::Row(kPasswordRow)), ui::Check(Password::kChangePasswordId),
        ui::Type(Password::kOldPasswordId, "旧密码")},
       "密码输入不能为空"},
      {"new and confirmation differ",
       {ui::Select(CModMyInfoDlg::kCategoryListId, UiItem::Row(kPasswordRow)), ui::Check(Password::kChangePasswordId),
        ui::Type(Password::kOldPasswordId, "旧密码"), ui::Type(Password::kNewPasswordId, "新密码"),
        ui::Type(Password::kConfirmationId, "新密")},
       "你输入的新密码和确认密码不一样"},
      {"hint answer empty",
       {ui::Select(CModMyInfoDlg::kCategoryListId, UiItem::Row(kPasswordRow)), ui::Check(Password::kChangeHintId)},
       "问题和答案都不能为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the records of the case before, so the count of one message box below belongs to this
    // case.
    win::UiDriver::Instance().Reset();
    sent_.clear();
    std::vector<win::UiStep> steps = c.steps;
    // OK is refused and Cancel then closes the dialog. Had OK closed it, the recorded answer would
    // be IDOK instead of IDCANCEL.
    steps.push_back(ui::Press(IDOK));
    steps.push_back(ui::Press(IDCANCEL));
    Open(std::move(steps), [](win::UiDriver& driver) { driver.ExpectMessageBox(IDOK); });
    const auto boxes = win::UiDriver::Instance().Records(UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.refusal);
    EXPECT_EQ(boxes[0].caption, "Kiv提示");
    EXPECT_EQ(DialogRecord().answer, IDCANCEL) << "stayed open until closed";
    EXPECT_TRUE(sent_.empty());
  }
}

TEST_F(PersonalSettingsTest, AMissingTrueNameMustBeEnteredOnceAndIsSentTrimmed) {
  panel_->m_myInfo.strName = "";
  std::string note;
  // The first OK meets the empty name and brings up the message box; the second comes after the
  // name is typed. One request in total shows that the refused OK sent nothing.
  Open({ui::Select(CModMyInfoDlg::kCategoryListId, UiItem::Row(kContactRow)),
        ui::Call([&] { note = ItemText(ContactPage::kNameNoteId); }), ui::Press(IDOK),
        ui::Type(ContactPage::kNameId, " 李四 "), ui::Press(IDOK)},
       [](win::UiDriver& driver) { driver.ExpectMessageBox(IDOK); });
  EXPECT_EQ(note, "只可以修改一次");
  const auto boxes = win::UiDriver::Instance().Records(UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "名字不能为空");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_NE(sent_[0].find("<Name>李四</Name>"), std::string::npos);
}

TEST_F(PersonalSettingsTest, TheSamePasswordSendsNothingAndANewOneLeavesNoPasswordInTheRecords) {
  // Types the given password as both the new one and its confirmation, so the only difference
  // between the two runs is whether it equals the old one.
  const auto change = [](const char* newPassword) {
    return std::vector<win::UiStep>{ui::Select(CModMyInfoDlg::kCategoryListId, UiItem::Row(kPasswordRow)),
                                    ui::Check(Password::kChangePasswordId), ui::Type(Password::kOldPasswordId, "旧密码"),
                                    ui::Type(Password::kNewPasswordId, newPassword),
                                    ui::Type(Password::kConfirmationId, newPassword), ui::Press(IDOK)};
  };
  Open(change("旧密码"));
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(DialogRecord().answer, IDOK);

  Open(change("新密码"));
  // sent_ is not emptied between the two runs, so a count of one also confirms that the first run
  // added nothing.
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_NE(sent_[0].find("<OldPassword>"), std::string::npos);
  EXPECT_NE(sent_[0].find("<Password>"), std::string::npos);
  EXPECT_EQ(sent_[0].find("旧密码"), std::string::npos) << "digests only";
  // Both the stored record and the edit copy must end up without the password once the save is
  // through.
  EXPECT_EQ(panel_->m_myInfo.strPassword, "");
  EXPECT_EQ(panel_->m_myEdit.strPassword, "");
}

TEST_F(PersonalSettingsTest, ACustomFaceWithoutItsPictureFileSendsNoPicture) {
  panel_->m_myInfo.nFace = 85;
  // The city is changed just to cause a request. Set-up creates the user's folder but no face1.bmp
  // in it, so there is no picture to attach.
  Open({ui::Type(Base::kCityId, "上海"), ui::Press(IDOK)});
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_NE(sent_[0].find("<Face>85</Face>"), std::string::npos);
  EXPECT_EQ(sent_[0].find("CustomFace"), std::string::npos);
  EXPECT_EQ(panel_->m_myInfo.strCity, "上海");
}

TEST_F(PersonalSettingsTest, AChosenPictureIsWrittenWhereTheRequestReadsItAndSent) {
  fs::create_directories(root_ / "c/pictures");
  // The same file as C:\pictures\face.bmp in the script below: drive C is the folder "c" under
  // root_.
  WriteSolidBmp(root_ / "c/pictures/face.bmp", 32, RGB(200, 10, 10));
  // The face dialog opens from within the settings dialog, and the file chooser from within the
  // face dialog, so both answers are queued before the command is sent.
  Open({ui::Press(Base::kCustomFaceButtonId), ui::Press(IDOK)}, [](win::UiDriver& driver) {
    driver.ExpectDialog(COwnFaceDlg::kTemplateId, {ui::Press(COwnFaceDlg::kBrowseId), ui::Press(IDOK)});
    driver.ExpectOpenFile({"C:\\pictures\\face.bmp"});
  });
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_NE(sent_[0].find("<Face>85</Face>"), std::string::npos);
  EXPECT_NE(sent_[0].find("<CustomFace>"), std::string::npos);
  // The chosen picture is copied into the user's folder under this name, and the stored face moves
  // from 7 to 85.
  ASSERT_TRUE(fs::exists(userData_ / "face1.bmp"));
  EXPECT_EQ(fs::file_size(userData_ / "face1.bmp"), fs::file_size(root_ / "c/pictures/face.bmp"));
  EXPECT_EQ(panel_->m_myInfo.nFace, 85);
}

TEST_F(PersonalSettingsTest, AFailedSaveKeepsTheDialogOpenAndOkSendsTheSameAgain) {
  int calls = 0;
  // This handler replaces the one from set-up, so it has to record the bodies itself. A string
  // answer counts as a failure and a node as success; the return type is spelled out because the
  // two differ.
  client_->SetHandler("ModSelfUserInfo", [&](const CClntRequest& request) -> zylhost::QorAnswer {
    sent_.push_back(request.m_pBody->ConvertToXML().GetString());
    if (++calls == 1) return std::string("服务器忙");
    return std::make_unique<CQorNode>("Answer");
  });
  std::string cityAfterFailure;
  // Between the two presses the edit copy is back at "北京" while the city box still holds "上海". The
  // second OK reads the boxes again and so sends the same body.
  Open({ui::Type(Base::kCityId, "上海"), ui::Press(IDOK),
        ui::Call([&] { cityAfterFailure = panel_->m_myEdit.strCity.GetString(); }), ui::Press(IDOK)});
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0], sent_[1]);
  EXPECT_EQ(cityAfterFailure, "北京") << "the edit copy is the stored record again";
  EXPECT_EQ(panel_->m_myInfo.strCity, "上海");
  EXPECT_EQ(DialogRecord().answer, IDOK);
}

// The network's threads read the stored record under the display lock: while one holds it, a save that the
// server took waits before it changes the record.
TEST_F(PersonalSettingsTest, ASaveChangesTheStoredRecordOnlyUnderTheDisplayLock) {
  constexpr std::chrono::milliseconds kHold{200};
  client_->SetAccessTypes({});  // the connection type reads back as -1: a change
  panel_->m_myInfo.nISP = 1;
  std::thread reader;
  // Atomic because the handler polls it while the reader thread sets it. changedWhileHeld can be a
  // plain bool, as it is read after the join.
  std::atomic<bool> held{false};
  bool changedWhileHeld = false;
  client_->SetHandler("ModSelfUserInfo", [&](const CClntRequest&) -> zylhost::QorAnswer {
    // The reader starts inside the server's answer, takes the lock and watches nISP for up to 200
    // ms. A save that ignored the lock would turn 1 into -1 within that time and be noticed.
    reader = std::thread([&] {
      const CQQDisplayLock lock;
      held = true;
      changedWhileHeld = zyltest::WaitUntil([&] { return panel_->m_myInfo.nISP != 1; }, kHold);
    });
    // The answer is held back until the reader has the lock; otherwise the save could finish first
    // and the test would prove nothing.
    EXPECT_TRUE(zyltest::WaitUntil([&] { return held.load(); }));
    return std::make_unique<CQorNode>("Answer");
  });
  Open({ui::Press(IDOK)});
  // Must come before the checks, since it makes the reader's result visible to this thread.
  reader.join();
  EXPECT_FALSE(changedWhileHeld);
  EXPECT_EQ(panel_->m_myInfo.nISP, -1);
  EXPECT_EQ(DialogRecord().answer, IDOK);
}

TEST_F(PersonalSettingsTest, TheFourthEntryShowsTheHistoryPageAndStaysSelected) {
  std::string title;
  // Starts at -1, which is no row, so a step that did not run can't pass for a selection.
  int selected = -1;
  Open({ui::Select(CModMyInfoDlg::kCategoryListId, UiItem::Row(kHistoryRow)), ui::Call([&] {
          title = ItemText(CModMyInfoDlg::kTitleStripId);
          selected = static_cast<int>(::SendDlgItemMessageA(::GetActiveWindow(), CModMyInfoDlg::kCategoryListId,
                                                            LB_GETCURSEL, 0, 0));
        }),
        ui::Press(IDCANCEL)});
  EXPECT_EQ(title, " 清除冗余的历史消息");
  EXPECT_EQ(selected, kHistoryRow);
}

// ---- History cleaning ------------------------------------------------------------------------------------

class HistoryCleaningTest : public PersonalSettingsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PersonalSettingsTest::SetUp());
    // The same folder as settings_ on the next line, once as the program sees it and once as the
    // test reaches it on disk.
    resource_->m_strUserSetPath = "C:\\zylqor\\chatset\\";
    settings_ = root_ / "c/zylqor/chatset";
  }
  // A file last opened `days` days before the clock's now.
  fs::path FileOpened(const fs::path& path, int days) {
    fs::create_directories(path.parent_path());
    // The file is written before its times are set, since creating it gives it the current access
    // time.
    std::ofstream(path) << "x";
    // Counted from the program's clock, not the machine's: 30 days means 30 * 86400 = 2592000
    // seconds before its now.
    const std::time_t opened = win::CurrentClock().TimeOfDay() - static_cast<std::time_t>(days) * 86400;
    // The first entry is the access time; UTIME_OMIT leaves the modification time as it is, so a
    // file's age here rests on when it was last opened.
    const struct timespec times[2] = {{opened, 0}, {0, UTIME_OMIT}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  }
  void Clean(const char* days, std::string* status = nullptr) {
    // The button is pressed with SendMessage, so the cleaning has run by the time the next step
    // reads the status. Cancel then closes the dialog without saving.
    Open({ui::Select(CModMyInfoDlg::kCategoryListId, UiItem::Row(kHistoryRow)), ui::Type(History::kDaysId, days),
          PressOnShownPage(History::kCleanButtonId), ui::Call([status] {
            if (status) *status = ItemText(History::kStatusId);
          }),
          ui::Press(IDCANCEL)});
  }

  fs::path settings_;
};

TEST_F(HistoryCleaningTest, ZeroDaysDoesNothing) {
  const fs::path old = FileOpened(settings_ / "HDep/old.htm", 400);
  // The placeholder shows that the status was really read and found empty, rather than left
  // untouched.
  std::string status = "?";
  Clean("0", &status);
  EXPECT_TRUE(fs::exists(old));
  EXPECT_EQ(status, "");
}

TEST_F(HistoryCleaningTest, DeletesFilesLastOpenedLongEnoughAgoAndEmptyFoldersButNothingOutside) {
  const fs::path mail = settings_ / "Mail" / kUserId;
  // With a limit of 30, this file and the next mark the border: 30 days goes, 29 stays.
  const fs::path oldMail = FileOpened(mail / "2026/old.eml", 30);
  const fs::path recentMail = FileOpened(mail / "recent.eml", 29);
  const fs::path oldMessage = FileOpened(settings_ / "HMsg" / kUserId / "sub/old.msg", 31);
  const fs::path outside = FileOpened(root_ / "c/elsewhere/keep.txt", 400);
  // Two levels show that a folder is judged as it was when met: inner is empty and goes, while
  // empty still held inner and stays.
  fs::create_directories(mail / "empty/inner");
  FileOpened(settings_ / "HDep/old.htm", 45);
  // Points out of the cleaned folders to a file 400 days old, which would be deleted if the run
  // went through the link.
  fs::create_directory_symlink(outside.parent_path(), settings_ / "HDep" / "link");
  std::string status;
  Clean("30", &status);
  EXPECT_FALSE(fs::exists(oldMail));
  EXPECT_TRUE(fs::exists(mail / "2026")) << "a folder emptied by the run stays";
  EXPECT_TRUE(fs::exists(settings_ / "HMsg" / kUserId / "sub"));
  EXPECT_TRUE(fs::exists(mail / "empty")) << "it held a folder when met";
  EXPECT_FALSE(fs::exists(mail / "empty/inner")) << "a folder found empty goes";
  EXPECT_TRUE(fs::exists(recentMail));
  EXPECT_FALSE(fs::exists(oldMessage));
  EXPECT_FALSE(fs::exists(settings_ / "HDep/old.htm"));
  EXPECT_TRUE(fs::exists(outside)) << "a link is not followed";
  EXPECT_TRUE(fs::exists(mail)) << "the cleaned folder itself stays";
  EXPECT_EQ(status, "全部清理完毕");
}

// The own id names two of the folders: one that is no plain name would lead elsewhere, here back to the
// settings folder itself or out of it.
TEST_F(HistoryCleaningTest, AnOwnIdThatIsNoPlainNameCleansNothing) {
  const fs::path inSettings = FileOpened(settings_ / "old.txt", 400);
  const fs::path publicColumn = FileOpened(settings_ / "HDep/old.htm", 400);
  // Under Mail, ".." and "x/../.." both lead back to the settings folder, where old.txt is old
  // enough to go; "..\.." leads above it, and the empty id names Mail itself.
  for (const char* id : {"..", "..\\..", "x/../..", ""}) {
    panel_->m_myInfo.strUserID = id;
    std::string status = "?";
    Clean("30", &status);
    EXPECT_TRUE(fs::exists(inSettings)) << id;
    // The HDep path does not contain the id, yet its old file stays too: a bad id stops the whole
    // run, not just the folders named after it.
    EXPECT_TRUE(fs::exists(publicColumn)) << id;
    EXPECT_EQ(status, "") << id;
  }
}

}  // namespace
