/*
 * Shows stored phrases by category in a resizable dialog, lets the user edit them and returns the
 * chosen one in m_strResult. The list shows either one category's phrases or, in the overview, the
 * category names; m_bOverview tells which, and the handlers consult it before they treat a row as
 * a phrase. Phrase rows carry pointers into m_phrases, so rows and phrases have to be added and
 * removed in step. Changes go to the store first and reach memory and the list after a successful
 * save. Toolbar and menu commands lead to the same handlers, and opened views are recorded for
 * Back and Forward.
 */
#include "dialogs/QuickReplyDlg.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>

#include "conversation/InsertRecordDlg.h"
#include "core/MessageClock.h"
#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "db/KivDBManager.h"
#include "dialogs/RecordDlg.h"
#include "panel/PanelSupport.h"
#include "ticklon/DisplayHtml.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/bitmap.h"
#include "win/clock.h"
#include "win/dialog.h"
#include "win/imagelist.h"
#include "win/menu.h"
#include "win/msgbox.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;
using murmelo::kLngToolBars;
using murmelo::kNoticeCaption;
using murmelo::Now;
using murmelo::Prompt;

namespace {

constexpr char kQuickReplyCaption[] = "引用对话框";
// The limit is written into the text, while OnAddCategory checks kMaxCategories; a change to one
// has to be carried over to the other.
constexpr char kCategoryLimitNotice[] = "Kiv提示：\n  最多只可以添加10条";
constexpr char kNoCategoryNotice[] = "Kiv提示：\n  没有分类，无法删除";
constexpr char kSaveFailedNotice[] = "Kiv提示：\n  无法保存到快捷短语库";
constexpr char kDeleteCategoryQuestion[] = "此操作将把该组中的记录全部删除";
constexpr char kNoSummary[] = "无法显示提要，请看下面预览...";
constexpr char kAddCategoryTitle[] = "添加分类";
constexpr char kDeleteCategoryTitle[] = "删除分类";

// A history entry is one of these prefixes followed by its data: a button id after C:, the
// searched text after F:, nothing after U:. ShowHistoryEntry tells entries apart by prefix, so no
// prefix may begin another.
constexpr char kCategoryEntry[] = "C:";
constexpr char kSearchEntry[] = "F:";
constexpr char kOverviewEntry[] = "U:";

// Bitmap strips of the bars.
constexpr UINT kMainBarBitmap = 3061;
constexpr UINT kCategoryBarBitmap = 3062;
// Pixels of this colour in the strips become transparent in the image lists.
constexpr COLORREF kStripTransparent = 0xFF00FF;
constexpr int kSmallImage = 16;
constexpr int kLargeImage = 32;

// The first id is the search box and has no tip. The eleven tips therefore belong to the ids from
// the second on: tip 0 goes to 61011 and tip 10 to 61021. A new button needs an entry at the same
// place in both arrays.
constexpr UINT kMainBarIds[] = {61010, 61011, 61012, 61013, 61014, 61015, 61016, 61017, 61018, 61019, 61020, 61021};
constexpr const char* kMainBarTips[] = {"查找",     "前进",     "后退",     "向上",           "添加分类",
                                        "删除分类", "添加记录", "删除记录", "修改记录", "从文件导入新记录",
                                        "导出当前类记录到文件"};
constexpr RECT kMainBarPlace = {104, 2, 104 + 566, 2 + 24};
// For a drop-down combo box the height includes the opened list, so 200 is not the height of the
// closed box.
constexpr SIZE kSearchBoxSize = {194, 200};
constexpr char kSearchBoxCaption[] = "  查找关键字:";
constexpr RECT kCategoryBarPlace = {10, 60, 10 + 104, 60 + 290};

// Layout, in pixels of the client area.
constexpr int kMainBarHeight = 26;
constexpr int kMainBarLeft = 3;
// The numbers fit together: the buttons start 96 from the right and are 86 wide, which leaves 10
// at the edge, and the preview ends 106 from the right, 10 before the buttons. OK ends 38 above
// the bottom (62 - 24), 5 above the top of Cancel at 33.
constexpr int kButtonsFromRight = 96;
constexpr SIZE kOkSize = {86, 24};
constexpr SIZE kCancelSize = {86, 22};
constexpr int kOkFromBottom = 62;
constexpr int kCancelFromBottom = 33;
constexpr int kMargin = 5;
constexpr int kPreviewLeft = 105;
constexpr int kPreviewFromRight = 106;
constexpr int kPreviewFromBottomAtStart = 38;
constexpr int kDividerAtStart = 10;
constexpr int kDividerHeight = 6;
constexpr int kListAboveDivider = 5;  // while dragging: the list ends this far above the divider line
constexpr int kSplitBelowList = 6;

win::DialogTemplate QuickReplyTemplate() {
  // These positions are dialog units and hold until Layout moves the controls in pixels.
  // LVS_SINGLESEL matters to the code, since SelectedRow looks for just one row. LVS_SHOWSELALWAYS
  // keeps the selection visible while the focus is elsewhere.
  return {.caption = kQuickReplyCaption,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER,
          .cx = 385,
          .cy = 238,
          .items = {win::dlg::Control(WC_LISTVIEWA, CQuickReplyDlg::kListId, "",
                                      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS |
                                          LVS_SINGLESEL,
                                      75, 40, 300, 110),
                    win::dlg::DefPushButton("确定", IDOK, 320, 180, 55, 14),
                    win::dlg::PushButton("取消", IDCANCEL, 320, 200, 55, 14)}};
}

// The constructor calls this, so the template and bitmaps exist before the window is created. The
// strip widths follow from the button counts, one image a button: the main strip is 12 * 16 = 192
// pixels wide.
void RegisterResourcesOnce() {
  static const bool registered = [] {
    const HINSTANCE module = murmelo::ModuleInstance();
    win::RegisterDialogTemplate(module, CQuickReplyDlg::kTemplateId, QuickReplyTemplate());
    win::RegisterBitmapResource(module, kMainBarBitmap,
                                win::PlaceholderPicture(kMainBarBitmap, kSmallImage * std::size(kMainBarIds), kSmallImage));
    win::RegisterBitmapResource(module, kCategoryBarBitmap,
                                win::PlaceholderPicture(kCategoryBarBitmap, kLargeImage * CQuickReplyDlg::kMaxCategories,
                                                        kLargeImage));
    return true;
  }();
  (void)registered;
}

// Detach gives the handle up to the caller; without it the local CImageList would destroy the
// images on return. The result is null when the strip can't be loaded.
HIMAGELIST StripImages(UINT bitmapId, int size) {
  CImageList images;
  return images.Create(bitmapId, size, 0, kStripTransparent) ? images.Detach() : nullptr;
}

// The list's text of a phrase: its HTML without tags, or a pointer to the preview when nothing is left.
CString SummaryOf(const QUICK_INFO& phrase) {
  const CString text = CZylQorQQBaseFunction::ClearHtmTag(phrase.strText);
  return text.IsEmpty() ? CString(kNoSummary) : text;
}

// Formats seconds since 1970 in local time. A time of 0 or less gives an empty cell instead of a
// date in 1970, and so does a failed conversion.
CString TimeText(int seconds) {
  if (seconds <= 0) return {};
  const std::time_t time = seconds;
  std::tm local{};
  char text[32] = {};
  if (!::localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return {};
  return text;
}

// Category 0 lists the phrases oldest first; phrases of the same time keep their stored order.
void SortOldestFirst(std::vector<QUICK_INFO>& phrases) {
  std::stable_sort(phrases.begin(), phrases.end(),
                   [](const QUICK_INFO& a, const QUICK_INFO& b) { return a.nTime < b.nTime; });
}

}  // namespace

// The range macro includes both ends, hence the - 1: the last button is kFirstCategoryButton +
// kMaxCategories - 1.
BEGIN_MESSAGE_MAP(CQuickReplyDlg, CZylDialog)
ON_COMMAND_RANGE(CQuickReplyDlg::kFirstCategoryButton,
                 CQuickReplyDlg::kFirstCategoryButton + CQuickReplyDlg::kMaxCategories - 1,
                 &CQuickReplyDlg::OnCategoryButton)
ON_COMMAND(CQuickReplyDlg::kCmdSearch, &CQuickReplyDlg::OnSearch)
ON_COMMAND(CQuickReplyDlg::kCmdForward, &CQuickReplyDlg::OnForward)
ON_COMMAND(CQuickReplyDlg::kCmdBack, &CQuickReplyDlg::OnBack)
ON_COMMAND(CQuickReplyDlg::kCmdOverview, &CQuickReplyDlg::OnOverview)
ON_COMMAND(CQuickReplyDlg::kCmdAddCategory, &CQuickReplyDlg::OnAddCategory)
ON_COMMAND(CQuickReplyDlg::kMenuAddCategory, &CQuickReplyDlg::OnAddCategory)
ON_COMMAND(CQuickReplyDlg::kCmdDeleteCategory, &CQuickReplyDlg::OnDeleteCategory)
ON_COMMAND(CQuickReplyDlg::kMenuDeleteCategory, &CQuickReplyDlg::OnDeleteCategory)
ON_COMMAND(CQuickReplyDlg::kCmdAddPhrase, &CQuickReplyDlg::OnAddPhrase)
ON_COMMAND(CQuickReplyDlg::kMenuAddPhrase, &CQuickReplyDlg::OnAddPhrase)
ON_COMMAND(CQuickReplyDlg::kCmdDeletePhrase, &CQuickReplyDlg::OnDeletePhrase)
ON_COMMAND(CQuickReplyDlg::kMenuDeletePhrase, &CQuickReplyDlg::OnDeletePhrase)
ON_COMMAND(CQuickReplyDlg::kCmdEditPhrase, &CQuickReplyDlg::OnEditPhrase)
ON_COMMAND(CQuickReplyDlg::kMenuEditPhrase, &CQuickReplyDlg::OnEditPhrase)
ON_NOTIFY(NM_CLICK, CQuickReplyDlg::kListId, &CQuickReplyDlg::OnListClick)
ON_NOTIFY(LVN_ITEMCHANGED, CQuickReplyDlg::kListId, &CQuickReplyDlg::OnListItemChanged)
ON_NOTIFY(NM_DBLCLK, CQuickReplyDlg::kListId, &CQuickReplyDlg::OnListDoubleClick)
ON_NOTIFY(NM_RCLICK, CQuickReplyDlg::kListId, &CQuickReplyDlg::OnListRightClick)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CQuickReplyDlg::CQuickReplyDlg(const Library& library) : CZylDialog(kTemplateId), m_library(library) {
  RegisterResourcesOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

CQuickReplyDlg::~CQuickReplyDlg() = default;

int CQuickReplyDlg::FreeCategoryId(const std::vector<QUICK_TYPE>& categories) {
  // Returns the smallest id from 0 up that no category uses, so ids freed by deletion are given
  // out again: 0, 1, 3 gives 2, and an empty list gives 0.
  std::set<int> used;
  for (const QUICK_TYPE& category : categories) used.insert(category.nTypeId);
  int id = 0;
  while (used.contains(id)) ++id;
  return id;
}

// ---- Opening ---------------------------------------------------------------------------------------------------

BOOL CQuickReplyDlg::OnInitDialog() {
  // The order matters. The base class creates the template's controls, the opening size becomes
  // the minimum size, and the main bar and list must exist before a category is shown, because
  // ShowCategory uses both. The preview comes after the list since it is placed below it, and
  // Layout needs all of them.
  const BOOL result = CZylDialog::OnInitDialog();
  const murmelo::panel::ModuleResourceScope resources;
  CRect window;
  GetWindowRect(&window);
  m_minSize = window.Size();
  CreateMainBar();
  CreateCategoryBar();
  CreateList();
  // The history starts with the opening view, so Back can return to it once another view has been
  // recorded.
  m_history = {kCategoryEntry + std::to_string(kFirstCategoryButton + m_nInitialCategory)};
  m_nHistoryPos = 0;
  ShowHistoryEntry(m_history.front());
  CreatePreview();
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
  return result;
}

void CQuickReplyDlg::CreateMainBar() {
  m_pMainBar = std::make_unique<CZylToolBar>("工具栏", std::vector<UINT>(std::begin(kMainBarIds), std::end(kMainBarIds)),
                                              kSmallImage, kSmallImage, this);
  // The search box is made a child of the bar, so the bar's window has to be created first. Only
  // then can the box be put into its slot.
  m_pMainBar->Create(this, StripImages(kMainBarBitmap, kSmallImage));
  CRect box(0, 0, kSearchBoxSize.cx, kSearchBoxSize.cy);
  m_searchBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, box, m_pMainBar.get(), kSearchBoxId);
  m_pMainBar->InsertControl(kCmdSearchBox, &m_searchBox, box, 0);
  m_pMainBar->SetButtonText(kCmdSearchBox, kSearchBoxCaption, nullptr, nullptr, 1);
  for (std::size_t i = 1; i < std::size(kMainBarIds); ++i) {
    const CString tip = GetLngText(kLngToolBars, 0, kMainBarTips[i - 1]);
    m_pMainBar->SetButtonText(kMainBarIds[i], nullptr, nullptr, tip, 0);
  }
  EnableHistoryButtons(FALSE, FALSE);
  m_pMainBar->EnableDocking(0);
  m_pMainBar->MoveWindow(&kMainBarPlace);
}

void CQuickReplyDlg::CreateCategoryBar() {
  // Creates a button for each possible category at once; adding or deleting a category later just
  // changes which are shown. The ids are consecutive, which lets ShowCategory turn an id back into
  // an index by subtraction.
  std::vector<UINT> ids;
  for (int i = 0; i < kMaxCategories; ++i) ids.push_back(kFirstCategoryButton + i);
  m_pCategoryBar = std::make_unique<CZylToolBar>("工具栏", std::move(ids), kLargeImage, kLargeImage, this);
  m_pCategoryBar->Create(this, StripImages(kCategoryBarBitmap, kLargeImage));
  m_pCategoryBar->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  m_pCategoryBar->SetToolBarAlign(kZylSideLeft);
  m_pCategoryBar->EnableShowTextInfo(kZylToolTextBelow);
  ShowCategoryButtons();
  m_pCategoryBar->MoveWindow(&kCategoryBarPlace);
}

// Button i shows category i; buttons past the last category are hidden.
void CQuickReplyDlg::ShowCategoryButtons() {
  const std::vector<QUICK_TYPE>& categories = m_library.categories;
  for (int i = 0; i < kMaxCategories; ++i) {
    const UINT id = kFirstCategoryButton + i;
    const bool shown = i < static_cast<int>(categories.size());
    if (shown) m_pCategoryBar->SetButtonText(id, categories[i].strName, nullptr, categories[i].strName, 0);
    m_pCategoryBar->ShowToolBarButton(id, shown);
  }
}

void CQuickReplyDlg::CreateList() {
  // Attaches m_list to the list control that the template has already created.
  m_list.SubclassDlgItem(kListId, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CRect rect;
  m_list.GetClientRect(&rect);
  // The four visible columns share the width as 1/3, 1/6, 1/6 and 1/3, less 2 pixels: at 600 they
  // get 198, 100, 100 and 200. The fifth has width 0 and stays out of sight.
  const int width = rect.Width();
  m_list.InsertColumn(0, "内容", LVCFMT_LEFT, width / 3 - 2);
  m_list.InsertColumn(1, "类型", LVCFMT_LEFT, width / 6);
  m_list.InsertColumn(2, "使用次数", LVCFMT_LEFT, width / 6);
  m_list.InsertColumn(3, "上次修改时间", LVCFMT_LEFT, width / 3);
  m_list.InsertColumn(4, "", LVCFMT_LEFT, 0);
}

void CQuickReplyDlg::CreatePreview() {
  CRect client;
  GetClientRect(&client);
  CRect list;
  m_list.GetWindowRect(&list);
  ScreenToClient(&list);
  // The height chosen here is the one Layout keeps. With a client height of 400 and the list
  // ending at 250, the preview runs from 260 to 362, 102 high; Layout then moves it to 293..395
  // and ends the list at 287.
  const CRect rect(kPreviewLeft, list.bottom + kDividerAtStart, client.right - kPreviewFromRight,
                   client.bottom - kPreviewFromBottomAtStart);
  m_pPreview = std::make_unique<CDisplayHtml>();
  m_pPreview->Create(rect, this, kPreviewId);
  m_rcDivider.SetRect(rect.left, rect.top - kDividerAtStart, rect.right, rect.top);
  PreviewRow(SelectedRow());
}

// ---- Categories and the overview -----------------------------------------------------------------------------

void CQuickReplyDlg::ShowCategory(UINT buttonId) {
  // An id below the first button gives a negative index, which the range check further down
  // catches. Nothing is reloaded when the index equals m_nCategory; a caller that needs a reload
  // has to reset that field first, as OnListDoubleClick does.
  const int index = static_cast<int>(buttonId - kFirstCategoryButton);
  if (index == m_nCategory) return;
  m_bOverview = false;
  m_pMainBar->EnableButton(kCmdImport, index != 0);
  m_pMainBar->EnableButton(kCmdExport, index != 0);
  // The rows go before the phrases, because they hold pointers to them.
  m_list.DeleteAllItems();
  m_phrases.clear();
  const std::vector<QUICK_TYPE>& categories = m_library.categories;
  if (index < 0 || index >= static_cast<int>(categories.size())) return;
  m_strCategoryName = categories[index].strName;
  std::vector<QUICK_INFO> phrases;
  m_library.store.ReadQuickInfos(phrases, categories[index].nTypeId);
  if (index == 0) SortOldestFirst(phrases);
  // Each phrase gets its own heap object so that its address stays the same when the vector grows
  // or loses elements. Storing the phrases by value would leave the rows with dangling pointers.
  for (QUICK_INFO& phrase : phrases) m_phrases.push_back(std::make_unique<QUICK_INFO>(std::move(phrase)));
  for (const auto& phrase : m_phrases) InsertPhraseRow(m_list.GetItemCount(), *phrase, TimeColumn::Shown);
  m_nCategory = index;
}

void CQuickReplyDlg::ShowOverview() {
  // Row i stands for category i, which OnListDoubleClick relies on. These rows carry no phrase,
  // and m_bOverview keeps PhraseOfRow from reading their item data as one. m_nCategory keeps its
  // value.
  m_list.DeleteAllItems();
  const std::vector<QUICK_TYPE>& categories = m_library.categories;
  for (int i = 0; i < static_cast<int>(categories.size()); ++i) m_list.InsertItem(i, categories[i].strName, i);
  m_bOverview = true;
}

void CQuickReplyDlg::OnCategoryButton(UINT id) {
  // Showing and recording are separate steps so that Back and Forward can call ShowCategory
  // without adding entries.
  ShowCategory(id);
  RecordHistory(kCategoryEntry + std::to_string(id));
}

void CQuickReplyDlg::OnOverview() {
  ShowOverview();
  RecordHistory(kOverviewEntry);
}

void CQuickReplyDlg::OnAddCategory() {
  std::vector<QUICK_TYPE>& categories = m_library.categories;
  // Each category needs its own button on the bar, and the bar has kMaxCategories of them.
  if (categories.size() >= kMaxCategories) {
    CZylDataChannelCtrl::ShowSystemMessageInfo(Prompt(kCategoryLimitNotice));
    return;
  }
  CRecordDlg form;
  form.m_strTitle = GetLngText(kLngDialogs, 0, kAddCategoryTitle);
  if (form.DoModal() != IDOK) return;
  QUICK_TYPE category{FreeCategoryId(categories), form.m_strName};
  // One category is handed over, so any answer but 1 counts as a failure. The category joins the
  // list and the bar only after the save, which keeps memory from showing something the store
  // lacks.
  if (m_library.store.SaveQuickTypes(std::span(&category, 1), false) != 1) {
    NoticeSaveFailed();
    return;
  }
  categories.push_back(category);
  ShowCategoryButtons();
}

void CQuickReplyDlg::OnDeleteCategory() {
  std::vector<QUICK_TYPE>& categories = m_library.categories;
  if (categories.empty()) {
    CZylDataChannelCtrl::ShowSystemMessageInfo(Prompt(kNoCategoryNotice));
    return;
  }
  CRecordDlg form;
  form.m_strTitle = GetLngText(kLngDialogs, 0, kDeleteCategoryTitle);
  // Starts at 1, so category 0 is not offered for deletion; the check of the chosen index below
  // refuses it as well.
  for (std::size_t i = 1; i < categories.size(); ++i) form.m_lstNames.push_back(categories[i].strName);
  if (form.DoModal() != IDOK) return;
  const int index = form.m_nChosen;
  if (index < 1 || index >= static_cast<int>(categories.size())) return;
  if (::MessageBoxA(GetSafeHwnd(), Prompt(kDeleteCategoryQuestion), Prompt(kNoticeCaption),
                    MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  // The id has to be read before the erase, since afterwards this index refers to the next
  // category or to none.
  const int id = categories[index].nTypeId;
  categories.erase(categories.begin() + index);
  ShowCategoryButtons();
  const CString quickFile = m_library.store.DatabasePath("quick.mdb");
  m_library.store.DeleteRecords(quickFile, "SELECT * FROM QuickType WHERE QUICK_TYPEID=?", {static_cast<long long>(id)});
  m_library.store.DeleteRecords(quickFile, "SELECT * FROM QuickInfo WHERE QUICK_TYPEID=?", {static_cast<long long>(id)});
  // The erase moved the later categories down by one, so m_nCategory and the recorded button ids
  // may now mean other categories. The dialog ends here instead of going on with them, and
  // IDCANCEL tells the caller that no phrase was chosen.
  EndDialog(IDCANCEL);
}

// ---- History -------------------------------------------------------------------------------------------------

void CQuickReplyDlg::RecordHistory(const CString& entry) {
  // The newest entry is at index 0, and the oldest drop off the end. Entries newer than the
  // current position are kept: with B, A and the user back at A, opening D gives D, B, A, and Back
  // then leads to B.
  m_history.insert(m_history.begin(), entry);
  if (m_history.size() > kMaxHistory) m_history.resize(kMaxHistory);
  m_nHistoryPos = 0;
  EnableHistoryButtons(TRUE, FALSE);
}

void CQuickReplyDlg::EnableHistoryButtons(BOOL back, BOOL forward) {
  m_pMainBar->EnableButton(kCmdBack, back);
  m_pMainBar->EnableButton(kCmdForward, forward);
}

void CQuickReplyDlg::ShowHistoryEntry(const CString& entry) {
  const std::string text = entry.GetString();
  // std::size counts the terminating zero, so for "C:" it is 3 and the number starts at offset 2.
  // A search entry matches neither prefix and leaves the list as it is.
  if (text.starts_with(kCategoryEntry))
    ShowCategory(static_cast<UINT>(std::atoi(text.c_str() + std::size(kCategoryEntry) - 1)));
  else if (text.starts_with(kOverviewEntry))
    ShowOverview();
}

void CQuickReplyDlg::OnBack() {
  // Older means a higher index. With three entries, the first step goes from 0 to 1 and Back stays
  // enabled as 2 < 3; the second reaches 2 and disables it. Forward is enabled after either step.
  const int older = m_nHistoryPos + 1;
  if (older >= static_cast<int>(m_history.size())) return;
  m_nHistoryPos = older;
  ShowHistoryEntry(m_history[older]);
  EnableHistoryButtons(older + 1 < static_cast<int>(m_history.size()), TRUE);
}

void CQuickReplyDlg::OnForward() {
  // Position 0 is the newest entry, so there is nothing to go forward to.
  if (m_nHistoryPos <= 0) return;
  --m_nHistoryPos;
  ShowHistoryEntry(m_history[m_nHistoryPos]);
  EnableHistoryButtons(TRUE, m_nHistoryPos > 0);
}

// The search only records its text: phrases are not filtered.
void CQuickReplyDlg::OnSearch() {
  EnableHistoryButtons(TRUE, FALSE);
  // The buffer has one byte more than the text for the terminating zero, and the second resize
  // cuts it to the length really copied. An empty box ends with length 0 and is not recorded.
  std::string text(static_cast<std::size_t>(m_searchBox.GetWindowTextLength()) + 1, '\0');
  text.resize(static_cast<std::size_t>(m_searchBox.GetWindowText(text.data(), static_cast<int>(text.size()))));
  if (!text.empty()) RecordHistory(kSearchEntry + text);
}

// ---- Phrases -------------------------------------------------------------------------------------------------

QUICK_INFO* CQuickReplyDlg::PhraseOfRow(int row) const {
  // Returns null in the overview and for a row out of range, including the -1 of SelectedRow, so
  // callers can pass that on unchecked. The pointer is good until the phrase leaves m_phrases.
  if (m_bOverview || row < 0 || row >= m_list.GetItemCount()) return nullptr;
  return reinterpret_cast<QUICK_INFO*>(m_list.GetItemData(row));
}

// Starting at -1 searches from the first row; the result is -1 when nothing is selected.
int CQuickReplyDlg::SelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

// The row keeps the address of the phrase, so pass an element owned by m_phrases and not a
// temporary or a copy.
void CQuickReplyDlg::InsertPhraseRow(int position, const QUICK_INFO& phrase, TimeColumn time) {
  const int row = m_list.InsertItem(position, SummaryOf(phrase));
  m_list.SetItemText(row, 1, m_strCategoryName);
  m_list.SetItemText(row, 2, std::to_string(phrase.nCount).c_str());
  if (time == TimeColumn::Shown) m_list.SetItemText(row, 3, TimeText(phrase.nTime));
  m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(&phrase));
}

void CQuickReplyDlg::PreviewRow(int row) {
  // A row without a phrase leaves the preview showing what it had. The check of m_pPreview covers
  // the time before CreatePreview has run.
  const QUICK_INFO* phrase = PhraseOfRow(row);
  if (phrase && m_pPreview) m_pPreview->SetHtmlText(phrase->strText);
}

void CQuickReplyDlg::NoticeSaveFailed() const { CZylDataChannelCtrl::ShowSystemMessageInfo(Prompt(kSaveFailedNotice)); }

void CQuickReplyDlg::OnAddPhrase() {
  const std::vector<QUICK_TYPE>& categories = m_library.categories;
  // A new phrase takes its type id from the shown category, so there has to be one.
  if (m_bOverview || m_nCategory < 0 || m_nCategory >= static_cast<int>(categories.size())) return;
  CInsertRecordDlg editor;
  editor.m_nMode = CInsertRecordDlg::kAddRecord;
  if (editor.DoModal() != IDOK) return;
  auto phrase = std::make_unique<QUICK_INFO>(QUICK_INFO{categories[m_nCategory].nTypeId, 0, Now(), editor.m_strRecord});
  if (m_library.store.SaveQuickInfos(std::span(phrase.get(), 1), true) != 1) {
    NoticeSaveFailed();
    return;
  }
  m_phrases.push_back(std::move(phrase));
  const QUICK_INFO& added = *m_phrases.back();
  // The row goes to the top while the phrase was added at the end of m_phrases. The orders may
  // differ because a row finds its phrase by pointer and not by index.
  InsertPhraseRow(0, added, TimeColumn::Empty);
  m_pPreview->SetHtmlText(added.strText);
}

void CQuickReplyDlg::OnEditPhrase() {
  const int row = SelectedRow();
  QUICK_INFO* phrase = PhraseOfRow(row);
  if (!phrase) return;
  CInsertRecordDlg editor;
  editor.m_nMode = CInsertRecordDlg::kEditRecord;
  editor.m_strRecord = phrase->strText;
  if (editor.DoModal() != IDOK) return;
  // Works on a copy, so a failed save leaves the phrase and its row unchanged. After a successful
  // one the phrase is overwritten in place, which keeps the row's pointer good. nTime is left
  // alone; OnDeletePhrase finds the record by type and time.
  QUICK_INFO edited = *phrase;
  edited.strText = editor.m_strRecord;
  if (m_library.store.SaveQuickInfos(std::span(&edited, 1), false) != 1) {
    NoticeSaveFailed();
    return;
  }
  *phrase = edited;
  m_list.SetItemText(row, 0, SummaryOf(*phrase));
  m_pPreview->SetHtmlText(phrase->strText);
}

void CQuickReplyDlg::OnDeletePhrase() {
  const int row = SelectedRow();
  const QUICK_INFO* phrase = PhraseOfRow(row);
  if (!phrase) return;
  m_library.store.DeleteRecords(m_library.store.DatabasePath("quick.mdb"),
                                "SELECT * FROM QuickInfo WHERE QUICK_TYPEID=? AND QUICKINFO_TIME=?",
                                {static_cast<long long>(phrase->nTypeId), static_cast<long long>(phrase->nTime)});
  // The row is removed first, so that no row points to a phrase already freed. Erasing compares
  // addresses, and phrase must not be used after it.
  m_list.DeleteItem(row);
  std::erase_if(m_phrases, [phrase](const std::unique_ptr<QUICK_INFO>& held) { return held.get() == phrase; });
}

// Choosing: the selected phrase becomes the result and counts one use more.  In the overview nothing is
// chosen and the dialog stays open.
void CQuickReplyDlg::OnOK() {
  if (m_bOverview) return;
  // With nothing selected the dialog still ends with IDOK, and m_strResult stays as it was. A
  // failed save of the use count shows a notice but doesn't stop the choice; the count in memory
  // then keeps its old value.
  if (QUICK_INFO* phrase = PhraseOfRow(SelectedRow())) {
    QUICK_INFO used = *phrase;
    ++used.nCount;
    if (m_library.store.SaveQuickInfos(std::span(&used, 1), false) == 1)
      *phrase = used;
    else
      NoticeSaveFailed();
    m_strResult = phrase->strText;
  }
  EndDialog(IDOK);
}

BOOL CQuickReplyDlg::PreTranslateMessage(MSG* pMsg) {
  // Takes Enter in the list before the dialog's own key handling sees it. In the overview OnOK
  // returns at once, so the key has no effect there.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_list.GetSafeHwnd()) {
    OnOK();
    return TRUE;
  }
  return CZylDialog::PreTranslateMessage(pMsg);
}

// ---- The list ------------------------------------------------------------------------------------------------

void CQuickReplyDlg::OnListClick(NMHDR*, LRESULT* pResult) {
  // A click on the row already selected causes no item change, so the preview is refreshed here
  // too.
  PreviewRow(SelectedRow());
  *pResult = 0;
}

void CQuickReplyDlg::OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  // Moving the selection also reports the row that loses it; the test lets through just the newly
  // selected one. This covers selection by keyboard.
  if ((change->uNewState & LVIS_SELECTED) != 0) PreviewRow(change->iItem);
  *pResult = 0;
}

void CQuickReplyDlg::OnListDoubleClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  if (!m_bOverview) {
    OnOK();
    return;
  }
  const int row = SelectedRow();
  if (row < 0) return;
  // ShowOverview leaves m_nCategory as it was, so opening that same category would make
  // ShowCategory return without loading it. The value -1 matches no button.
  m_nCategory = -1;
  OnCategoryButton(kFirstCategoryButton + row);
}

