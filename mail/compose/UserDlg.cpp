/*
 * Fills a list view with the messaging contacts of the chosen group and moves them, as recipient
 * texts, into three list boxes. The path runs from the contact table through the group filter to
 * list rows, from a row to a text by RecipientOfRow, and from there into a box by AddRecipient.
 * Until OK the boxes alone hold the choice; the dialog's vectors only seed them at the start and
 * are overwritten at the end. Group entries carry a row of the group table as item data, which is
 * what a contact's group number is compared with.
 */
#include "compose/UserDlg.h"

#include <set>
#include <string>
#include <string_view>

#include "compose/MailRecipients.h"
#include "core/PostwickResource.h"
#include "win/button.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "win/textfield.h"

namespace {

constexpr char kCaption[] = "选择收件人";
// The contact list's columns: the nickname as wide as the list less kNameColumnMargin, and the user id, hidden.
constexpr char kHeadingsFormat[] = "用户名称,%d;邮箱地址,0";
// These indexes follow the heading order in kHeadingsFormat and the cell order that
// FillContactList passes to AddItem; all three change together.
constexpr int kNicknameColumn = 0;
constexpr int kUserIdColumn = 1;
constexpr int kNameColumnMargin = 12;

// Positions in the kBitmapContactStates strip, so they depend on the order of the pictures there.
constexpr int kOnlineImage = 0;
constexpr int kOfflineImage = 1;
constexpr int kImageGrowth = 4;
constexpr COLORREF kImageMask = RGB(255, 0, 255);

// A group with subgroups whose flag after its subgroup count is 1 stands for all contacts.
constexpr int kAllContactsFlag = 1;

// With 3 subgroups and flag 1 the group stands for all contacts; with 3 subgroups and flag 2 it
// does not, and FillGroupChooser leaves it out altogether. Without subgroups the flag is not
// looked at.
bool IsAllContactsGroup(const GROUP_INFO& group) {
  return group.nChildNum != 0 && group.nLayer == kAllContactsFlag;
}

// Returns a reference, so the case without a resource object needs a static empty table that
// outlives the call.
const std::vector<FRIEND_INFO>& Contacts() {
  static const std::vector<FRIEND_INFO> none;
  return g_pPostwickResource ? g_pPostwickResource->m_ContactIndex.Rows() : none;
}

const std::vector<GROUP_INFO>& Groups() {
  static const std::vector<GROUP_INFO> none;
  return g_pPostwickResource ? g_pPostwickResource->Groups() : none;
}

// Whether the send resolves the nickname back to this contact and to no other.
bool NicknameNamesContactAlone(const CString& nickname, const CString& userId) {
  // Without the contact index nothing can be resolved, so the caller falls back to the user id.
  if (!g_pPostwickResource || nickname.IsEmpty()) return false;
  // A nickname with a comma is refused before any lookup, and the contact goes in under its user
  // id.
  if (win::FindGbkChar(nickname.GetString(), ',') != std::string_view::npos) return false;
  const postwick::ResolvedRecipient resolved =
      postwick::ResolveRecipientPiece(nickname, g_pPostwickResource->m_ContactIndex);
  // If nickname "Li" on the row of id "u7" resolves to "u9", or is ambiguous, the result is false
  // and the row yields "u7".
  return !resolved.ambiguous && resolved.value == userId;
}

// OnInitDialog attaches its control objects by the ids used here. LVS_SINGLESEL lets
// AddSelectedContactTo look for just one selected row, and LVS_SHOWSELALWAYS keeps that row marked
// while the focus is on a button.
win::DialogTemplate UserPickerTemplate() {
  using Dlg = CUserDlg;
  constexpr DWORD kBoxStyle = WS_VSCROLL;
  return {.caption = kCaption,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 300,
          .cy = 214,
          .items = {win::dlg::LText("选择用户组：", -1, 7, 9, 50, 8),
                    win::dlg::ComboBox(Dlg::kGroupChooserId, 60, 7, 120, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
                    win::dlg::LText("联系人：（右键全选）", -1, 7, 26, 120, 8),
                    win::dlg::Control(WC_LISTVIEW, Dlg::kContactListId, "",
                                      LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7,
                                      37, 120, 150),
                    win::dlg::LText("收件人：（右键全删）", -1, 190, 26, 103, 8),
                    win::dlg::PushButton("收件人：->", Dlg::kAddToId, 133, 54, 51, 14),
                    win::dlg::ListBox(Dlg::kToBoxId, 190, 37, 103, 48, kBoxStyle),
                    win::dlg::PushButton("抄送：->", Dlg::kAddCcId, 133, 106, 51, 14),
                    win::dlg::ListBox(Dlg::kCcBoxId, 190, 89, 103, 48, kBoxStyle),
                    win::dlg::PushButton("密送：->", Dlg::kAddBccId, 133, 158, 51, 14),
                    win::dlg::ListBox(Dlg::kBccBoxId, 190, 141, 103, 46, kBoxStyle),
                    win::dlg::DefPushButton("确定", IDOK, 190, 193, 50, 14),
                    win::dlg::PushButton("取消", IDCANCEL, 243, 193, 50, 14)}};
}

}  // namespace

// CMailListBox

BEGIN_MESSAGE_MAP(CMailListBox, CListBox)
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_COMMAND(CMailListBox::kCommandProperties, &CMailListBox::OnProperties)
ON_COMMAND(CMailListBox::kCommandDelete, &CMailListBox::OnDeleteSelected)
ON_COMMAND(CMailListBox::kCommandDeleteAll, &CMailListBox::OnDeleteAll)
END_MESSAGE_MAP()

void CMailListBox::SetRecipients(const std::vector<CString>& recipients) {
  // Goes past the check in AddRecipient, so entries the caller passes twice stay twice.
  for (const CString& recipient : recipients)
    if (!recipient.IsEmpty()) AddString(recipient);
}

bool CMailListBox::AddRecipient(const CString& recipient) {
  if (recipient.IsEmpty() || Holds(recipient)) return false;
  return AddString(recipient) >= 0;
}

// The list box's own prefix search, which ignores the case of ASCII letters: "Li" is held once "Lisa" is.
bool CMailListBox::Holds(const CString& recipient) const { return FindString(-1, recipient) != LB_ERR; }

std::vector<CString> CMailListBox::Recipients() const {
  std::vector<CString> recipients;
  for (int entry = 0; entry < GetCount(); ++entry) {
    CString text;
    GetText(entry, text);
    if (!text.IsEmpty()) recipients.push_back(text);
  }
  return recipients;
}

void CMailListBox::OnRButtonDown(UINT nFlags, CPoint point) {
  CMenu menu;
  if (menu.CreatePopupMenu()) {
    // Goes by the current selection, not by the point clicked: without a selection only the
    // delete-all entry is offered.
    if (GetCurSel() != LB_ERR) {
      menu.AppendMenu(MF_STRING, kCommandProperties, "属性");
      menu.AppendMenu(MF_STRING, kCommandDelete, "删除");
    }
    menu.AppendMenu(MF_STRING, kCommandDeleteAll, "全删");
    // The menu needs screen coordinates; the copy leaves the client point intact for the base
    // class call below.
    CPoint screen = point;
    ClientToScreen(&screen);
    // The box itself owns the menu, so the chosen command arrives in this class's message map and
    // not in the dialog's.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  }
  CListBox::OnRButtonDown(nFlags, point);
}

void CMailListBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // The first click of the pair has already selected the entry, so deleting the selection removes
  // the one clicked.
  OnDeleteSelected();
  CListBox::OnLButtonDblClk(nFlags, point);
}

void CMailListBox::OnDeleteSelected() {
  const int selected = GetCurSel();
  if (selected != LB_ERR) DeleteString(static_cast<UINT>(selected));
}

void CMailListBox::OnDeleteAll() { ResetContent(); }

// CUserDlg

BEGIN_MESSAGE_MAP(CUserDlg, CZylDialog)
ON_CBN_SELCHANGE(CUserDlg::kGroupChooserId, &CUserDlg::OnGroupChanged)
ON_BN_CLICKED(CUserDlg::kAddToId, &CUserDlg::OnAddTo)
ON_BN_CLICKED(CUserDlg::kAddCcId, &CUserDlg::OnAddCc)
ON_BN_CLICKED(CUserDlg::kAddBccId, &CUserDlg::OnAddBcc)
ON_NOTIFY(NM_DBLCLK, CUserDlg::kContactListId, &CUserDlg::OnContactDoubleClick)
ON_NOTIFY(NM_RCLICK, CUserDlg::kContactListId, &CUserDlg::OnContactRightClick)
ON_COMMAND(CUserDlg::kCommandAddAll, &CUserDlg::OnAddAll)
END_MESSAGE_MAP()

CUserDlg::CUserDlg(StartList startList, CWnd* pParent) : CZylDialog(kTemplateId, pParent), m_nStartList(startList) {}

void CUserDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, UserPickerTemplate());
}

