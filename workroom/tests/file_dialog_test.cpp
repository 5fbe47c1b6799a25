// The workroom's file area dialog, opened from the group tree's command: the server's files and the check
// list read at opening, files added to the check list and written back at OK byte for byte, an upload over a
// row of another letter case, OK without changes writing nothing, downloads and deletions from a row's menu.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "atelion_test_support.h"
#include "files/WmFileManageDlg.h"
#include "groups/GroupWnd.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZfcFile.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using namespace atelion_test;
namespace ui = win::ui;
using FileDlg = CWmFileManageDlg;

// The server's files by "route/category/name".
class MemoryFileStore : public zylfc::ServerFileStore {
 public:
  // The stamp is the same for whatever is read, since Write keeps the bytes alone. A missing key
  // gives nullopt, which is how the tests play a file the server lacks.
  std::optional<zylfc::StampedFile> Read(const zylfc::ServerFileName& file) override {
    const auto found = files.find(Key(file));
    if (found == files.end()) return std::nullopt;
    return zylfc::StampedFile{found->second, {20100813, 93015}};
  }
  bool Write(const zylfc::ServerFileName& file, const zylfc::StampedFile& content) override {
    files[Key(file)] = content.bytes;
    return true;
  }
  // The key keeps letter case, so Report.DOC and report.doc are two separate entries here.
  static std::string Key(const zylfc::ServerFileName& file) { return file.route + "/" + file.category + "/" + file.name; }

  std::map<std::string, std::string> files;
};

constexpr char kCheckListKey[] = "001001/001001S00001/needchkfile.xml";
// Tests address these rows by index: 0 is report.doc, 1 is a&b.doc and 2 is x.txt. A reordering
// here changes what their clicks hit.
constexpr char kFiles[] =
    "<Answer><Files><File><FileName>report.doc</FileName><Size>10</Size><ModifyTime>2010-08-01 10:00:00</ModifyTime>"
    "<FileID>1</FileID></File><File><FileName>a&amp;b.doc</FileName><Size>2048</Size><ModifyTime>2010-08-02 10:00:00"
    "</ModifyTime><FileID>2</FileID></File><File><FileName>x.txt</FileName><Size>1</Size><ModifyTime>2010-08-03 "
    "10:00:00</ModifyTime><FileID>3</FileID></File></Files></Answer>";

class FileDialogTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp leaves just that function; the macro makes this one return
    // too, before it uses a host that was not set up.
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    // The store is registered by address, so it has to be withdrawn in TearDown before the
    // fixture's store_ goes away.
    zylfc::SetServerFileStore(&store_);
    module_ = std::make_unique<AtelionUnderHost>();
    module_->Answer("Workroom!Login", LoginAnswer());
    module_->Answer("QryChildGroup", "<Answer/>");
    module_->Answer("QryGroupUser", "<Answer/>");
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(2402));
    ASSERT_TRUE(module_->Frame()->Login(kWorkroom, kAdmin));
    module_->Answer("QryFileList", kFiles);
    // The login has sent requests of its own. With them cleared, sent[0] and Operations() begin
    // with what the test causes.
    module_->sent.clear();
    driver_.Reset();
  }
  void TearDown() override {
    // The module goes first, while the store and the host are still in place for whatever it does
    // as it closes; the base class then takes the host down.
    module_.reset();
    zylfc::SetServerFileStore(nullptr);
    AtelionRootTest::TearDown();
  }

  // SendMessage returns after the command has been handled, so the driver's dialog, menu and box
  // answers must be queued before this call, and the checks after it see the finished outcome.
  void OpenFromTheTree() { module_->Users()->GroupWnd().SendMessage(WM_COMMAND, CGroupWnd::kCommandFiles, 0); }
  // The dialog is the active window until a message box without an owner has been shown.
  static CListCtrl* List(int id, CWnd* dialog = CWnd::GetActiveWindow()) {
    return static_cast<CListCtrl*>(dialog->GetDlgItem(id));
  }
  // Joins a row's columns with "|", for example "x.txt|1|2010-08-03 10:00:00"; with one column the
  // text is the file name alone.
  static std::vector<std::string> Rows(int id, int columns, CWnd* dialog = CWnd::GetActiveWindow()) {
    std::vector<std::string> rows;
    CListCtrl* list = List(id, dialog);
    for (int row = 0; row < list->GetItemCount(); ++row) {
      std::string text = std::string(list->GetItemText(row, 0));
      for (int column = 1; column < columns; ++column) text += "|" + std::string(list->GetItemText(row, column));
      rows.push_back(text);
    }
    return rows;
  }

  // A local path in the client's home.
  static std::string LocalPath(const char* name) {
    return std::string(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome)) + "\\" + name;
  }

  MemoryFileStore store_;
  std::unique_ptr<AtelionUnderHost> module_;
};

