/*
 * Ties the tree view and list view class names to factories, so each window gets its own view
 * object.
 */
#include "item_views.h"
#include "list_view.h"
#include "tree_view.h"

namespace win::views {

void RegisterItemViewClasses() {
  RegisterControlClass(WC_TREEVIEWA, [](HWND hwnd, const CREATESTRUCT&) { return std::make_unique<TreeView>(hwnd); });
  RegisterControlClass(WC_LISTVIEWA, [](HWND hwnd, const CREATESTRUCT&) { return std::make_unique<ListView>(hwnd); });
}

}  // namespace win::views
