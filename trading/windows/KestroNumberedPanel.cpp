/*
 * Shows a menu as a grid of cells and turns mouse, arrow, digit and letter input into one choice.
 * Draw lays the grid out anew and stores it in m_grid, which the mouse test and the left and right
 * keys read, so they work on the layout last painted. Input sets m_nSel, and ChooseItem remembers
 * it and hands the item's code to the frame. The keys are registered as accelerators and come back
 * through OnZylProcessor. Without a session only the background is painted and no item can be
 * chosen.
 */
#include "windows/KestroNumberedPanel.h"

#include <algorithm>
#include <map>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "session/FunctionTrees.h"
#include "session/ZylWnd_TreeGroup.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/WindowKeys.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using namespace kestro;

namespace {

// Asks Draw for the whole panel. It is not -1, because -1 is the m_nSel of no selection and
// reaches Draw as the previous cell.
constexpr int kFullPaint = -2;
constexpr int kNumberedMargin = 20;
constexpr int kCellPadding = 12;
constexpr int kFallbackRowPadding = 10;
constexpr int kCellExtraWidth = 28;
constexpr int kCellGap = 10;
constexpr int kCellBottomGap = 6;
constexpr int kSplitColumnGap = 50;
constexpr int kOriginMin = 10;
constexpr int kOriginTopMost = 100;
constexpr int kFrameOutset = 10;
constexpr int kFrameRightGap = 2;
constexpr int kFrameBottomGap = 5;
constexpr COLORREF kCellBorder = 0x808040;
constexpr COLORREF kNotOfferedTextColour = 0x7F7F7F;
constexpr COLORREF kCurrentTextColour = 0x0000FF;
constexpr COLORREF kPlainTextColour = 0;
constexpr int kNumberedBoldWeight = 700;
constexpr char kFallbackFace[] = "宋体";
constexpr char kVersionText[] = "版本:1.8.1009017";
constexpr UINT kLabelFormat = DT_LEFT | DT_SINGLELINE | DT_VCENTER;

struct KeyEntry {
  UINT key;
  UINT code;
  const char* text;
};
constexpr KeyEntry kMoveKeys[] = {{VK_UP, kProcessorUp, "选中"},
                                  {VK_DOWN, kProcessorDown, "选中"},
                                  {VK_LEFT, kProcessorLeft, "选中"},
                                  {VK_RIGHT, kProcessorRight, "选中"},
                                  {VK_RETURN, kProcessorEnter, "确认"}};

// A flat fill is a gradient with the same colour at both ends.
void FillFrameGradient(CDC* dc, const RECT& rect, bool flat) {
  const COLORREF top = CZylResource::GetFrameColor(kZylFrameGradient, 0);
  CZylDraw::draw_GradientFillNS(dc, rect, -1, top, flat ? top : CZylResource::GetFrameColor(kZylFrameGradient, 1));
}

// The column width, columns and rows of a measured glyph; rowPadding below each row's glyph.
void Measure(PanelGrid& grid, SIZE glyph, int width, int height, int longest, int rowPadding) {
  grid.glyph = glyph;
  // The glyph is measured over two bytes, hence the halving. A glyph 16 wide and a longest label
  // of 10 bytes give 16 * 12 / 2 + 28 = 124; a width of 780 then holds 6 columns.
  grid.cellWidth = glyph.cx * (longest + 2) / 2 + kCellExtraWidth;
  grid.cols = width / grid.cellWidth;
  grid.rows = height / (glyph.cy + rowPadding);
}

}  // namespace

