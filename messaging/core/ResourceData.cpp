// The messaging module's answers to other modules (the codes: core/ResourceData.h), and the user document's
// opening and closing handed to the main panel.
#include "core/ResourceData.h"

#include <climits>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "conversation/ConversationClasses.h"
#include "core/ModuleAttachment.h"
#include "core/NeighbourModules.h"
#include "core/ZylQorQQResource.h"
#include "dialogs/FaceDlgs.h"
#include "dialogs/UserFindDlg.h"
#include "faces/FaceNumbering.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "panel/ZylWndQorQQStatus.h"
#include "session/DisplayLock.h"
#include "ticklon/ZuZavuNode.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kMailCompose;
using murmelo::kMailModule;
using murmelo::panel::kLngPrompts;
using murmelo::panel::kLngWords;

namespace {

// The system message type a text sent for another module travels as.
constexpr int kOtherModuleTextType = 31;

// What the root information category's children are asked with.
constexpr char kRootCategoriesRequest[] = "InfoSort!GetChildren";
constexpr char kBulletinObject[] = "Bulletin";
constexpr char kAllRights[] =
    "<CanSee>true</CanSee><Reserved1>true</Reserved1><CanCommit>true</CanCommit><CanManage>true</CanManage>"
    "<CanRead>true</CanRead>";
constexpr int kRootCategoriesMode = 4;

const char* TextOrEmpty(const void* text) { return text ? static_cast<const char*>(text) : ""; }

// ---- Texts to other modules and to peers ----

LONG Compose(WPARAM recipients, LPARAM second) {
  CString to(TextOrEmpty(reinterpret_cast<const char*>(recipients)));
  CString cc(TextOrEmpty(reinterpret_cast<const char*>(second)));
  CZylDataChannelCtrl::GetResourceData(kMailModule, kMailCompose, reinterpret_cast<WPARAM>(&to),
                                       reinterpret_cast<LPARAM>(&cc), nullptr, 0, nullptr);
  return 1;
}

// A non-empty text as a system message of the type, else the command with the value 0.  A missing text
// counts as empty: a caller that has nothing to say sends the command.
void SendTextOrCommand(CKivNetSession& session, LPCSTR netAddress, const char* text, int type, int command) {
  if (text && *text)
    session.SendSystemMessage(netAddress, text, type);
  else
    session.sendqqcmd(netAddress, command, 0);
}

LONG SendToAddress(CKivNetSession* session, WPARAM netAddress, LPARAM command, const char* text) {
  const char* address = reinterpret_cast<const char*>(netAddress);
  if (session && address && *address)
    SendTextOrCommand(*session, address, text, kOtherModuleTextType, static_cast<int>(command));
  return 1;
}

LONG SendToUser(CKivNetSession* session, WPARAM userId, LPARAM typeOrCommand, const char* text) {
  const char* id = reinterpret_cast<const char*>(userId);
  if (!session || !id) return 1;
  const FRIEND_INFO* row = session->FindUser(id, 0);
  if (row && !row->strNetAddress.IsEmpty())
    SendTextOrCommand(*session, row->strNetAddress, text, static_cast<int>(typeOrCommand),
                      static_cast<int>(typeOrCommand));
  return 1;
}

// ---- The own face ----

// The own face's picture: a built-in face's file, the custom picture just chosen or else the own custom picture,
// or the default picture when the face is none of those or its file is missing.
CString OwnFacePath(const CString& configPath, std::int64_t face, const CString& chosenPicture) {
  CString defaultPath;
  defaultPath.Format("%sface\\1-1.bmp", configPath.GetString());
  CString path = defaultPath;
  if (face >= 0 && face < murmelo::kBuiltInFaceCount) {
    path.Format("%sface\\%d-1.bmp", configPath.GetString(), static_cast<int>(face) + 1);
  } else if (face == murmelo::kCustomFaceNumber && !chosenPicture.IsEmpty()) {
    path = chosenPicture;
  } else if (face == murmelo::kCustomFaceNumber) {
    path.Format("%s\\face1.bmp", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData));
  }
  return ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? defaultPath : path;
}

