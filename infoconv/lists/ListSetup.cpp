/*
 * Gives the module's lists one common set-up, called from each list's OnCreate once the base class
 * has created the window, and the pieces their head tables and right-button menus are built from.
 */
#include "lists/ListSetup.h"

#include "win/menu.h"
#include "win/textfield.h"

namespace sifterra {

namespace {
constexpr DWORD kListStyle = 0x11;
}  // namespace

void SetUpList(CZylSelectList& list, const ZylLISTCTRL_HEAD* heads, int count, int rowSize, LPCSTR title) {
  list.SetListStyle(kListStyle);
  list.SetHeadDef(heads, count, rowSize);
  list.SetListTitle(title);
  list.EnableSort(FALSE);
  list.EnableCheck(TRUE);
  list.SetListData(nullptr, 0);
  list.ModifyStyleEx(0, WS_EX_STATICEDGE);
}

ZylLISTCTRL_HEAD Head(int kind, int offset, int size, LPCSTR title, int width, int column, BYTE hidden) {
  ZylLISTCTRL_HEAD head;
  head.nKind = kind;
  head.bHidden = hidden;
  head.bColumn = static_cast<BYTE>(column);
  head.nOffset = offset;
  head.nSize = size;
  win::CopyToField(head.szTitle, title);
  head.nWidth = width;
  return head;
}

bool InHead(CZylSelectList& list, CPoint point) { return list.GetHeadRect().PtInRect(point) != FALSE; }

void TrackMenu(CMenu& menu, CWnd& list, CPoint point, CWnd* owner) {
  // ClientToScreen rewrites the by-value copy of point, so the caller's point keeps its client
  // coordinates; TrackPopupMenu needs screen coordinates.
  list.ClientToScreen(&point);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, owner ? owner : &list);
}

}  // namespace sifterra