TEST_F(FileDialogTest, AddsToTheCheckListUploadsOverAnotherCaseAndWritesTheListAtOk) {
  // Adding the char '\0' to a std::string appends a real zero byte, so the list stored here ends
  // as a written one does.
  store_.files[kCheckListKey] = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Files><File>a&amp;b.doc</File>"
                                            "</Files>") + '\0';
  CString local;
  local.Format("%s\\Report.DOC", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome));
  const std::string content(2048, 'r');
  // The local file's date and time, 20100813 and 93015, come back in the uploaded row as
  // 2010-08-13 09:30:15.
  ASSERT_TRUE(CZylDataChannelCtrl::write_ZfcFile(local, content.data(), -1, 2048, 20100813, 93015, "文件", 0));
  // The steps run in this order inside the open dialog. Row 1, a&b.doc, is selected although the
  // check list already holds it, then the menu is opened on row 2, x.txt; the list written at OK
  // has a&b.doc once and x.txt after it.
  driver_.ExpectDialog(FileDlg::kTemplateId,
                       {ui::Call([] {
                          EXPECT_EQ(Rows(FileDlg::kCheckListId, 1), std::vector<std::string>{"a&b.doc"});
                          List(FileDlg::kFileListId)->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
                        }),
                        ui::RightClick(FileDlg::kFileListId, win::UiItem::Row(2)),
                        ui::Press(FileDlg::kUploadId),
                        ui::Call([] {
                          // The upload named Report.DOC replaces the report.doc row instead of
                          // adding a fourth, and the row keeps the server's spelling. Its size is
                          // shown as 2K from the 2048 uploaded bytes, while a&b.doc keeps the text
                          // 2048 as the server sent it.
                          EXPECT_EQ(Rows(FileDlg::kFileListId, 3),
                                    (std::vector<std::string>{"report.doc|2K|2010-08-13 09:30:15",
                                                              "a&b.doc|2048|2010-08-02 10:00:00",
                                                              "x.txt|1|2010-08-03 10:00:00"}));
                        }),
                        ui::Press(IDOK)});
  driver_.ExpectMenu(ui::MenuCommand(FileDlg::kMenuAddToCheckList));
  driver_.ExpectOpenFile({std::string(local)});
  OpenFromTheTree();
  const std::vector<win::UiRecord> menus = driver_.Records(win::UiKind::Menu);
  // Asserted rather than expected, because the next line indexes the first record.
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].answerText, "添加至需更新列表(&A)");
  EXPECT_EQ(store_.files[kCheckListKey],
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Files><File>a&amp;b.doc</File><File>x.txt</File>"
                        "</Files>") + '\0');
  // The content is stored under the local file's spelling, unlike the row's text, and the key's
  // exact case checks that.
  EXPECT_EQ(store_.files["001001/001001S00001/Report.DOC"], content);
  // The upload and the check list go to the file store and not through the module's requests, so
  // the query for the files is the one operation sent.
  ASSERT_EQ(module_->Operations(), std::vector<std::string>{"QryFileList"});
  EXPECT_EQ(module_->sent[0].body, "<Business><InfoSort><InfoSortID>001001S00001</InfoSortID></InfoSort></Business>");
}

TEST_F(FileDialogTest, OkWithoutChangesWritesNothing) {
  driver_.ExpectDialog(FileDlg::kTemplateId, {ui::Call([] { EXPECT_EQ(Rows(FileDlg::kCheckListId, 1).size(), 0u); }),
                                          ui::Press(IDOK)});
  OpenFromTheTree();
  // count looks without inserting; operator[] would create the entry whose absence is being
  // checked.
  EXPECT_EQ(store_.files.count(kCheckListKey), 0u);
}

