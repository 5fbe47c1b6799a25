/*
 * Takes one service through a modal dialog: SetService fixes the mode and ids before the dialog
 * opens, OnInitDialog loads the service when modifying and fills the boxes, and OnOK reads them
 * back, checks them and sends the request. Most values live in m_fields; the two check boxes and
 * the limit group's text have members of their own, so Load and OnOK convert the check values.
 * OnOK closes the dialog only after a successful send, so a refused entry or a failed request
 * leaves the input there to correct.
 */
#include "services/ServiceDlg.h"

#include "core/ChooseHolder.h"
#include "core/WorkroomRequest.h"
#include "win/ddx.h"
#include "win/msgbox.h"

BEGIN_MESSAGE_MAP(CServiceDlg, CZylDialog)
ON_COMMAND(CServiceDlg::kChooseLimitGroupId, &CServiceDlg::OnChooseLimitGroup)
ON_COMMAND(CServiceDlg::kClearLimitGroupId, &CServiceDlg::OnClearLimitGroup)
END_MESSAGE_MAP()

namespace {

constexpr char kServiceQueryFailed[] = "无法查询服务详细信息:\n%s";
constexpr char kNoServiceNode[] = "无法找到服务节点！";

}  // namespace

CServiceDlg::CServiceDlg(CWnd* parent) : CZylDialog(kTemplateId, parent) {}

void CServiceDlg::SetService(bool addMode, const CString& workroomId, const CString& serviceId) {
  if (m_bSet) return;
  m_bSet = true;
  m_bAddMode = addMode;
  m_strWorkroomID = workroomId;
  // In add mode the id passed in is ignored and the code box starts empty.
  if (!addMode) m_fields.serviceId = serviceId;
}

void CServiceDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Text(pDX, atelion::kServiceIdBox, m_fields.serviceId);
  DDX_Text(pDX, atelion::kServiceNameBox, m_fields.name);
  DDX_Control(pDX, kTypeListId, m_TypeList);
  DDX_CBString(pDX, kTypeListId, m_fields.type);
  DDX_Text(pDX, kLevelId, m_fields.level);
  DDX_Text(pDX, kIpId, m_fields.ip);
  DDX_Text(pDX, atelion::kServicePortBox, m_fields.port);
  DDX_Text(pDX, atelion::kServicePasswordBox, m_fields.password);
  DDX_Text(pDX, kConfirmId, m_fields.confirm);
  DDX_Text(pDX, kReservedId, m_fields.reserved);
  // Display text only: the group's id after loading, its name after choosing. The id that is sent
  // stays in m_fields.limitGroupId.
  DDX_Text(pDX, kLimitGroupId, m_strLimitGroupShown);
  DDX_Check(pDX, kReplyToClientId, m_nReplyToClient);
  DDX_Check(pDX, kStaticIpId, m_nStaticIp);
}

BOOL CServiceDlg::OnInitDialog() {
  // Loading comes first so that the exchange shows the loaded values. After a failure the
  // initialization still runs to its end, and EndDialog below then makes DoModal return IDCANCEL.
  const bool loaded = m_bAddMode || Load();
  if (m_fields.type.IsEmpty()) m_fields.type = kServiceType;
  const BOOL result = CZylDialog::OnInitDialog();
  m_TypeList.AddString(kServiceType);
  // Exchanges again now that the combo box has its entry, so that the type can be selected in it.
  UpdateData(FALSE);
  if (!m_bAddMode) {
    if (CWnd* code = GetDlgItem(atelion::kServiceIdBox)) code->EnableWindow(FALSE);
  }
  if (!loaded) EndDialog(IDCANCEL);
  return result;
}

bool CServiceDlg::Load() {
  atelion::WaitCursor wait;
  atelion::WorkroomRequest request("Service!Query");
  request.Body().AddMultiLevelNode("Service/ServiceID", m_fields.serviceId);
  CQorNode* service = nullptr;
  const bool sent = request.Send(m_strWorkroomID);
  if (sent && request.Answer() && request.Answer()->SelectSingleNode("Service", &service) && service) {
    // The assignment below replaces the whole struct, so the requested id is kept and put back: a
    // modification names the service that was asked for, whatever ServiceID the answer carries.
    const CString serviceId = m_fields.serviceId;
    m_fields = atelion::ServiceFieldsOf(*service, m_storedPassword);
    m_fields.serviceId = serviceId;
    m_nReplyToClient = m_fields.replyToClient ? 1 : 0;
    m_nStaticIp = m_fields.isStaticIp ? 1 : 0;
    m_strLimitGroupShown = m_fields.limitGroupId;
    m_strSetInfoSortID = service->GetValue("SetInfoSortID");
    return true;
  }
  atelion::ShowMessage(kServiceQueryFailed, sent ? CString(kNoServiceNode) : atelion::ReasonOrUnknown(request.Error()),
                       atelion::kPromptCaption, MB_OK | MB_ICONWARNING);
  return false;
}

void CServiceDlg::OnChooseLimitGroup() {
  const std::optional<atelion::ChosenHolder> chosen =
      atelion::ChooseHolder(atelion::RouteOf(m_strWorkroomID), atelion::ChooseKind::kGroups);
  if (!chosen) return;
  m_fields.limitGroupId = chosen->id;
  SetDlgItemText(kLimitGroupId, chosen->name);
}

void CServiceDlg::OnClearLimitGroup() {
  m_fields.limitGroupId.Empty();
  SetDlgItemText(kLimitGroupId, "");
}

void CServiceDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_fields.replyToClient = m_nReplyToClient != 0;
  m_fields.isStaticIp = m_nStaticIp != 0;
  if (const std::optional<atelion::ServiceFault> fault = atelion::CheckService(m_fields, m_bAddMode)) {
    atelion::ShowMessage("%s", fault->text, atelion::kPromptCaption, MB_OK | MB_ICONWARNING);
    if (CWnd* box = GetDlgItem(fault->box)) box->SetFocus();
    return;
  }
  atelion::WorkroomRequest request(m_bAddMode ? "Service!Insert" : "Service!Modify");
  atelion::AddServiceElements(*request.Body().AddNode("Service"), m_fields,
                              atelion::PasswordToSend(m_fields, m_bAddMode, m_storedPassword), m_strWorkroomID);
  if (!request.Send(m_strWorkroomID)) {
    CString format;
    // Formatted twice: this pass fills in the verb and turns "%%s" into "%s", giving "无法添加服务:\n%s"
    // in add mode, and ShowMessage then fills in the reason.
    format.Format("无法%s服务:\n%%s", m_bAddMode ? "添加" : "修改");
    atelion::ShowMessage(format, atelion::ReasonOrUnknown(request.Error()), atelion::kPromptCaption,
                         MB_OK | MB_ICONWARNING);
    return;
  }
  // The caller reads Fields() after the dialog has closed, so the typed passwords are emptied
  // first.
  m_fields.password.Empty();
  m_fields.confirm.Empty();
  EndDialog(IDOK);
}