namespace kestro {

// Finds the largest font height at which all items fit, then places the cells column by column.
// Measuring is left to the caller's function, which is called once for each height tried; the last
// call is for the height finally used, and Draw relies on that to have the right font selected.
PanelGrid LayOutPanelGrid(const RECT& client, int count, int longest, int fontHeight, const GlyphMeasure& measure) {
  PanelGrid grid;
  const int width = client.right - client.left - kNumberedMargin;
  const int height = client.bottom - client.top - kNumberedMargin;
  // Without items there is nothing to measure or divide by: the frame alone is set, 10 pixels
  // inside the client area.
  if (count <= 0) {
    grid.frame = RECT{client.left + kOriginMin, client.top + kOriginMin, client.right - kOriginMin,
                      client.bottom - kOriginMin};
    return grid;
  }
  longest = std::max(longest, kPanelMinLabelBytes);
  bool fitted = false;
  // Goes down one pixel at a time and stops at the first height that fits. A fontHeight not above
  // the smallest one skips the loop and leads straight to the fallback.
  for (int h = fontHeight; h > kPanelSmallestFittedHeight && !fitted; --h) {
    Measure(grid, measure(h, false), width, height, longest, kCellPadding);
    grid.fontHeight = h;
    fitted = grid.rows * grid.cols >= count;
  }
  if (fitted) {
    grid.cellHeight = grid.glyph.cy + kCellPadding;
  } else {
    grid.fallback = true;
    grid.fontHeight = kPanelFallbackFontHeight;
    Measure(grid, measure(kPanelFallbackFontHeight, true), width, height, longest, kFallbackRowPadding);
    grid.cellHeight = grid.glyph.cy + kCellPadding;
  }
  // A window smaller than one cell gives 0 columns or rows; at least 1 is needed, because rows is
  // a divisor below.
  grid.cols = std::max(grid.cols, 1);
  grid.rows = std::max(grid.rows, 1);
  grid.colStep = grid.cellWidth;
  // Few items are split into two columns instead of one long one: 9 items with room for 20 rows
  // become 5 rows, 5 items on the left and 4 on the right, with 50 pixels more between the
  // columns.
  if (grid.rows > count / 2 && grid.cols > 1) {
    grid.rows = (count + 1) / 2;
    grid.colStep = grid.cellWidth + kSplitColumnGap;
  }
  const int shownRows = std::min(grid.rows, count);
  // Moves the block towards the middle as the columns get fewer. With width 780, cell width 124, 9
  // items and 5 rows, 9 / 5 is 1, so x0 is 780 / 3 - 62 = 198.
  grid.x0 = std::max(width / (count / grid.rows + 2) - grid.cellWidth / 2, static_cast<int>(client.left) + kOriginMin);
  // With height 560, 5 rows and cells 28 high this is 560 / 5 - 9 = 103, which is cut to 100.
  grid.y0 = std::min(std::max(height / shownRows - grid.cellHeight / 3, static_cast<int>(client.top) + kOriginMin),
                     kOriginTopMost);
  // Item 7 with 5 rows lands in column 1, row 2. No more than kPanelCellRoom cells are made, so
  // cells can be shorter than the item count, and loops over cells must use its own size.
  for (int k = 0; k < count && k < kPanelCellRoom; ++k) {
    const int left = grid.x0 + (k / grid.rows) * grid.colStep;
    const int top = grid.y0 + (k % grid.rows) * grid.cellHeight;
    grid.cells.push_back(RECT{left, top, left + grid.cellWidth - kCellGap, top + grid.cellHeight - kCellBottomGap});
  }
  // Rounds up, so that a column partly filled still lies inside the frame: 9 items in 5 rows use 2
  // columns.
  const int usedCols = (count + grid.rows - 1) / grid.rows;
  grid.frame = RECT{grid.x0 - kFrameOutset, grid.y0 - kFrameOutset,
                    grid.x0 + (usedCols - 1) * grid.colStep + grid.cellWidth + kFrameRightGap,
                    grid.y0 + shownRows * grid.cellHeight + kFrameBottomGap};
  return grid;
}

}  // namespace kestro

IMPLEMENT_DYNAMIC(CKestro_NumberedPanel, CKestro_FunPanelWnd)

BEGIN_MESSAGE_MAP(CKestro_NumberedPanel, CKestro_FunPanelWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CKestro_NumberedPanel::CKestro_NumberedPanel(const PanelStyle& style) : m_style(style) {
  RegisterKey(VK_ESCAPE, kProcessorEsc, "退出", 0);
}

int CKestro_NumberedPanel::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_FunPanelWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterKeys();
  m_grid.glyph = SIZE{16, 16};
  // The remembered index may come from a panel with another number of items, so it is not known to
  // be in range here; ChooseItem tests it.
  if (int* remembered = RememberedIndex()) m_nSel = *remembered;
  return 0;
}

void CKestro_NumberedPanel::RegisterKey(UINT key, UINT code, const char* text, int flag) {
  RegisterAccelerator(key, kAcceleratorFlags, code, 0, 0, "", text, flag);
}

