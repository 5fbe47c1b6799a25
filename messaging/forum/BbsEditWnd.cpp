/*
 * Runs the forum's editor pane: opens it for a new post, an edit, a reply or a quote, and sends
 * the result as an XML document. Open stores the ids and usually the post mode that
 * BuildPostDocument later writes, so it comes before OnSendMsg. Sending hands the files over one
 * by one, points their links in the HTML at the forum and only then builds the document, which
 * carries the new file ids. Success refreshes the forum view and closes the pane, while failure
 * leaves the post in it.
 */
#include "forum/BbsEditWnd.h"

#include <utility>

#include "conversation/SendOverDlg.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "forum/QorBbsBaseView.h"
#include "forum/UrlEncoding.h"
#include "panel/PanelSupport.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/ForumHtml.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kCloseLabel;
using murmelo::kCloseTip;
using murmelo::kLngToolBars;
using murmelo::kNoticeCaption;
using murmelo::kPostFailed;
using murmelo::kPostMayHaveGone;
using murmelo::kUnsentPostQuestion;
using murmelo::Word;

namespace {

constexpr char kUntitled[] = "无标题";
// A format string, so "%%" comes out as one percent sign and "%s" takes the quoted post.
constexpr char kQuoteFrame[] = "<UL><B>引用：</B><HR width=100%% size=1>原文如下：<BR>%s<HR width=100%% size=1></UL>";
constexpr char kPictureAddress[] = "/Qor_BBS/show.aspx?InfoDtID=%s";
constexpr char kAttachmentAddress[] = "/Qor_BBS/show.aspx/%s?InfoDtID=%s";
constexpr char kEmotionFolder[] = "emotion\\";
// The main bar's buttons the page's open-edit flag kOpenFileButtons enables.
constexpr UINT kFileButtons[] = {CTicklonWndSendMsg::kSendFileButton, CTicklonWndSendMsg::kMainBarButton,
                                 CTicklonWndSendMsg::kPictureButton};
constexpr UINT kStyleButtons[] = {CZylBBSEditWnd::kStyleFileButton, CZylBBSEditWnd::kDefaultFormButton,
                                  CZylBBSEditWnd::kDeleteHomeButton};

CString ForumBase() {
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  return resource ? resource->m_strBbsBaseUrl : CString();
}

// Both links a file of the editor can have in the post's HTML: a picture's and a file link's.
void ReplaceFileLinks(CString& html, const CString& entry, const CString& address) {
  // An entry can stand in the HTML in either form, so both are replaced whichever list it came
  // from.
  html.Replace("file:///" + entry, address);
  html.Replace("app:hfile[" + entry + "]", address);
}

}  // namespace

IMPLEMENT_DYNCREATE(CBbsEditWnd, CZylBBSEditWnd)

