/*
 * Takes a forum post from the compose pane to the server. OnSendMsg reads the HTML and the title,
 * CheckBeforeSubmit refuses an incomplete post, and SubmitPost does the rest. There the editor
 * view takes its own lists of the attached files, limits their total size and swaps long paths for
 * temporary copies, rewriting the HTML to match. The request goes out next, and the files follow
 * only after it succeeds, because they are uploaded under the post's id. The temporary copies must
 * outlive that upload, so they are deleted last.
 */
#include "forum/ZylBBSEditWnd.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "core/LocalFiles.h"
#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "queue/SyncRequest.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/HtmlEditText.h"
#include "win/bitmap.h"
#include "win/combobox.h"
#include "win/path.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngToolBars;
using murmelo::kNoticeCaption;
using murmelo::kPostFailed;
using murmelo::kSettingsFileKind;
using murmelo::Prompt;
using murmelo::Word;

namespace {

// ---- Texts ----
constexpr char kEmptyTextNotice[] = "提示：\n请填写内容！";
constexpr char kEmptyTitleNotice[] = "提示：\n请填写标题！";
constexpr char kUnreadableAttachmentBox[] = "有附件无法打开，发送停止！\n请确认所有文件来自本地。";
constexpr char kSameFileNameBox[] = "有附件文件名相同，发送停止！\n请修改文件名。";
constexpr char kPostTooLongNotice[] = "帖子内容超过256K，发送失败！\nKiv提示";
constexpr char kTooBigNotice[] = "附件（包括图片）的总大小必须小于10M：提示";
constexpr char kNameTooLongNotice[] = "文件名太长，请务必小于110：提示";
constexpr char kMissingFileNotice[] = "要发送的文件不存在：提示";
constexpr char kUploadFailed[] = "没有发送成功";
constexpr char kPictureWord[] = "图像";
constexpr char kAttachmentWord[] = "附件";

// ---- The title bar ----
constexpr int kTitleBarImageSize = 16;
constexpr COLORREF kTitleBarTransparent = RGB(255, 0, 255);
constexpr UINT kTitleBarHidden[] = {3562, 42864, CZylBBSEditWnd::kLevelButton, 42874, 42875};
constexpr UINT kTitleBarIds[] = {CZylBBSEditWnd::kTitleButton, CZylBBSEditWnd::kLevelButton, 3562, 42864, 42874,
                                 42875};
// The height of a drop-down combo box includes its opened list, hence a bottom of 200 in such a
// low bar.
constexpr RECT kLevelComboRect{0, 1, 62, 200};
constexpr RECT kLevelPlaceRect{0, 3, 62, 200};
constexpr RECT kTitleEditRect{0, 3, 300, 18};
// The order must match kLevelNormal (0) and kLevelUrgent (1): LevelText derives the level sent
// from the selected index, not from the name.
constexpr const char* kLevelNames[] = {"普通", "加急"};
// The level sent: 2 for the first entry ("普通"), 1 for the second ("加急").
constexpr int kTopLevel = 2;

struct ButtonText {
  UINT id;
  const char* text;
  const char* tip;
};
constexpr ButtonText kTitleBarTexts[] = {
    {CZylBBSEditWnd::kTitleButton, "标 题：", "贴子标题"},
    {CZylBBSEditWnd::kLevelButton, "贴子等级", "贴子处理顺序"},
};
constexpr ButtonText kSendBarTexts[] = {
    {CZylBBSEditWnd::kStyleFileButton, "设置样式文件", "设置社区样式文件"},
    {CZylBBSEditWnd::kDefaultFormButton, "获取默认形式", "用于在增加或减少栏目时更新"},
    {CZylBBSEditWnd::kDeleteHomeButton, "删除自定义首页", "删除自定义首页，使用系统默认首页"},
};

// ---- Files ----
constexpr char kTempFolderPattern[] = "postXXXXXX";
constexpr char kLocalCopyFolder[] = "ZDep\\";
// A long file's copy that meets a taken name is numbered before its last kKeptTail characters.
constexpr int kKeptTail = 4;
// AddInfoDt's mode for a file of an information item without a sub-operation.
constexpr int kPlainItemFile = 0;

void ShowNotice(LPCSTR text) { CZylDataChannelCtrl::ShowSystemMessageInfo(Prompt(text)); }

// The view points into text's own buffer, so it may be used only while that string lives
// unchanged.
std::string_view View(const CString& text) { return {text.GetString(), static_cast<std::size_t>(text.GetLength())}; }

bool PathExists(const CString& path) {
  std::error_code error;
  return std::filesystem::exists(win::MapPath(View(path)), error);
}

// The size of a file in bytes; 0 when it can't be told.
std::uint64_t FileSize(const CString& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(win::MapPath(View(path)), error);
  // A failed file_size returns the largest uintmax_t, which would spoil the sum in
  // CheckAttachmentSize; such a file adds 0 instead.
  return error ? 0 : static_cast<std::uint64_t>(size);
}

// Copies the bytes of source to destination with the foundation's file functions.
bool CopyFileBytes(const CString& source, const CString& destination) {
  int length = 0;
  // The returned buffer belongs to this function and is freed with delete[]. When it is null
  // nothing is written, and only a write result of 1 counts as a copy.
  const std::unique_ptr<char[]> bytes(CZylDataChannelCtrl::read_ZfcFile(source, -1, &length));
  return bytes &&
         CZylDataChannelCtrl::write_ZfcFile(destination, bytes.get(), -1, length, -1, 0, kSettingsFileKind, 0) == 1;
}

// The link forms a file takes in the post's HTML.
CString PictureLinkOf(const CString& entry) { return "file:///" + entry + "\""; }
// The closing bracket, like the closing quote of a picture link, ends the match: replacing the
// link of "C:\a.t" leaves "[C:\a.txt]" alone.
CString AttachmentLinkOf(const CString& entry) { return "[" + entry + "]"; }

// "<name><number><tail>" of a path whose last kKeptTail characters are the tail.
CString NumberedPath(const CString& path, int number) {
  // The lower bound of 0 covers paths shorter than the tail. "a.txt" with number 2 splits into "a"
  // and ".txt" and gives "a2.txt".
  const int keep = std::max(0, path.GetLength() - kKeptTail);
  CString numbered;
  numbered.Format("%s%d%s", path.Left(keep).GetString(), number, path.Mid(keep).GetString());
  return numbered;
}

// What an "AddInfo" or "ModInfo" request carries.
struct PostFields {
  // SubmitPost fills this struct by position, so a member moved here must move there too; most are
  // CString, and a swap would still compile.
  int modify;
  CString title;
  CString html;
  CString sortId;
  CString infoId;
  CString reserved;
  CString type;
  CString workroomId;
  CString level;
  bool isAuthor;
};

// The request body of a post; false when a text could not be carried (a character XML can't hold).
bool FillPostBody(CQorNode& body, const PostFields& post) {
  bool complete = true;
  // The node is added before complete is consulted, so one failure doesn't stop the later fields
  // but still makes the final result false.
  const auto add = [&](LPCSTR path, LPCSTR value) { complete = body.AddMultiLevelNode(path, value) && complete; };
  add("Info/Title", post.title);
  add("Info/Addressee", "");
  add("Info/ShortContent", post.html);
  add("Info/Type", post.type);
  add("Info/ContentType", "Html");
  if (post.modify) add("DeleteAllDt", "true");
  add("Info/InfoSortID", post.sortId);
  // The same infoId has two roles: for a modification it is the post being changed, otherwise the
  // item being replied to.
  if (post.modify) {
    add("Info/IsAuthor", post.isAuthor ? "true" : "false");
    add("Info/InfoID", post.infoId);
  } else {
    add("Info/ReApplyInfoID", post.infoId);
    add("Info/NoteStatus", "0");
  }
  if (!post.reserved.IsEmpty()) add("Info/Reserved", post.reserved);
  add("Info/Level", post.level);
  if (!post.modify && !post.workroomId.IsEmpty()) add("Info/WorkroomID", post.workroomId);
  return complete;
}

}  // namespace

