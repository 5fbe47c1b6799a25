/*
 * Fetches the quote of one stock into a record the window owns, draws it as a board or a chart,
 * and sends the item under a click to another window. SetStockCode stores the stock and the
 * receiver, then RefreshQuote refills the record and asks for a repaint; drawing and hit tests
 * read that same record. Both kinds of click pass through ItemAt, which each window answers from
 * its own layout, to Pick. When no quote is found the record is reset, so nothing of an earlier
 * stock remains.
 */
#include "glancel/Glancel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using namespace tradectrl;

constexpr int kMostDecimals = 4;
constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kLabelColour = RGB(192, 192, 192);
constexpr COLORREF kRiseColour = RGB(255, 80, 80);
constexpr COLORREF kFallColour = RGB(0, 200, 0);
constexpr COLORREF kEvenColour = RGB(255, 255, 255);
constexpr COLORREF kSeparatorColour = RGB(128, 0, 0);
constexpr int kLabelWidth = 40;
constexpr int kMargin = 4;

struct BoardRow {
  const char* label;
  int item;
};

// The array order is the order on screen from the top, and RowOf, ItemAt and OnDraw all use its
// index. The asks run downwards from level five so that the best ask and the best bid meet in the
// middle. The separators count rows from the top, so the levels must stay first.
constexpr BoardRow kBoardRows[] = {
    {"卖五", kQuoteAsk1 + 4}, {"卖四", kQuoteAsk1 + 3}, {"卖三", kQuoteAsk1 + 2}, {"卖二", kQuoteAsk1 + 1},
    {"卖一", kQuoteAsk1},     {"买一", kQuoteBid1},     {"买二", kQuoteBid1 + 1}, {"买三", kQuoteBid1 + 2},
    {"买四", kQuoteBid1 + 3}, {"买五", kQuoteBid1 + 4}, {"最新", kQuoteLast},     {"昨收", kQuoteReference},
    {"涨停", kQuoteLimitUp},  {"跌停", kQuoteLimitDown},
};
// The line drawn under the asks and under the bids.
constexpr int kSeparatorsAfter[] = {kQuoteLevels - 1, 2 * kQuoteLevels - 1};

COLORREF ColourAgainst(double price, double reference) {
  // A price or reference that is not above 0 can't be compared and takes the neutral colour.
  // Against 10.00, 10.05 is a rise and 9.96 a fall.
  if (price <= 0 || reference <= 0 || price == reference) return kEvenColour;
  return price > reference ? kRiseColour : kFallColour;
}

}  // namespace

// ---- The shared part ----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CZylGlancelQuoteWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylGlancelQuoteWnd, CZylWnd)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CZylGlancelQuoteWnd::CZylGlancelQuoteWnd() : m_pQuote(std::make_unique<VandQuote>()) {}

CZylGlancelQuoteWnd::~CZylGlancelQuoteWnd() = default;

int CZylGlancelQuoteWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  LockDockStatus(1);  // no caption strip: the board fills its window
  return CZylWnd::OnCreate(lpCreateStruct);
}

// Stock and receiver are kept even when no quote is found, so a later RefreshQuote can ask again.
// A null code becomes an empty one, for which nothing is asked.
BOOL CZylGlancelQuoteWnd::SetStockCode(LPCSTR code, LPCSTR marketText, CWnd* notify, UINT message) {
  m_strCode = code ? win::FieldText(code, sizeof(VandQuote::szCode)) : std::string();
  m_strMarket = marketText ? win::FieldText(marketText, sizeof(VandQuote::szMarket)) : std::string();
  m_hNotify = notify ? notify->GetSafeHwnd() : nullptr;
  m_nNotifyMsg = message;
  return RefreshQuote();
}

BOOL CZylGlancelQuoteWnd::RefreshQuote() {
  m_bHasQuote = false;
  if (!m_strCode.empty()) {
    const LONG found = CZylDataChannelCtrl::GetResourceData(
        glancel::kVandDataName, glancel::kVandDataQuote, reinterpret_cast<WPARAM>(m_strCode.c_str()),
        reinterpret_cast<LPARAM>(m_strMarket.empty() ? nullptr : m_strMarket.c_str()),
        reinterpret_cast<char*>(m_pQuote.get()), sizeof(VandQuote), nullptr);
    // A result that isn't negative is not enough: the record must also carry the code that was
    // asked for.
    m_bHasQuote = found >= 0 && win::FieldText(m_pQuote->szCode) == m_strCode;
  }
  // The board draws prices without checking for a quote first, so the record must not keep old or
  // partly filled data.
  if (!m_bHasQuote) *m_pQuote = VandQuote{};
  // The stock may be set before the window exists; there is nothing to repaint then.
  if (GetSafeHwnd()) Invalidate();
  return m_bHasQuote;
}

BOOL CZylGlancelQuoteWnd::Pick(int item) {
  // The -1 of ItemAt ends here, so the click handlers need no check of their own. The message is
  // sent, not posted, because the next RefreshQuote overwrites the record it points to.
  if (!m_bHasQuote || !m_hNotify || item < 0) return FALSE;
  ::SendMessage(m_hNotify, m_nNotifyMsg, reinterpret_cast<WPARAM>(m_pQuote.get()), item);
  return TRUE;
}

