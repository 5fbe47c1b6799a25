/*
 * Edits one user's job, level and remark within a group and saves them with a single request.
 * Setup supplies the route, both ids and the title, and the caller fills the public fields; both
 * belong before DoModal, because the exchange fills the controls from these members. OK reads the
 * controls back, sends the request and closes the dialog only on success.
 */
#include "users/ModGroupUserDlg.h"

#include "core/WorkroomRequest.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/msgbox.h"

namespace {

using namespace atelion;

constexpr char kGroupUserSaveFailed[] = "无法修改组用户附加信息:\n%s！";

win::DialogTemplate GroupMemberTemplate() {
  using namespace win::dlg;
  return {.caption = "组用户附加信息",
          .style = kDialogStyle,
          .cx = 220,
          .cy = 110,
          .items = {LText("", CModGroupUserDlg::kTitleId, 7, 7, 206, 8),
                    LText("身份：", kLabelId, 7, 25, 40, 8),
                    EditText(CModGroupUserDlg::kJobId, 50, 23, 160, 12, ES_AUTOHSCROLL),
                    LText("等级：", kLabelId, 7, 41, 40, 8),
                    EditText(CModGroupUserDlg::kLevelId, 50, 39, 160, 12, ES_AUTOHSCROLL),
                    LText("备注：", kLabelId, 7, 57, 40, 8),
                    EditText(CModGroupUserDlg::kRemarkId, 50, 55, 160, 24, ES_MULTILINE | ES_AUTOVSCROLL),
                    DefPushButton("确定", IDOK, 100, 88, 50, 14),
                    PushButton("取消", IDCANCEL, 160, 88, 50, 14)}};
}

}  // namespace

CModGroupUserDlg::CModGroupUserDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {}

void CModGroupUserDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, GroupMemberTemplate());
}

// The title is only displayed; the route addresses the request, and the two ids go into its body.
void CModGroupUserDlg::Setup(const CString& route, const CString& groupId, const CString& userId, const CString& title) {
  m_strRoute = route;
  m_strGroupID = groupId;
  m_strUserID = userId;
  m_strTitle = title;
}

void CModGroupUserDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kTitleId, m_strTitle);
  DDX_Text(pDX, kJobId, m_strJob);
  DDX_Text(pDX, kLevelId, m_nLevel);
  DDX_Text(pDX, kRemarkId, m_strRemark);
}

BOOL CModGroupUserDlg::OnInitDialog() { return CZylDialog::OnInitDialog(); }

void CModGroupUserDlg::OnOK() {
  // A failed exchange stops here, before a request is built.
  if (!UpdateData(TRUE)) return;
  // Trims the members that are sent; the boxes keep what was typed.
  m_strJob.Trim();
  m_strRemark.Trim();
  WorkroomRequest request("ModGroupUser");
  CQorNode* member = request.Body().AddNode("GroupUser");
  member->AddNode("GroupID", m_strGroupID);
  member->AddNode("UserID", m_strUserID);
  member->AddNode("Job", m_strJob);
  member->AddNode("Level", m_nLevel);
  member->AddNode("Remark", m_strRemark);
  if (!request.Send(m_strRoute)) {
    ShowMessage(kGroupUserSaveFailed, ReasonOrUnknown(request.Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    // The dialog stays open with the entries in place, so the user can try again. IDOK therefore
    // tells the caller that the request succeeded.
    return;
  }
  EndDialog(IDOK);
}