void CKestro_NumberedPanel::RegisterKeys() {
  // Codes lie 4 apart, so digit 3 gets kProcessorDigit0 + 12; KeyPosition divides by 4 to get the
  // digit back, and both must keep the same step.
  for (int digit = 0; digit < m_style.digitCount; ++digit)
    RegisterKey('0' + digit, kProcessorDigit0 + 4 * digit, "0", 1);
  for (int letter = 0; letter < m_style.letterCount; ++letter) {
    // Both cases of a letter carry the same code.
    RegisterKey('A' + letter, kProcessorLetterA + 4 * letter, "0", 1);
    RegisterKey('a' + letter, kProcessorLetterA + 4 * letter, "0", 1);
  }
  for (const KeyEntry& entry : kMoveKeys) RegisterKey(entry.key, entry.code, entry.text, 0);
}

int* CKestro_NumberedPanel::RememberedIndex() const {
  CKestro_FunView* view = GetFunView();
  if (!view) return nullptr;
  // A panel with escapeWndType 0 has a field of its own in the view; the others share
  // m_nPanelItem.
  return m_style.escapeWndType == 0 ? &view->m_nMainPanelItem : &view->m_nPanelItem;
}

BOOL CKestro_NumberedPanel::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    // Tries just the accelerators this panel registered. It returns right after a handled code, so
    // the loop does not go on over a list that the handling may have changed; a code answered with
    // 0 lets the search continue and then the base class.
    for (const zylfc::ZylAccelerator& accelerator : zylfc::RegisteredAccelerators())
      if (accelerator.owner == static_cast<const CZylDataChannelCtrl*>(this) && accelerator.key == pMsg->wParam &&
          OnZylProcessor(accelerator.code, 0))
        return TRUE;
  }
  return CKestro_FunPanelWnd::PreTranslateMessage(pMsg);
}

// ---- Painting ------------------------------------------------------------------------------------------------

BOOL CKestro_NumberedPanel::OnEraseBkgnd(CDC* /*pDC*/) { return TRUE; }

void CKestro_NumberedPanel::OnPaint() {
  CPaintDC dc(this);
  // OnEraseBkgnd leaves the background alone, so the full paint has to cover the whole client
  // area.
  Draw(&dc, kFullPaint);
}

int CKestro_NumberedPanel::LongestLabel() const {
  int longest = 0;
  for (int i = 0; i < ItemCount(); ++i) longest = std::max(longest, static_cast<int>(ItemWidthText(i).size()));
  return longest;
}

std::vector<bool> CKestro_NumberedPanel::OfferedItems() const {
  std::vector<bool> offered(static_cast<std::size_t>(ItemCount()), true);
  CZylWnd_TreeGroup* session = GetCurSession();
  std::map<int, bool> answers;
  for (int i = 0; i < ItemCount(); ++i) {
    // 0 means the item needs no function of the session and stays offered; without a session,
    // items that need one are not offered.
    const int function = NeededFunction(i);
    if (function == 0) continue;
    // Each function is asked for once: when two items need the same one, the second takes the
    // answer from the map.
    const auto [found, added] = answers.try_emplace(function, false);
    if (added) found->second = session && session->IsFunctionOpen(function) == 1;
    offered[static_cast<std::size_t>(i)] = found->second;
  }
  return offered;
}

