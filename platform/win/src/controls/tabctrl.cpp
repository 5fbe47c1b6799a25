/*
 * Runs a single row of tabs above a framed page, with CTabCtrl as the message-sending wrapper. The
 * tabs live in one vector and m_selected indexes it, so inserting and deleting must shift it.
 * Positions are not stored: TabRect works them out from text, images and style whenever painting,
 * hit testing or automation asks, which keeps the three in agreement. Selection has two routes:
 * TCM_SETCURSEL changes it silently through Select, while mouse, arrow keys and TCM_SETCURFOCUS go
 * through UserSelect, which asks the parent first and tells it afterwards.
 */
#include "win/tabctrl.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "classic_control.h"
#include "classic_paint.h"
#include "item_actions.h"
#include "win/textfield.h"

namespace win::classic {
namespace {

constexpr int kTabPadding = 6;  // each side of a tab's content
constexpr int kImageGap = 4;    // between a tab's image and its text
constexpr int kRowTop = 2;
// This and kRowTop are no smaller than kSelectedLift, so the first tab, when enlarged as the
// selected one, starts at 0 and is not cut off by the window edge.
constexpr int kFirstTabLeft = 2;
constexpr int kPageInset = 4;  // the page frame (2) and the margin inside it (2)
constexpr int kSelectedLift = 2;
// A marker, not an address: it must be compared and never read through.
const LPSTR kTextCallback = reinterpret_cast<LPSTR>(static_cast<INT_PTR>(-1));

struct Tab {
  std::string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

// Touches just the fields named in the mask, so one function serves both a new tab, which keeps
// its defaults, and a partial update. State bits outside dwStateMask survive: state 1 with mask 2
// and new state 2 gives 3. The text is copied, so the caller's buffer may go away afterwards.
void ApplyItem(Tab& tab, const TCITEMA& item) {
  if ((item.mask & TCIF_TEXT) && item.pszText && item.pszText != kTextCallback) tab.text = item.pszText;
  if (item.mask & TCIF_IMAGE) tab.image = item.iImage;
  if (item.mask & TCIF_PARAM) tab.param = item.lParam;
  if (item.mask & TCIF_STATE) tab.state = (tab.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

class TabControl final : public ClassicControl, public UserActionTarget {
 public:
  using ClassicControl::ClassicControl;

  // Tabs are named by index or by their text.
  bool PerformUserAction(const UiStep& step, std::string* error) override {
    static constexpr UiStep::Action kTaken[] = {UiStep::Action::Click, UiStep::Action::Select};
    return controls::PerformItemStep(Hwnd(), step, kTaken, [this](const UiItem& item) { return Locate(item); },
                                     error);
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    const int index = IndexOf(wParam);
    switch (message) {
      case TCM_INSERTITEM: return Insert(index, reinterpret_cast<const TCITEMA*>(lParam));
      case TCM_DELETEITEM: return Delete(index);
      case TCM_DELETEALLITEMS:
        m_tabs.clear();
        m_selected = -1;
        Invalidate();
        return TRUE;
      case TCM_GETITEM: return Has(index) ? CopyItem(m_tabs[index], reinterpret_cast<TCITEMA*>(lParam)) : FALSE;
      case TCM_SETITEM: return SetItem(index, reinterpret_cast<const TCITEMA*>(lParam));
      case TCM_GETITEMCOUNT: return static_cast<LRESULT>(m_tabs.size());
      case TCM_GETCURSEL:
      case TCM_GETCURFOCUS: return m_selected;
      // Returns the index selected before. An index out of range returns -1 and leaves the
      // selection alone.
      case TCM_SETCURSEL: return Has(index) ? Select(index) : -1;
      // There is no focused tab apart from the selected one, so moving the focus selects, with the
      // same notifications as a click.
      case TCM_SETCURFOCUS:
        if (Has(index) && index != m_selected) UserSelect(index);
        return 0;
      case TCM_GETITEMRECT: return CopyTabRect(index, reinterpret_cast<RECT*>(lParam));
      case TCM_HITTEST: return HitTest(reinterpret_cast<TCHITTESTINFO*>(lParam));
      case TCM_ADJUSTRECT: AdjustRect(wParam != 0, reinterpret_cast<RECT*>(lParam)); return 0;
      case TCM_SETITEMSIZE: return SetItemSize(static_cast<DWORD>(lParam));
      case TCM_SETIMAGELIST: return SetImages(reinterpret_cast<HIMAGELIST>(lParam));
      case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(m_images);
      case TCM_GETROWCOUNT: return 1;
      // A negative width counts as 0, which leaves tabs at the width of their content because
      // TabWidth takes the larger of the two.
      case TCM_SETMINTABWIDTH: return std::exchange(m_minWidth, std::max(0, static_cast<int>(lParam)));
      case WM_LBUTTONDOWN: OnPress(PointOf(lParam)); return 0;
      case WM_KEYDOWN: OnKey(static_cast<int>(wParam)); return 0;
      default: return ClassicControl::OnMessage(message, wParam, lParam);
    }
  }

  void Paint(HDC dc, const RECT& client) override {
    PaintScope scope(dc, Font());
    FillBox(dc, client, GetSysColor(COLOR_BTNFACE));
    PaintEdge(dc, RECT{client.left, kRowTop + RowHeight(), client.right, client.bottom}, Edge::Raised);
    // The selected tab is left for last because its enlarged box overlaps its neighbours.
    for (int index = 0; index < static_cast<int>(m_tabs.size()); ++index)
      if (index != m_selected) PaintTab(dc, index, TabRect(index));
    if (Has(m_selected)) {
      // The extra pixel at the bottom erases the page frame's top line under the selected tab,
      // joining the two. With a row height of 20 the frame starts at y = 22, a plain tab covers 2
      // to 22 and the selected one 0 to 23.
      const RECT tab = TabRect(m_selected);
      PaintTab(dc, m_selected,
               RECT{tab.left - kSelectedLift, tab.top - kSelectedLift, tab.right + kSelectedLift, tab.bottom + 1});
    }
  }

 private:
  bool Has(LRESULT index) const { return index >= 0 && index < static_cast<LRESULT>(m_tabs.size()); }

  LRESULT Insert(int index, const TCITEMA* item) {
    if (!item || index < 0) return -1;
    // An index past the end appends: 10 with three tabs becomes 3, and that real position is
    // returned.
    index = std::min(index, static_cast<int>(m_tabs.size()));
    Tab tab;
    ApplyItem(tab, *item);
    m_tabs.insert(m_tabs.begin() + index, std::move(tab));
    // The first tab becomes selected by itself. Otherwise the selection follows its tab: with tab
    // 1 selected, inserting at 0 or 1 moves it to 2, while inserting at 2 changes nothing.
    if (m_tabs.size() == 1)
      m_selected = 0;
    else if (index <= m_selected)
      ++m_selected;
    Invalidate();
    return index;
  }

  LRESULT Delete(int index) {
    if (!Has(index)) return FALSE;
    m_tabs.erase(m_tabs.begin() + index);
    // Deleting the selected tab leaves none selected instead of picking a neighbour, and no
    // notification is sent. With tab 2 selected, deleting tab 0 makes the selection 1.
    if (index == m_selected)
      m_selected = -1;
    else if (index < m_selected)
      --m_selected;
    Invalidate();
    return TRUE;
  }

  static LRESULT CopyItem(const Tab& tab, TCITEMA* item) {
    if (!item) return FALSE;
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
      CopyToField(item->pszText, static_cast<std::size_t>(item->cchTextMax), tab.text);
    if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
    if (item->mask & TCIF_PARAM) item->lParam = tab.param;
    if (item->mask & TCIF_STATE) item->dwState = tab.state & item->dwStateMask;
    return TRUE;
  }

  LRESULT SetItem(int index, const TCITEMA* item) {
    if (!Has(index) || !item) return FALSE;
    ApplyItem(m_tabs[index], *item);
    Invalidate();
    return TRUE;
  }

  // Sends no notification and does not check the index; callers do that.
  LRESULT Select(int index) {
    const int previous = std::exchange(m_selected, index);
    Invalidate();
    return previous;
  }

  // The user's choice of another tab: the parent may refuse it.
  void UserSelect(int index) {
    // A nonzero answer keeps the old tab. The parent still reads the old selection during
    // TCN_SELCHANGING and the new one during TCN_SELCHANGE.
    if (NotifyParent(TCN_SELCHANGING)) return;
    Select(index);
    NotifyParent(TCN_SELCHANGE);
  }

  void OnPress(POINT point) {
    // Focus is taken even when the press misses the tabs or hits the selected one; neither of
    // those changes the selection.
    if (!(Style() & TCS_FOCUSNEVER) && GetFocus() != Hwnd()) SetFocus(Hwnd());
    TCHITTESTINFO hit{point, 0};
    const LRESULT index = HitTest(&hit);
    if (index >= 0 && index != m_selected) UserSelect(static_cast<int>(index));
  }

  void OnKey(int key) {
    const int step = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0;
    // Stops at both ends without wrapping. With nothing selected (-1), Right reaches tab 0 and
    // Left does nothing.
    if (step && Has(m_selected + step)) UserSelect(m_selected + step);
  }

  std::optional<controls::ItemSpot> Locate(const UiItem& item) const {
    const std::optional<int> index = controls::FindIndexedItem(
        item, static_cast<int>(m_tabs.size()), [this](int tab) { return std::string_view(m_tabs[tab].text); });
    if (!index) return std::nullopt;
    return controls::ItemSpot{TabRect(*index), {}, false};
  }

  // Geometry.
  SIZE ImageSize() const {
    int width = 0;
    int height = 0;
    if (m_images) ImageList_GetIconSize(m_images, &width, &height);
    return SIZE{width, height};
  }

  // Width, hit testing and painting all ask this, so a tab whose image index is outside the list
  // gets no image and no gap reserved for one.
  bool ShowsImage(const Tab& tab) const {
    return m_images && tab.image >= 0 && tab.image < ImageList_GetImageCount(m_images);
  }

  // A height set by TCM_SETITEMSIZE wins. Otherwise text or image decides: text 13 high and images
  // 16 high give max(21, 22) = 22.
  int RowHeight() const {
    if (m_itemSize.cy > 0) return m_itemSize.cy;
    return std::max(TextHeight() + 8, static_cast<int>(ImageSize().cy) + 6);
  }

  // A set width counts only together with TCS_FIXEDWIDTH. Otherwise a 16 pixel image and 40 pixels
  // of text need 12 + 16 + 4 + 40 = 72, unless the minimum is larger.
  int TabWidth(const Tab& tab) const {
    if ((Style() & TCS_FIXEDWIDTH) && m_itemSize.cx > 0) return m_itemSize.cx;
    const int image = ShowsImage(tab) ? ImageSize().cx + kImageGap : 0;
    return std::max(m_minWidth, 2 * kTabPadding + image + TextWidth(tab.text));
  }

  // The index must be valid. Tabs stand side by side from x = 2, so after widths of 50 and 60 the
  // third starts at 112. This is the resting box, without the selected tab's enlargement.
  RECT TabRect(int index) const {
    int left = kFirstTabLeft;
    for (int i = 0; i < index; ++i) left += TabWidth(m_tabs[i]);
    return RECT{left, kRowTop, left + TabWidth(m_tabs[index]), kRowTop + RowHeight()};
  }

  LRESULT CopyTabRect(int index, RECT* rect) const {
    if (!Has(index) || !rect) return FALSE;
    *rect = TabRect(index);
    return TRUE;
  }

  LRESULT HitTest(TCHITTESTINFO* hit) const {
    if (!hit) return -1;
    for (int index = 0; index < static_cast<int>(m_tabs.size()); ++index) {
      const RECT tab = TabRect(index);
      // PtInRect leaves out the right and bottom edges, so a pixel where two tabs meet belongs to
      // the right-hand one alone.
      if (!PtInRect(&tab, hit->pt)) continue;
      // The padding left of the image counts as image: for a tab at x = 2 with a 16 pixel image,
      // everything left of 24 is the icon.
      const bool onImage = ShowsImage(m_tabs[index]) && hit->pt.x < tab.left + kTabPadding + ImageSize().cx;
      hit->flags = onImage ? TCHT_ONITEMICON : TCHT_ONITEMLABEL;
      return index;
    }
    hit->flags = TCHT_NOWHERE;
    return -1;
  }

  // Converts a window rectangle to its page area, or back when larger is set; the two directions
  // undo each other. With a row height of 20, {0, 0, 200, 100} becomes {4, 26, 196, 96}.
  void AdjustRect(bool larger, RECT* rect) const {
    if (!rect) return;
    const int sign = larger ? -1 : 1;
    rect->left += sign * kPageInset;
    rect->right -= sign * kPageInset;
    rect->top += sign * (kRowTop + RowHeight() + kPageInset);
    rect->bottom -= sign * kPageInset;
  }

  LRESULT SetItemSize(DWORD size) {
    // Taken before the overwrite, since RowHeight depends on m_itemSize. The old height is the one
    // in effect even if it came from content, while a width by content is reported as 0.
    const SIZE previous{m_itemSize.cx > 0 ? m_itemSize.cx : 0, RowHeight()};
    m_itemSize = SIZE{LOWORD(size), HIWORD(size)};
    Invalidate();
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(previous.cx), static_cast<WORD>(previous.cy)));
  }

  // Hands back the previous list. The control frees neither, so the new one must outlive its use
  // here.
  LRESULT SetImages(HIMAGELIST images) {
    Invalidate();
    return reinterpret_cast<LRESULT>(std::exchange(m_images, images));
  }

  void PaintTab(HDC dc, int index, const RECT& box) const {
    const Tab& tab = m_tabs[index];
    FillBox(dc, RECT{box.left, box.top, box.right, box.bottom}, GetSysColor(COLOR_BTNFACE));
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    // Only the left, top and right sides are drawn; the open bottom lets the selected tab run into
    // the page.
    DrawLine(dc, {box.left, box.bottom - 1}, {box.left, box.top}, light);
    DrawLine(dc, {box.left, box.top}, {box.right - 1, box.top}, light);
    DrawLine(dc, {box.right - 1, box.top}, {box.right - 1, box.bottom}, dark);
    RECT content{box.left + kTabPadding, box.top, box.right - kTabPadding, box.bottom};
    if (ShowsImage(tab)) {
      const SIZE image = ImageSize();
      ImageList_Draw(m_images, tab.image, dc, content.left, (box.top + box.bottom - image.cy) / 2, ILD_NORMAL);
      // Must advance by the same amount TabWidth reserves, or the text would not fit the tab.
      content.left += image.cx + kImageGap;
    }
    PaintText(dc, content, tab.text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, GetSysColor(COLOR_BTNTEXT), Enabled());
  }

  std::vector<Tab> m_tabs;
  int m_selected = -1;
  HIMAGELIST m_images = nullptr;  // not owned
  SIZE m_itemSize{0, 0};          // TCM_SETITEMSIZE; 0: by content
  int m_minWidth = 0;
};

}  // namespace

void RegisterTabClass() { RegisterClassic<TabControl>(WC_TABCONTROLA); }

}  // namespace win::classic

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TABCONTROLA, nullptr, dwStyle, rect, pParentWnd, nID);
}

LONG CTabCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
  // The const_cast is harmless because ApplyItem merely reads the text. The image value -1 is
  // ignored, as the mask lacks TCIF_IMAGE.
  TCITEM item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(lpszItem), 0, -1, 0};
  return InsertItem(nItem, &item);
}

LONG CTabCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage) {
  TCITEM item{TCIF_TEXT | TCIF_IMAGE, 0, 0, const_cast<LPSTR>(lpszItem), 0, nImage, 0};
  return InsertItem(nItem, &item);
}

SIZE CTabCtrl::SetItemSize(SIZE size) {
  // Width and height travel as 16-bit halves of one value, both in the message and in its answer.
  const auto previous = static_cast<DWORD>(
      SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy))));
  return SIZE{LOWORD(previous), HIWORD(previous)};
}

// A null pointer sends a null handle, which takes the images away. The result wraps the list used
// before.
CImageList* CTabCtrl::SetImageList(CImageList* pImageList) {
  const LPARAM list = reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr);
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, list)));
}

CImageList* CTabCtrl::GetImageList() const {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)));
}
