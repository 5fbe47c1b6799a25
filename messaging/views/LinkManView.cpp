/*
 * Builds a view of two docked child windows and keeps the lower one in step with the panel's table
 * of recent contacts. OnCreate makes the windows and the list's columns; after that,
 * kMsgRebuildRecent refills the list from the table, while UpdateRecentPresence changes one table
 * entry and its icon in place. The methods that use the panel or the session take a CPanelLock
 * first and do nothing when it yields none.
 */
#include "views/LinkManView.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/TextGroups.h"
#include "db/KivDBSchema.h"
#include "faces/FaceNumbering.h"
#include "panel/SettingsFiles.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/PanelLock.h"
#include "win/profile.h"
#include "win/textfield.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngWords;
using murmelo::panel::kNotesSection;

namespace {

// How the two windows are made in the view's mini dock (kind, option, child id) and share it.
constexpr int kContactsWindowKind = 0;
constexpr int kContactsWindowOption = 1;
constexpr UINT kContactsWindowId = 1;
constexpr int kRecentWindowKind = 1;
constexpr int kRecentWindowOption = 0;
constexpr UINT kRecentWindowId = 2;
constexpr double kRecentShare = 0.4;
constexpr int kNameWidth = 80;
constexpr int kTimeWidth = 130;

// The face-list image of a contact in a presence: its built-in face, or its custom picture (face 0 of the
// presence when the picture is unknown).
int FaceImage(int face, int presence, LPCSTR userId) {
  if (face != murmelo::kCustomFaceNumber) return murmelo::FaceListIndex(face, presence);
  // The images of a custom picture lie side by side, one for each presence, from the index
  // answered here: index 40 with presence 2 gives image 42. A negative index means the picture is
  // unknown.
  const int custom = CKivNetSession::CustomFaceIndex(userId);
  return custom >= 0 ? custom + presence : murmelo::FaceListIndex(0, presence);
}

// The first item of the recent list whose user-id column holds userId; -1 when none.
int FindRecentItem(CListCtrl& list, LPCSTR userId) {
  for (int item = 0; item < list.GetItemCount(); ++item)
    if (list.GetItemText(item, kUserIdColumn) == userId) return item;
  return -1;
}

// The note without control characters, cut to its size at a character boundary.
std::string CleanNote(std::string_view note) {
  std::string clean;
  // Control characters never occur inside a double-byte character, so they are dropped byte by byte.
  std::ranges::copy_if(note, std::back_inserter(clean), [](char c) {
    // Where char is signed, the bytes of a double-byte character would compare as negative and be
    // dropped as control characters: 0xD6 would count as -42. Line breaks must go, since one would
    // end the value in the settings file.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7F;
  });
  // The cut comes after the filter, so dropped bytes don't count towards the limit. A double-byte
  // character on bytes 260 and 261 goes as a whole, which leaves 259 bytes.
  return std::string(win::CutAtCharBoundary(clean, CLinkManView::kMaxNoteBytes));
}

// Needs a window whose Create succeeded; both callers test that first.
void ShowLocked(CZylWnd& window) {
  window.LockDockStatus();
  window.Show(1);
  window.ModifyStyle(WS_BORDER, 0);
}

}  // namespace

IMPLEMENT_DYNCREATE(CLinkManView, CZylView)

BEGIN_MESSAGE_MAP(CLinkManView, CZylView)
  ON_WM_CREATE()
  ON_MESSAGE(kMsgRebuildRecent, &CLinkManView::OnRebuildRecent)
END_MESSAGE_MAP()

CLinkManView::CLinkManView() = default;
CLinkManView::~CLinkManView() = default;

// The cast also gives null when the window holds a view of another class, so callers test the
// result.
CBaseTreeView* CLinkManView::GetContactTree() const {
  return dynamic_cast<CBaseTreeView*>(m_wndContacts.GetZylWndView());
}

CBaseListView* CLinkManView::GetRecentList() const { return dynamic_cast<CBaseListView*>(m_wndRecent.GetZylWndView()); }

int CLinkManView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  const CRect place(50, 50, 100, 100);
  if (m_wndContacts.Create(GetLngText(kLngWords, 0, "联系人"), kContactsWindowKind, place, kContactsWindowOption,
                           kContactsWindowId, this, 1, RUNTIME_CLASS(CBaseTreeView)))
    ShowLocked(m_wndContacts);
  if (m_wndRecent.Create(GetLngText(kLngWords, 0, "最近联系人"), kRecentWindowKind, place, kRecentWindowOption,
                         kRecentWindowId, this, 1, RUNTIME_CLASS(CBaseListView))) {
    ShowLocked(m_wndRecent);
    SetUpRecentList();
  }
  // Docking joins the two windows, so both must hold their views. The dock status is restored
  // last, on top of this default arrangement.
  if (GetContactTree() && GetRecentList()) {
    DockZylWnd(&m_wndRecent, &m_wndContacts, kZylSideBottom, kRecentShare, 1, 1);
    RestoreModelessMiniDockStatus();
  }
  // Of the answers to WM_CREATE, -1 is the one that ends the creation, so the view stays even when
  // a child window could not be made.
  return 1;
}