void CQuickReplyDlg::OnListRightClick(NMHDR*, LRESULT* pResult) {
  *pResult = 1;
  // The result of 1 tells the list control to skip its default handling of the right click.
  const int row = SelectedRow();
  CMenu menu;
  menu.CreatePopupMenu();
  if (m_bOverview) {
    menu.AppendMenu(MF_STRING, kMenuAddCategory, GetLngText(kLngDialogs, 0, "添加分类"));
    // Row 0 is category 0, which gets no delete or rename entry. Among phrases row 0 is an
    // ordinary one, hence the >= 0 below.
    if (row > 0) {
      menu.AppendMenu(MF_STRING, kMenuDeleteCategory, GetLngText(kLngDialogs, 0, "删除分类"));
      menu.AppendMenu(MF_STRING, kMenuRenameCategory, GetLngText(kLngDialogs, 0, "修改分类"));
    }
  } else {
    menu.AppendMenu(MF_STRING, kMenuAddPhrase, GetLngText(kLngDialogs, 0, "添加记录"));
    if (row >= 0) {
      menu.AppendMenu(MF_STRING, kMenuDeletePhrase, GetLngText(kLngDialogs, 0, "删除记录"));
      menu.AppendMenu(MF_STRING, kMenuEditPhrase, GetLngText(kLngDialogs, 0, "修改记录"));
    }
  }
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // The position is in screen coordinates. The chosen entry arrives as a WM_COMMAND for this
  // window and goes through the message map.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

// ---- Layout and the divider ----------------------------------------------------------------------------------

void CQuickReplyDlg::OnSize(UINT nType, int cx, int cy) {
  CZylDialog::OnSize(nType, cx, cy);
  // WM_SIZE also arrives while the window is being created, before the bars and the preview that
  // Layout needs exist.
  if (m_pPreview && m_pPreview->GetSafeHwnd()) Layout(cx, cy);
}

void CQuickReplyDlg::Layout(int width, int height) {
  // The preview keeps its height and sticks to the bottom, and the list takes what is left, so the
  // order is preview, divider, list. For a 600 by 400 client and a preview 100 high, the preview
  // spans 295..395 and ends at x 494, the divider spans 289..295, and the list ends at 289 and at
  // x 595.
  GetDlgItem(IDOK)->MoveWindow(width - kButtonsFromRight, height - kOkFromBottom, kOkSize.cx, kOkSize.cy);
  GetDlgItem(IDCANCEL)->MoveWindow(width - kButtonsFromRight, height - kCancelFromBottom, kCancelSize.cx,
                                   kCancelSize.cy);
  CRect bar;
  m_pCategoryBar->GetWindowRect(&bar);
  ScreenToClient(&bar);
  bar.bottom = height - kMargin;
  m_pCategoryBar->MoveWindow(&bar);

  CRect preview;
  m_pPreview->GetWindowRect(&preview);
  ScreenToClient(&preview);
  const int previewHeight = preview.Height();
  preview.SetRect(preview.left, height - kMargin - previewHeight, width - kPreviewFromRight, height - kMargin);
  m_pPreview->MoveWindow(&preview);
  m_rcDivider.SetRect(preview.left, preview.top - kDividerHeight, preview.right, preview.top);

  CRect list;
  m_list.GetWindowRect(&list);
  ScreenToClient(&list);
  list.bottom = m_rcDivider.top;
  list.right = width - kMargin;
  m_list.MoveWindow(&list);

  m_pMainBar->MoveWindow(kMainBarLeft, 0, width, kMainBarHeight);

  // Saves the client area in screen coordinates, without caption and frame; code that restores a
  // window from it has to allow for them.
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  m_library.rcSaved = client;
}

void CQuickReplyDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  // Windows asks for this during creation too, before OnInitDialog has measured the window; the
  // default limits apply until then.
  if (m_minSize.cx > 0) info->ptMinTrackSize = CPoint(m_minSize.cx, m_minSize.cy);
}