BEGIN_MESSAGE_MAP(CBbsEditWnd, CZylBBSEditWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

CBbsEditWnd::CBbsEditWnd() = default;
CBbsEditWnd::~CBbsEditWnd() = default;

int CBbsEditWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The base creates the window first; passing on its -1 makes the creation fail before the send
  // bar is touched.
  if (CZylBBSEditWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (CZylToolBar* sendBar = GetSendToolBar()) {
    sendBar->ShowToolBarButton(kCloseButton, TRUE);
    sendBar->SetButtonText(kCloseButton, GetLngText(kLngToolBars, 0, kCloseLabel), "",
                           GetLngText(kLngToolBars, 0, kCloseTip), 0);
  }
  return 0;
}

// ---- Opening and closing ---------------------------------------------------------------------------------------

void CBbsEditWnd::ShowPane(int show) {
  Show(show ? 1 : 0);
  if (CZylToolBar* titleBar = GetTitleBar()) {
    // Open hides this bar for replies and quotes, so it has to be shown again each time the pane
    // opens.
    titleBar->ShowToolBar(TRUE);
    titleBar->ShowToolBarButton(kLevelButton, FALSE);
  }
}

void CBbsEditWnd::Open(const OpenRequest& request) {
  ShowPane(1);
  if (CZylToolBar* sendBar = GetSendToolBar())
    for (const UINT button : kStyleButtons) sendBar->ShowToolBarButton(button, FALSE);
  if (CZylToolBar* mainBar = GetMainToolBar())
    for (const UINT button : kFileButtons) mainBar->EnableButton(button, (request.flags & kOpenFileButtons) != 0);
  m_nSending = 0;
  if (CTicklonHtmlEditViewCtrl* editor = GetEditor()) editor->ClearSendMsg();

  m_strInfoId.Empty();
  m_strBigClassId = request.bigClassId;
  m_strSmallClassId = request.smallClassId;
  m_strQuestionInfoId = request.infoId;
  m_strAnswerInfoId = request.answerId;
  m_nModify = 0;

  CString title, content;
  ChoosePostMode(request, title, content);
  SetTitle(title);
  if (request.flags & kOpenModify) m_nModify = 1;
  if ((request.flags & (kOpenReply | kOpenQuote)) && GetTitleBar()) GetTitleBar()->ShowToolBar(FALSE);

  // Files of a post loaded for editing or quoting are linked with the forum's full address.
  content.Replace(kShowPath, ForumBase() + kShowPath);
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  // Without the resource the folder stays empty and the content is still loaded.
  const CString emotions = resource ? resource->m_strConfigPath + kEmotionFolder : CString();
  SetHtml(ticklon::CheckEmotionsHtml(content, emotions));
}

void CBbsEditWnd::ChoosePostMode(const OpenRequest& request, CString& title, CString& content) {
  // A big class id decides alone: the post is new, title and content stay empty, and the flags are
  // not looked at.
  if (!request.bigClassId.IsEmpty()) {
    m_nPostMode = kNewPost;
    return;
  }
  if (request.infoId.IsEmpty()) return;
  title = request.pageTitle;
  content = request.pageContent;
  // An edit needs both the flag and some content, and returns before the reply and quote flags are
  // tested.
  if (!content.IsEmpty() && (request.flags & kOpenModify)) {
    m_nPostMode = kEditPost;
    return;
  }
  if (request.flags & kOpenReply) {
    m_nPostMode = kReply;
    title.Empty();
    content.Empty();
  }
  if (request.flags & kOpenQuote) {
    m_nPostMode = kQuote;
    CString quoted;
    // The content is passed as an argument, not as the format, so percent signs inside it stay as
    // they are.
    quoted.Format(kQuoteFrame, content.GetString());
    content = quoted;
  }
}

void CBbsEditWnd::OnCloseQQView() { ClosePane(); }

// Drops the post without asking; LeaveForum puts the question first.
void CBbsEditWnd::ClosePane() {
  ClearPost();
  Show(0);
}

bool CBbsEditWnd::HoldsPost() {
  CString html;
  return GetEditor() && GetSendMsg(html) > 0;
}

void CBbsEditWnd::LeaveForum() {
  // A successful send ends in ClosePane, which clears the post and so ends the loop. After a
  // failed send the post is still there and the question returns, until the user answers something
  // other than yes.
  while (HoldsPost() && ::MessageBoxA(GetSafeHwnd(), Word(kUnsentPostQuestion), Word(kNoticeCaption),
                                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
    OnSendMsg();
  ClosePane();
}

// ---- Sending ---------------------------------------------------------------------------------------------------

void CBbsEditWnd::OnSendMsg() {
  // The dialogs below run their own message loops, so a second send command can arrive during the
  // first; the flag turns it away.
  if (m_nSending || !GetEditor()) return;
  m_nSending = 1;
  CString html;
  GetSendMsg(html);
  CString title = GetTitle();
  // Only new and edited posts get the substitute title; a reply or quote may go out with none.
  if (title.IsEmpty() && (m_nPostMode == kNewPost || m_nPostMode == kEditPost)) title = Word(kUntitled);
  if (!html.IsEmpty()) {
    CString dtList;
    // Works on the local copy of the HTML and must precede BuildPostDocument, which takes both
    // results. The editor keeps its own links to the local files, so a later attempt can find them
    // again.
    UploadForumAttachments(dtList, html);
    CSendOverDlg dialog(this);
    dialog.m_nMode = CSendOverDlg::kSubmitPost;
    dialog.m_strPostText = BuildPostDocument(title, html, dtList);
    INT_PTR answer = IDCANCEL;
    {
      // The inner block ends the resource scope as soon as the dialog closes, before the refresh
      // or a message.
      const murmelo::panel::ModuleResourceScope resources;
      answer = dialog.DoModal();
    }
    if (answer == IDOK) {
      ShowRefreshPage(dialog.m_strResult);
      ClosePane();
    } else if (dialog.m_bFateUnknown) {
      // The post stays in the pane.  Sent again unchanged and without files it is the same document, which the
      // service keeps once; its files would be handed over again and make it another document.
      CZylDataChannelCtrl::ShowSystemMessageInfo(Word(kPostMayHaveGone));
    } else {
      CZylDataChannelCtrl::ShowSystemMessageInfo(Word(kPostFailed));
    }
  }
  m_nSending = 0;
}

int CBbsEditWnd::UploadForumAttachments(CString& dtList, CString& html) {
  // Undoes the replacement made in Open, so links to files already on the forum go back without
  // the server's base address.
  html.Replace(ForumBase() + kShowPath, kShowPath);
  CTicklonHtmlEditViewCtrl* editor = GetEditor();
  if (!editor) return 1;
  const auto handOver = [&](const CString& entry, bool picture) {
    const CString path = CTSHtmlEditCtrl::FileOfEntry(entry);
    if (path.IsEmpty()) return;
    const CString id = HandOverFile(path);
    // A file that was not handed over keeps its local link and adds no id; the remaining files
    // still go on.
    if (id.IsEmpty()) return;
    dtList += id + ",";
    CString address;
    if (picture) {
      address.Format(kPictureAddress, id.GetString());
    } else {
      // The file name becomes part of the address path and is therefore encoded: "notes.txt" with
      // id 7 gives "/Qor_BBS/show.aspx/notes.txt?InfoDtID=7".
      address.Format(kAttachmentAddress,
                     murmelo::EncodeUrlComponent(CTSHtmlEditCtrl::FileNameOf(path)).GetString(), id.GetString());
    }
    ReplaceFileLinks(html, entry, address);
  };
  for (const CString& entry : editor->GetPictureList()) handOver(entry, true);
  for (const CString& entry : editor->GetAttachmentList()) handOver(entry, false);
  // Each id was added with a comma behind it, so "12,15," becomes "12,15"; an empty list has
  // nothing to cut.
  if (!dtList.IsEmpty()) dtList.Delete(dtList.GetLength() - 1);
  return 1;
}

CString CBbsEditWnd::HandOverFile(const CString& path) const {
  CSendOverDlg dialog(const_cast<CBbsEditWnd*>(this));
  dialog.m_nMode = CSendOverDlg::kUploadAttachment;
  dialog.m_strAttachmentPath = path;
  const murmelo::panel::ModuleResourceScope resources;
  return dialog.DoModal() == IDOK ? dialog.m_strResult : CString();
}

CString CBbsEditWnd::BuildPostDocument(const CString& title, const CString& html, const CString& dtList) const {
  CString ownId, ownAccount;
  {
    // The lock is held only while the two texts are copied, not while the document is built.
    // Without a session both stay empty.
    CQQDisplayLock lock;
    if (const CKivNetSession* session = lock.Session()) {
      ownId = session->m_myInfo.strUserID;
      ownAccount = session->m_myInfo.strAccount;
    }
  }
  CString mode;
  mode.Format("%d", m_nPostMode);
  const std::pair<LPCSTR, CString> fields[] = {
      {"Note", title},
      {"Content", html},
      {"UserID", ownId},
      {"UserName", ownAccount},
      {"QInfoID", m_strQuestionInfoId},
      {"AInfoID", m_strAnswerInfoId},
      {"BigClassID", m_strBigClassId},
      {"SmallClassID", m_strSmallClassId},
      {"NewsType", mode},
      {"DtList", dtList},
  };
  CQorNode document("Business");
  for (const auto& [name, value] : fields)
    if (!document.AddNode(name, value)) return {};  // a text XML can't carry: nothing goes out
  return document.ConvertToXML();
}

void CBbsEditWnd::ShowRefreshPage(const CString& postId) const {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  ZylQor_BBS::CQorBbsBaseView* forum = resource ? resource->GetBbsDisplay(0) : nullptr;
  ZylQor_BBS::CBbsHtmlView* view = forum ? forum->GetContentView() : nullptr;
  // The view is reached through the resource and the forum window, so a view that is not null also
  // proves the resource pointer used below. If any link is absent, only the refresh is skipped;
  // the post has already been sent.
  if (!view) return;
  CString address;
  address.Format(kRefreshAddress, resource->m_strBbsBaseUrl.GetString(), postId.GetString());
  view->Navigate(address);
}