void CZylGlancelQuoteWnd::OnLButtonDown(UINT, CPoint point) { Pick(ItemAt(point)); }

void CZylGlancelQuoteWnd::OnLButtonDblClk(UINT, CPoint point) { Pick(ItemAt(point)); }

std::string CZylGlancelQuoteWnd::PriceText(int item) const {
  const double price = Price(item);
  // Written as a negation so that a NaN also gives "-".
  if (!m_bHasQuote || !(price > 0)) return "-";
  // The record's count is held to 0 to 4: with 2 decimals 10.05 prints as "10.05", and a count of
  // 7 prints four.
  const int decimals = std::clamp<int>(m_pQuote->cDecimals, 0, kMostDecimals);
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, price);
  return text;
}

// ---- The bid/ask board ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_MiniBSKiv, CZylGlancelQuoteWnd)

int CZylWnd_MiniBSKiv::RowOf(int item) {
  const auto row = std::ranges::find(kBoardRows, item, &BoardRow::item);
  return row == std::end(kBoardRows) ? -1 : static_cast<int>(row - std::begin(kBoardRows));
}

int CZylWnd_MiniBSKiv::ItemAt(CPoint point) const {
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point) || point.y < client.top) return -1;
  // A click at y 40 falls in row 40 / 18 = 2, the third ask. The 14 rows end at y 252, and below
  // that there is no item.
  const int row = (point.y - client.top) / kRowHeight;
  return row < static_cast<int>(std::size(kBoardRows)) ? kBoardRows[row].item : -1;
}

void CZylWnd_MiniBSKiv::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, kBackground);
  pDC->SetBkMode(TRANSPARENT);
  const double reference = Price(kQuoteReference);
  for (int row = 0; row < static_cast<int>(std::size(kBoardRows)); ++row) {
    const BoardRow& line = kBoardRows[row];
    CRect label(client.left + kMargin, row * kRowHeight, client.left + kMargin + kLabelWidth, (row + 1) * kRowHeight);
    pDC->SetTextColor(kLabelColour);
    pDC->DrawText(line.label, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    CRect price(label.right, label.top, client.right - kMargin, label.bottom);
    pDC->SetTextColor(ColourAgainst(Price(line.item), reference));
    pDC->DrawText(PriceText(line.item), &price, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
  CPen separator(PS_SOLID, 1, kSeparatorColour);
  CPen* old = pDC->SelectObject(&separator);
  for (const int row : kSeparatorsAfter) {
    // The line lies on the lower edge of its row: under row 4 it is at 5 * 18 = 90.
    pDC->MoveTo(client.left, (row + 1) * kRowHeight);
    pDC->LineTo(client.right, (row + 1) * kRowHeight);
  }
  // GDI can't delete a pen that is still selected, so the old one goes back before separator is
  // destroyed.
  pDC->SelectObject(old);
}

// ---- The price chart ------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_MiniMap, CZylGlancelQuoteWnd)

int CZylWnd_MiniMap::ItemAt(CPoint point) const {
  CRect client;
  GetClientRect(&client);
  return client.PtInRect(point) ? kQuoteLast : -1;
}

int CZylWnd_MiniMap::PriceY(double price) const {
  CRect client;
  GetClientRect(&client);
  const double low = Price(kQuoteLimitDown);
  const double high = Price(kQuoteLimitUp);
  const int top = client.top + kMargin;
  const int bottom = client.bottom - kMargin;
  // Equal limits, as in a record without prices, would divide by zero; the middle is used instead.
  if (!(high > low)) return (top + bottom) / 2;
  const double share = std::clamp((price - low) / (high - low), 0.0, 1.0);
  return bottom - static_cast<int>(share * (bottom - top));
}

void CZylWnd_MiniMap::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, kBackground);
  // The background is painted before this return, so the lines of an earlier stock disappear.
  if (!GetQuote()) return;
  const double reference = Price(kQuoteReference);
  // Without a last price the line runs flat along the reference, while the label shows "-".
  const double last = Price(kQuoteLast) > 0 ? Price(kQuoteLast) : reference;
  CPen dotted(PS_DOT, 1, kLabelColour);
  CPen* old = pDC->SelectObject(&dotted);
  pDC->MoveTo(client.left, PriceY(reference));
  pDC->LineTo(client.right, PriceY(reference));
  CPen line(PS_SOLID, 1, ColourAgainst(last, reference));
  // This takes the dotted pen out of the device context. The pen in old is still the one from
  // before both, so one restore at the end is enough.
  pDC->SelectObject(&line);
  pDC->MoveTo(client.left, PriceY(reference));
  pDC->LineTo(client.right - 1, PriceY(last));
  pDC->SelectObject(old);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(ColourAgainst(last, reference));
  CRect label(client.left + kMargin, client.top + kMargin, client.right - kMargin, client.top + kMargin + 16);
  pDC->DrawText(win::FieldText(GetQuote()->szName) + " " + PriceText(kQuoteLast), &label, DT_LEFT | DT_SINGLELINE);
}
