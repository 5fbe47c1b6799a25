/*
 * Validates the two texts, registers the invitation with the server and closes only once the
 * server's answer holds the expected node. OnOK pulls the controls into the members through
 * DoDataExchange, trims them and hands over to Invite, which sends the request and reads the new
 * id. Invite passes its failure text back by reference, so OnOK alone talks to the user.
 */
#include "join/InviteUserDlg.h"

#include <charconv>

#include "core/WorkroomRecord.h"
#include "core/WorkroomRequest.h"
#include "win/ddx.h"
#include "win/msgbox.h"
#include "win/textfield.h"

namespace {

using namespace atelion;

constexpr char kNoUser[] = "请输入用户编号或者用户名！";
constexpr char kInviteFailed[] = "处理请求失败：\n%s！";
constexpr char kNoInvitationNode[] = "没有找到邀请加入节点！";
constexpr char kInviteOp[] = "邀请加入";

}  // namespace

CInviteUserDlg::CInviteUserDlg(CWnd* parent) : CZylDialog(kTemplateId, parent) {}

void CInviteUserDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kUserId, m_strUser);
  DDV_MaxChars(pDX, m_strUser, kUserLimit);
  DDX_Text(pDX, kDescriptionId, m_strDescription);
  DDV_MaxChars(pDX, m_strDescription, kDescriptionLimit);
}

void CInviteUserDlg::OnOK() {
  // UpdateData returns FALSE when a text breaks its DDV_MaxChars limit, and then nothing is sent.
  if (!UpdateData(TRUE)) return;
  m_strUser.Trim();
  m_strDescription.Trim();
  if (m_strUser.IsEmpty()) {
    ShowMessage("%s", kNoUser, kPromptCaption, MB_OK | MB_ICONWARNING);
    if (CWnd* box = GetDlgItem(kUserId)) box->SetFocus();
    return;
  }
  CString failure;
  if (!Invite(failure)) {
    ShowWarning(kInviteFailed, failure);
    return;
  }
  EndDialog(IDOK);
}

bool CInviteUserDlg::Invite(CString& failure) {
  const CString workroomId(win::FieldText(g_WorkroomRecord.WorkroomID).c_str());
  WorkroomRequest request("JoinWorkroom");
  CQorNode* join = request.Body().AddNode("JoinWorkroom");
  join->AddNode("WorkroomID", workroomId);
  join->AddNode("UserID", m_strUser);
  join->AddNode("Op", kInviteOp);
  join->AddNode("Remark", m_strDescription);
  if (!request.Send(workroomId)) {
    failure = request.Error();
    return false;
  }
  CQorNode* answer = nullptr;
  if (!request.Answer() || !request.Answer()->SelectSingleNode("JoinWorkroom", &answer) || !answer) {
    failure = kNoInvitationNode;
    return false;
  }
  const CString id = answer->GetValue("ID");
  // from_chars leaves its target untouched when the text does not begin with a number or the
  // number overflows, so this reset makes such an id 0 rather than one from an earlier attempt.
  m_nRequestID = 0;
  std::from_chars(id.GetString(), id.GetString() + id.GetLength(), m_nRequestID);
  return true;
}
