/*
 * Paints a list box whose rows each show one centred icon; the icon handle is the row's item data,
 * so whoever adds a row must store an HICON there.
 */
#include "ticklon/ZylAppStudioListBoxIcon.h"

#include "win/bitmap.h"
#include "win/gdi.h"

namespace {

// DrawIcon draws every icon at this size.
constexpr int kIconSide = 32;

}  // namespace

IMPLEMENT_DYNAMIC(CZylAppStudioListBoxIcon, CListBox)

void CZylAppStudioListBoxIcon::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  const DRAWITEMSTRUCT& item = *lpDrawItemStruct;
  const RECT& row = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  ::FillRect(item.hDC, &row, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const auto icon = reinterpret_cast<HICON>(item.itemData);
  // The background is already filled, so a row without an icon still shows its selection.
  if (!icon) return;
  // A row from 0 to 48 puts the icon at (0 + 48 - 32) / 2 = 8.
  const int left = (row.left + row.right - kIconSide) / 2;
  const int top = (row.top + row.bottom - kIconSide) / 2;
  ::DrawIcon(item.hDC, left, top, icon);
}

void CZylAppStudioListBoxIcon::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  lpMeasureItemStruct->itemHeight = kDefaultRowHeight;
}