TEST_F(FileDialogTest, ADownloadProposesTheServerNamesBaseNameAndCopiesTheFile) {
  // "stored" tells whether the store holds the file under exactly serverName. It does in the case
  // with folders, so that failure comes from the name being refused and not from a missing file.
  const struct {
    const char* name;
    const char* serverName;
    bool stored;
    const char* proposed;
    std::vector<std::string> messages;
    const char* copied;  // the downloaded file's bytes, "" for none
  } cases[] = {
      {"a plain name", "report.doc", true, "report.doc", {}, "server bytes"},
      {"a name with folders, refused by the server's files", "..\\..\\report.doc", true, "report.doc",
       {"下载文件“..\\..\\report.doc”失败！"}, ""},
      {"a file the server lacks", "report.doc", false, "report.doc", {"下载文件“report.doc”失败！"}, ""},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store_.files.clear();
    if (c.stored) store_.files[std::string("001001/001001S00001/") + c.serverName] = "server bytes";
    module_->Answer("QryFileList", std::string("<Answer><Files><File><FileName>") + c.serverName +
                                       "</FileName><Size>12</Size><ModifyTime>2010-08-01 10:00:00</ModifyTime>"
                                       "<FileID>1</FileID></File></Files></Answer>");
    // Each run saves to its own name, got1.doc, got2.doc and got3.doc, so the copy made by the
    // first case cannot be mistaken for the result of a later one.
    const std::string local = LocalPath(("got" + std::to_string(++run) + ".doc").c_str());
    driver_.Reset();
    driver_.ExpectDialog(FileDlg::kTemplateId, {ui::RightClick(FileDlg::kFileListId, win::UiItem::Row(0)), ui::Press(IDCANCEL)});
    driver_.ExpectMenu(ui::MenuCommand(FileDlg::kMenuDownload));
    driver_.ExpectSaveFile(local);
    // Queues one OK for each expected message: none for a good download, one for a failed one.
    for (std::size_t box = 0; box < c.messages.size(); ++box) driver_.ExpectMessageBox(IDOK);
    OpenFromTheTree();
    const std::vector<win::UiRecord> saves = driver_.Records(win::UiKind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    // The proposed name has lost its folders, while the failure message still quotes the server's
    // full name.
    EXPECT_EQ(saves[0].text, c.proposed);
    EXPECT_EQ(MessageTexts(), c.messages);
    int length = 0;
    // The buffer belongs to the caller, and the unique_ptr frees it with delete[]. A null pointer,
    // when there is no local file to read, becomes the empty string that the table uses for
    // "none".
    const std::unique_ptr<char[]> copied(CZylDataChannelCtrl::read_ZfcFile(local.c_str(), -1, &length));
    EXPECT_EQ(copied ? std::string(copied.get(), length) : std::string(), c.copied);
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  }
}

TEST_F(FileDialogTest, ADeletionAsksSendsTheNameAndCategoryAndRemovesTheRowOnSuccess) {
  // A row leaves the list only when the question is confirmed and the server accepts. The refused
  // case shows a second box with the server's reason and keeps all three rows.
  const struct {
    const char* name;
    int answer;
    bool fails;
    std::vector<std::string> messages;
    std::vector<std::string> rowsLeft;
  } cases[] = {
      {"confirmed", IDYES, false, {"确认删除文件“x.txt”吗？"}, {"report.doc", "a&b.doc"}},
      {"declined", IDNO, false, {"确认删除文件“x.txt”吗？"}, {"report.doc", "a&b.doc", "x.txt"}},
      {"refused by the server", IDYES, true, {"确认删除文件“x.txt”吗？", "删除文件失败：\n文件正在使用"},
       {"report.doc", "a&b.doc", "x.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fails) {
      module_->Fail("DelFile", "文件正在使用");
    } else {
      module_->Answer("DelFile", "<Answer/>");
    }
    module_->sent.clear();
    driver_.Reset();
    std::vector<std::string> rowsLeft;
    CWnd* dialog = nullptr;
    // The first step keeps the dialog's pointer while it is still the active window. The
    // confirmation box shown by the deletion changes that, so the later Rows call is given this
    // pointer instead of relying on its default.
    driver_.ExpectDialog(FileDlg::kTemplateId, {ui::Call([&dialog] { dialog = CWnd::GetActiveWindow(); }),
                                            ui::RightClick(FileDlg::kFileListId, win::UiItem::Row(2)),
                                            ui::Call([&] { rowsLeft = Rows(FileDlg::kFileListId, 1, dialog); }),
                                            ui::Press(IDCANCEL)});
    driver_.ExpectMenu(ui::MenuCommand(FileDlg::kMenuDelete));
    driver_.ExpectMessageBox(c.answer);
    // Boxes are answered in the order queued: the question first, then the failure text.
    if (c.fails) driver_.ExpectMessageBox(IDOK);
    OpenFromTheTree();
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(rowsLeft, c.rowsLeft);
    const std::vector<std::string> operations = module_->Operations();
    if (c.answer == IDNO) {
      EXPECT_EQ(operations, std::vector<std::string>{"QryFileList"});
    } else {
      // Ends the test here if the deletion was not sent, since sent[1] below would then not exist.
      ASSERT_EQ(operations, (std::vector<std::string>{"QryFileList", "DelFile"}));
      EXPECT_EQ(module_->sent[1].route, kRoute);
      EXPECT_EQ(module_->sent[1].body, "<Business><File><FileName>x.txt</FileName></File><InfoSort>"
                                       "<InfoSortID>001001S00001</InfoSortID></InfoSort></Business>");
    }
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  }
}

}  // namespace