BOOL CUserDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  // The controls must be attached before anything fills them, and the boxes get their own mouse
  // and menu handling only through this.
  m_ContactList.SubclassDlgItem(kContactListId, this);
  m_ToBox.SubclassDlgItem(kToBoxId, this);
  m_CcBox.SubclassDlgItem(kCcBoxId, this);
  m_BccBox.SubclassDlgItem(kBccBoxId, this);
  m_GroupChooser.SubclassDlgItem(kGroupChooserId, this);
  FillGroupChooser();
  SetUpContactList();
  m_ToBox.SetRecipients(m_lstTo);
  m_CcBox.SetRecipients(m_lstCc);
  m_BccBox.SetRecipients(m_lstBcc);
  // Needed even when the chooser already shows its all-contacts entry, because SetCurSel sends no
  // selection-change notice. It comes after SetUpContactList, since rows need the columns.
  FillContactList(kAllContacts);
  return result;
}

// Groups without subgroups in table order, each with its row as item data; an all-contacts entry on top.
void CUserDlg::FillGroupChooser() {
  const std::vector<GROUP_INFO>& groups = Groups();
  for (std::size_t row = 0; row < groups.size(); ++row) {
    const GROUP_INFO& group = groups[row];
    // The item data is the row in the whole table, not the entry's position: if row 0 has
    // subgroups and row 1 has none, the first entry added carries 1.
    if (group.nChildNum == 0) {
      const int entry = m_GroupChooser.AddString(group.strName);
      if (entry >= 0) m_GroupChooser.SetItemData(entry, static_cast<DWORD_PTR>(row));
    } else if (IsAllContactsGroup(group) && m_GroupChooser.InsertString(0, group.strName) == 0) {
      // Inserting at 0 moves earlier entries down together with their item data. The -1 stored
      // here comes back as -1 through the cast to int in OnGroupChanged.
      m_GroupChooser.SetItemData(0, static_cast<DWORD_PTR>(kAllContacts));
      m_GroupChooser.SetCurSel(0);
    }
  }
}

