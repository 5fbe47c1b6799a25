/*
 * Fills the category tree and runs the two downloads behind it, the category file and then the
 * chosen category's index. The build message creates the control, asks for the address and starts
 * the first download; its end comes back as a window message, the file is parsed and shown, and
 * selecting the first item starts the second download, whose file goes to the article list. The
 * two pending records hold the number of the download each waits for, so an ended download that
 * matches neither changes nothing here.
 */
#include "tree/ZylTyrnTreeWnd.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/NewsmereModule.h"
#include "core/NewsmereResource.h"
#include "html/KivHtmlViewCtrl_Tyrnex.h"
#include "list/ZylTyrnListWnd.h"
#include "views/ZylTyrnBaseView.h"
#include "win/bitmap.h"
#include "win/path.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/ZylResource.h"

using newsmere::TyrnCategory;

namespace {

constexpr int kImageSize = 16;
constexpr int kTreeImages = 3;
// Full red and blue: the image list makes bitmap pixels of this colour transparent.
constexpr COLORREF kImageMask = 0xFF00FF;
constexpr UINT kImageListFlags = 0xFF;
constexpr int kRootImage = 0;
constexpr int kCategoryImage = 2;
constexpr DWORD kTreeStyle = 0x46000827;
constexpr short kItemHeight = 18;
constexpr int kTreeWidthMargin = 2;

constexpr char kServiceQuery[] = "Service!QueryList";
constexpr char kServiceTypePath[] = "Service/Type";
constexpr char kCheckLevelPath[] = "Service/CheckLevel";
constexpr char kServicesPath[] = "Services/Service";
constexpr DWORD kElementFlags = 0x81;
constexpr DWORD kRequestFlags = 0x80;
constexpr int kRequestTimeOutSeconds = 20;
constexpr int kReasonBufferSize = 256;

void Notice(LPCSTR text) { CZylDataChannelCtrl::ShowSystemMessageInfo(text, nullptr, nullptr, 0, "", 0, ""); }

}  // namespace

// ---- The tree control ------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CZylTyrnTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CZylTyrnTreeCtrl, CTreeCtrl)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_NOTIFY_REFLECT(NM_CLICK, &CZylTyrnTreeCtrl::OnClickNotify)
ON_NOTIFY_REFLECT(NM_RCLICK, &CZylTyrnTreeCtrl::OnClickNotify)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CZylTyrnTreeCtrl::OnSelChanged)
END_MESSAGE_MAP()

int CZylTyrnTreeCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTreeCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  ModifyStyle(TVS_EDITLABELS, WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_NOTOOLTIPS);
  ModifyStyleEx(WS_EX_CLIENTEDGE, WS_EX_STATICEDGE);
  SetItemHeight(kItemHeight);
  SetFocus();
  return 0;
}

// Runs before the base class sees the button press, so a right click also selects the item under
// the pointer, which a tree control doesn't do by itself. A point that hits no item leaves the
// selection as it is.
void CZylTyrnTreeCtrl::SelectItemAt(CPoint point) {
  if (HTREEITEM item = HitTest(point)) SelectItem(item);
}

void CZylTyrnTreeCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  SelectItemAt(point);
  CTreeCtrl::OnLButtonDown(nFlags, point);
}

void CZylTyrnTreeCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  SelectItemAt(point);
  CTreeCtrl::OnRButtonDown(nFlags, point);
}

// Zero lets the control carry on with its own handling of the click. Loading hangs on the
// selection change instead, so clicking the category already selected starts no new download.
void CZylTyrnTreeCtrl::OnClickNotify(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CZylTyrnTreeCtrl::OnSelChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const HTREEITEM item = GetSelectedItem();
  if (!item) return;
  // The cast to int brings the root's stored -1 back as a negative number, which the next test
  // turns away; category items hold 0 and up.
  const auto data = static_cast<int>(GetItemData(item));
  if (data < 0) return;
  if (auto* owner = dynamic_cast<CZylTyrnTreeWnd*>(GetParent())) owner->OnSelectCategory(data);
}