// ---- The post's editor ---------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylBBSEditView, CTSHtmlEditCtrl)

void CZylBBSEditView::TakePostFiles() {
  // This has to come first in each submission; without it the size check, the shortening and the
  // uploads would work on the files of the previous post.
  m_postPictures = GetPictureList();
  m_postAttachments = GetAttachmentList();
}

int CZylBBSEditView::CheckAttachmentSize() {
  std::uint64_t total = 0;
  for (const auto* list : {&m_postPictures, &m_postAttachments})
    for (const CString& entry : *list) total += FileSize(FileOfEntry(entry));
  // The limit is 10485759 bytes, so files of exactly 10 MiB (10485760) together are already over
  // it. Only then is the session asked whether the user is exempt.
  if (total <= kMaxTotalFileBytes) return 1;
  bool listed = false;
  {
    CQQDisplayLock lock;
    listed = lock.Session() && lock.Session()->IsOwnUserListed() == 1;
  }
  if (listed) return 1;
  ShowNotice(kTooBigNotice);
  return 0;
}

int CZylBBSEditView::ShortenAttachmentPaths(CString& html) {
  // One counter serves both lists, since copies of pictures and of attachments share the temporary
  // folder.
  int counter = 0;
  for (CString& entry : m_postPictures)
    if (!ShortenPath(entry, true, html, counter)) return 0;
  for (CString& entry : m_postAttachments)
    if (!ShortenPath(entry, false, html, counter)) return 0;
  return 1;
}