// The request waits for the server without the display lock; the edit copy is the user-interface thread's.
void SaveOwnProfile(CKivNetSession& session) {
  session.m_myEdit = session.m_myInfo;
  if (session.ModSelfUserInfo())
    CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kLngWords, 0, "个人信息修改成功"));
}

// A built-in face from the picker; a picker that ends with no face selected leaves the own face as it was.
void PickBuiltInFace(std::int64_t& face) {
  CCheckFaceDlg picker;
  picker.m_nFace = static_cast<int>(face);
  if (picker.DoModal() == IDOK && picker.m_nFace >= 0 && picker.m_nFace < murmelo::kBuiltInFaceCount)
    face = picker.m_nFace;
}

// The custom picture from its picker; answers the chosen picture's path, empty when none was chosen.
CString PickCustomFace(std::int64_t& face, const CString& userId) {
  COwnFaceDlg picker;
  picker.m_strUserID = userId;
  picker.m_nFace = static_cast<int>(face);
  if (picker.DoModal() != IDOK) return {};
  face = picker.m_nFace;
  return picker.m_strPictureFile;
}

// The session, looked up under the display lock and used after it is left, on the user-interface thread
// (which alone changes the own record and ends the session).
CKivNetSession* CurrentSession() {
  const CQQDisplayLock lock;
  return lock.Session();
}

// The pickers and the profile request run without the display lock; the own face is written back under it.
LONG OwnFace(CZylQorQQResource& resource, WPARAM job, char* buffer, int length) {
  const CZylResourceApp resources(murmelo::ModuleInstance());
  CKivNetSession* session = CurrentSession();
  if (!session) return 1;
  std::int64_t face = session->m_myInfo.nFace;
  CString chosenPicture;
  if (job == murmelo::kOwnFacePicker) PickBuiltInFace(face);
  if (job == murmelo::kOwnFaceCustomPicker) chosenPicture = PickCustomFace(face, session->m_myInfo.strUserID);
  if (job == murmelo::kOwnFaceSaveProfile) SaveOwnProfile(*session);
  {
    const CQQDisplayLock lock;
    if (lock.Session() != session) return 1;
    session->m_myInfo.nFace = face;
  }
  const CString path = OwnFacePath(resource.m_strConfigPath, face, chosenPicture);
  // Without a positive length the caller's buffer has no known end.
  if (buffer && length > 0) win::CopyToField(buffer, static_cast<std::size_t>(length), path.GetString());
  return 1;
}

// ---- Windows of the module ----

// A null string object or no session: nothing to pick for.  The picker takes the display lock itself.
LONG PickRecipients(WPARAM recipients) {
  auto* text = reinterpret_cast<CString*>(recipients);
  if (CKivNetSession* session = text ? CurrentSession() : nullptr) murmelo::PickRecipients(*session, *text);
  return 1;
}

LONG PersonalSettings(CZylQorQQResource& resource) {
  if (CKivCtrlView* panel = resource.GetQQDisplay(1))
    panel->SendMessage(WM_COMMAND, CKivCtrlView::kCmdPersonalSettings);
  return 1;
}

LONG ActivateForum(CZylQorQQResource& resource) {
  if (resource.GetBbsDisplay(0)) CZylDataChannelCtrl::ActiveZylView(kForumViewId);
  return 1;
}

LONG ShowStatusWindow(CZylQorQQResource& resource, LPARAM show) {
  if (resource.m_pStatusWnd) resource.m_pStatusWnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
  return 1;
}

LONG SwitchConnection(CZylQorQQResource& resource, WPARAM mode) {
  CKivCtrlView* panel = resource.GetQQDisplay(1);
  if (!panel) return 1;
  if (mode == murmelo::kSwitchHidden) panel->m_myInfo.nStatus = kFriendHidden;
  if (mode == murmelo::kSwitchOnline) panel->m_myInfo.nStatus = kFriendOnline;
  panel->PostMessage(CKivCtrlView::kMsgAppLogin);
  panel->SetTimer(CKivCtrlView::kTimerNotices, CKivCtrlView::kNoticesMs);
  return 1;
}

// ---- Tables and requests ----

