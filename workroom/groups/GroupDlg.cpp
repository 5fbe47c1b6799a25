/*
 * Builds the group form in code and runs it as a modal add-or-edit dialog against the server.
 * Setup must come before DoModal, since OnInitDialog reads the mode and id to decide whether
 * LoadGroup queries the server. The members are the shared state: LoadGroup fills them,
 * DoDataExchange moves them to and from the controls, and SaveGroup sends them. OnOK ends the
 * dialog only after SaveGroup succeeds, so GetResult is meaningful only after IDOK.
 */
#include "groups/GroupDlg.h"

#include "core/DialogItems.h"
#include "core/WorkroomRequest.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/msgbox.h"

namespace {

using namespace atelion;

constexpr char kEmptyNameText[] = "请输入组名称！";
constexpr char kGroupQueryFailed[] = "无法查询组信息:\n%s！";
constexpr char kNoGroupNode[] = "无法找到组节点！";
constexpr char kNoGroupNameNode[] = "无法找到组名称节点！";
constexpr char kNoDescNode[] = "无法找到组描述节点！";
constexpr char kNoGroupIdNode[] = "无法找到组代码节点！";
constexpr char kSaveFailedFormat[] = "%s组失败，%s！";
constexpr char kGroupUnknownErrorMark[] = "未知的错误！";

// The two hidden check boxes must stay in the template: DDX_Check needs a control for each, and
// the flags travel through them from LoadGroup to SaveGroup.
win::DialogTemplate GroupTemplate() {
  using namespace win::dlg;
  return {.caption = "组",
          .style = kDialogStyle,
          .cx = 250,
          .cy = 150,
          .items = {LText("代码：", kLabelId, 7, 9, 40, 8),
                    EditText(CGroupDlg::kCodeId, 50, 7, 190, 12, ES_READONLY | ES_AUTOHSCROLL),
                    LText("上级组：", kLabelId, 7, 25, 40, 8),
                    EditText(CGroupDlg::kParentPathId, 50, 23, 190, 12, ES_READONLY | ES_AUTOHSCROLL),
                    LText("名称：", kLabelId, 7, 41, 40, 8),
                    EditText(CGroupDlg::kNameId, 50, 39, 190, 12, ES_AUTOHSCROLL),
                    LText("别名：", kLabelId, 7, 57, 40, 8),
                    EditText(CGroupDlg::kAliasId, 50, 55, 190, 12, ES_AUTOHSCROLL),
                    LText("备注：", kLabelId, 7, 73, 40, 8),
                    EditText(CGroupDlg::kDescriptionId, 50, 71, 190, 30, ES_MULTILINE | ES_AUTOVSCROLL),
                    // The two flags are kept as the server has them, never offered.
                    Hidden(AutoCheckBox("分类组，一个用户将唯一地属于一个分类组", CGroupDlg::kSortGroupId, 50, 105, 190, 10)),
                    Hidden(AutoCheckBox("工作室组", CGroupDlg::kWorkroomGroupId, 50, 117, 190, 10)),
                    DefPushButton("确定", IDOK, 130, 131, 50, 14),
                    PushButton("取消", IDCANCEL, 190, 131, 50, 14)}};
}

}  // namespace

CGroupDlg::CGroupDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {}

void CGroupDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, GroupTemplate());
}

// An add leaves groupId empty, so the code box is blank and SaveGroup later puts the new id into
// m_strGroupID. m_strCode is a separate copy that only feeds the read-only box.
void CGroupDlg::Setup(Mode mode, const CString& path, const CString& parentGroupId, const CString& groupId) {
  m_nMode = mode;
  m_strParentPath = path;
  m_strParentGroupID = parentGroupId;
  m_strGroupID = groupId;
  m_strCode = groupId;
}

// Each length check directly follows the DDX_Text of its own field, because a failing DDV call
// returns the focus to the control exchanged last.
void CGroupDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kCodeId, m_strCode);
  DDX_Text(pDX, kParentPathId, m_strParentPath);
  DDX_Text(pDX, kNameId, m_strName);
  DDV_MaxChars(pDX, m_strName, kNameLimit);
  DDX_Text(pDX, kAliasId, m_strAlias);
  DDX_Text(pDX, kDescriptionId, m_strDescription);
  DDV_MaxChars(pDX, m_strDescription, kDescriptionLimit);
  DDX_Check(pDX, kSortGroupId, m_bSortGroup);
  DDX_Check(pDX, kWorkroomGroupId, m_bWorkroomGroup);
}

