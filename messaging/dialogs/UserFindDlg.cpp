/*
 * Lets the user gather account names from the session's contacts, one group at a time, and hands
 * them back as text. Choosing a group rebuilds the contact rows under the display lock; a change
 * of a row's check mark, by mouse or by the add and remove buttons, arrives at OnUserItemChanged
 * and from there adds or deletes the account in m_chosenList. That list box holds the choice
 * across groups, so it must receive the preset before rows are built. OnOK copies it into
 * m_lstNames, which PickRecipients joins.
 */
#include "dialogs/UserFindDlg.h"

#include <cstdlib>
#include <string_view>

#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceNumbering.h"
#include "panel/PanelSupport.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/button.h"
#include "win/dialog.h"
#include "win/textfield.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;

namespace {

constexpr char kUserFindCaption[] = "本地用户查找";
constexpr char kLocal[] = "本地";
// "heading,width" for each column, ";" between columns.
constexpr char kColumnSpec[] = "用户名称,90;用户昵称,95;性别,60";
constexpr int kSexColumn = 2;
constexpr int kNicknameColumn = 1;

// The state image of a check-box list: 0 none yet, 1 unchecked, 2 checked.
constexpr UINT kUncheckedImage = 1;

win::DialogTemplate UserFindTemplate() {
  using Dlg = CUserFindDlg;
  return {.caption = kUserFindCaption,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 330,
          .cy = 200,
          .items = {win::dlg::LText("选择用户所在的组：", Dlg::kGroupLabelId, 7, 9, 80, 8),
                    win::dlg::ComboBox(Dlg::kGroupChooserId, 90, 7, 140, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
                    win::dlg::Control(WC_LISTVIEW, Dlg::kUserListId, "",
                                      LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 25, 185, 148),
                    win::dlg::PushButton("加入>>", Dlg::kAddSelectedId, 198, 40, 40, 14),
                    win::dlg::PushButton("全加入>", Dlg::kAddAllId, 198, 60, 40, 14),
                    win::dlg::PushButton("<<删除", Dlg::kRemoveSelectedId, 198, 100, 40, 14),
                    win::dlg::PushButton("<全删除", Dlg::kRemoveAllId, 198, 120, 40, 14),
                    win::dlg::ListBox(Dlg::kChosenListId, 244, 25, 79, 148, WS_VSCROLL),
                    win::dlg::DefPushButton("确定", IDOK, 216, 180, 50, 14),
                    win::dlg::PushButton("取消", IDCANCEL, 273, 180, 50, 14)}};
}

// The pieces of a preset in the order given: split at every ",", an empty piece kept except after the last
// comma.  A preset that starts with "," starts with an empty piece, as an empty piece between two commas is.
std::vector<CString> PresetPieces(std::string_view preset) {
  std::vector<CString> pieces;
  std::size_t start = 0;
  for (std::size_t comma = preset.find(','); comma != std::string_view::npos; comma = preset.find(',', start)) {
    pieces.emplace_back(std::string(preset.substr(start, comma - start)).c_str());
    start = comma + 1;
  }
  // start == 0 means no comma was found, so the whole preset is one piece. "a,,b" gives "a", ""
  // and "b"; for "a," start is 2, equal to the size, and nothing follows "a".
  if (start == 0 || start < preset.size()) pieces.emplace_back(std::string(preset.substr(start)).c_str());
  return pieces;
}

struct ListColumn {
  CString strHeading;
  int nWidth = 0;
};

std::vector<ListColumn> ParseColumns(std::string_view spec) {
  std::vector<ListColumn> columns;
  while (!spec.empty()) {
    const std::size_t end = spec.find(';');
    const std::string_view column = spec.substr(0, end);
    // The last comma parts heading and width, so "A,B,90" gives the heading "A,B" and the width
    // 90. With no comma the whole column is the heading and the width stays 0.
    const std::size_t comma = column.rfind(',');
    ListColumn parsed;
    parsed.strHeading = std::string(column.substr(0, comma)).c_str();
    if (comma != std::string_view::npos) parsed.nWidth = std::atoi(std::string(column.substr(comma + 1)).c_str());
    columns.push_back(parsed);
    // The last column has no ";" behind it; npos + 1 would wrap to 0, remove nothing and repeat
    // the column without end.
    if (end == std::string_view::npos) break;
    spec.remove_prefix(end + 1);
  }
  return columns;
}

// The picture of a contact in the face list: a custom picture's own images, or the built-in face in its state.
int ContactImage(const FRIEND_INFO& contact, const CString& userId) {
  if (contact.nFace != murmelo::kCustomFaceNumber)
    return murmelo::FaceListIndex(contact.nFace, contact.nStatus);
  // An index above 0 is the base of the contact's own images and nStatus is added to it: index 40
  // with status 2 gives image 42. Otherwise built-in face 0 stands in.
  const int custom = CKivNetSession::CustomFaceIndex(userId);
  return custom > 0 ? custom + contact.nStatus : murmelo::FaceListIndex(0, contact.nStatus);
}

UINT StateImage(UINT state) { return (state & LVIS_STATEIMAGEMASK) >> 12; }

}  // namespace

BEGIN_MESSAGE_MAP(CUserFindDlg, CZylDialog)
ON_CBN_SELCHANGE(CUserFindDlg::kGroupChooserId, &CUserFindDlg::OnGroupChanged)
ON_NOTIFY(LVN_ITEMCHANGED, CUserFindDlg::kUserListId, &CUserFindDlg::OnUserItemChanged)
ON_NOTIFY(NM_DBLCLK, CUserFindDlg::kUserListId, &CUserFindDlg::OnUserDoubleClick)
ON_BN_CLICKED(CUserFindDlg::kAddSelectedId, &CUserFindDlg::OnAddSelected)
ON_BN_CLICKED(CUserFindDlg::kAddAllId, &CUserFindDlg::OnAddAll)
ON_BN_CLICKED(CUserFindDlg::kRemoveSelectedId, &CUserFindDlg::OnRemoveSelected)
ON_BN_CLICKED(CUserFindDlg::kRemoveAllId, &CUserFindDlg::OnRemoveAll)
END_MESSAGE_MAP()

CUserFindDlg::CUserFindDlg(CKivNetSession& session, CWnd* owner)
    : CZylDialog(kTemplateId, owner), m_session(session) {
  murmelo::RegisterTemplateOnce<CUserFindDlg>(UserFindTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CUserFindDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  m_groupChooser.SubclassDlgItem(kGroupChooserId, this);
  m_userList.SubclassDlgItem(kUserListId, this);
  m_chosenList.SubclassDlgItem(kChosenListId, this);
  FillGroupChooser();
  // The preset goes in before the contact rows, because AddUserItem checks a row by searching
  // m_chosenList.
  ShowPreset();
  m_groupChooser.SetCurSel(kFirstShownGroup);
  SetUpUserList();
  // SetCurSel sends no CBN_SELCHANGE, so the first group is filled by hand. If the entry does not
  // exist, GetCurSel gives -1 and ShowGroupIfValid leaves the list empty.
  ShowGroupIfValid(m_groupChooser.GetCurSel());
  return result;
}

void CUserFindDlg::FillGroupChooser() {
  const CString local = GetLngText(kLngDialogs, 0, kLocal);
  CQQDisplayLock lock;
  // Entries follow the order of the rows and the template asks for no sorting, so an entry's index
  // is the group number that FillUserList compares with nGroup.
  for (const GROUP_INFO& group : m_session.m_groups.Rows()) {
    CString entry;
    entry.Format("%s：%s", local.GetString(), group.strName.GetString());
    m_groupChooser.AddString(entry);
  }
}

// Each piece goes to the top, so the pieces show last one first.
void CUserFindDlg::ShowPreset() {
  if (m_strPreset.IsEmpty()) return;
  for (const CString& piece : PresetPieces(m_strPreset.GetString())) m_chosenList.InsertString(0, piece);
}

void CUserFindDlg::SetUpUserList() {
  m_userList.SetExtendedStyle(m_userList.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  const std::vector<ListColumn> columns = ParseColumns(GetLngText(kLngDialogs, 0, kColumnSpec).GetString());
  for (std::size_t i = 0; i < columns.size(); ++i)
    m_userList.InsertColumn(static_cast<int>(i), columns[i].strHeading, LVCFMT_LEFT, columns[i].nWidth);
  if (CZylQorQQResource* resource = CZylQorQQResource::GetResource())
    m_userList.SetImageList(&resource->GetSmallFaceList(), LVSIL_SMALL);
}

void CUserFindDlg::ShowGroupIfValid(int group) {
  // One lock spans the range test and the filling, so that both work on the same groups and
  // contacts.
  CQQDisplayLock lock;
  if (group >= 0 && group < m_session.m_groups.GetCount()) FillUserList(group);
}

// The caller holds the display lock.
void CUserFindDlg::FillUserList(int group) {
  EmptyUserList();
  for (int row = 0; row < m_session.m_contacts.GetCount(); ++row) {
    FRIEND_INFO& contact = *m_session.GetUser(row);
    if (contact.nGroup != group) continue;
    auto item = std::make_unique<UserItem>();
    item->strUserID = win::FieldText(contact.szUserID).c_str();
    item->strNickname = contact.strNickname;
    item->strAccount = contact.strAccount;
    // contact refers to the record GetUser points to, not to a copy, so the offline status is
    // written there as well as shown here. It must be set before ContactImage, which picks the
    // picture by nStatus.
    if (contact.strNetAddress.IsEmpty()) contact.nStatus = kFriendOffline;
    const int image = ContactImage(contact, item->strUserID);
    AddUserItem(std::move(item), image, contact.strSex);
  }
}

void CUserFindDlg::AddUserItem(std::unique_ptr<UserItem> item, int image, const CString& sex) {
  const CString shown = CZylQorQQBaseFunction::Remove_StrServer(item->strAccount);
  // The row keeps a plain pointer to the UserItem. Its heap address stays the same when the
  // unique_ptr moves into m_items and when that container grows, so the pointer holds until
  // EmptyUserList.
  const int row = m_userList.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_userList.GetItemCount(), shown, 0, 0,
                                        image, reinterpret_cast<LPARAM>(item.get()));
  if (row < 0) return;
  m_userList.SetItemText(row, kNicknameColumn, item->strNickname);
  m_userList.SetItemText(row, kSexColumn, sex);
  const CString account = item->strAccount;
  m_items.push_back(std::move(item));
  // The entry found is selected as well: the user sees which of the chosen names this contact is.
  if (m_chosenList.SelectString(-1, account) != LB_ERR) m_userList.SetCheck(row, TRUE);
}

void CUserFindDlg::EmptyUserList() {
  // Rows go first, as they point to what m_items owns. They are deleted rather than unchecked, so
  // the chosen names survive a change of group.
  m_userList.DeleteAllItems();
  m_items.clear();
}

const CUserFindDlg::UserItem* CUserFindDlg::ItemAt(int row) const {
  return reinterpret_cast<const UserItem*>(m_userList.GetItemData(row));
}

void CUserFindDlg::OnGroupChanged() { ShowGroupIfValid(m_groupChooser.GetCurSel()); }

// Only a change between unchecked and checked counts: a row's first state image, given as it is inserted,
// is no choice of the user's.
void CUserFindDlg::OnUserItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // A check takes the image from 1 to 2 and an uncheck from 2 to 1. A plain selection change also
  // reports LVIF_STATE but leaves the image alone, so it is dropped.
  const UINT before = StateImage(change->uOldState);
  const UINT after = StateImage(change->uNewState);
  if (!(change->uChanged & LVIF_STATE) || before < kUncheckedImage || after < kUncheckedImage || before == after)
    return;
  OnCheckChanged(change->iItem, after > kUncheckedImage);
}

void CUserFindDlg::OnCheckChanged(int row, bool checked) {
  const UserItem* item = ItemAt(row);
  if (!item) return;
  // AddUserItem also checks rows whose account is already in the list; the search keeps such an
  // account from being entered twice.
  const int found = m_chosenList.FindString(-1, item->strAccount);
  if (checked && found == LB_ERR) m_chosenList.InsertString(0, item->strAccount);
  if (!checked && found != LB_ERR) m_chosenList.DeleteString(static_cast<UINT>(found));
}

void CUserFindDlg::OnUserDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const int row = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
  if (row >= 0 && row < m_userList.GetItemCount()) m_userList.SetCheck(row, !m_userList.GetCheck(row));
}

