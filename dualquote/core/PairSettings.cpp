/*
 * Builds the list's default settings, ties them to the owner's saved data and puts right what a
 * read brought in. The calls go in that order: the constructor fills in defaults, Register hands
 * over the addresses of the members, the owner reads its file into them, and Repair then checks
 * the result. Columns are held in display order but defined by id, so DefaultHead can rebuild a
 * column wherever the user has moved it.
 */
#include "core/PairSettings.h"

#include <cstring>

#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylSelectList.h"
#include "zylfclng/ZylFCLng.h"

namespace pairboard {
namespace {

struct HeadDefault {
  int kind;
  int offset;
  int size;
  const char* title;
  int width;
};

// Indexed by PairColumn, so the order must follow that enum. Offset and size locate the field in
// PairRow: the H code at 9, the name at 18, and the number columns on the slots from 36 to 64.
constexpr HeadDefault kHeads[kPairColumnCount] = {
    {kZylColRowNumber, 0, 4, "序号", 40},          {kZylColText, 0, 9, " A股代码", 80},
    {kZylColText, 9, 9, " H股代码", 80},           {kZylColText, 18, 18, " 证券名称", 140},
    {kZylColFloat, 36, 4, " A股价格", 90},         {kZylColFloat, 40, 4, " A股涨幅", 80},
    {kZylColFloat, 44, 4, " A股成交量", 90},       {kZylColFloat, 48, 4, " H股价格", 90},
    {kZylColFloat, 52, 4, " H股涨幅", 80},         {kZylColFloat, 56, 4, " H股成交量", 90},
    {kZylColFloat, 60, 4, "A-H股溢价", 90},        {kZylColFloat, 64, 4, "A-H股溢价率", 100},
};

// Saved-data ids and the host's kinds.
constexpr int kFontsId = 1, kColorsId = 2, kOptionsId = 3, kScrollId = 4, kSpecialId = 5;
// Seven ids a column: three colour arrays and four flags. Column 11 starts at 86 + 77 = 163 and
// ends at 169; a thirteenth column would run into the sort ids at 171.
constexpr int kColumnColorsBase = 86, kColumnColorsStep = 7;
constexpr int kSortColumnId = 171, kSortDirectionId = 172;
constexpr int kTraditionalCodePage = 950;

void SetFont(ZylLISTFONT_ITEM& font, int height, bool bold, const char* face) {
  // Cleared first, so the copy below, one byte short of the field, ends in a NUL.
  font = ZylLISTFONT_ITEM{};
  font.nHeight = height;
  font.bBold = bold ? 1 : 0;
  std::strncpy(font.szFace, face, sizeof font.szFace - 1);
}

// Light text on a black list.
void DarkListColors(ZylLISTSET_COLOR& colors) {
  colors.SetDefault();
  for (int i : {1, 2, 4, 8, 17}) colors.clr[i] = 0x000000;
  for (int i : {3, 7, 16, 18}) colors.clr[i] = 0xFFFFFF;
}

PairColumnColors DefaultColumnColors(int id) {
  PairColumnColors c{};
  const bool numbers = id >= kColAPrice;
  // COLORREF holds blue, green, red from the high byte down: rising is red, falling green and
  // unchanged grey in the number columns, and the others are cyan.
  const COLORREF foreground[3] = {numbers ? 0x0000FFu : 0xFFFF00u, numbers ? 0x00FF00u : 0xFFFF00u,
                                  numbers ? 0xC0C0C0u : 0xFFFF00u};
  for (int s = 0; s < kPairStateCount; ++s) {
    c.foreground[s] = s == kStateChanged ? 0x00FFFF : foreground[s];
    c.background1[s] = s == kStateChanged ? 0xE6E6E6 : 0xFFFFFF;
    c.background2[s] = 0xFFE6E6;
    c.autoBackground[s] = 1;
  }
  return c;
}

}  // namespace

ZylLISTCTRL_HEAD DefaultHead(int id) {
  ZylLISTCTRL_HEAD head;
  // id must be from 0 to kPairColumnCount - 1, since it indexes kHeads directly.
  const HeadDefault& d = kHeads[id];
  head.nKind = d.kind;
  head.bColumn = static_cast<BYTE>(id);
  head.nOffset = d.offset;
  head.nSize = d.size;
  std::strncpy(head.szTitle, d.title, sizeof head.szTitle - 1);
  head.nWidth = d.width;
  return head;
}

PairSettings::PairSettings() {
  SetFont(fonts.font[0], 18, true, GetLngLanguage() == kTraditionalCodePage ? "Ms Sans Serif" : "楷体_GB2312");
  SetFont(fonts.font[1], 16, true, "宋体");
  SetFont(fonts.font[2], 16, false, "宋体");
  SetFont(fonts.font[3], 16, true, "Tahoma");
  DarkListColors(colors);
  options = ZylLISTSET_SET{0, 0, 1, 0, 1, 0, 1, 0, 4};
  scrollColors = ZylFC_ZylSCROLLCOLORSET{{-1, 0x606060, 0, 0, 0xC8C8C8, 0xFFFFFF, 0xC8C8C8, 0xFFFFFF, 0x8C8C8C,
                                          0xBEBEBE, 0xA0A0A0, 0xFFFFFF, 17}};
  for (int id = 0; id < kPairColumnCount; ++id) {
    columns[id] = DefaultColumnColors(id);
    heads[id] = DefaultHead(id);
  }
}

void PairSettings::Register(CZylDataChannelCtrl& owner) {
  owner.RegisterSaveData(kFontsId, &fonts, 1, 2);
  owner.RegisterSaveData(kColorsId, &colors, 1, 4);
  owner.RegisterSaveData(kOptionsId, &options, 1, 8);
  owner.RegisterSaveData(kScrollId, &scrollColors, 1, 4);
  owner.RegisterSaveData(kSpecialId, &specialNote, 1, 4);
  for (int id = 0; id < kPairColumnCount; ++id) {
    PairColumnColors& c = columns[id];
    const int base = kColumnColorsBase + kColumnColorsStep * id;
    owner.RegisterSaveData(base, c.foreground, kPairStateCount, 0);
    owner.RegisterSaveData(base + 1, c.background1, kPairStateCount, 0);
    owner.RegisterSaveData(base + 2, c.background2, kPairStateCount, 0);
    for (int s = 0; s < kPairStateCount; ++s) owner.RegisterSaveData(base + 3 + s, &c.autoBackground[s], 1, 0);
  }
  owner.RegisterSaveData(kSortColumnId, &sortColumn, 1, 0);
  owner.RegisterSaveData(kSortDirectionId, &sortDirection, 1, 0);
  owner.RegisterSaveData(kColumnDefinitionsId, heads, kPairColumnCount, 8);
}

void PairSettings::Repair() {
  if (sortColumn < 0 || sortColumn >= kPairColumnCount) sortColumn = 0;
  if (sortDirection < -1 || sortDirection > 1) sortDirection = 0;
  bool seen[kPairColumnCount] = {};
  for (const ZylLISTCTRL_HEAD& head : heads) {
    // Twelve entries, all below 12 and none repeated, are the full set, so no search for a missing
    // column is needed. The range test comes first because seen is indexed by the id.
    if (head.bColumn >= kPairColumnCount || seen[head.bColumn]) {
      for (int id = 0; id < kPairColumnCount; ++id) heads[id] = DefaultHead(id);
      return;
    }
    seen[head.bColumn] = true;
  }
  // The order and widths are the user's; what a column reads and its title stay the list's.
  for (ZylLISTCTRL_HEAD& head : heads) {
    // Kept aside because the next line overwrites the whole head.
    const int width = head.nWidth;
    head = DefaultHead(head.bColumn);
    if (width >= 0 && width <= kZylListMaxColumnWidth) head.nWidth = width;
  }
}

}  // namespace pairboard
