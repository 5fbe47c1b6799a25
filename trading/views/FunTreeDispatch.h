// What picking a session tree item does: the function view turns the item's
// data into one of these actions and carries it out
// (CKestro_FunView::OnFunTreeNotify).
#pragma once

namespace kestro {

enum class TreeActionKind {
  kNothing,
  kShow,                 // show window type wndType (after the offered check, when one is
                         // named)
  kDisconnectOrRelogin,  // item 1: disconnect with order handlers registered,
                         // else log in again
  kDisconnect,
  kClose,         // the frame's close command
  kNotOffered,    // the "not offered" box without asking the server
  kShowItemData,  // a box with the item's data (fund reservation index 3)
};

struct TreeAction {
  TreeActionKind kind = TreeActionKind::kNothing;
  int wndType = 0;
  int offered = 0;             // the function the login must list first (0: none)
  int toolbarState = -1;       // set before the window is shown (-1: untouched)
  bool postPreOrders = false;  // the pre-set orders' window (host view 1306)
                               // gets command 32776 first
};

inline constexpr char kNotOfferedText[] = "后台暂不开放此功能";
inline constexpr int kPreOrderHostViewId = 1306;
inline constexpr unsigned kPreOrderHostCommand = 32776;

// The action of tree item data (a main item 1-26, a sub-function main x 100 +
// index, or a fund reservation 1711 x 100 + index).  Data that names nothing
// gives kNothing.
TreeAction DispatchTreeItem(int data);

}  // namespace kestro
