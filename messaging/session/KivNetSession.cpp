/*
 * Looks up and extends the contact table of the messaging session, builds contact labels, and
 * queues notices and waiting messages. A user id goes through FindUserIndex to a row number, and
 * from there to a row pointer that lasts only until the row set changes. AppendContacts rebuilds
 * the index after adding rows, so that row numbers and index agree. SendImages and EnsureContact
 * look up under the display lock but talk to the network without it; EnsureContact then locks
 * again and checks that the session is still the current one.
 */
#include "session/KivNetSession.h"

#include <cstring>

#include "conversation/SendOverDlg.h"
#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceNumbering.h"
#include "session/DisplayLock.h"
#include "win/bitmap.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "win/profile.h"
#include "win/textfield.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngWords;

namespace {

constexpr int kNoteSize = 260;
constexpr char kDisconnectNotice[] = "已断开连接!";
constexpr DWORD kSendWaitMs = 300;

bool SameId(const FRIEND_INFO& row, LPCSTR userId) {
  return win::FieldText(row.szUserID) == std::string_view(userId);
}

}  // namespace

CKivNetSession::CKivNetSession() {
  m_myInfo.nStatus = kFriendOffline;
  m_myEdit.nStatus = kFriendOffline;
  murmelo::detail::RegisterSession(this);
}

CKivNetSession::~CKivNetSession() {
  // No slot may run once the derived parts are gone; not under the display lock, which a slot may be
  // waiting for.
  SetNetFrameQQToNull();
  // Withdrawn before the waiting messages are freed; whatever is still listed belongs to the
  // session and is deleted here.
  murmelo::detail::WithdrawSession(this);
  while (void* message = m_lstWaiting.RemoveHead()) delete static_cast<QQMsg*>(message);
}

// ---- Tables ------------------------------------------------------------------------------------------------

int CKivNetSession::FindUserIndex(LPCSTR userId, int collect) {
  // Emptied even for a null id, so a caller never reads the hits of an earlier look-up.
  m_userIndex.ClearHits();
  if (!userId) return -1;
  // A table of one row, or one without a built index, is scanned below instead, and the scan
  // records its hit itself.
  if (m_contacts.GetCount() > 1 && m_userIndex.IsBuilt()) return m_userIndex.Find(userId, collect);
  const auto rows = m_contacts.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!SameId(rows[i], userId)) continue;
    m_userIndex.AddHit(static_cast<int>(i));
    return static_cast<int>(i);
  }
  return -1;
}

FRIEND_INFO* CKivNetSession::FindUser(LPCSTR userId, int collect) {
  // An absent user gives -1, which GetAt turns into null.
  return m_contacts.GetAt(FindUserIndex(userId, collect));
}

FRIEND_INFO* CKivNetSession::FindUserByAddress(LPCSTR netAddress) {
  if (!netAddress) return nullptr;
  for (FRIEND_INFO& row : m_contacts.Rows())
    if (row.strNetAddress == netAddress) return &row;
  return nullptr;
}

void CKivNetSession::RebuildUserIndex() {
  if (m_contacts.IsEmpty()) {
    m_userIndex.Clear();
    return;
  }
  m_userIndex.Index(m_contacts.Rows());
}

int CKivNetSession::AppendContacts(std::span<const FRIEND_INFO> rows) {
  // Append moves the rows to a new array, so row pointers fetched before this call must not be
  // used after it.
  const int added = m_contacts.Append(rows);
  if (added > 0) RebuildUserIndex();
  return added;
}

CString CKivNetSession::GetContactLabel(FRIEND_INFO& row, int& image, DWORD& order) {
  char note[kNoteSize] = {};
  ::GetPrivateProfileStringA("UserConfigInfo", win::FieldText(row.szUserID).c_str(), "", note, kNoteSize,
                             m_strConfigFile);
  return GetContactLabel(row, image, order, note);
}

CString CKivNetSession::GetContactLabel(FRIEND_INFO& row, int& image, DWORD& order, const CString& note) {
  // A custom face without a picture shows face 0 of its state.
  if (row.nFace != murmelo::kCustomFaceNumber)
    image = murmelo::FaceListIndex(row.nFace, row.nStatus);
  else if (const int custom = CustomFaceIndex(row.szUserID); custom >= 0)
    image = custom + row.nStatus;
  else
    image = murmelo::FaceListIndex(0, row.nStatus);

  const CString job = row.strJob.IsEmpty() ? CString() : " ： " + row.strJob;
  CString state = GetLngText(kLngWords, 0, " （在线）");
  order = kOrderShown;
  // Both an address and a status other than offline are needed to appear online; otherwise the row
  // itself is changed to offline, not just its label.
  if (!row.strNetAddress.IsEmpty() && row.nStatus != kFriendOffline) {
    if (row.dwOptions & kFriendOptionBlocked) state = GetLngText(kLngWords, 0, "（阻止）");
  } else {
    state.Empty();
    row.nStatus = kFriendOffline;
    order = kOrderOffline;
  }
  // Nickname "Li", job "Clerk", offline, note "desk 3" gives "Li ： Clerk - desk 3"; empty parts
  // leave out their separators too.
  CString label = row.strNickname + job + state;
  if (!note.IsEmpty()) label += " - " + note;
  return label;
}