bool CZylBBSEditView::ShortenPath(CString& entry, bool picture, CString& html, int& counter) {
  const CString path = FileOfEntry(entry);
  // A path of 128 characters stays as it is; one of 129 is copied.
  if (path.GetLength() <= kMaxPathLength) return true;
  CString copy = CopyIntoTempFolder(path, counter);
  if (copy.IsEmpty()) return false;
  if (picture) copy.Replace('\\', '/');
  // Entries are stored in the same escaped form as in the HTML, which is why the links can be
  // found by plain text replacement. The old entry is needed for that search, so it is overwritten
  // only afterwards.
  const CString written(ticklon::HtmlEditText::Escape(View(copy)).c_str());
  if (picture) {
    html.Replace(PictureLinkOf(entry), PictureLinkOf(written));
  } else {
    html.Replace(AttachmentLinkOf(entry), AttachmentLinkOf(written));
  }
  entry = written;
  return true;
}

CString CZylBBSEditView::CopyIntoTempFolder(const CString& path, int& counter) {
  // The folder is made at the first long path; a folder or a copy that can't be made counts as a file that
  // can't be sent.
  if (!MakeTempFolder()) {
    ShowNotice(kMissingFileNotice);
    return {};
  }
  const CString plain = m_strTempFolder + FileNameOf(path);
  // Raised for every copied file, clashing or not. If the second long file is also called a.txt,
  // the loop tries a2.txt, then a3.txt, building each name from the plain one so that numbers
  // don't pile up.
  ++counter;
  CString copy = plain;
  // Only this submission's own copies live in the folder; a name taken by one of them gets the number.
  for (int number = counter; PathExists(copy); ++number) copy = NumberedPath(plain, number);
  // Tested after the numbering, which can lengthen the name. The folder's own path counts towards
  // the limit as well.
  if (copy.GetLength() > kMaxPathLength) {
    ShowNotice(kNameTooLongNotice);
    return {};
  }
  if (!CopyFileBytes(path, copy)) {
    ShowNotice(kMissingFileNotice);
    return {};
  }
  // DeleteTempFolder deletes exactly the paths recorded here, and the folder can go only once it
  // is empty.
  m_tempCopies.push_back(copy);
  return copy;
}

bool CZylBBSEditView::MakeTempFolder() {
  if (!m_strTempFolder.IsEmpty()) return true;
  std::error_code error;
  const std::filesystem::path parent = win::MapPathForCreate(kTempParentFolder);
  // The error isn't examined here: if the parent is still missing, mkdtemp fails and reports it.
  std::filesystem::create_directories(parent, error);
  // mkdtemp makes a folder of a fresh name that only this user may enter (mode 0700).
  std::string pattern = (parent / kTempFolderPattern).string();
  // mkdtemp replaces the six X characters inside the buffer, so pattern must be writable and
  // afterwards holds the real name.
  if (!::mkdtemp(pattern.data())) return false;
  // The Windows form is put together from the constant parent and the new folder name, for example
  // "postab12Cd", because the other methods append file names to a Windows path.
  m_strTempFolder = CString(kTempParentFolder) + std::filesystem::path(pattern).filename().string().c_str() + "\\";
  return true;
}