void CQuickReplyDlg::OnLButtonDown(UINT, CPoint point) {
  if (!m_rcDivider.PtInRect(point)) return;
  // The list and preview are child windows and would get the mouse messages once the pointer is
  // over them. Capture keeps the messages coming here until the button is released.
  SetCapture();
  ::SetCursor(::LoadCursorA(nullptr, IDC_SIZENS));
  m_bDragging = true;
}

void CQuickReplyDlg::OnMouseMove(UINT, CPoint point) {
  if (m_bDragging) {
    MoveDivider(point.y);
    return;
  }
  ::SetCursor(::LoadCursorA(nullptr, m_rcDivider.PtInRect(point) ? IDC_SIZENS : IDC_ARROW));
}

void CQuickReplyDlg::OnLButtonUp(UINT, CPoint) {
  if (!m_bDragging) return;
  m_bDragging = false;
  ::ReleaseCapture();
}

void CQuickReplyDlg::MoveDivider(int y) {
  CRect preview;
  m_pPreview->GetWindowRect(&preview);
  ScreenToClient(&preview);
  // Limits y so that each pane keeps room. The lower bound is applied last and wins when the
  // window is too small for both.
  y = std::max(std::min(y, static_cast<int>(preview.bottom) - kMinPaneHeight), kMinPaneHeight);
  // The same client y sets all the edges. For y = 250 the preview starts at 251, the list ends at
  // 245, the divider spans 245..251 and nSplit becomes 239. The divider is 6 high, just as Layout
  // makes it, so a later resize doesn't shift it against the preview.
  preview.top = y + 1;
  m_pPreview->MoveWindow(&preview);
  CRect list;
  m_list.GetWindowRect(&list);
  ScreenToClient(&list);
  list.bottom = y - kListAboveDivider;
  m_list.MoveWindow(&list);
  m_rcDivider.SetRect(preview.left, y - kListAboveDivider, preview.right, y + 1);
  Invalidate();
  m_library.nSplit = list.bottom - kSplitBelowList;
}
