/*
 * Adds a category or modifies an existing one. Setup chooses the mode before the dialog runs;
 * OnInitDialog then fills the members, from the workroom record or through LoadSort, before the
 * base class puts them into the controls. OnOK reads the controls back and SaveSort sends
 * everything in one request, closing the dialog only on success. GetResult is meant for
 * afterwards, when a new category's code has replaced the placeholder. The storage mode and the
 * managers are kept in members outside the data exchange.
 */
#include "info/InfoSortDlg.h"

#include "core/ChooseHolder.h"
#include "core/DialogItems.h"
#include "core/WorkroomRecord.h"
#include "core/WorkroomRequest.h"
#include "win/combobox.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/dialog_items.h"
#include "win/edit.h"
#include "win/msgbox.h"
#include "win/textfield.h"

// The ids in each array must be consecutive and ascending: the ranges use only the first and last,
// and the handlers subtract the first to get an index from 0 to 2.
BEGIN_MESSAGE_MAP(CInfoSortDlg, CZylDialog)
ON_COMMAND_RANGE(CInfoSortDlg::kChooseManagerIds[0], CInfoSortDlg::kChooseManagerIds[2], &CInfoSortDlg::OnChooseManager)
ON_COMMAND_RANGE(CInfoSortDlg::kClearManagerIds[0], CInfoSortDlg::kClearManagerIds[2], &CInfoSortDlg::OnClearManager)
END_MESSAGE_MAP()

