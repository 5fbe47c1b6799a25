// A control group: items drawn by the group on a window of their owner (no child windows of their own),
// laid out by the owner through each item's rectangle.  Of the item kinds the button is built: a press on
// it (OnLButtonDown, handed on by the owner) is reported to the owner as kZylCtrlGroupCommand with the
// item's id as wParam.  One item of the group has the focus and is drawn with a focus frame; the item under
// the mouse (OnMouseMove) is drawn hot.
//
// The group belongs to its owner, which hands it its mouse messages and its paint; the items belong to the
// group.  Owner thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win/gdi_classes.h"
#include "win/wnd.h"

// The message a control group sends its owner for a pressed button (WM_USER+24; wParam the item's id).
constexpr UINT kZylCtrlGroupCommand = 0x418;
// The item styles: a push button.
constexpr DWORD kZylCtrlGroupButton = 0x20000040;

struct ZylCtrlGroup_Item {
  std::string text;  // GBK
  UINT id = 0;
  DWORD style = 0;
  CRect rect;  // in the owner's client coordinates, before the group's offset
  CFont* font = nullptr;
  bool visible = true;
  bool enabled = true;

  bool IsButton() const { return (style & kZylCtrlGroupButton) == kZylCtrlGroupButton; }
};

class CZylCtrlGroup {
 public:
  explicit CZylCtrlGroup(CWnd* owner);

  // Adds an item showing text with id and style on parent (the group's owner when null).  font, when given,
  // draws the text.  decimals and data bind the value items that are not built yet and are kept unused; the
  // arguments the host passes as 0 are ignored.
  ZylCtrlGroup_Item* AddCtrl(LPCSTR text, CWnd* parent, UINT id, int, int, DWORD style, int decimals = 0,
                             void* data = nullptr, int = 0, CFont* font = nullptr, int = 0);
  const std::vector<std::unique_ptr<ZylCtrlGroup_Item>>& Items() const { return m_items; }

  ZylCtrlGroup_Item* GetFocusItem() const { return m_pFocus; }
  // Gives item (one of the group's) the focus; redraw non-zero repaints the owner at once.
  void SetFocusItem(ZylCtrlGroup_Item* item, int redraw);
  ZylCtrlGroup_Item* GetHotItem() const { return m_pHot; }

  // The visible, enabled item at point (owner client coordinates), or null.
  ZylCtrlGroup_Item* ItemAt(CPoint point) const;

  // A press: a button under point takes the focus and is reported to the owner.  TRUE when an item took it.
  BOOL OnLButtonDown(UINT nFlags, CPoint point);
  // The item under point becomes the hot one; the owner is invalidated when that changes.
  void OnMouseMove(UINT nFlags, CPoint point);

  // Moves every item by (x, y) when drawn and hit.
  void SetCtrlGroupPos(int x, int y) { m_offset = CPoint(x, y); }
  // The rectangle around the visible items (owner coordinates, with the offset), for dc's layout.
  CRect CalcCtrlGroupRect(CDC* dc);
  void OnDraw(CDC* dc);

 private:
  CRect Placed(const ZylCtrlGroup_Item& item) const;
  void DrawButton(CDC* dc, const ZylCtrlGroup_Item& item) const;

  CWnd* m_pOwner;
  std::vector<std::unique_ptr<ZylCtrlGroup_Item>> m_items;
  ZylCtrlGroup_Item* m_pFocus = nullptr;
  ZylCtrlGroup_Item* m_pHot = nullptr;
  CPoint m_offset{0, 0};
  CRect m_rcGroup;
};