// ---- The tree window -------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylTyrnTreeWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylTyrnTreeWnd, CZylWnd)
ON_MESSAGE(newsmere::kMsgBuildTree, &CZylTyrnTreeWnd::OnBuildTree)
ON_MESSAGE(CZylTyrnTreeWnd::kMsgDownloadEnded, &CZylTyrnTreeWnd::OnDownloadEnded)
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CZylTyrnTreeWnd::CZylTyrnTreeWnd() : m_strCategoryAddress(CNewsmereResource::DefaultCategoryAddress()) {}

CZylTyrnTreeWnd::~CZylTyrnTreeWnd() = default;

CString CZylTyrnTreeWnd::LocalFolder() {
  CString folder;
  folder.Format("%s\\%s\\ChatSet\\", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData),
                CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserFolder));
  return folder;
}

LRESULT CZylTyrnTreeWnd::OnBuildTree(WPARAM, LPARAM) {
  CreateTreeControl();
  // CreateDirectoryA makes only the last folder of the path, so the user's own folder has to exist
  // already; if ChatSet is there too, the call changes nothing.
  const CString folder = LocalFolder();
  ::CreateDirectoryA(folder, nullptr);
  // On any failure this leaves m_strCategoryAddress as it was, so the build goes on with the
  // address already held; only an empty address ends it here, without a notice.
  AskCategoryAddress();
  if (m_strCategoryAddress.IsEmpty()) return 0;
  if (!g_pNewsmereResource) {
    Notice(kDownloadFailedNotice);
    return 0;
  }
  // The address goes in twice, as the source and as the base, because ReadCategoryFile cuts the
  // file name off the base itself.
  m_categoryDownload = StartDownload(m_strCategoryAddress, folder + newsmere::kCategoryFileName,
                                     newsmere::kMaxCategoryFileBytes, m_strCategoryAddress);
  return 0;
}

// Callers must have checked g_pNewsmereResource, which is used here without a test. The returned
// record has to be stored, since OnDownloadEnded finds the download by its number.
CZylTyrnTreeWnd::PendingDownload CZylTyrnTreeWnd::StartDownload(const CString& address, const CString& localFile,
                                                                std::int64_t maxBytes, const CString& baseAddress) {
  return {g_pNewsmereResource->StartDownload(GetSafeHwnd(), kMsgDownloadEnded, address, localFile, maxBytes),
          localFile, baseAddress};
}

LRESULT CZylTyrnTreeWnd::OnDownloadEnded(WPARAM wParam, LPARAM) {
  if (!g_pNewsmereResource) return 0;
  const std::optional<CNewsmereResource::DownloadOutcome> outcome = g_pNewsmereResource->TakeDownload(wParam);
  if (!outcome) return 0;
  const auto number = static_cast<std::uint64_t>(wParam);
  if (number == m_categoryDownload.number) {
    m_lastDownload = *outcome;
    // The exchange empties the pending record before the handler runs. Filling the tree selects
    // the first category, which starts the index download from inside this call, and by then the
    // category file no longer counts as under way.
    CategoryFileArrived(*outcome, std::exchange(m_categoryDownload, {}));
  } else if (number == m_indexDownload.number) {
    m_lastDownload = *outcome;
    IndexArrived(*outcome, std::exchange(m_indexDownload, {}));
  }
  return 0;
}

void CZylTyrnTreeWnd::CategoryFileArrived(const CNewsmereResource::DownloadOutcome& outcome,
                                          const PendingDownload& download) {
  if (outcome.result != CHttpDownload::kDownloadDone) {
    Notice(kDownloadFailedNotice);
    return;
  }
  m_categories = newsmere::ReadCategoryFile(download.localFile, download.baseAddress);
  ShowCategories();
}

void CZylTyrnTreeWnd::CreateTreeControl() {
  CRect rect;
  GetClientRect(&rect);
  // A control left from an earlier build is kept and only given its images, styles and size again.
  if (!m_wndTree.GetSafeHwnd() && !m_wndTree.Create(WS_CHILD | WS_VISIBLE, rect, this, kTreeId)) return;
  const newsmere::ModuleResourceScope resources;
  m_pImages = std::make_unique<CImageList>();
  if (m_pImages->Create(kImageSize, kImageSize, kImageListFlags, kTreeImages, 0)) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(newsmere::kBitmapTreeImages)) m_pImages->Add(&bitmap, kImageMask);
    m_wndTree.SetImageList(m_pImages.get(), TVSIL_NORMAL);
  }
  m_wndTree.ModifyStyle(TVS_EDITLABELS, kTreeStyle);
  m_wndTree.ModifyStyleEx(0, WS_EX_STATICEDGE);
  FitTree();
}