void CZylBBSEditView::DeleteTempFolder() {
  for (const CString& copy : m_tempCopies) ::DeleteFileA(copy);
  m_tempCopies.clear();
  if (m_strTempFolder.IsEmpty()) return;
  std::error_code error;
  std::filesystem::remove(win::MapPath(View(m_strTempFolder)), error);  // only when empty
  // Forgetting the path, even if the removal failed, makes the next submission with a long path
  // create a fresh folder.
  m_strTempFolder.Empty();
}

void CZylBBSEditView::UploadAttachments(const CString& infoId, const CString& sortId) {
  CKivCtrlView* panel = MainPanel();
  if (!panel) return;
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  // Ids name folders only as plain names; the files still go to the server.
  CString copyFolder;
  if (resource && win::IsPlainFileName(View(sortId)) && win::IsPlainFileName(View(infoId))) {
    // CreateDirectoryA makes a single level, so the three folders are created from the outermost
    // inwards. The results are not examined, as a folder may exist from an earlier post.
    const CString sortFolder = resource->m_strConfigPath + kLocalCopyFolder + sortId + "\\";
    ::CreateDirectoryA(resource->m_strConfigPath + kLocalCopyFolder, nullptr);
    ::CreateDirectoryA(sortFolder, nullptr);
    copyFolder = sortFolder + infoId + "\\";
    ::CreateDirectoryA(copyFolder, nullptr);
  }
  CString failures;
  const auto upload = [&](const CString& entry, int isPicture) {
    const CString path = FileOfEntry(entry);
    if (!panel->AddInfoDt(path, infoId, sortId, kPlainItemFile, isPicture)) {
      // A failed file is noted and gets no local copy, but the remaining files are still tried;
      // all failures end up in one message.
      failures += "\n" + Word(isPicture ? kPictureWord : kAttachmentWord) + "：" + path + Word(kUploadFailed);
      return;
    }
    if (!copyFolder.IsEmpty()) CopyFileBytes(path, copyFolder + FileNameOf(path));
  };
  for (const CString& entry : m_postPictures) upload(entry, 1);
  for (const CString& entry : m_postAttachments) upload(entry, 0);
  if (!failures.IsEmpty()) CZylDataChannelCtrl::ShowSystemMessageInfo(Word(kNoticeCaption) + failures);
}

// ---- The post window -----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylBBSEditWnd, CZylWndSendMsg)

BEGIN_MESSAGE_MAP(CZylBBSEditWnd, CZylWndSendMsg)
ON_WM_CREATE()
ON_MESSAGE(CZylBBSEditWnd::kMsgPostSent, &CZylBBSEditWnd::OnPostSent)
ON_MESSAGE(CZylBBSEditWnd::kMsgCloseDocument, &CZylBBSEditWnd::OnCloseDocument)
END_MESSAGE_MAP()

CZylBBSEditWnd::CZylBBSEditWnd() = default;
// Defined here rather than in the header, where CComboBox is only declared: destroying its
// unique_ptr needs the complete type.
CZylBBSEditWnd::~CZylBBSEditWnd() = default;

// This class is what GetPostEditor casts to. With an editor of another class the cast gives null,
// and SubmitPost would send the post without any of the file steps.
CRuntimeClass* CZylBBSEditWnd::GetEditorClass() const { return RUNTIME_CLASS(CZylBBSEditView); }

CZylBBSEditView* CZylBBSEditWnd::GetPostEditor() const { return dynamic_cast<CZylBBSEditView*>(GetEditor()); }

int CZylBBSEditWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWndSendMsg::OnCreate(lpCreateStruct) == -1) return -1;
  // The result is not used, so the window opens even if the title bar fails. Without a title edit
  // GetTitle returns an empty text, and the send action then refuses the post.
  CreateTitleBar();
  if (CZylToolBar* sendBar = GetSendToolBar())
    for (const ButtonText& button : kSendBarTexts)
      sendBar->SetButtonText(button.id, GetLngText(kLngToolBars, 0, button.text), "",
                             GetLngText(kLngToolBars, 0, button.tip), 0);
  return 0;
}

