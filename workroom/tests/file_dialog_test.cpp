// The workroom's file area dialog, opened from the group tree's command: the server's files and the check
// list read at opening, files added to the check list and written back at OK byte for byte, an upload over a
// row of another letter case, and OK without changes writing nothing.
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
using Dlg = CWmFileManageDlg;

// The server's files by "route/category/name".
class MemoryFileStore : public zylfc::ServerFileStore {
 public:
  std::optional<zylfc::StampedFile> Read(const zylfc::ServerFileName& file) override {
    const auto found = files.find(Key(file));
    if (found == files.end()) return std::nullopt;
    return zylfc::StampedFile{found->second, {20100813, 93015}};
  }
  bool Write(const zylfc::ServerFileName& file, const zylfc::StampedFile& content) override {
    files[Key(file)] = content.bytes;
    return true;
  }
  static std::string Key(const zylfc::ServerFileName& file) { return file.route + "/" + file.category + "/" + file.name; }

  std::map<std::string, std::string> files;
};

constexpr char kCheckListKey[] = "001001/001001S00001/needchkfile.xml";
constexpr char kFiles[] =
    "<Answer><Files><File><FileName>report.doc</FileName><Size>10</Size><ModifyTime>2010-08-01 10:00:00</ModifyTime>"
    "<FileID>1</FileID></File><File><FileName>a&amp;b.doc</FileName><Size>2048</Size><ModifyTime>2010-08-02 10:00:00"
    "</ModifyTime><FileID>2</FileID></File><File><FileName>x.txt</FileName><Size>1</Size><ModifyTime>2010-08-03 "
    "10:00:00</ModifyTime><FileID>3</FileID></File></Files></Answer>";

class FileDialogTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    zylfc::SetServerFileStore(&store_);
    module_ = std::make_unique<AtelionUnderHost>();
    module_->Answer("Workroom!Login", LoginAnswer());
    module_->Answer("QryChildGroup", "<Answer/>");
    module_->Answer("QryGroupUser", "<Answer/>");
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(2402));
    ASSERT_TRUE(module_->Frame()->Login(kWorkroom, kAdmin));
    module_->Answer("QryFileList", kFiles);
    module_->sent.clear();
    driver_.Reset();
  }
  void TearDown() override {
    module_.reset();
    zylfc::SetServerFileStore(nullptr);
    AtelionRootTest::TearDown();
  }

  void OpenFromTheTree() { module_->Users()->GroupWnd().SendMessage(WM_COMMAND, CGroupWnd::kCommandFiles, 0); }
  static CListCtrl* List(int id) { return static_cast<CListCtrl*>(CWnd::GetActiveWindow()->GetDlgItem(id)); }
  static std::vector<std::string> Rows(int id, int columns) {
    std::vector<std::string> rows;
    CListCtrl* list = List(id);
    for (int row = 0; row < list->GetItemCount(); ++row) {
      std::string text = std::string(list->GetItemText(row, 0));
      for (int column = 1; column < columns; ++column) text += "|" + std::string(list->GetItemText(row, column));
      rows.push_back(text);
    }
    return rows;
  }

  MemoryFileStore store_;
  std::unique_ptr<AtelionUnderHost> module_;
};

TEST_F(FileDialogTest, AddsToTheCheckListUploadsOverAnotherCaseAndWritesTheListAtOk) {
  store_.files[kCheckListKey] = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Files><File>a&amp;b.doc</File>"
                                            "</Files>") + '\0';
  CString local;
  local.Format("%s\\Report.DOC", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome));
  const std::string content(2048, 'r');
  ASSERT_TRUE(CZylDataChannelCtrl::write_ZfcFile(local, content.data(), -1, 2048, 20100813, 93015, "文件", 0));
  driver_.ExpectDialog(Dlg::kTemplateId,
                       {ui::Call([] {
                          EXPECT_EQ(Rows(Dlg::kCheckListId, 1), std::vector<std::string>{"a&b.doc"});
                          List(Dlg::kFileListId)->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
                        }),
                        ui::RightClick(Dlg::kFileListId, win::UiItem::Row(2)),
                        ui::Press(Dlg::kUploadId),
                        ui::Call([] {
                          EXPECT_EQ(Rows(Dlg::kFileListId, 3),
                                    (std::vector<std::string>{"report.doc|2K|2010-08-13 09:30:15",
                                                              "a&b.doc|2048|2010-08-02 10:00:00",
                                                              "x.txt|1|2010-08-03 10:00:00"}));
                        }),
                        ui::Press(IDOK)});
  driver_.ExpectMenu(ui::MenuCommand(Dlg::kMenuAddToCheckList));
  driver_.ExpectOpenFile({std::string(local)});
  OpenFromTheTree();
  const std::vector<win::UiRecord> menus = driver_.Records(win::UiKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].answerText, "添加至需更新列表(&A)");
  EXPECT_EQ(store_.files[kCheckListKey],
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Files><File>a&amp;b.doc</File><File>x.txt</File>"
                        "</Files>") + '\0');
  EXPECT_EQ(store_.files["001001/001001S00001/Report.DOC"], content);
  ASSERT_EQ(module_->Operations(), std::vector<std::string>{"QryFileList"});
  EXPECT_EQ(module_->sent[0].body, "<Business><InfoSort><InfoSortID>001001S00001</InfoSortID></InfoSort></Business>");
}

TEST_F(FileDialogTest, OkWithoutChangesWritesNothing) {
  driver_.ExpectDialog(Dlg::kTemplateId, {ui::Call([] { EXPECT_EQ(Rows(Dlg::kCheckListId, 1).size(), 0u); }),
                                          ui::Press(IDOK)});
  OpenFromTheTree();
  EXPECT_EQ(store_.files.count(kCheckListKey), 0u);
}

}  // namespace