int CKivNetSession::CustomFaceIndex(LPCSTR userId) {
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource || !userId) return -1;
  const int index = resource->GetFaceByUserID(userId);
  // Index 0 counts as no picture, as does a negative one.
  return index > 0 ? index : -1;
}

void CKivNetSession::CompleteAccount(CString& account) const {
  const std::string_view own(m_myInfo.strAccount.GetString());
  // The search goes by whole GBK characters, because the second byte of a double-byte character
  // can equal '@'. With the own account "ann@srv", "bob" becomes "bob@srv", while "bob@other"
  // stays as it is. An own account without '@', or starting with it, changes nothing.
  const std::size_t at = win::FindGbkChar(own, '@');
  if (at == std::string_view::npos || at == 0) return;
  if (win::FindGbkChar(account.GetString(), '@') != std::string_view::npos) return;
  account += CString(own.substr(at));
}

QQMsg* CKivNetSession::FindWaitingMessage(LPCSTR netAddress) {
  if (!netAddress || netAddress[0] == '\0') return nullptr;
  QQMsg* found = nullptr;
  m_lstWaiting.ForEach([&found, netAddress](void* item) {
    auto* message = static_cast<QQMsg*>(item);
    if (message->strNetAddress == netAddress) found = message;
    // Returning false ends the walk, so the first match in list order wins; the message stays in
    // the list, which keeps ownership.
    return found == nullptr;
  });
  return found;
}

void CKivNetSession::AddNotice(LPCSTR text) {
  if (!text || text[0] == '\0') return;
  // The disconnect text may stand anywhere in the notice; earlier notices are dropped and this one
  // is then queued alone.
  if (std::strstr(text, kDisconnectNotice)) m_lstNotices.clear();
  m_lstNotices.emplace_back(text);
}

void CKivNetSession::WaitForSends() {
  ::Sleep(kSendWaitMs);
  if (!CheckSendIng()) return;
  // MFC loads the dialog template from the current resource handle, so it points to this module
  // while the dialog runs and is put back afterwards.
  const HINSTANCE previousResources = AfxGetResourceHandle();
  AfxSetResourceHandle(murmelo::ModuleInstance());
  CSendOverDlg(*this).DoModal();
  AfxSetResourceHandle(previousResources);
}

int CKivNetSession::SendImages(LPCSTR netAddress, LPCSTR images) {
  {
    // The lock covers the look-up alone and the row pointer is not kept, so the send holds up no
    // other thread that needs the tables.
    CQQDisplayLock lock;
    if (!FindUserByAddress(netAddress)) return kSendFailed;
  }
  return sendImageList(netAddress, images);
}

void CKivNetSession::EnsureContact(LPCSTR userId) {
  if (!userId || m_myInfo.strUserID == userId || !CZylQorQQResource::GetResource()) return;
  {
    CQQDisplayLock lock;
    // The session may have been withdrawn while this thread waited for the lock; its tables are
    // then left alone.
    if (lock.Session() != this) return;
    if (const int row = FindUserIndex(userId, 0); row >= 0) {
      OpenContact(row);
      return;
    }
  }
  // The server is asked without the display lock: the network's threads deliver meanwhile.
  const bool answered = QueryUser(userId, 0, 0) != 0;
  // Other threads may have changed the tables or ended the session during the query, so nothing
  // read before it is relied on.
  CQQDisplayLock lock;
  if (lock.Session() != this) return;
  if (!answered || m_foundUser.IsEmpty()) {
    m_strPendingHtml.Empty();
    return;
  }
  // Copied by value, so the strings passed on do not depend on m_foundUser staying unchanged
  // during AddUserToTree.
  const FRIEND_INFO found = m_foundUser.Rows().front();
  const int before = m_contacts.GetCount();
  AddUserToTree(userId, found.strNetAddress, "陌生人", found.strNickname, found.strAccount, found.nFace, 0);
  // Appended rows follow the old ones, so the old count is the index of the new row; if the count
  // did not grow, there is nothing to open.
  if (m_contacts.GetCount() > before) OpenContact(before);
}

// ---- Option set --------------------------------------------------------------------------------------------

bool CKivNetSession::SetOptionBit(int bit, bool on) {
  if (bit < 0 || bit >= kOptionBitCount) return false;
  // Bit 70 is bit 6 of word 2, m_nOptionWords[1]; bit 129 is bit 1 of word 4, which is
  // kRefGroupMember in m_nRefGroupFlags.
  DWORD& word = OptionWord(*this, bit / 32);
  const DWORD mask = DWORD{1} << (bit % 32);
  word = on ? (word | mask) : (word & ~mask);
  return true;
}

bool CKivNetSession::IsOptionBitSet(int bit) const {
  if (bit < 0 || bit >= kOptionBitCount) return false;
  return (OptionWord(*this, bit / 32) & (DWORD{1} << (bit % 32))) != 0;
}

CWnd* FindParentOfClass(CWnd* window, CRuntimeClass* runtimeClass) {
  // Starts at the parent, so the window itself is never the answer; a null window gives null.
  for (CWnd* parent = window ? window->GetParent() : nullptr; parent; parent = parent->GetParent())
    if (parent->IsKindOf(runtimeClass)) return parent;
  return nullptr;
}
