/*
 * Asks the server for places of one kind and lets the user choose one from the reply. OnInitDialog
 * puts the query on the session's queue; the list fills later, when OnAnswer parses the reply and
 * ShowPlaces turns it into rows. The row of a place carries a pointer into m_places, which OnOK
 * follows to copy out the id and name. Failures, whether in sending or in the answer, end up as
 * text in the session's notice queue.
 */
#include "dialogs/FindDepDlg.h"

#include <memory>
#include <utility>

#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "session/KivNetSession.h"
#include "ticklon/ZuZavuNode.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/dialog.h"
#include "win/msgbox.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylQorClient.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;
using murmelo::Word;

namespace {

constexpr char kFindDepCaption[] = "所有开放的营业部";
constexpr char kQueryOperation[] = "Workroom!QueryList";
constexpr char kPlacesPath[] = "Workrooms/Workroom";

win::DialogTemplate FindDepTemplate() {
  return {.caption = kFindDepCaption,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 180,
          .cy = 160,
          .items = {win::dlg::ListBox(CFindDepDlg::kPlaceListId, 7, 7, 166, 126, WS_VSCROLL),
                    win::dlg::DefPushButton("确定", IDOK, 66, 140, 50, 14),
                    win::dlg::PushButton("取消", IDCANCEL, 123, 140, 50, 14)}};
}

CString BoxTitle() { return Word("Kiv提示"); }

}  // namespace

std::optional<std::vector<OpenPlace>> ReadOpenPlaces(CQorNode& answer) {
  CNodeList nodes;
  // Zero nodes and zero open places are different results: no node gives nullopt and the dialog
  // keeps its rows, while three nodes that all refuse members give an empty vector and the dialog
  // shows its line for none.
  if (answer.SelectNodes(kPlacesPath, &nodes) == 0) return std::nullopt;
  std::vector<OpenPlace> places;
  for (POSITION position = nodes.GetHeadPosition(); position;) {
    const CQorNode* node = nodes.GetNext(position);
    if (CZylQorQQBaseFunction::IsGetValueBOOL(node->GetValue("AllowJoin")))
      places.push_back({node->GetValue("WorkroomID"), node->GetValue("Name")});
  }
  return places;
}

BEGIN_MESSAGE_MAP(CFindDepDlg, CZylDialog)
ON_MESSAGE(WM_QOR_RESPONSE, &CFindDepDlg::OnAnswer)
ON_MESSAGE(kMsgRequestNotify, &CFindDepDlg::OnRequestNotify)
END_MESSAGE_MAP()

CFindDepDlg::CFindDepDlg(CKivNetSession& session, CWnd* owner)
    : CZylDialog(kTemplateId, owner), m_session(session) {
  murmelo::RegisterTemplateOnce<CFindDepDlg>(FindDepTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CFindDepDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  m_placeList.SubclassDlgItem(kPlaceListId, this);
  SetWindowText(GetLngText(kLngDialogs, 0, "所有开放的") + GetLngText(kLngDialogs, 0, m_strType));
  Query();
  return result;
}

void CFindDepDlg::Query() {
  // Rows go before the places they point at.
  m_placeList.ResetContent();
  m_places.clear();
  // Kept in a member because OnAnswer needs the same prefix after the queued record has left this
  // method's hands.
  m_strErrorPrefix.Format("%s%s%s：", Word("查询所有").GetString(), Word(m_strType).GetString(),
                          Word("列表失败").GetString());
  auto record = std::make_unique<CZuZavuNode>();
  record->SetName(kQueryOperation);
  record->AddMultiLevelNode("Workroom/Type", m_strType);
  record->SetRoute(m_session.m_strRoute);
  record->m_nMode = CClntRequest::kPostMode;
  record->m_hReplyWnd = GetSafeHwnd();
  record->SetErrorPrefix(m_strErrorPrefix);
  record->SetBoxTitle(BoxTitle());
  // The release gives up ownership of the record, so it must not be used after this call.
  m_session.QueueRequest(record.release());
}

LRESULT CFindDepDlg::OnAnswer(WPARAM wParam, LPARAM) {
  // First, so that the queue moves on whatever the answer holds.
  if (CZylQorQQResource* resource = CZylQorQQResource::GetResource())
    if (CKivCtrlView* panel = resource->GetQQDisplay(0)) panel->PostMessage(kMsgNextRequest);
  auto* answer = reinterpret_cast<CResponse*>(wParam);
  if (!answer) return 0;
  // The receiver owns an answer so flagged, whether it is read or not.
  std::unique_ptr<CResponse> owned(answer->m_dwFlags & CResponse::kDeletedByReceiver ? answer : nullptr);
  if (!answer->IsSucceeded()) {
    // The user waits for this list: a failed answer is told as a failed send is.
    CZuZavuNode failed;
    // This record is not queued; it lends its texts to RequestFailureText so that both kinds of
    // failure are worded by the same function.
    failed.SetErrorPrefix(m_strErrorPrefix);
    failed.SetBoxTitle(BoxTitle());
    failed.SetFailureText(answer->m_szError);
    m_session.AddNotice(RequestFailureText(failed));
    return 0;
  }
  // An answer without the list of places ("无法找到组节点！") leaves the list as it is.
  if (!answer->IsResponseOf(kQueryOperation) || !answer->GetAnswer()) return 1;
  if (auto places = ReadOpenPlaces(*answer->GetAnswer())) ShowPlaces(std::move(*places));
  return 1;
}

LRESULT CFindDepDlg::OnRequestNotify(WPARAM wParam, LPARAM lParam) {
  const auto* record = reinterpret_cast<const CZuZavuNode*>(lParam);
  // The record is borrowed here: it is read for its text and not freed.
  if (wParam == 0 && record && record->m_bNotice) m_session.AddNotice(RequestFailureText(*record));
  return 1;
}

void CFindDepDlg::ShowPlaces(std::vector<OpenPlace> places) {
  m_placeList.ResetContent();
  // Addresses are taken after the move, and the vector does not grow while the rows exist, so the
  // stored pointers stay valid.
  m_places = std::move(places);
  for (OpenPlace& place : m_places) {
    const int row = m_placeList.AddString(place.strName);
    if (row >= 0) m_placeList.SetItemDataPtr(row, &place);
  }
  if (m_places.empty()) m_placeList.AddString(Word("目前还没有") + Word(m_strType));
}

void CFindDepDlg::OnOK() {
  const int row = m_placeList.GetCurSel();
  // Also reached when OK is pressed before the answer has filled the list.
  if (row == LB_ERR) {
    const CString text = GetLngText(kLngDialogs, 0, "请选定一个") + GetLngText(kLngDialogs, 0, m_strType);
    ::MessageBox(GetSafeHwnd(), text, BoxTitle(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The line for an empty result was added without a data pointer, so it yields null and both
  // strings keep their values.
  if (const auto* place = static_cast<const OpenPlace*>(m_placeList.GetItemDataPtr(row))) {
    m_strWorkroomID = place->strWorkroomID;
    m_strWorkroomName = place->strName;
  }
  CZylDialog::OnOK();
}
