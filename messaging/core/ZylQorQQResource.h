// The messaging module's resource object: the host creates it from the module's exported class record,
// registers it as "Murmelo" and drives it (zylfc/ZylResource.h).  One instance per module; every part of
// the module reaches it through GetResource().
//
// It holds the module's face image lists with their icon caches, the module's folders and texts, and finds
// the module's dock views through the host.
#pragma once

#include <array>
#include <vector>

#include "faces/FaceIconCache.h"
#include "records/FriendInfo.h"
#include "records/GroupInfo.h"
#include "win/bitmap.h"
#include "win/cstring.h"
#include "win/imagelist.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylResourceApp.h"

class CKivCtrlView;
class CZylLocMsgManagerBaseView;
class CZylWndQorQQStatus;
namespace ZylQor_BBS {
class CQorBbsBaseView;
}  // namespace ZylQor_BBS
using ZylQor_BBS::CQorBbsBaseView;

// A contact whose face is a custom picture, and the index of that picture in both face lists.
struct CUSTOM_FACE {
  CString strUserID;
  int nImageIndex;
};

// The host's ids of the module's dock views.
inline constexpr int kMainPanelViewId = 3001;
inline constexpr int kChatHistoryViewId = 3015;
inline constexpr int kForumViewId = 3023;

class CZylQorQQResource : public CZylResource {
  DECLARE_DYNCREATE(CZylQorQQResource)

 public:
  static constexpr int kChatToolbarCommandCount = 9;

  CZylQorQQResource();
  ~CZylQorQQResource() override;

  // The module's resource object; null while there is none.
  static CZylQorQQResource* GetResource();

  int OnCreate() override;
  int OnInitResource() override;
  int OnReleaseResource() override;
  int OnAfterOpenUserDocument() override { return 1; }
  // After the panel's sign-off: the panel leaves the network and forgets the user's contacts and cycles
  // (CKivCtrlView::LeaveForNextUser), so nothing for him lands with the next user.
  int OnCloseUserDocument() override;

  // ---- Login and named system messages (LoginAnswer.cpp, SystemMessageHandlers.cpp) -------------------

  // The login answer: the own user into the session, the addresses of the offline-information, forum and
  // investment-management services, registered with the relay (command 0), and the own custom face.  A null
  // answer logs the session out.  Nothing happens while the host has no main panel.
  void OnZylQorServerSet(CQorNode* answer, int reserved) override;
  // The configuration file's test addresses (keys "TEST_BBSSVR", "TEST_INFOSVR", "TEST_TZGLSVR") replace
  // the service addresses; each one in force is shown as a host notice, so a redirected service is never a
  // silent one.
  void SetTestSvr();
  // Acts on the module's named messages (flags bit 0 set) and answers 1 for them; 0 for any other name.
  int OnProcessSystemMessage(int flags, LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam,
                             LPARAM lParam) override;
  // Frees what the raiser of a message allocated for it.
  void OnReleaseSystemMessage(LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam, LPARAM lParam) override;

  // ---- Resource data and the user document (ResourceData*.cpp) ----
  // Another module's call by the registered name (ResourceData.h lists the codes): under the display lock,
  // except that the codes that open dialogs take it only to read or change the session; unknown codes do
  // nothing and answer 1.
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
  // Hand the user document's opening and closing to the main panel, when there is one.
  int OnOpenUserDocument() override;
  int OnBeforeCloseUserDocument() override;
  // The tables last handed out by their codes: each lives until its code is asked again, so a reader never
  // sees the session's own rows change or go.
  std::vector<FRIEND_INFO> m_contactsHandedOut;
  std::vector<GROUP_INFO> m_groupsHandedOut;

  // ---- Faces -------------------------------------------------------------------------------------------

  HICON GetDefaultIcon() const { return m_hDefaultIcon; }
  static int IconIndex(int a) { return a + 255; }
  // Index of a face among the built-in faces, without the two leading icons of the lists.
  static int GetFaceIndex(int face, int state);
  // The icon of (face, state) in the large or small list; the default icon when the list has no such image.
  // The icons are cached: callers never destroy them.
  HICON GetLargeFace(int face, int state);
  HICON GetSmallFace(int face, int state);
  // The list index of the user's custom picture; 0 when the user has none.
  int GetFaceByUserID(const CString& userId) const;
  // Replaces the custom-face table as a whole.
  void SetCustomFaceTable(std::vector<CUSTOM_FACE> table);
  const std::vector<CUSTOM_FACE>& GetCustomFaceTable() const { return m_customFaces; }