namespace {

using namespace atelion;

// Stands in the code box while adding, until the server's answer supplies the real code.
constexpr char kPendingCode[] = "待添加后返回";
constexpr char kEmptyName[] = "请输入信息分类名称！";
constexpr char kSortQueryFailed[] = "查询信息分类失败:\n%s";
constexpr char kSortSaveFailed[] = "%s信息分类失败:\n%s";
constexpr char kNoSortNode[] = "无法找到信息分类节点！";
constexpr char kNoStoredByNode[] = "无法找到存储方式节点！";
constexpr char kBadStoredBy[] = "存储方式错误！";
constexpr char kNoBriefNode[] = "无法找到信息分类描述节点！";
constexpr char kNoNewCodeNode[] = "无法获取信息分类代码节点！";

// The storage modes in the list's order, and the code each is sent as.
struct StorageMode {
  const char* entry;
  const char* code;
};
// A position in this table is also the combo box's selection and the value of m_nStoredBy. The "T"
// entry must stay last, because kTableStorage is computed as the final index.
constexpr StorageMode kStorageModes[] = {{"不按时间存储", "0"}, {"按年存储", "Y"},     {"按月存储", "M"},
                                         {"按季度存储", "Q"},   {"不存储任何信息", "N"}, {"指定表存储", "T"}};
// Both name arrays run parallel to m_managers: element 0 belongs to the first manager, and so on.
constexpr const char* kManagerIdElements[] = {"Manager1UserID", "Manager2UserID", "Manager3UserID"};
constexpr const char* kManagerAccountElements[] = {"Manager1Account", "Manager2Account", "Manager3Account"};

constexpr int kStorageModeCount = static_cast<int>(std::size(kStorageModes));
// With the six entries above this is 5.
constexpr int kTableStorage = kStorageModeCount - 1;

// Finds the table position of a code from the server: "M" gives 2. An unknown code gives -1, which
// ReadSort must refuse before it is used as an index.
int StorageIndexOf(const CString& code) {
  for (int index = 0; index < kStorageModeCount; ++index)
    if (code == kStorageModes[index].code) return index;
  return -1;
}

win::DialogTemplate InfoSortTemplate() {
  using namespace win::dlg;
  using Dlg = CInfoSortDlg;
  std::vector<std::string> storageEntries;
  // Taking the entries from kStorageModes keeps the combo box in the same order as m_nStoredBy.
  for (const StorageMode& mode : kStorageModes) storageEntries.emplace_back(mode.entry);
  // The hidden check boxes have to stay in the template, since DoDataExchange moves their members
  // through them. In this way options the user cannot see return to the server with the values
  // that were loaded.
  return {.caption = "信息分类",
          .style = kDialogStyle,
          .cx = 320,
          .cy = 250,
          .items = {LText("代码：", kLabelId, 7, 9, 40, 8),
                    EditText(Dlg::kCodeId, 50, 7, 110, 12, ES_READONLY | ES_AUTOHSCROLL),
                    LText("上级：", kLabelId, 165, 9, 30, 8),
                    EditText(Dlg::kParentNameId, 195, 7, 118, 12, ES_READONLY | ES_AUTOHSCROLL),
                    LText("名称：", kLabelId, 7, 25, 40, 8),
                    EditText(Dlg::kNameId, 50, 23, 263, 12, ES_AUTOHSCROLL),
                    LText("简介：", kLabelId, 7, 41, 40, 8),
                    EditText(Dlg::kBriefId, 50, 39, 263, 30, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL),
                    LText("指定表名：", kLabelId, 7, 75, 40, 8, WS_DISABLED),
                    EditText(Dlg::kTableNameId, 50, 73, 110, 12, ES_AUTOHSCROLL | WS_DISABLED),
                    LText("存储方式：", kLabelId, 165, 75, 40, 8),
                    ComboBox(Dlg::kStoredById, 205, 73, 108, 80, CBS_DROPDOWNLIST | WS_VSCROLL, storageEntries),
                    LText("注意，该项确定后将不能够再修改！", kLabelId, 165, 89, 148, 8),
                    GroupBox("选项", kLabelId, 7, 100, 150, 95),
                    Hidden(AutoCheckBox("公共访问", Dlg::kPublicId, 12, 110, 140, 10)),
                    Hidden(AutoCheckBox("必须审查才能发布", Dlg::kMustCheckId, 12, 110, 140, 10)),
                    AutoCheckBox("信息可由他人回复", Dlg::kCanRevertId, 12, 112, 140, 10),
                    Hidden(AutoCheckBox("可存储文件", Dlg::kCanSaveFileId, 12, 124, 140, 10)),
                    Hidden(AutoCheckBox("存储文件到文件系统", Dlg::kSaveToFsId, 12, 124, 140, 10, WS_DISABLED)),
                    Hidden(AutoCheckBox("可有子分类", Dlg::kCanHasChildId, 12, 124, 140, 10)),
                    AutoCheckBox("隐藏，浏览时将不可见", Dlg::kHiddenId, 12, 126, 140, 10),
                    Hidden(AutoCheckBox("疑难解答分类", Dlg::kFaqId, 12, 140, 140, 10)),
                    AutoCheckBox("新信息自动通知指定用户或组", Dlg::kAutoNotifyId, 12, 140, 140, 10),
                    GroupBox("管理员", kLabelId, 163, 100, 150, 70),
                    LText("1、", kLabelId, 168, 112, 12, 8),
                    EditText(Dlg::kManagerBoxIds[0], 180, 110, 80, 12, ES_READONLY | ES_AUTOHSCROLL),
                    PushButton("...", Dlg::kChooseManagerIds[0], 263, 110, 20, 12),
                    PushButton("清除", Dlg::kClearManagerIds[0], 286, 110, 22, 12),
                    LText("2、", kLabelId, 168, 130, 12, 8),
                    EditText(Dlg::kManagerBoxIds[1], 180, 128, 80, 12, ES_READONLY | ES_AUTOHSCROLL),
                    PushButton("...", Dlg::kChooseManagerIds[1], 263, 128, 20, 12),
                    PushButton("清除", Dlg::kClearManagerIds[1], 286, 128, 22, 12),
                    LText("3、", kLabelId, 168, 148, 12, 8),
                    EditText(Dlg::kManagerBoxIds[2], 180, 146, 80, 12, ES_READONLY | ES_AUTOHSCROLL),
                    PushButton("...", Dlg::kChooseManagerIds[2], 263, 146, 20, 12),
                    PushButton("清除", Dlg::kClearManagerIds[2], 286, 146, 22, 12),
                    LText("主页：", kLabelId, 7, 205, 40, 8),
                    EditText(Dlg::kHomePageId, 50, 203, 263, 12, ES_AUTOHSCROLL),
                    DefPushButton("确定", IDOK, 200, 229, 50, 14),
                    PushButton("取消", IDCANCEL, 263, 229, 50, 14)}};
}

}  // namespace

CInfoSortDlg::CInfoSortDlg() : CZylDialog(kTemplateId, nullptr), m_strCode(kPendingCode) {}

void CInfoSortDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, InfoSortTemplate());
}

void CInfoSortDlg::Setup(Mode mode, const CString& shownText, const CString& parentId, const CString& code) {
  m_nMode = mode;
  // When adding, the code argument is ignored and the placeholder from the constructor remains.
  if (mode == kModeModify) m_strCode = code;
  m_strParentName = shownText;
  m_strParentID = parentId;
}

// After a successful OK the name is the trimmed one, and for an added category the code is the one
// the server assigned.
void CInfoSortDlg::GetResult(CString& code, CString& name) const {
  code = m_strCode;
  name = m_strName;
}

