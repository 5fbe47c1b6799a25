/*
 * Fills a drop-down list with the workrooms open to applications and hands back the one the user
 * picks. The caller sets the route before running the dialog; OnInitDialog then queries the server
 * through ListWorkrooms, and OnOK copies the choice into the members behind the accessors. The ids
 * are kept beside the list in m_workroomIds and tied to it by item data.
 */
#include "join/JoinWorkroomDlg.h"

#include "core/WorkroomRequest.h"
#include "join/JoinWorkroomItem.h"
#include "win/ddx.h"
#include "win/msgbox.h"

namespace {

using namespace atelion;

constexpr char kServerListFailed[] = "无法查询网上营业部服务器列表:\n%s";
constexpr char kNoneChosen[] = "请选择要申请加入的营业部或工作室！";

}  // namespace

CJoinWorkroomDlg::CJoinWorkroomDlg(CWnd* parent) : CZylDialog(kTemplateId, parent) {}

void CJoinWorkroomDlg::SetRoute(const CString& route) {
  m_strRoute = route;
  // The flag tells a route that was never given from an empty one; while it is false ListWorkrooms
  // sends nothing.
  m_bRouteSet = true;
}

CString CJoinWorkroomDlg::ApplicationRemark() const {
  return atelion::ApplicationRemark(m_nChannel != 0, m_nVip != 0, m_strRemark);
}

void CJoinWorkroomDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kWorkroomListId, m_WorkroomList);
  DDX_Text(pDX, kRemarkId, m_strRemark);
  DDV_MaxChars(pDX, m_strRemark, kRemarkLimit);
  DDX_Check(pDX, kChannelId, m_nChannel);
  DDX_Check(pDX, kVipId, m_nVip);
}

BOOL CJoinWorkroomDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  // Comes after the base class call because DDX_Control binds the list control to its window
  // during the dialog's first data exchange.
  ListWorkrooms();
  return result;
}

void CJoinWorkroomDlg::ListWorkrooms() {
  m_workroomIds.clear();
  if (!m_bRouteSet) return;
  WorkroomRequest request("Workroom!QueryList");
  {
    WaitCursor wait;
    if (!request.Send(m_strRoute)) {
      ShowMessage(kServerListFailed, request.Error(), kPromptCaption, MB_OK | MB_ICONWARNING);
      return;
    }
  }
  CNodeList workrooms;
  if (CQorNode* answer = request.Answer()) answer->SelectNodes("Workrooms/Workroom", &workrooms);
  for (POSITION position = workrooms.GetHeadPosition(); position;) {
    const CQorNode& workroom = *workrooms.GetNext(position);
    if (!IsFlagTrue(workroom.GetValue("AllowJoin"))) continue;
    const int item = m_WorkroomList.AddString(workroom.GetValue("Name"));
    if (item < 0) continue;
    // The size is taken before the push_back, so it is the index of the id about to be added. A
    // workroom that the list refused gets no id either.
    m_WorkroomList.SetItemData(item, m_workroomIds.size());
    m_workroomIds.push_back(workroom.GetValue("WorkroomID"));
  }
  if (m_WorkroomList.GetCount() > 0) m_WorkroomList.SetCurSel(0);
}

void CJoinWorkroomDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  const int item = m_WorkroomList.GetCurSel();
  if (item < 0) {
    ShowMessage("%s", kNoneChosen, kPromptCaption, MB_OK | MB_ICONWARNING);
    m_WorkroomList.SetFocus();
    return;
  }
  m_strWorkroomID = m_workroomIds[m_WorkroomList.GetItemData(item)];
  m_WorkroomList.GetLBText(item, m_strWorkroomName);
  EndDialog(IDOK);
}
