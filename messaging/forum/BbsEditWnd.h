// The forum dock view's editor pane: a post window (CZylBBSEditWnd) in which the user writes a new post, an
// edit, a reply or a quoted reply of the forum page shown beside it.
//
// The forum view opens the pane with Open (the page's open-edit call: ids, flags and the post's title and
// content found on the page) and shows or hides it with ShowPane.  The pane's close button (kCloseButton)
// clears it and hides it.
//
// How a post leaves (OnSendMsg): every picture and attachment goes to the relay through the hand-over
// dialog (CSendOverDlg, mode kUploadAttachment, relay command 257); a file whose hand-over gives an id is
// linked as the forum's "/Qor_BBS/show.aspx?InfoDtID=<id>" (pictures) or "/Qor_BBS/show.aspx/<name>?InfoDtID=
// <id>" (attachments) and listed in DtList, one that gives none keeps its local link.  Then the post goes as
// an XML document "Business" {Note, Content, UserID, UserName, QInfoID, AInfoID, BigClassID, SmallClassID,
// NewsType, DtList} through the same dialog (mode kSubmitPost, relay command 256).  When the relay took it,
// the forum dock view's content view loads "<forum base>/Qor_BBS/Refresh.aspx?PostID=<new id>", and the
// pane is cleared and hidden; otherwise a host notice tells so and the editor keeps the text.  An attachment's
// <name> is its file name, URL-encoded.
//
// User-interface thread only.  The hand-over dialogs are modal; the sending flag keeps a second send out.
#pragma once

#include <vector>

#include "forum/ZylBBSEditWnd.h"
#include "win/cstring.h"

class CBbsEditWnd : public CZylBBSEditWnd {
  DECLARE_DYNCREATE(CBbsEditWnd)

 public:
  // Flags of the page's open-edit call.
  static constexpr DWORD kOpenReply = 0x01;        // empty title and content; the title bar hidden
  static constexpr DWORD kOpenQuote = 0x02;        // the content quoted; the title bar hidden
  static constexpr DWORD kOpenModify = 0x04;       // edit the post on the page: modify flag 1
  static constexpr DWORD kOpenFileButtons = 0x10;  // the send-file, main-bar and picture buttons enabled

  // Post modes, sent as NewsType.
  enum PostMode : int { kNewPost = 1, kEditPost = 2, kReply = 3, kQuote = 4 };

  // What the page's open-edit call gives the pane.
  struct OpenRequest {
    CString infoId;
    CString answerId;
    CString bigClassId;
    CString smallClassId;
    DWORD flags = 0;
    // The inner HTML of the page's elements "Title_<info id>" and "Content_<info id>"; empty when missing.
    CString pageTitle;
    CString pageContent;
  };

  // The forum pages' address of posted files, and the refresh page after a post.
  static constexpr char kShowPath[] = "/Qor_BBS/show.aspx/";
  static constexpr char kRefreshAddress[] = "%s/Qor_BBS/Refresh.aspx?PostID=%s";

  CBbsEditWnd();
  ~CBbsEditWnd() override;

  // Opens the pane for the page's post: shows it (ShowPane(1)), chooses the post mode, fills the ids, the
  // title and the editor.  Making the editor the active view is the forum view's part.
  void Open(const OpenRequest& request);
  // Shows (1) or hides (0) the pane; the title bar is shown with its level button hidden.
  void ShowPane(int show);
  // The send action of the pane (see the header comment).
  void OnSendMsg() override;
  // The forum is left (its writer logs off or closes the view): while the editor holds a post, its writer is
  // asked (kUnsentPostQuestion, yes or no, no the default) whether it goes out now; yes sends it as the send
  // button does and asks again when it did not go, no drops it.  Then the pane is cleared and hidden, so nothing of it is
  // left for the next user.
  void LeaveForum();
  // Hands the post's files to the relay and rewrites their links in html; the ids, joined by ",", go into
  // dtList.  Always 1.
  int UploadForumAttachments(CString& dtList, CString& html);

  int GetPostMode() const { return m_nPostMode; }
  // The document the send hands to the relay, for html and the given file ids; empty when a text can't be
  // carried in XML.
  CString BuildPostDocument(const CString& title, const CString& html, const CString& dtList) const;

  CString m_strBigClassId;
  CString m_strSmallClassId;
  CString m_strQuestionInfoId;
  CString m_strAnswerInfoId;
  int m_nPostMode = kNewPost;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // The close button: the pane is cleared and hidden (the forum view stays).
  void OnCloseQQView() override;

  DECLARE_MESSAGE_MAP()

 private:
  // The post mode, title and content of an opening (the mode is kept when no rule applies).
  void ChoosePostMode(const OpenRequest& request, CString& title, CString& content);
  // Uploads one file through the hand-over dialog; its id, empty when the relay did not take it.
  CString HandOverFile(const CString& path) const;
  void ShowRefreshPage(const CString& postId) const;
  void ClosePane();
  // Whether the editor holds a post that would show something.
  bool HoldsPost();
};