  CImageList& GetLargeFaceList() { return m_largeFaceList; }
  CImageList& GetSmallFaceList() { return m_smallFaceList; }
  // Appends a picture to both lists with their transparent colours; the index in the large list, -1 when
  // either list refused it.
  int AddFaceImages(CBitmap& large, CBitmap& small, COLORREF largeMask, COLORREF smallMask);
  // Puts the pictures at index of both lists; false when a list has no image there.
  bool ReplaceFaceImages(int index, CBitmap& large, CBitmap& small);

  // ---- Folders, views and services ---------------------------------------------------------------------

  // dir := the user settings folder + "Orvik\" + userId + "\", and that folder is made (one level; a
  // failure is ignored).  A user id that is no plain file name gives an empty dir and makes nothing.
  CString& GetUserDir(CString& dir, const CString& userId);
  // The folder of a conversation with userId: GetUserDir, with "Orvik\" made first, and its "发送的文件\" and
  // "接收的文件\" folders made in it.  Empty (nothing made) for an id that is no plain file name or before the
  // user settings folder is known.
  CString& GetConversationDir(CString& dir, const CString& userId);
  // The module's dock views, asked of the host (open: show it too) and kept; null when the host has none.
  CKivCtrlView* GetQQDisplay(int open);
  CZylLocMsgManagerBaseView* GetLocMsgManagerDisplay(int open);
  CQorBbsBaseView* GetBbsDisplay(int open);
  // Finds the main panel when it isn't known yet.
  void SearchAllView();
  // The name of a security ("sh600000") from the market-data module; empty when it doesn't know it.
  CString GetStockName(const CString& code) const;
  // Unpacks a bundle of files into the folder of path (see core/CombinedFile.h).
  void DeCombinateFile(const CString& path, int writeIndex, int imageFolder);

  // ---- State -------------------------------------------------------------------------------------------

  HICON m_hLargeIcon = nullptr;
  HICON m_hDefaultIcon = nullptr;
  HICON m_hHallIcon = nullptr;  // the hall button's icon of conversation windows; none is set yet
  CString m_strConfigPath;   // "<client home>\zylconfig\qqconfig\"
  CString m_strUserSetPath;  // "<users' data>\<route>\<user id>\ChatSet\", set after login by the main panel
  CString m_strBbsCommunity;
  CString m_strBbsTitle;
  CString m_strHighlightStyle;
  CString m_strPageStyle;
  CString m_strTableHead;
  std::array<DWORD, kChatToolbarCommandCount> m_dwChatToolbarCommands{};
  int m_nChatToolbarCommandCount = 0;
  int m_nBbsLoggedOut = 0;
  CString m_strLoginDigest;     // the login answer's "MD5"
  CString m_strOfflineInfoSvr;  // the offline-information service's address
  CString m_strBbsBaseUrl;      // the forum's base address
  CString m_strBbsSvr;          // the forum service's address, made from the base
  CString m_strConfigFile;      // "<client home>\zylconfig\qqconfig\config.ini", set at login
  CKivCtrlView* m_pQQDisplay = nullptr;
  CZylWndQorQQStatus* m_pStatusWnd = nullptr;
  CZylLocMsgManagerBaseView* m_pLocMsgManagerView = nullptr;
  CQorBbsBaseView* m_pBbsView = nullptr;

 private:
  int InitGraphics();
  void RegisterTextGroups();
  void RegisterStatusWindow();
  void RegisterDockViews();
  void RegisterSystemMessages();

  CImageList m_largeFaceList;
  CImageList m_smallFaceList;
  murmelo::FaceIconCache m_largeIconCache;
  murmelo::FaceIconCache m_smallIconCache;
  std::vector<CUSTOM_FACE> m_customFaces;
};

// The module's main panel as the host has it, without showing it; null without the resource or the panel.
CKivCtrlView* MainPanel();