void CZylTyrnTreeWnd::AskCategoryAddress() {
  CBranchServerArray branches;
  // Stays -1 if the call below fills nothing in, and the range test then reports that there is no
  // service.
  int current = -1;
  CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientServerList, reinterpret_cast<WPARAM>(&branches),
                                       reinterpret_cast<LPARAM>(&current), nullptr, 0, nullptr);
  if (current < 0 || current >= static_cast<int>(branches.size())) {
    Notice(kNoServiceNotice);
    return;
  }
  CQorNode body("Business", "", kElementFlags);
  body.AddMultiLevelNode(kServiceTypePath, kServiceType, kElementFlags);
  body.AddMultiLevelNode(kCheckLevelPath, "true", kElementFlags);
  CClntRequest request;
  request.SetOperation(kServiceQuery);
  request.SetRoute(branches[static_cast<std::size_t>(current)].szRoute);
  // The request is given a pointer to the local body, so body must live until the send is over; it
  // is declared before the request and is therefore destroyed after it.
  request.m_pBody = &body;
  request.m_nTimeOut = kRequestTimeOutSeconds;
  request.m_nMode = CClntRequest::kWaitMode;
  request.m_dwFlags |= kRequestFlags;
  char reason[kReasonBufferSize] = {};
  const LONG result = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientSendRequest,
                                                           reinterpret_cast<WPARAM>(&request), 0, reason,
                                                           kReasonBufferSize, nullptr);
  const CResponse* answer = request.GetResponse();
  if (result < 0 || !answer || !answer->IsSucceeded() || !answer->GetAnswer()) return;
  CNodeList services;
  // At least one node is needed before GetAt(0) may be used; with none, the address held so far
  // stays.
  if (answer->GetAnswer()->SelectNodes(kServicesPath, &services) <= 0) return;
  m_strCategoryAddress = services.GetAt(0)->GetValue("Reserved");
}

// Adds a root without clearing the tree first, so it counts on the base view building only once
// until ForgetCategories has emptied the control.
void CZylTyrnTreeWnd::ShowCategories() {
  const HTREEITEM root = m_wndTree.InsertItem(newsmere::kCaption, kRootImage, kRootImage, TVI_ROOT, TVI_LAST);
  // With no categories the root stands alone and keeps item data 0; selecting it ends in
  // OnSelectCategory(0), which finds the index out of range and returns.
  if (!root || m_categories.empty()) return;
  m_wndTree.SetItemData(root, static_cast<DWORD_PTR>(kRootData));
  for (std::size_t i = 0; i < m_categories.size(); ++i) {
    const HTREEITEM item = m_wndTree.InsertItem(m_categories[i].name, kCategoryImage, kCategoryImage, root, TVI_LAST);
    // The data must be set before SelectItem, which sends the selection change at once;
    // OnSelChanged reads the index from it.
    m_wndTree.SetItemData(item, i);
    if (i == 0) m_wndTree.SelectItem(item);
  }
  m_wndTree.Expand(root, TVE_EXPAND);
}