// The storage combo box and the manager boxes are absent here: OnInitDialog fills them, and
// SaveSort takes their values from m_nStoredBy and m_managers.
void CInfoSortDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kCodeId, m_strCode);
  DDX_Text(pDX, kParentNameId, m_strParentName);
  DDX_Text(pDX, kNameId, m_strName);
  DDX_Text(pDX, kBriefId, m_strBrief);
  DDX_Text(pDX, kTableNameId, m_strTableName);
  DDX_Check(pDX, kPublicId, m_bPublic);
  DDX_Check(pDX, kMustCheckId, m_bMustCheck);
  DDX_Check(pDX, kCanRevertId, m_bCanRevert);
  DDX_Check(pDX, kCanSaveFileId, m_bCanSaveFile);
  DDX_Check(pDX, kSaveToFsId, m_bSaveToFS);
  DDX_Check(pDX, kCanHasChildId, m_bCanHasChild);
  DDX_Check(pDX, kHiddenId, m_bHidden);
  DDX_Check(pDX, kFaqId, m_bFaq);
  DDX_Check(pDX, kAutoNotifyId, m_bAutoNotify);
  DDX_Text(pDX, kHomePageId, m_strHomePage);
}

BOOL CInfoSortDlg::OnInitDialog() {
  CString failure;
  bool loaded = true;
  // Both branches fill the members before the base class's OnInitDialog, whose data exchange
  // copies them into the controls. Loading later would leave the controls with the old values.
  if (m_nMode == kModeAdd) {
    // A new category always uses table storage with the workroom's own table name; both controls
    // are disabled, so the user cannot alter either.
    m_nStoredBy = kTableStorage;
    m_strTableName = win::FieldText(g_WorkroomRecord.TableName).c_str();
  } else if (!(loaded = LoadSort(&failure))) {
    ShowWarning(kSortQueryFailed, failure);
  }
  const BOOL result = CZylDialog::OnInitDialog();
  // The base initialisation has run even after a failed load; the dialog then closes without
  // filling the remaining controls.
  if (!loaded) {
    EndDialog(IDCANCEL);
    return result;
  }
  if (CWnd* storage = GetDlgItem(kStoredById)) {
    // The selection can be set only now that the control exists. It is for display: the box is
    // disabled at once, and saving uses m_nStoredBy.
    storage->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(m_nStoredBy));
    storage->EnableWindow(FALSE);
  }
  // Only the accounts are shown; the ids stay in m_managers for SaveSort.
  for (int index = 0; index < 3; ++index) SetDlgItemText(kManagerBoxIds[index], m_managers[index].account);
  return result;
}

bool CInfoSortDlg::LoadSort(CString* error) {
  WorkroomRequest request("QryInfoSort");
  request.Body().AddMultiLevelNode("InfoSort/InfoSortID", m_strCode);
  // The category's own code serves as the route as well as the key of the query.
  if (!request.Send(m_strCode)) {
    *error = request.Error();
    return false;
  }
  CQorNode* sort = nullptr;
  // A missing answer, a missing node and a null node all end in the same message.
  if (!request.Answer() || !request.Answer()->SelectSingleNode("InfoSort", &sort) || !sort) {
    *error = kNoSortNode;
    return false;
  }
  return ReadSort(*sort, error);
}

bool CInfoSortDlg::ReadSort(const CQorNode& sort, CString* error) {
  // One row per element that must be present, with its own message for when it is not. Each row
  // sets either option or text and leaves the other null, which decides whether the value is read
  // as a flag or copied.
  const struct {
    const char* element;
    const char* missing;
    BOOL* option;
    CString* text;
  } required[] = {{"Name", "无法找到信息分类名称节点！", nullptr, &m_strName},
                  {"IsPublic", "无法找到是否公共访问节点！", &m_bPublic, nullptr},
                  {"MustCheckup", "无法找到是否必须审查节点！", &m_bMustCheck, nullptr},
                  {"CanRevert", "无法找到是否可回复节点！", &m_bCanRevert, nullptr},
                  {"CanSaveFile", "无法找到是否可保存文件节点！", &m_bCanSaveFile, nullptr},
                  {"SaveToFS", "无法找到是否保存到文件系统节点！", &m_bSaveToFS, nullptr},
                  {"CanHasChild", "无法找到是否可以有子分类节点！", &m_bCanHasChild, nullptr},
                  {"IsHidden", "无法找到是否隐藏节点！", &m_bHidden, nullptr}};
  for (const auto& field : required) {
    CString text;
    // The first absent element ends the load. Members read before it keep their new values, which
    // does no harm because OnInitDialog then closes the dialog.
    if (!sort.GetValue(field.element, text)) {
      *error = field.missing;
      return false;
    }
    if (field.option) *field.option = IsFlagTrue(text);
    if (field.text) *field.text = text;
  }
  // From here to the home page the elements are read without a presence check, so their absence
  // does not fail the load.
  m_bFaq = IsFlagTrue(sort.GetValue("IsFaq"));
  m_bAutoNotify = IsFlagTrue(sort.GetValue("IsAutoNotify"));
  for (int index = 0; index < 3; ++index)
    m_managers[index] = {sort.GetValue(kManagerIdElements[index]), sort.GetValue(kManagerAccountElements[index])};
  m_strTableName = sort.GetValue("TableName");
  m_strHomePage = sort.GetValue("HomePage");
  CString storedBy;
  if (!sort.GetValue("StoredBy", storedBy)) {
    *error = kNoStoredByNode;
    return false;
  }
  // "Q" becomes 3, while a code outside the table becomes -1 and fails the load. This check keeps
  // m_nStoredBy a valid index for SaveSort.
  m_nStoredBy = StorageIndexOf(storedBy);
  if (m_nStoredBy < 0) {
    *error = kBadStoredBy;
    return false;
  }
  if (!sort.GetValue("Brief", m_strBrief)) {
    *error = kNoBriefNode;
    return false;
  }
  return true;
}

