// Inside the controls: the plain pictures the classic controls are made of (frames, edges, text, check boxes,
// radio buttons, push-button faces, highlighted rows), drawn with the GDI of win/gdi.h in system colours.
#pragma once

#include <string_view>

#include "win/gdi.h"

namespace win::classic {

// Selects a font into a DC and makes text backgrounds transparent for the length of a paint; puts back what
// the DC had.
class PaintScope {
 public:
  PaintScope(HDC dc, HFONT font);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

 private:
  HDC m_dc;
  int m_saved;
};

void FillBox(HDC dc, const RECT& box, COLORREF colour);
void FillBox(HDC dc, const RECT& box, HBRUSH brush);
// A one-pixel frame: top and left in the first colour, bottom and right in the second.
void FrameBox(HDC dc, const RECT& box, COLORREF topLeft, COLORREF bottomRight);
// From `from` up to, not including, `to`.
void DrawLine(HDC dc, POINT from, POINT to, COLORREF colour);

// A two-pixel 3-D edge inside `box`; returns what lies inside it.
enum class Edge { Raised, Sunken };
RECT PaintEdge(HDC dc, const RECT& box, Edge edge);
// The border a control's styles ask for: WS_EX_CLIENTEDGE a sunken edge, WS_EX_STATICEDGE a one-pixel shadow,
// WS_BORDER a one-pixel black line.  PaintBorder returns what lies inside it, as InsideBorder does.
RECT PaintBorder(HDC dc, const RECT& client, DWORD style, DWORD exStyle);
RECT InsideBorder(const RECT& client, DWORD style, DWORD exStyle);

// Text in the DC's font with DrawText's format: in `colour`, or in the grey of disabled text.
void PaintText(HDC dc, RECT box, std::string_view text, UINT format, COLORREF colour, bool enabled = true);

// A check box or radio button of kMarkSide pixels with its top left at (x, y).  `check` is BST_UNCHECKED,
// BST_CHECKED or BST_INDETERMINATE (a greyed tick).
constexpr int kMarkSide = 13;
void PaintCheckBox(HDC dc, int x, int y, UINT check, bool enabled);
void PaintRadioButton(HDC dc, int x, int y, bool checked, bool enabled);

// A push button's face over `box`: raised, sunken while pushed; a default button has a black frame round it.
// Returns the area for its label.
RECT PaintPushButton(HDC dc, const RECT& box, bool pushed, bool isDefault);

// The button with a downward arrow at the side of a drop-down field.
void PaintDropButton(HDC dc, const RECT& box, bool pushed, bool enabled);

// The size of a bitmap (IMAGE_BITMAP) or icon (IMAGE_ICON); 0 x 0 for a null or unknown handle.
SIZE ImageSize(UINT type, HANDLE image);
// Draws a bitmap or icon (with its mask) with its top left at (x, y).
void DrawImage(HDC dc, int x, int y, UINT type, HANDLE image);

// The background of a selected row and the colour of its text.
void FillSelection(HDC dc, const RECT& row);
COLORREF SelectionTextColour();
// A line of an edit field: `shown` drawn from x in `box` (clipped to it), with the bytes from..to of it on the
// highlight.
void PaintEditLine(HDC dc, const RECT& box, int x, std::string_view shown, std::size_t from, std::size_t to,
                   COLORREF ink, bool enabled);

// One row of a list: its text, two pixels in from the left and centred vertically, in `ink`, or on the
// highlight when selected.
void PaintTextRow(HDC dc, const RECT& row, std::string_view text, bool selected, COLORREF ink, bool enabled);

}  // namespace win::classic
