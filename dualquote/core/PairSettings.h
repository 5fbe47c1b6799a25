// What the A+H list keeps in "Pairboard.Set": the list's fonts, colours and options, the scroll-bar colours,
// the special-note colour, the colour table of the cells by column id and state, the sort column and
// direction, and the 12 column definitions in display order.
//
// Owner thread: the list's.
#pragma once

#include "core/PairCells.h"
#include "win/types.h"
#include "zylfc/ZylListSet.h"

class CZylDataChannelCtrl;

namespace pairboard {

inline constexpr char kSettingsFileName[] = "Pairboard.Set";
inline constexpr int kColumnDefinitionsId = 200;

// The colours of one column id in its four states.
struct PairColumnColors {
  COLORREF foreground[kPairStateCount];
  COLORREF background1[kPairStateCount];
  COLORREF background2[kPairStateCount];
  std::int32_t autoBackground[kPairStateCount];  // 1: the list base's backgrounds
};

struct PairSettings {
  ZylLISTSET_FONT fonts;
  ZylLISTSET_COLOR colors;
  ZylLISTSET_SET options;
  ZylFC_ZylSCROLLCOLORSET scrollColors;
  COLORREF specialNote = 0x0000FF;
  PairColumnColors columns[kPairColumnCount];
  std::int32_t sortColumn = 0;
  std::int32_t sortDirection = 0;  // 0 none, 1 largest first, -1 smallest first
  ZylLISTCTRL_HEAD heads[kPairColumnCount];

  PairSettings();

  // Registers every item with owner's saved data under its id; the settings must outlive the registration.
  void Register(CZylDataChannelCtrl& owner);
  // After a read: what the file could not hold sensibly goes back to its default (a column list that is not
  // the 12 columns once each, a sort column or direction out of range, a width out of range).
  void Repair();
};

// The definition of column id as the list makes it.
ZylLISTCTRL_HEAD DefaultHead(int id);

}  // namespace pairboard