void CInfoSortDlg::OnOK() {
  // If the exchange fails, the dialog stays open and nothing is sent.
  if (!UpdateData(TRUE)) return;
  // Trimming comes before the test, so a name of blanks only is refused. The trimmed text is also
  // what is sent and what GetResult returns.
  m_strName.Trim();
  if (m_strName.IsEmpty()) {
    RefuseEntry(*this, kEmptyName, kNameId);
    return;
  }
  CString failure;
  // A failed save leaves the dialog open with the entries intact, so the user can correct them or
  // try again.
  if (!SaveSort(&failure)) {
    CString text;
    text.Format(kSortSaveFailed, m_nMode == kModeAdd ? "添加" : "修改", ReasonOrUnknown(failure).GetString());
    ::MessageBoxA(m_hWnd, text, kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  EndDialog(IDOK);
}

// Both modes send the same elements; they differ in the request's name and in whether the answer
// is read. When adding, InfoSortID still carries the placeholder.
bool CInfoSortDlg::SaveSort(CString* error) {
  const bool adding = m_nMode == kModeAdd;
  WorkroomRequest request(adding ? "AddInfoSort" : "ModInfoSort");
  CQorNode* sort = request.Body().AddNode("InfoSort");
  sort->AddNode("InfoSortID", m_strCode);
  sort->AddNode("Name", m_strName);
  sort->AddNode("ParentSortID", m_strParentID);
  const struct {
    const char* element;
    BOOL value;
  } options[] = {{"IsPublic", m_bPublic},       {"MustCheckup", m_bMustCheck}, {"CanRevert", m_bCanRevert},
                 {"CanSaveFile", m_bCanSaveFile}, {"SaveToFS", m_bSaveToFS},     {"CanHasChild", m_bCanHasChild},
                 {"IsHidden", m_bHidden},       {"IsFaq", m_bFaq},             {"IsAutoNotify", m_bAutoNotify}};
  for (const auto& option : options) sort->AddNode(option.element, FlagText(option.value != FALSE));
  sort->AddNode("Brief", m_strBrief);
  sort->AddNode("TableName", m_strTableName);
  // The index is in range here: OnInitDialog set it to kTableStorage, or ReadSort accepted it.
  sort->AddNode("StoredBy", kStorageModes[m_nStoredBy].code);
  // Only ids are sent; the accounts serve the display.
  for (int index = 0; index < 3; ++index) sort->AddNode(kManagerIdElements[index], m_managers[index].id);
  sort->AddNode("HomePage", m_strHomePage);
  if (!request.Send(RouteId())) {
    *error = request.Error();
    return false;
  }
  // A modification keeps its code, so nothing further is needed from the answer.
  if (!adding) return true;
  CString code;
  // An empty code counts as missing, since GetResult would otherwise hand the caller a category
  // without a code.
  if (!request.Answer() || !request.Answer()->GetValue("InfoSort/InfoSortID", code) || code.IsEmpty()) {
    *error = kNoNewCodeNode;
    return false;
  }
  m_strCode = code;
  // Keeps the box equal to the member, because DoDataExchange reads m_strCode back from it.
  SetDlgItemText(kCodeId, m_strCode);
  return true;
}

void CInfoSortDlg::OnChooseManager(UINT id) {
  // The third button's id less the first gives 2, the index of the third manager.
  const int index = static_cast<int>(id) - kChooseManagerIds[0];
  const std::optional<ChosenHolder> chosen = ChooseHolder(RouteOf(RouteId()), ChooseKind::kUsers);
  if (!chosen) return;
  // The id is kept for SaveSort and the account for the box. The server learns of the choice only
  // when OK is pressed; a cancelled chooser leaves the previous manager.
  m_managers[index] = {chosen->id, chosen->account};
  SetDlgItemText(kManagerBoxIds[index], chosen->account);
}

void CInfoSortDlg::OnClearManager(UINT id) {
  const int index = static_cast<int>(id) - kClearManagerIds[0];
  // Clears the id together with the account. SaveSort still sends this manager's element, now with
  // an empty id.
  m_managers[index] = {};
  SetDlgItemText(kManagerBoxIds[index], "");
}