void CUserDlg::SetUpContactList() {
  if (m_ContactImages.Create(postwick::kBitmapContactStates, postwick::kListIconSize, kImageGrowth, kImageMask))
    m_ContactList.SetImageList(&m_ContactImages, LVSIL_SMALL);
  m_ContactList.SetExtendedStyle(m_ContactList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CRect list;
  m_ContactList.GetClientRect(&list);
  CString headings;
  // A client width of 200 gives the nickname column 188.
  headings.Format(kHeadingsFormat, list.Width() - kNameColumnMargin);
  m_ContactList.SetHeadings(headings);
  // The list gives a column without a width its default one.
  m_ContactList.SetColumnWidth(kUserIdColumn, 0);
}

void CUserDlg::FillContactList(int group) {
  m_ContactList.DeleteAllItems();
  std::set<std::string> listed;
  for (const FRIEND_INFO& contact : Contacts()) {
    // The group test comes before the duplicate test, so a contact's row in another group does not
    // hide its row in this one.
    if (group != kAllContacts && contact.nGroup != group) continue;
    const std::string userId = win::FieldText(contact.szUserID);
    // A user id with several matching rows is listed once, with the nickname and state of the
    // first.
    if (!listed.insert(userId).second) continue;
    // An empty network address counts as offline.
    const int image = contact.strNetAddress.IsEmpty() ? kOfflineImage : kOnlineImage;
    m_ContactList.AddItem({contact.strNickname.GetString(), userId.c_str()}, image);
  }
}

// Works from the row's texts because a list row is no index into the contact table: filtering and
// dropped duplicates shift the positions.
CString CUserDlg::RecipientOfRow(int row) const {
  const CString nickname = m_ContactList.GetItemText(row, kNicknameColumn);
  const CString userId = m_ContactList.GetItemText(row, kUserIdColumn);
  return NicknameNamesContactAlone(nickname, userId) ? nickname : userId;
}

void CUserDlg::AddSelectedContactTo(CMailListBox& box) {
  // Gives -1 when nothing is selected, and the click then does nothing.
  const int row = m_ContactList.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0) box.AddRecipient(RecipientOfRow(row));
}

CMailListBox& CUserDlg::StartBox() {
  switch (m_nStartList) {
    case kStartCc:
      return m_CcBox;
    case kStartBcc:
      return m_BccBox;
    case kStartTo:
      break;
  }
  // The To box also serves any start value outside the enumeration.
  return m_ToBox;
}

void CUserDlg::OnGroupChanged() {
  const int entry = m_GroupChooser.GetCurSel();
  if (entry != CB_ERR) FillContactList(static_cast<int>(m_GroupChooser.GetItemData(entry)));
}

void CUserDlg::OnAddTo() { AddSelectedContactTo(m_ToBox); }

void CUserDlg::OnAddCc() { AddSelectedContactTo(m_CcBox); }

void CUserDlg::OnAddBcc() { AddSelectedContactTo(m_BccBox); }

void CUserDlg::OnContactDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  // Adds the selected row; the notification's own header is not consulted.
  AddSelectedContactTo(StartBox());
}

void CUserDlg::OnContactRightClick(NMHDR*, LRESULT* result) {
  *result = 0;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, kCommandAddAll, "全选");
  POINT cursor{};
  ::GetCursorPos(&cursor);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CUserDlg::OnAddAll() {
  CMailListBox& box = StartBox();
  // Covers just the rows now listed, so the chosen group limits it; recipients the box already
  // holds are skipped by AddRecipient.
  for (int row = 0; row < m_ContactList.GetItemCount(); ++row) box.AddRecipient(RecipientOfRow(row));
}

void CUserDlg::OnOK() {
  // The boxes are read here while their windows still exist; once DoModal has returned, the caller
  // has only these vectors. An emptied box yields an empty vector.
  m_lstCc = m_CcBox.Recipients();
  m_lstBcc = m_BccBox.Recipients();
  m_lstTo = m_ToBox.Recipients();
  CZylDialog::OnOK();
}