// m_chosenList is not touched here: a SetCheck that alters a mark makes the control send
// LVN_ITEMCHANGED, and OnCheckChanged does the rest. Only contacts of the shown group have rows to
// work on.
void CUserFindDlg::SetChecks(bool checked, bool selectedOnly) {
  for (int row = 0; row < m_userList.GetItemCount(); ++row)
    if (!selectedOnly || (m_userList.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
      m_userList.SetCheck(row, checked ? TRUE : FALSE);
}

void CUserFindDlg::OnAddSelected() { SetChecks(true, true); }

void CUserFindDlg::OnAddAll() { SetChecks(true, false); }

void CUserFindDlg::OnRemoveSelected() {
  SetChecks(false, true);
  // Read after the unchecking, which may already have deleted entries and shifted the indexes.
  const int entry = m_chosenList.GetCurSel();
  if (entry != LB_ERR) m_chosenList.DeleteString(static_cast<UINT>(entry));
}

void CUserFindDlg::OnRemoveAll() { SetChecks(false, false); }

void CUserFindDlg::OnOK() {
  m_lstNames.clear();
  m_lstGroupNames.clear();
  m_lstGroupIDs.clear();
  // Read while the window still exists; after DoModal the list box is gone and m_lstNames carries
  // the result. New choices are inserted at the top, so the latest comes first.
  for (int entry = 0; entry < m_chosenList.GetCount(); ++entry) {
    CString name;
    m_chosenList.GetText(entry, name);
    m_lstNames.push_back(name);
  }
  CZylDialog::OnOK();
}

namespace murmelo {

void PickRecipients(CKivNetSession& session, CString& recipients) {
  const panel::ModuleResourceScope resources;
  CUserFindDlg picker(session);
  picker.m_strPreset = recipients;
  if (picker.DoModal() != IDOK) return;
  CString picked;
  for (std::size_t i = 0; i < picker.m_lstGroupNames.size() && i < picker.m_lstGroupIDs.size(); ++i)
    picked += picker.m_lstGroupNames[i] + "<" + picker.m_lstGroupIDs[i] + ">;";
  // Each name carries its own ";", the last one too: names A and B add "A;B;", and an empty list
  // adds nothing.
  for (const CString& name : picker.m_lstNames) picked += name + ";";
  recipients = picked;
}

}  // namespace murmelo