bool CZylBBSEditWnd::CreateTitleBar() {
  {
    const murmelo::panel::ModuleResourceScope resources;
    // The picture must be registered before LoadToolBar is given the same id. It holds one
    // 16-pixel image per button: six ids make it 96 by 16.
    win::RegisterBitmapResource(murmelo::ModuleInstance(), kTitleBarId,
                                win::PlaceholderPicture(kTitleBarId, kTitleBarImageSize * std::size(kTitleBarIds),
                                                        kTitleBarImageSize));
    m_pTitleBar = LoadToolBar(kTitleBarId, kTitleBarTransparent, kTitleBarIds,
                              static_cast<int>(std::size(kTitleBarIds)), kTitleBarImageSize, kTitleBarImageSize,
                              kTitleBarName, this, this);
  }
  if (!m_pTitleBar) return false;
  m_pTitleBar->RegisterLanguageKeyID(kLngToolBars, kTitleBarId);
  m_pTitleBar->EnableShowTextInfo(kZylToolTextRight);

  m_pLevelCombo = std::make_unique<CComboBox>();
  if (!m_pLevelCombo->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, kLevelComboRect, m_pTitleBar,
                             kLevelComboId)) {
    m_pLevelCombo.reset();
    return false;
  }
  for (const char* level : kLevelNames) m_pLevelCombo->AddString(Word(level));
  m_pLevelCombo->SetCurSel(kLevelNormal);

  m_pTitleEdit = std::make_unique<CEdit>();
  if (m_pTitleEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kTitleEditRect,
                           m_pTitleBar, kTitleButton)) {
    m_pTitleBar->InsertControl(kTitleButton, m_pTitleEdit.get(), kTitleEditRect, 0);
    m_pTitleEdit->LimitText(kMaxTitleLength);
  } else {
    // A null pointer marks the missing edit for GetTitle and SetTitle, which both test it.
    m_pTitleEdit.reset();
  }
  m_pTitleBar->InsertControl(kLevelButton, m_pLevelCombo.get(), kLevelPlaceRect, 0);
  for (const ButtonText& button : kTitleBarTexts)
    m_pTitleBar->SetButtonText(button.id, GetLngText(kLngToolBars, 0, button.text), "",
                               GetLngText(kLngToolBars, 0, button.tip), 0);
  for (const UINT hidden : kTitleBarHidden) m_pTitleBar->ShowToolBarButton(hidden, FALSE);
  m_pTitleBar->ShowToolBar(TRUE);
  return true;
}

CString CZylBBSEditWnd::GetTitle() const {
  if (!m_pTitleEdit) return {};
  // The extra character leaves room for the terminating null that GetWindowText writes; resizing
  // to the returned count drops it again.
  std::string title(static_cast<std::size_t>(m_pTitleEdit->GetWindowTextLength()) + 1, '\0');
  title.resize(static_cast<std::size_t>(m_pTitleEdit->GetWindowText(title.data(), static_cast<int>(title.size()))));
  return title.c_str();
}

void CZylBBSEditWnd::SetTitle(LPCSTR title) {
  if (m_pTitleEdit) m_pTitleEdit->SetWindowText(title ? title : "");
}

void CZylBBSEditWnd::ClearPost() {
  if (CTicklonHtmlEditViewCtrl* editor = GetEditor()) editor->ClearSendMsg();
  SetTitle("");
  ResetFormat();
}

LRESULT CZylBBSEditWnd::OnPostSent(WPARAM, LPARAM) { return 0; }

LRESULT CZylBBSEditWnd::OnCloseDocument(WPARAM, LPARAM) {
  OnCloseQQView();
  return 0;
}

void CZylBBSEditWnd::OnSendMsg() {
  // A second call during the wait for the server returns here. Every path below reaches the reset
  // at the end, otherwise the window could never send again.
  if (!GetEditor() || m_nSending) return;
  m_nSending = 1;
  CString html;
  GetSendMsg(html);
  const CString title = GetTitle();
  if (CheckBeforeSubmit(html, title) &&
      SubmitPost(m_nModify, html, m_strSortId, m_strInfoId, m_strReserved, kPostType, "")) {
    // The message is only queued, so its handler runs after the post has been cleared and this
    // method has returned.
    PostMessage(kMsgPostSent, 1);
    ClearPost();
  }
  m_nSending = 0;
}