void CLinkManView::SetUpRecentList() {
  CBaseListView* list = GetRecentList();
  if (!list) return;
  list->m_nListMode = kListModeUserIds;
  list->ModifyStyle(0, LVS_REPORT);
  list->InsertColumn(kNameColumn, GetLngText(kLngWords, 0, "姓名"), LVCFMT_LEFT, kNameWidth);
  list->InsertColumn(kTimeColumn, GetLngText(kLngWords, 0, "时间"), LVCFMT_LEFT, kTimeWidth);
  // Zero width hides the column, yet its text is the key by which FindRecentItem finds a contact's
  // row.
  list->InsertColumn(kUserIdColumn, "", LVCFMT_LEFT, 0);
}

LRESULT CLinkManView::OnRebuildRecent(WPARAM, LPARAM) {
  CPanelLock lock;
  CKivCtrlView* panel = lock.Panel();
  CBaseListView* list = GetRecentList();
  if (!panel || !list) return 1;
  list->DeleteAllItems();
  for (const RECENT_CONTACT& entry : panel->m_recentContacts) {
    const FRIEND_INFO* row = panel->FindUser(entry.strUserID, 0);
    // Entries without a contact row are left out, so an item's index can differ from the entry's
    // place in the table. Later updates therefore look the item up by user id.
    if (!row) continue;
    // A contact without a network address counts as offline, whatever status its row still holds.
    const int presence = row->strNetAddress.IsEmpty() ? kFriendOffline : row->nStatus;
    const int item = list->InsertItem(list->GetItemCount(), CZylQorQQBaseFunction::Remove_StrServer(entry.strName),
                                      FaceImage(entry.nFace, presence, entry.strUserID));
    list->SetItemText(item, kTimeColumn, entry.strTime);
    list->SetItemText(item, kUserIdColumn, entry.strUserID);
  }
  return 1;
}

void CLinkManView::UpdateRecentPresence(LPCSTR netAddress, LPCSTR userId, LPCSTR name, int face, int presence) {
  CPanelLock lock;
  CKivCtrlView* panel = lock.Panel();
  if (!panel || !userId) return;
  // Sent before the recent list is looked at, so that a contact without a recent entry gets it
  // too. An empty address means there is nowhere to send.
  if (netAddress && netAddress[0] != '\0') panel->SendSystemMessage(netAddress, panel->m_strMyInfo, kMyInfoMessage);
  CBaseListView* list = GetRecentList();
  auto& recent = panel->m_recentContacts;
  auto entry = std::ranges::find_if(recent, [userId](const RECENT_CONTACT& each) { return each.strUserID == userId; });
  if (!list || entry == recent.end()) return;
  // Kept in the table as well as on screen, because the next rebuild draws from the entry.
  entry->nFace = face;
  entry->strName = name;
  // The item can be missing although the entry exists, as when the last rebuild left the contact
  // out. LVIF_IMAGE limits the change to the icon.
  if (const int item = FindRecentItem(*list, userId); item >= 0)
    list->SetItem(item, 0, LVIF_IMAGE, nullptr, FaceImage(face, presence, userId), 0, 0, 0);
}

void CLinkManView::SendMyInfoToContacts() {
  CPanelLock lock;
  CKivCtrlView* panel = lock.Panel();
  if (!panel) return;
  std::set<std::string> noticed;
  for (const FRIEND_INFO& row : panel->m_contacts.Rows()) {
    // Tested before the user is noted as served: if a user's first row has no address and the
    // second has one, the message still goes out through the second.
    if ((row.dwOptions & kFriendOptionBlocked) || row.strNetAddress.IsEmpty()) continue;
    if (noticed.insert(win::FieldText(row.szUserID)).second)
      panel->SendSystemMessage(row.strNetAddress, panel->m_strMyInfo, kMyInfoMessage);
  }
}

// The id is checked before it becomes a key name in the file. An empty note is stored as an empty
// value, since a null pointer, not an empty string, is what would delete the key.
bool CLinkManView::WriteUserNote(LPCSTR userId, LPCSTR note) {
  if (!userId || !note || !murmelo::IsValidPeerId(userId)) return false;
  CPanelLock lock;
  CKivNetSession* session = lock.Session();
  if (!session || session->m_strConfigFile.IsEmpty() ||
      !::WritePrivateProfileStringA(kNotesSection, userId, CleanNote(note).c_str(), session->m_strConfigFile))
    return false;
  // The note counts as written even when the session is not the main panel; there is then no panel
  // to refresh.
  if (lock.Panel()) lock.Panel()->RefreshUser(userId, 0);
  return true;
}
