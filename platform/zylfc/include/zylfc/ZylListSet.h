// The records of the select list (zylfc/ZylSelectList.h) that windows keep in their saved data: the column
// definition ZylLISTCTRL_HEAD and the appearance sets (fonts, colours, options, scroll-bar colours).  Their
// sizes and field offsets are a stored format: saved-data files hold them raw.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/gdi_picture.h"
#include "win/types.h"

// ---- Column definitions ------------------------------------------------------------------------------------

// Column kinds (ZylLISTCTRL_HEAD::nKind): how the list reads a row's field and shows it.
constexpr int kZylColText = 'c';         // GBK text of up to nSize bytes, NUL-terminated within them
constexpr int kZylColDouble = 'd';       // floating point (8 bytes; 4 bytes: a float) with nDecimals decimals
constexpr int kZylColFloat = 'f';        // the same as 'd'
constexpr int kZylColIcon = 'i';         // an icon the cell provider names; no text of its own
constexpr int kZylColCheck = 'j';        // the row's check box (kept by the list, not in the row)
constexpr int kZylColLong = 'l';         // 32-bit integer
constexpr int kZylColMapped = 'm';       // 32-bit integer whose text the cell provider maps
constexpr int kZylColNumber = 'n';       // 32-bit integer
constexpr int kZylColRowNumber = 'o';    // the line's number, from 1
constexpr int kZylColProgress = 'p';     // float percent drawn as a bar; text after it (nSize - 4 bytes)
constexpr int kZylColDate = 't';         // packed date yyyymmdd (int32)
constexpr int kZylColStamp = 'T';        // six uint16 (year, month, day, hour, minute, second) + 4 zero bytes
constexpr int kZylColProvided = 'B';     // text supplied by the cell provider only
constexpr int kZylColDateTime = 0x1001;  // packed date yyyymmdd and time hhmmss (two int32)
constexpr int kZylColOwnerDrawn = 20000; // drawn by the owning list (text from the cell provider)

// One column (96 bytes).
struct ZylLISTCTRL_HEAD {
  std::int32_t nKind = 0;     // a kind above
  BYTE bReserved4 = 0;
  BYTE bHidden = 0;           // 1: the column is left out of the display (the user's choice, kept with it)
  BYTE bReserved6 = 0;
  BYTE bColumn = 0;           // the column's own number (0, 1, ...), which stays with it when columns move
  std::int32_t nOffset = 0;   // of the field in the row
  std::int32_t nSize = 0;     // of the field, bytes
  std::int32_t nDecimals = 0;
  char szTitle[64] = {};      // GBK, NUL-terminated
  std::int32_t nWidth = 0;    // display width, pixels
  std::int32_t nReserved88 = 0;
  std::int32_t nReserved92 = 0;
};
static_assert(sizeof(ZylLISTCTRL_HEAD) == 96, "saved column tables hold definitions of this size");
static_assert(offsetof(ZylLISTCTRL_HEAD, bHidden) == 5 && offsetof(ZylLISTCTRL_HEAD, bColumn) == 7);
static_assert(offsetof(ZylLISTCTRL_HEAD, nOffset) == 8 && offsetof(ZylLISTCTRL_HEAD, nDecimals) == 16);
static_assert(offsetof(ZylLISTCTRL_HEAD, szTitle) == 20 && offsetof(ZylLISTCTRL_HEAD, nWidth) == 84);

// ---- Appearance --------------------------------------------------------------------------------------------

// One font of the list (36 bytes).
struct ZylLISTFONT_ITEM {
  std::int32_t nHeight = 12;  // pixels
  BYTE bBold = 0;
  BYTE bItalic = 0;
  BYTE bReserved[2] = {};
  char szFace[28] = {};       // GBK face name
};
static_assert(sizeof(ZylLISTFONT_ITEM) == 36);

// The list's four fonts (144 bytes), by role.
struct ZylLISTSET_FONT {
  static constexpr int kTitle = 0;   // the list title
  static constexpr int kHeader = 1;  // column titles
  static constexpr int kText = 2;    // text cells
  static constexpr int kNumber = 3;  // number cells

  ZylLISTFONT_ITEM font[4];

  ZylLISTSET_FONT() { SetDefault(); }
  // Height 12, "宋体"; the first bold, the others plain.
  void SetDefault();
};
static_assert(sizeof(ZylLISTSET_FONT) == 144);

// The list's 22 colours (0x00BBGGRR, 88 bytes), by role.
struct ZylLISTSET_COLOR {
  static constexpr int kTitleText = 0;
  static constexpr int kBackground = 1;      // the client area outside the rows
  static constexpr int kStripEven = 2;       // background of lines 0, 2, 4, ...
  static constexpr int kText = 3;
  static constexpr int kHeaderTop = 4;       // header gradient
  static constexpr int kHeaderBottom = 5;
  static constexpr int kHeaderLine = 6;      // borders between column titles
  static constexpr int kHeaderText = 7;
  static constexpr int kStripOdd = 8;        // background of lines 1, 3, 5, ... when strips are on
  static constexpr int kGridLine = 9;
  static constexpr int kSortMark = 10;
  static constexpr int kSelected = 11;       // background of selected lines other than the cursor line
  static constexpr int kCursorFrame = 12;
  static constexpr int kOuterTop = 13;       // gradient of strips the owning list draws outside the rows
  static constexpr int kOuterBottom = 14;
  static constexpr int kCheckMark = 15;
  static constexpr int kCursorText = 16;
  static constexpr int kCursorBackground = 17;
  static constexpr int kProgressBar = 18;
  static constexpr int kProgressText = 19;
  static constexpr int kProgressBackground = 20;
  static constexpr int kProgressFrame = 21;
  static constexpr int kCount = 22;

  COLORREF clr[kCount] = {};

  ZylLISTSET_COLOR() { SetDefault(); }
  // The host's defaults; sums and differences with the button-face colour are plain integer arithmetic.
  void SetDefault();
};
static_assert(sizeof(ZylLISTSET_COLOR) == 88);

// Options (12 bytes: seven switches and a value).
struct ZylLISTSET_SET {
  BYTE bGridLines = 1;     // lines between columns and rows
  BYTE bStrips = 1;        // alternating line backgrounds
  BYTE bOption2 = 2;       // kept for the owner; not read by the list
  BYTE bOption3 = 1;
  BYTE bOption4 = 1;
  BYTE bOption5 = 0;
  BYTE bOption6 = 1;
  BYTE bReserved7 = 0;
  std::int32_t nLineSpacing = 6;  // pixels a line is taller than its font
};
static_assert(sizeof(ZylLISTSET_SET) == 12);
static_assert(offsetof(ZylLISTSET_SET, nLineSpacing) == 8);

// Scroll-bar colours (13 values, 52 bytes); the last is the bar's width in pixels.
struct ZylFC_ZylSCROLLCOLORSET {
  static constexpr int kArrow = 1;
  static constexpr int kTrack = 4;
  static constexpr int kThumb = 5;
  static constexpr int kFrame = 8;
  static constexpr int kWidth = 12;

  std::int32_t value[13] = {-1,       0x606060, 0,        0,        0xC8C8C8, 0xFFFFFF, 0xC8C8C8,
                            0xFFFFFF, 0x8C8C8C, 0xBEBEBE, 0xA0A0A0, 0xFFFFFF, 13};
};
static_assert(sizeof(ZylFC_ZylSCROLLCOLORSET) == 52);