std::span<const FRIEND_INFO> ContactRows(const CKivNetSession* session) {
  return session ? session->m_contacts.Rows() : std::span<const FRIEND_INFO>();
}

std::span<const GROUP_INFO> GroupRows(const CKivNetSession* session) {
  return session ? session->m_groups.Rows() : std::span<const GROUP_INFO>();
}

// The rows become the caller's copy, valid until the same code is asked again.
template <class Row>
LONG HandOut(std::vector<Row>& handedOut, std::span<const Row> rows, char** out) {
  handedOut.assign(rows.begin(), rows.end());
  if (out) *out = handedOut.empty() ? nullptr : reinterpret_cast<char*>(handedOut.data());
  return static_cast<LONG>(handedOut.size());
}

LONG RequestRootCategories(CZylQorQQResource& resource, CKivNetSession* session) {
  CKivCtrlView* panel = resource.GetQQDisplay(0);
  if (!session || !panel || session->m_strRootSortID.IsEmpty()) return 0;
  auto record = std::make_unique<CZuZavuNode>();
  record->SetName(kRootCategoriesRequest);
  record->AddMultiLevelNode("InfoSort/InfoSortID", session->m_strRootSortID);
  record->AddMultiLevelNode("InfoSort/ObjectID", kBulletinObject);
  record->AddMultiLevelNode("CheckRight", kAllRights);
  record->SetRoute(session->m_strRoute);
  record->m_nMode = kRootCategoriesMode;
  record->m_hReplyWnd = panel->GetSafeHwnd();
  record->m_dwContext = 0;
  record->m_bNotice = FALSE;  // a failure shows nothing
  record->SetErrorPrefix(GetLngText(kLngPrompts, 0, "查找信息分类失败："));
  record->SetBoxTitle(GetLngText(kLngPrompts, 0, "提示"));
  session->QueueRequest(record.release());
  return 1;
}

LONG SetOptionBit(CKivNetSession* session, WPARAM bit, LPARAM on) {
  if (session && bit <= static_cast<WPARAM>(INT_MAX)) session->SetOptionBit(static_cast<int>(bit), on != 0);
  return 1;
}

}  // namespace

LONG CZylQorQQResource::ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) {
  // A dialog may stay open for long: the network's threads, which deliver under the display lock, must not
  // wait for it meanwhile.
  switch (code) {
    case murmelo::kDataOwnFace: return OwnFace(*this, wParam, buffer, length);
    case murmelo::kDataPickRecipients: return PickRecipients(wParam);
    case murmelo::kDataPersonalSettings: return PersonalSettings(*this);
    default: break;
  }
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  switch (code) {
    case murmelo::kDataCompose: return Compose(wParam, lParam);
    case murmelo::kDataActivateForum: return ActivateForum(*this);
    case murmelo::kDataContactTable: return HandOut(m_contactsHandedOut, ContactRows(session), out);
    case murmelo::kDataSendToAddress: return SendToAddress(session, wParam, lParam, buffer);
    case murmelo::kDataSwitchConnection: return SwitchConnection(*this, wParam);
    case murmelo::kDataShowStatusWindow: return ShowStatusWindow(*this, lParam);
    case murmelo::kDataGroupTable: return HandOut(m_groupsHandedOut, GroupRows(session), out);
    case murmelo::kDataRootCategories: return RequestRootCategories(*this, session);
    case murmelo::kDataOptionBit: return SetOptionBit(session, wParam, lParam);
    case murmelo::kDataSendToUser: return SendToUser(session, wParam, lParam, buffer);
    default: return 1;
  }
}

int CZylQorQQResource::OnOpenUserDocument() {
  if (CKivCtrlView* panel = GetQQDisplay(0)) panel->OnOpenUserDocument(CString(), CString());
  return 1;
}

int CZylQorQQResource::OnBeforeCloseUserDocument() {
  if (CKivCtrlView* panel = GetQQDisplay(0)) panel->OnCloseUserDocument(CString(), CString());
  return 1;
}

int CZylQorQQResource::OnCloseUserDocument() {
  if (CKivCtrlView* panel = GetQQDisplay(0)) panel->LeaveForNextUser();
  return 1;
}