// Paints the panel, or with a cell index just that cell and the selected one. The layout is
// computed in both cases, since the font for the labels comes out of the measuring.
void CKestro_NumberedPanel::Draw(CDC* dc, int which) {
  CRect client;
  GetClientRect(&client);
  if (which == kFullPaint) FillFrameGradient(dc, client, m_style.flatBackground);
  if (!GetCurSession()) return;

  const KestroSettings& settings = CurrentSettings();
  const tagKestroFont& option = settings.m_fontMenu;
  CFont font;
  CFont* previous = nullptr;
  // Leaves each font it measures selected in dc, so after the layout the labels are drawn in the
  // height the grid settled on. Weight and face follow the settings from kPanelBoldFromHeight up;
  // below that, and in the fallback, the plain face is used, while italic applies throughout.
  const GlyphMeasure measure = [&](int height, bool fallback) {
    const bool fromOption = !fallback && height >= kPanelBoldFromHeight;
    CFont made;
    made.CreateFont(height, 0, 0, 0, fromOption && option.bBold ? kNumberedBoldWeight : FW_NORMAL, option.bItalic, 0, 0,
                    DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH,
                    fromOption ? win::FieldText(option.szFace).c_str() : kFallbackFace);
    CFont* replaced = dc->SelectObject(&made);
    // Keeps what was selected before the first measuring, not one of the trial fonts.
    if (!previous) previous = replaced;
    // The font of the last try can go now, because the new one has already taken its place in dc.
    font.DeleteObject();
    // Moves the handle out of the local object, whose end would otherwise delete the font still
    // selected.
    font.Attach(made.Detach());
    return dc->GetTextExtent(kGlyph, 2);
  };
  m_grid = LayOutPanelGrid(client, ItemCount(), LongestLabel(), option.nHeight, measure);

  dc->SetBkMode(TRANSPARENT);
  const std::vector<bool> offered = OfferedItems();
  for (int k = 0; k < static_cast<int>(m_grid.cells.size()); ++k)
    if (which == kFullPaint || k == which || k == m_nSel) DrawCell(dc, k, ItemLabel(k), offered[k]);
  if (m_style.versionLabel) DrawVersionLabel(dc, client);
  if (which == kFullPaint && g_pKestroResource) {
    const CString title = GetLngText(kLngGroup, kLngId, m_style.title);
    const RECT& frame = m_grid.frame;
    g_pKestroResource->DrawTitleFrame(dc, frame.left, frame.top, frame.right, frame.bottom, title.GetString(),
                                      title.GetLength());
  }
  // With no items nothing was measured and previous is null; otherwise the old font must be back
  // before font is destroyed.
  if (previous) dc->SelectObject(previous);
}

void CKestro_NumberedPanel::DrawCell(CDC* dc, int index, const std::string& label, bool offered) const {
  const RECT& cell = m_grid.cells[index];
  const bool current = index == m_nSel;
  FillFrameGradient(dc, cell, false);
  CZylDraw::draw_RectangleBorder(dc, cell, kCellBorder, 0, 1);
  // The text of the current cell stands one pixel further right than that of the others.
  CRect text(cell.left + (current ? 13 : 12), cell.top + 5, cell.right - 2, cell.bottom - 1);
  // In menu mode 0 a highlight-coloured copy is drawn first; the label itself then goes one pixel
  // up and left of it, which makes the text look raised.
  if (CurrentSettings().m_nMenuMode == 0) {
    dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    dc->DrawText(label, &text, kLabelFormat);
  }
  // Being not offered outranks being current: such a cell stays grey even when selected.
  dc->SetTextColor(!offered ? kNotOfferedTextColour : current ? kCurrentTextColour : kPlainTextColour);
  text.OffsetRect(-1, -1);
  dc->DrawText(label, &text, kLabelFormat);
}

void CKestro_NumberedPanel::DrawVersionLabel(CDC* dc, const CRect& client) const {
  CRect label(client.right - 150, client.top + 2, client.right - 10, client.top + 18);
  dc->DrawText(kVersionText, &label, kLabelFormat);
}

// Expects m_nSel to hold the new selection already: Draw then repaints the previous cell as plain
// and the new one as current. A previous of -1 matches no cell.
void CKestro_NumberedPanel::RepaintCell(int previous) {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  Draw(&dc, previous);
}

// ---- Pointer and keys ----------------------------------------------------------------------------------------

void CKestro_NumberedPanel::OnMouseMove(UINT nFlags, CPoint point) {
  CKestro_FunPanelWnd::OnMouseMove(nFlags, point);
  // Windows also sends mouse moves when the pointer has not moved; ignoring an unchanged point
  // keeps them from undoing a selection made with the arrow keys.
  if (!GetCurSession() || point == m_ptLast) return;
  m_ptLast = point;
  const int count = static_cast<int>(m_grid.cells.size());
  int under = -1;
  for (int k = 0; k < count && under < 0; ++k)
    if (CZylDraw::isInRectangle(m_grid.cells[k], point)) under = k;
  const int previous = m_nSel;
  if (under >= 0 && under != m_nSel) {
    m_nSel = under;
    RepaintCell(previous);
  } else if (under < 0 && m_nSel >= 0) {
    m_nSel = -1;
    RepaintCell(previous);
  }
  // An item not offered does not stay selected under the mouse, so a click on it finds no valid
  // index in ChooseItem.
  if (m_nSel >= 0 && !OfferedItems()[static_cast<std::size_t>(m_nSel)]) m_nSel = -1;
}