void CZylTyrnTreeWnd::OnSelectCategory(int index) {
  if (index < 0 || index >= static_cast<int>(m_categories.size()) || !BaseView()) return;
  const TyrnCategory& category = m_categories[static_cast<std::size_t>(index)];
  // The old index download is stopped and its record cleared before anything new starts, so a late
  // end message for it matches no record and can't fill the list with the previous category.
  if (g_pNewsmereResource) g_pNewsmereResource->StopDownload(m_indexDownload.number);
  m_indexDownload = {};
  // Only FILE needs the plain-name test, because it also becomes the local name: "..\a.idx" would
  // land outside ChatSet. DIR goes into the download address alone.
  const bool hasIndex = !category.directory.IsEmpty() && !category.fileName.IsEmpty() &&
                        newsmere::IsPlainIndexFileName(category.fileName.GetString());
  if (!hasIndex || !g_pNewsmereResource) {
    ShowEmptyCategory();
    return;
  }
  // Base "/news/", DIR "yw/" and FILE "yw.idx" give the address "/news/yw/yw.idx" and the local
  // file "yw.idx" in ChatSet.
  m_indexDownload = StartDownload(category.baseAddress + category.directory + category.fileName,
                                  LocalFolder() + category.fileName,
                                  static_cast<std::int64_t>(newsmere::kMaxIndexFileBytes), category.baseAddress);
}

void CZylTyrnTreeWnd::IndexArrived(const CNewsmereResource::DownloadOutcome& outcome,
                                   const PendingDownload& download) {
  CZylTyrnBaseView* view = BaseView();
  if (outcome.result != CHttpDownload::kDownloadDone || !view) {
    ShowEmptyCategory();
    return;
  }
  if (CZylTyrnListWnd* list = view->GetListWnd()) list->LoadNewsIndex(download.localFile, download.baseAddress);
}

void CZylTyrnTreeWnd::ShowEmptyCategory() {
  CZylTyrnBaseView* view = BaseView();
  if (!view) return;
  if (CZylTyrnListWnd* list = view->GetListWnd()) list->SetListData(nullptr, 0);
  if (CKivHtmlViewCtrl_Tyrnex* html = view->GetHtmlView()) {
    const newsmere::ModuleResourceScope resources;
    html->LoadFromResource(newsmere::kEmptyCategoryPage);
  }
}

// The order matters: with the downloads stopped first, no outcome can refill the tree, and with
// the categories cleared before the items, a selection change sent while items are deleted finds
// no valid index and starts no download.
void CZylTyrnTreeWnd::ForgetCategories() {
  StopDownloads();
  m_categories.clear();
  if (m_wndTree.GetSafeHwnd()) m_wndTree.DeleteAllItems();
  ShowEmptyCategory();
}

void CZylTyrnTreeWnd::StopDownloads() {
  if (g_pNewsmereResource) {
    g_pNewsmereResource->StopDownload(m_categoryDownload.number);
    g_pNewsmereResource->StopDownload(m_indexDownload.number);
  }
  // Cleared even when the resource object is gone, so that IsDownloading turns false in either
  // case.
  m_categoryDownload = {};
  m_indexDownload = {};
}

// Climbs the whole parent chain, since the tree sits in a pane and its direct parent need not be
// the view. Null when no such view is above it, which callers must test.
CZylTyrnBaseView* CZylTyrnTreeWnd::BaseView() const {
  for (CWnd* parent = GetParent(); parent; parent = parent->GetParent())
    if (auto* view = dynamic_cast<CZylTyrnBaseView*>(parent)) return view;
  return nullptr;
}

// Size messages can come before the control exists, hence the first test. A client width of 200
// gives a tree 198 wide; a width of 1 gives 0, as the maximum keeps the right edge from passing
// the left.
void CZylTyrnTreeWnd::FitTree() {
  if (!m_wndTree.GetSafeHwnd()) return;
  CRect rect;
  GetClientRect(&rect);
  rect.right = std::max(rect.left, rect.right - kTreeWidthMargin);
  m_wndTree.MoveWindow(&rect);
}

void CZylTyrnTreeWnd::OnSize(UINT nType, int cx, int cy) {
  CZylWnd::OnSize(nType, cx, cy);
  FitTree();
}

void CZylTyrnTreeWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CZylWnd::OnWindowPosChanged(lpwndpos);
  FitTree();
}

// What shows of this is mainly the strip of 2 pixels that FitTree leaves free at the right.
void CZylTyrnTreeWnd::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, CZylResource::GetFrameColor(kZylFrameGradient, 1));
}

// The downloads report to this window's handle, so they are stopped while it still exists.
void CZylTyrnTreeWnd::OnDestroy() {
  StopDownloads();
  m_pImages.reset();
  m_categories.clear();
  CZylWnd::OnDestroy();
}
