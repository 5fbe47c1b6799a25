// The mail module's resource object: the host creates it from the class the module registers as "Postwick"
// (module/PostwickModule.cpp) and drives it (zylfc/ZylResource.h).  One instance per module; every window of
// the module reaches it through g_pPostwickResource.
//
// It holds the user's identity and mail token from the login answer, the mail service's address (registered
// with the relay), the user's mail folder, and copies of the messaging module's contact and group tables
// with an index of the contacts by user id, from which recipient lists get their display names.
//
// Owner thread: the host's user-interface thread, ResourceData included.
#pragma once

#include <vector>

#include "GroupInfo.h"
#include "core/MailContactIndex.h"
#include "win/cstring.h"
#include "zylfc/ZylResource.h"

class CZylMailBaseWnd;

class CPostwickResource : public CZylResource {
  DECLARE_DYNCREATE(CPostwickResource)

 public:
  // Module codes the messaging module sends (ResourceData).
  static constexpr int kCodeShowMail = 0x30002030;     // wParam a ShowMailJob; lParam 1 with kToggleReceive:
                                                       // no new-mail notice in this cycle
  static constexpr int kCodeRefreshFolders = 0x30002031;
  static constexpr int kCodeCompose = 0x30002039;      // wParam CString* recipients, lParam CString* paths (";")
  enum ShowMailJob : int { kActivate = 0, kToggleReceive = 1, kMailboxInfo = 2 };
  static constexpr int kNoNewMailNotice = 1;

  CPostwickResource();
  ~CPostwickResource() override;

  int OnCreate() override { return 1; }
  // Registers the dock view 3011 (the mail frame) and the file type 3003 "邮件".
  int OnInitResource() override;
  int OnReleaseResource() override { return 1; }
  // The user's document is open: the user's mail folder is made and the messaging module's tables copied
  // again, and the mail frame reloads the user's quick replies.  Compose windows kept for this user (their
  // mails his store refused after he left) are tried again: closed when stored, else shown to him with the
  // refusal's notice (CZylMailEditView::CloseOrReturnToWriter).
  int OnOpenUserDocument() override;
  int OnAfterOpenUserDocument() override { return 1; }
  // Log-off, while the user's folders still exist: every compose window is closed as by its own close, its
  // mail kept as the user's draft (one that can't be stored is told by its save and kept, hidden, for the
  // user's next login).  A window whose send is running is hidden and left to its send, which closes it when
  // it ends (CZylMailEditView::LeaveToItsSend).
  int OnBeforeCloseUserDocument() override;
  // Log-off: the mail frame forgets the user (CZylMailBaseWnd::OnUserLoggedOff), and so does this object: the
  // identity, the token, the mail folder and the copies of the contact and group tables.
  int OnCloseUserDocument() override;
  // Every code answers 1; buffer, length and out are not used.
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
  // The login answer: the user's id and account (the reading view then opens that user's mail store), the
  // mail service's address registered with the relay, and the mail token.  An answer without
  // "Services/Service" shows "无法找到用户节点" and changes only the identity.  A null answer changes nothing.
  void OnZylQorServerSet(CQorNode* answer, int reserved) override;

  // The mail token of today's local date (platform clock), made afresh at each call: the service takes only
  // the day's token, so a receive cycle or history request that starts after midnight needs the new one.
  // Empty while no login gave a token.
  CString MailToken();

  // The mail frame as the host has it (create: non-zero makes it); remembered in m_pMailFrame.
  CZylMailBaseWnd* GetMailFrame(int create);
  // A recipient list ("," separated) with every user id resolved (ResolveRecipient) and empty items dropped.
  CString NormalizeRecipients(const CString& list) const;
  // A user id (12 characters beginning "001") becomes the own account or a contact's nickname; any other
  // item, and an id of nobody known, stays as it is.
  void ResolveRecipient(CString& item) const;
  // The nearest parent of wnd (wnd itself not tested) that is of cls or a class derived from it; null when
  // there is none.
  static CWnd* FindParentOfClass(CWnd* wnd, CRuntimeClass* cls);
  // Makes the user's mail folder (m_strMailDir) and copies the messaging module's contact and group tables.
  void InitMailFolders();

  const std::vector<GROUP_INFO>& Groups() const { return m_Groups; }

  CZylMailBaseWnd* m_pMailFrame = nullptr;
  CString m_strToken;           // the mail token last made (MailToken); never shown or logged
  CString m_strUserID;          // "User/UserID" of the login answer
  CString m_strUserAccount;     // "User/UserAccount" without its server part
  CString m_strMailServiceUrl;  // "<EmailSvr's Reserved>/EmailInfo.asmx"; empty until a login names one
  CMailContactIndex m_ContactIndex;  // the contacts, copied at each fetch
  CString m_strMailDir;         // "<user data>\ChatSet\Mail\<user id>\"

 private:
  std::vector<GROUP_INFO> m_Groups;  // copied at each fetch
};

extern CPostwickResource* g_pPostwickResource;

// The messaging module, which hands out the contact and group tables and tells peers of new mail.
inline constexpr char kMessagingModule[] = "Murmelo";

// The logged-in user's id; empty without the resource.
inline CString OwnUserId() { return g_pPostwickResource ? g_pPostwickResource->m_strUserID : CString(); }
// The module's own instance handle, under which its pictures are registered; set when the module is attached.
extern HINSTANCE g_hModuleInstance;
// The module icon (kIconModule), loaded when the module is attached.
extern HICON g_hModuleIcon;