bool CZylBBSEditWnd::CheckBeforeSubmit(const CString& html, const CString& title) {
  if (html.IsEmpty()) {
    ShowNotice(kEmptyTextNotice);
    return false;
  }
  // Reads the editor's current list, since TakePostFiles has not run yet for this submission. The
  // caller has already made sure that the editor exists.
  const std::vector<CString> attachments = GetEditor()->GetAttachmentList();
  const bool unreadable = std::any_of(attachments.begin(), attachments.end(), [](const CString& entry) {
    return !CZylDataChannelCtrl::getinfo_ZfcFile(CTSHtmlEditCtrl::FileOfEntry(entry), nullptr);
  });
  if (unreadable) {
    CZylResource::ZylMessageBox(this, Word(kUnreadableAttachmentBox), Word(kNoticeCaption));
    return false;
  }
  const auto* editor = dynamic_cast<const CTSHtmlEditCtrl*>(GetEditor());
  if (editor && !editor->CheckFileName()) {
    CZylResource::ZylMessageBox(this, Word(kSameFileNameBox), Word(kNoticeCaption));
    return false;
  }
  if (title.IsEmpty()) {
    ShowNotice(kEmptyTitleNotice);
    return false;
  }
  return true;
}

bool CZylBBSEditWnd::SubmitPost(int modify, CString html, const CString& sortId, const CString& infoId,
                                const CString& reserved, const CString& type, const CString& workroomId) {
  CZylBBSEditView* editor = GetPostEditor();
  // The temporary folder lives for this submission only.
  const auto done = [editor](bool result) {
    if (editor) editor->DeleteTempFolder();
    return result;
  };
  if (editor) {
    editor->TakePostFiles();
    if (!editor->CheckAttachmentSize() || !editor->ShortenAttachmentPaths(html)) return done(false);
  }
  // Measured after the shortening, which changes the length of the links. 262143 characters pass,
  // 262144 are refused.
  if (html.GetLength() >= kMaxHtmlLength) {
    ShowNotice(kPostTooLongNotice);
    return done(false);
  }
  if (sortId.IsEmpty()) return done(false);

  PostFields post{modify, GetTitle(), html, sortId, infoId, reserved, type, workroomId, LevelText(), true};
  CString route;
  {
    // The lock covers just the copying of two values and is released before the request waits for
    // its answer. Without a session the route stays empty and isAuthor stays true.
    CQQDisplayLock lock;
    if (const CKivNetSession* session = lock.Session()) {
      post.isAuthor = !modify || m_strAuthorId == session->m_myInfo.strUserID;
      route = session->m_strRoute;
    }
  }
  // The request only points to body, so body is declared first and is therefore destroyed after
  // it.
  CQorNode body("Business");
  CClntRequest request;
  request.SetOperation(modify ? "ModInfo" : "AddInfo");
  request.SetRoute(route);
  request.m_pBody = &body;
  CString reason;
  // If the body can't be filled, nothing is sent and the failure is shown with an empty reason.
  if (!FillPostBody(body, post) || !SendWaitRequest(request, reason)) {
    ShowRequestFailure(Word(kPostFailed), reason);
    return done(false);
  }
  if (editor) {
    CQorNode* answer = request.GetResponse() ? request.GetResponse()->GetAnswer() : nullptr;
    // A modified post keeps its id, while a new one learns it from the answer. Without an id the
    // upload is skipped, and neither that nor a failed upload turns the result into false.
    const CString postId = modify ? infoId : (answer ? answer->GetValue("Info/InfoID") : CString());
    if (!postId.IsEmpty()) editor->UploadAttachments(postId, sortId);
  }
  return done(true);
}

CString CZylBBSEditWnd::LevelText() const {
  // GetCurSel returns -1 when nothing is selected; raising that to 0 gives level 2 - 0 = "2"
  // instead of "3". A missing combo box also gives "2".
  const int selection = m_pLevelCombo ? std::max(0, m_pLevelCombo->GetCurSel()) : kLevelNormal;
  CString level;
  level.Format("%d", kTopLevel - selection);
  return level;
}
