// A list box whose rows show an icon: each row's item data is the HICON it draws (0: the row shows only its
// background), centred in the row, on the highlight colour when the row is selected.  The icons stay the
// caller's: the list box never destroys them, so they must outlive the rows that hold them.
//
// Used on an owner-drawn list box (LBS_OWNERDRAWFIXED or LBS_OWNERDRAWVARIABLE), attached to a dialog's control
// with SubclassDlgItem or made with Create; rows are as high as an icon until the caller sets their height.
// User-interface thread only.
#pragma once

#include "win/listbox.h"

class CZylAppStudioListBoxIcon : public CListBox {
  DECLARE_DYNAMIC(CZylAppStudioListBoxIcon)

 public:
  // The height a row gets when the list box asks its parent, before any SetItemHeight.
  static constexpr UINT kDefaultRowHeight = 32;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
};