void CKestro_NumberedPanel::OnLButtonDown(UINT nFlags, CPoint point) {
  CKestro_FunPanelWnd::OnLButtonDown(nFlags, point);
  // The click's point is not looked at: the choice is whatever m_nSel holds, which mouse moves set
  // to the cell under the pointer or to -1.
  ChooseItem();
}

void CKestro_NumberedPanel::MoveSelection(UINT code) {
  if (code == kProcessorEnter) {
    ChooseItem();
    return;
  }
  const int count = ItemCount();
  if (!GetCurSession() || count <= 0) return;
  const int previous = m_nSel;
  int index = m_nSel;
  // With nothing selected, any arrow key starts at the first item.
  if (index < 0) {
    index = 0;
  } else {
    const bool across = code == kProcessorLeft || code == kProcessorRight;
    // Left and right jump by a whole column and stay put where no item lies. With 9 items in 5
    // rows, right goes from 2 to 7, but from 4 it would reach 9 and does not move.
    const int rows = std::max(m_grid.rows, 1);
    if (code == kProcessorUp) --index;
    else if (code == kProcessorDown) ++index;
    else if (across && !m_style.upDownOnly && code == kProcessorLeft && index - rows >= 0) index -= rows;
    else if (across && !m_style.upDownOnly && code == kProcessorRight && index + rows < count) index += rows;
    // Up and down wrap around: with 9 items, up from 0 gives (-1 + 9) % 9 = 8, and down from 8
    // gives 0.
    index = (index + count) % count;
  }
  m_nSel = index;
  RepaintCell(previous);
}

// Turns a code from RegisterKeys back into an item position, -1 when it is none. Digit 1 is
// position 0, and digit 0 stands for the tenth item, position 9, where the style has a zero key.
// Letters count on from firstLetterPosition.
int CKestro_NumberedPanel::KeyPosition(UINT code) const {
  if (code >= kProcessorDigit0 && code < kProcessorDigit0 + 40 && (code - kProcessorDigit0) % 4 == 0) {
    const int digit = static_cast<int>(code - kProcessorDigit0) / 4;
    if (digit == 0) return m_style.zeroKey ? 9 : -1;
    return digit - 1;
  }
  if (code >= kProcessorLetterA && (code - kProcessorLetterA) % 4 == 0) {
    const int letter = static_cast<int>(code - kProcessorLetterA) / 4;
    return letter < m_style.letterCount ? m_style.firstLetterPosition + letter : -1;
  }
  return -1;
}

LRESULT CKestro_NumberedPanel::OnPositionKey(int position, bool letter) {
  // A letter with no item behind it is reported as not handled, so the key can go on to the base
  // class; a digit counts as handled in any case, and ChooseItem tests its range.
  if (letter && (!GetCurSession() || position >= ItemCount())) return 0;
  if (!GetCurSession()) return 1;
  m_nSel = position;
  ChooseItem();
  return 1;
}

LRESULT CKestro_NumberedPanel::OnZylProcessor(UINT code, LPARAM /*lParam*/) {
  switch (code) {
    case kProcessorUp:
    case kProcessorDown:
    case kProcessorLeft:
    case kProcessorRight:
    case kProcessorEnter: MoveSelection(code); return 1;
    case kProcessorEsc: GoBack(); return 1;
    default: break;
  }
  const int position = KeyPosition(code);
  if (position < 0) return 0;
  return OnPositionKey(position, code >= kProcessorLetterA);
}

void CKestro_NumberedPanel::GoBack() { ShowNext(m_style.escapeWndType); }

void CKestro_NumberedPanel::ChooseItem() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  const int count = ItemCount();
  const bool inRange = m_nSel >= 0 && m_nSel < count;
  // With remembersEveryChoice even an index of no item is stored, -1 included; other panels keep
  // the last valid one.
  if (int* remembered = RememberedIndex(); remembered && (m_style.remembersEveryChoice || inRange))
    *remembered = m_nSel;
  if (!g_pKestroFrame || !inRange) return;
  const int code = ItemCode(m_nSel);
  if (m_style.clearsTreeFirst) {
    // The funds item of a stock panel has its place in the fund tree, so that tree is the one
    // cleared. A tree without a window is left alone.
    const int tree = m_style.tree == kStockTree && code == kItemFunds ? kFundTree : m_style.tree;
    if (session->Tree(tree).GetSafeHwnd()) session->Tree(tree).SelectItem(nullptr);
  }
  // Comes last, since the frame may now put another window in the panel's place.
  g_pKestroFrame->SelectFunction(session, code);
}