BOOL CGroupDlg::OnInitDialog() {
  // Loading comes before the base call because that call copies the members into the controls;
  // values loaded afterwards would not show.
  const Load load = m_nMode == kModeModify ? LoadGroup() : Load::kLoaded;
  const BOOL result = CZylDialog::OnInitDialog();
  if (load == Load::kCallFailed) {
    // DoModal then returns IDCANCEL, so the caller leaves its tree as it was.
    EndDialog(IDCANCEL);
  } else if (load == Load::kIncomplete) {
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
  }
  return result;
}

CGroupDlg::Load CGroupDlg::LoadGroup() {
  WorkroomRequest request("QryGroup");
  request.Body().AddMultiLevelNode("Group/GroupID", m_strGroupID);
  if (!request.Send(m_strGroupID)) {
    ShowMessage(kGroupQueryFailed, ReasonOrUnknown(request.Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    return Load::kCallFailed;
  }
  CQorNode* group = nullptr;
  if (!request.Answer() || !request.Answer()->SelectSingleNode("Group", &group) || !group) {
    ::MessageBoxA(nullptr, kNoGroupNode, kPromptCaption, MB_OK | MB_ICONWARNING);
    return Load::kIncomplete;
  }
  if (!group->GetValue("Name", m_strName)) {
    ::MessageBoxA(nullptr, kNoGroupNameNode, kPromptCaption, MB_OK | MB_ICONWARNING);
    return Load::kIncomplete;
  }
  if (!group->GetValue("Desc", m_strDescription)) {
    ::MessageBoxA(nullptr, kNoDescNode, kPromptCaption, MB_OK | MB_ICONWARNING);
    return Load::kIncomplete;
  }
  // The alias and the two flags are read without a check: an answer that lacks them still counts
  // as loaded.
  m_strAlias = group->GetValue("Alias");
  m_bSortGroup = IsFlagTrue(group->GetValue("IsSortGroup"));
  m_bWorkroomGroup = IsFlagTrue(group->GetValue("IsWorkroom"));
  return Load::kLoaded;
}

void CGroupDlg::OnOK() {
  // UpdateData fails when a text is over its limit; the dialog then stays open with the entry
  // intact.
  if (!UpdateData(TRUE)) return;
  // Trimming comes first so that a name of blanks counts as empty and is refused. The base OnOK is
  // not called, as it would read the untrimmed text back into m_strName.
  m_strName.Trim();
  if (m_strName.IsEmpty()) {
    RefuseEntry(*this, kEmptyNameText, kNameId);
    return;
  }
  if (SaveGroup()) EndDialog(IDOK);
}

bool CGroupDlg::SaveGroup() {
  const bool adding = m_nMode == kModeAdd;
  WorkroomRequest request(adding ? "AddGroup" : "ModGroup");
  CQorNode* group = request.Body().AddNode("Group");
  group->AddNode("Name", m_strName);
  group->AddNode("Desc", m_strDescription);
  // An add names the parent, a modification the group itself; Send below gets the same id.
  group->AddNode(adding ? "SupGroupID" : "GroupID", adding ? m_strParentGroupID : m_strGroupID);
  group->AddNode("Alias", m_strAlias);
  group->AddNode("IsSortGroup", FlagText(m_bSortGroup));
  group->AddNode("IsWorkroom", FlagText(m_bWorkroomGroup));
  // An empty failure text means success, so a failed send without a reason must get the substitute
  // text. An add also needs the new id, which GetValue writes straight into m_strGroupID for
  // GetResult.
  CString failure;
  if (!request.Send(adding ? m_strParentGroupID : m_strGroupID))
    failure = request.Error().IsEmpty() ? CString(kGroupUnknownErrorMark) : request.Error();
  else if (adding && (!request.Answer() || !request.Answer()->GetValue("Group/GroupID", m_strGroupID)))
    failure = kNoGroupIdNode;
  if (failure.IsEmpty()) return true;
  CString text;
  text.Format(kSaveFailedFormat, adding ? "添加" : "修改", failure.GetString());
  ::MessageBoxA(m_hWnd, text, kPromptCaption, MB_OK | MB_ICONWARNING);
  return false;
}
