/*
 * Keeps the module's one resource object reachable through a static pointer and answers requests
 * for face icons, user folders, dock views and security names. The constructor publishes the
 * object and the destructor withdraws it; in between, OnCreate has to run before faces are asked
 * for, since it builds the two face lists and attaches the icon caches. One index serves both
 * lists, so pictures are added and replaced in pairs. User folders depend on m_strUserSetPath,
 * which is empty until it is set after login.
 */
#include "core/ZylQorQQResource.h"

#include <algorithm>
#include <utility>

#include "conversation/ConversationClasses.h"
#include "core/CombinedFile.h"
#include "core/LeadingNumber.h"
#include "core/ModuleAttachment.h"
#include "core/ResourceIds.h"
#include "faces/FaceLists.h"
#include "faces/FaceNumbering.h"
#include "panel/KivCtrlView.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"

IMPLEMENT_DYNCREATE(CZylQorQQResource, CZylResource)

namespace {

CZylQorQQResource* g_pResource = nullptr;

constexpr std::array<DWORD, CZylQorQQResource::kChatToolbarCommandCount> kChatToolbarCommands = {
    42915, 42917, 42916, 42939, 42938, 3312, 3565, 42958, 42957};

// The market-data module's security record: 136 bytes, the name NUL-terminated at byte 11; the last four
// bytes are the answering module's.
constexpr char kMarketDataModule[] = "ZylVandData";
constexpr int kMarketDataSecurityName = 0x10000053;
constexpr int kSecurityRecordSize = 136;
constexpr int kSecurityNameOffset = 11;
constexpr int kSecurityExtensionSize = 4;

// Zero sizes without LR_DEFAULTSIZE load the icon in its own size, and without LR_SHARED the
// caller owns the handle: the destructor destroys both icons loaded this way.
HICON LoadModuleIcon(UINT id) {
  return static_cast<HICON>(::LoadImageA(murmelo::ModuleInstance(), MAKEINTRESOURCEA(static_cast<WORD>(id)),
                                         IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
}

template <class View>
View* FindView(int viewId, int open) {
  return dynamic_cast<View*>(CZylDataChannelCtrl::GetZylView(viewId, -1, open));
}

}  // namespace

CZylQorQQResource::CZylQorQQResource()
    : m_strBbsCommunity("社区"),
      m_strBbsTitle("Zylmar社区"),
      m_strHighlightStyle(".Jg{background-color:#FFFF00}"),
      m_strPageStyle(
          "p{margin-top:0em;margin-bottom:0em;}body{font-size:9pt;}td{font-size:9pt;}.mine{background:#e6e6fa;"
          "width:100%;padding-top:2;padding-bottom:2;}"),
      m_strTableHead("<table border=1 cellpadding=0 cellspacing=0 style=\"border:1.5pt solid #8CA8F4;\">") {
  g_pResource = this;
}

CZylQorQQResource::~CZylQorQQResource() {
  // The caches hold icons of the lists: they go first.
  m_largeIconCache.Attach(nullptr);
  m_smallIconCache.Attach(nullptr);
  for (HICON icon : {m_hLargeIcon, m_hDefaultIcon})
    if (icon) ::DestroyIcon(icon);
  // A newer object may have taken the pointer over; it must not lose it here.
  if (g_pResource == this) g_pResource = nullptr;
}

CZylQorQQResource* CZylQorQQResource::GetResource() { return g_pResource; }

int CZylQorQQResource::OnCreate() {
  // Set first, because InitGraphics passes this path to BuildFaceLists.
  m_strConfigPath.Format("%s\\zylconfig\\qqconfig\\", GetZylQorSystemInformation(zylfc::kSystemInfoClientHome));
  m_dwChatToolbarCommands = kChatToolbarCommands;
  m_nChatToolbarCommandCount = kChatToolbarCommandCount;
  return InitGraphics() ? 1 : 0;
}

int CZylQorQQResource::InitGraphics() {
  m_hLargeIcon = LoadModuleIcon(murmelo::kIconLargeModule);
  m_hDefaultIcon = LoadModuleIcon(murmelo::kIconMainPanelView);
  const bool built =
      murmelo::BuildFaceLists(murmelo::ModuleInstance(), m_strConfigPath, m_largeFaceList, m_smallFaceList);
  m_largeIconCache.Attach(&m_largeFaceList);
  m_smallIconCache.Attach(&m_smallFaceList);
  return built ? 1 : 0;
}

int CZylQorQQResource::OnReleaseResource() { return 1; }

int CZylQorQQResource::GetFaceIndex(int face, int state) { return face + state * murmelo::kBuiltInFaceCount; }

HICON CZylQorQQResource::GetLargeFace(int face, int state) {
  return m_largeIconCache.Icon(murmelo::FaceListIndex(face, state), m_hDefaultIcon);
}

HICON CZylQorQQResource::GetSmallFace(int face, int state) {
  return m_smallIconCache.Icon(murmelo::FaceListIndex(face, state), m_hDefaultIcon);
}

// The first row with the id wins. 0 can stand for no picture because index 0 of the lists is a
// leading icon, not a face.
int CZylQorQQResource::GetFaceByUserID(const CString& userId) const {
  const auto found = std::ranges::find(m_customFaces, userId, &CUSTOM_FACE::strUserID);
  return found == m_customFaces.end() ? 0 : found->nImageIndex;
}

void CZylQorQQResource::SetCustomFaceTable(std::vector<CUSTOM_FACE> table) { m_customFaces = std::move(table); }

int CZylQorQQResource::AddFaceImages(CBitmap& large, CBitmap& small, COLORREF largeMask, COLORREF smallMask) {
  const int index = m_largeFaceList.Add(&large, largeMask);
  if (index < 0) return -1;
  // If the small list refuses, the picture just added to the large one is taken out again;
  // otherwise the lists would differ in length and later indexes would no longer match.
  if (m_smallFaceList.Add(&small, smallMask) < 0) {
    m_largeFaceList.Remove(index);
    return -1;
  }
  return index;
}

bool CZylQorQQResource::ReplaceFaceImages(int index, CBitmap& large, CBitmap& small) {
  if (index < 0 || index >= m_largeFaceList.GetImageCount() || index >= m_smallFaceList.GetImageCount()) return false;
  const bool replaced = m_largeFaceList.Replace(index, &large, nullptr) && m_smallFaceList.Replace(index, &small, nullptr);
  // Done even after a failed replacement, as the large list may already hold its new picture when
  // the small one refuses.
  m_largeIconCache.Forget(index);
  m_smallIconCache.Forget(index);
  return replaced;
}

CString& CZylQorQQResource::GetUserDir(CString& dir, const CString& userId) {
  if (!win::IsPlainFileName(userId.GetString())) {
    dir.Empty();
    return dir;
  }
  // CreateDirectoryA makes only the last folder of a path, so "Orvik" must exist already;
  // GetConversationDir makes it before calling here.
  dir = m_strUserSetPath + "Orvik\\" + userId + "\\";
  ::CreateDirectoryA(dir, nullptr);
  return dir;
}

CString& CZylQorQQResource::GetConversationDir(CString& dir, const CString& userId) {
  dir.Empty();
  // With an empty settings path the names below would be relative and the folders would land in
  // the current directory.
  if (m_strUserSetPath.IsEmpty()) return dir;
  ::CreateDirectoryA(m_strUserSetPath + "Orvik\\", nullptr);
  if (GetUserDir(dir, userId).IsEmpty()) return dir;
  for (const char* sub : {"发送的文件\\", "接收的文件\\"}) ::CreateDirectoryA(dir + sub, nullptr);
  return dir;
}

CKivCtrlView* CZylQorQQResource::GetQQDisplay(int open) {
  // Each call asks the host again and overwrites the member, with null too, so a view that is gone
  // does not linger.
  m_pQQDisplay = FindView<CKivCtrlView>(kMainPanelViewId, open);
  return m_pQQDisplay;
}

CZylLocMsgManagerBaseView* CZylQorQQResource::GetLocMsgManagerDisplay(int open) {
  m_pLocMsgManagerView = FindView<CZylLocMsgManagerBaseView>(kChatHistoryViewId, open);
  return m_pLocMsgManagerView;
}

CQorBbsBaseView* CZylQorQQResource::GetBbsDisplay(int open) {
  m_pBbsView = FindView<CQorBbsBaseView>(kForumViewId, open);
  return m_pBbsView;
}

void CZylQorQQResource::SearchAllView() {
  if (!m_pQQDisplay) m_pQQDisplay = FindView<CKivCtrlView>(kMainPanelViewId, 1);
}

CString CZylQorQQResource::GetStockName(const CString& code) const {
  CString market = code.Left(2);
  market.MakeUpper();
  CString number;
  // For "sz000001" the market is "SZ" and the number 1, which the format pads back to "000001".
  number.Format("%06d", murmelo::LeadingNumber(code.Mid(2)));
  char record[kSecurityRecordSize] = {};
  const LONG answer = GetResourceData(kMarketDataModule, kMarketDataSecurityName,
                                      reinterpret_cast<WPARAM>(number.GetString()),
                                      reinterpret_cast<LPARAM>(market.GetString()), record, kSecurityRecordSize, nullptr);
  if (answer < 0) return CString();
  // The name field spans at most 136 - 11 - 4 = 121 bytes; the zeroed record reads as an empty
  // name when nothing was written.
  return CString(win::FieldText(record + kSecurityNameOffset,
                                kSecurityRecordSize - kSecurityNameOffset - kSecurityExtensionSize));
}

void CZylQorQQResource::DeCombinateFile(const CString& path, int writeIndex, int imageFolder) {
  murmelo::UnpackCombinedFile(path, writeIndex != 0, imageFolder != 0);
}

// Refreshes m_pQQDisplay as a side effect, through GetQQDisplay.
CKivCtrlView* MainPanel() {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  return resource ? resource->GetQQDisplay(0) : nullptr;
}
