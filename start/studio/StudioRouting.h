// The studio view's command routing: every workbench command (menu items, tool bar buttons, accelerators, the
// studio box, commands the analysis modules send back) reaches CZylQorStudioView::OnZylProcessor as a command
// id, and goes from here to its owner:
//
//   1. a few fixed ids to the view's own commands;
//   2. whole id ranges to the module registered under a name: 0x300000-0x3FFFFF the messaging core
//      "Murmelo", 0x131000-0x131FFF the index module, ids whose bits above 19 are 1 or 2 the chart module (or,
//      without it, the index module for 1), 4 "ZylBaseView", 5 "ZylTradCtrl", 9150-9169 the chart module's
//      analysis-picture styles;
//   3. the workbench's own ids through two tables: DispatchCommand (views and quote functions, each command
//      handing the active chart's current security on) and DispatchToolCommand (tools and modules);
//   4. everything else to the studio box.
//
// A module or view the host does not know makes its command do nothing; no message is shown.  The routing keeps
// no state beyond the view's kept resource objects.
//
// Owner thread only: the host's user-interface thread.
#pragma once

#include "win/types.h"

class CZylQorStudioView;

namespace dawnpad {
class SecurityRecord;
}

class StudioRouting {
 public:
  // CZylQorStudioView::OnZylProcessor: 0 or 1 as the fixed ids and ranges say, else the answer of whoever took
  // the id (the dispatch tables, the studio box).
  static LRESULT Route(CZylQorStudioView& view, UINT id, LPARAM param);
  // CZylQorStudioView::DispatchCommand: 1 when the id is a view or quote command, 0 when it is not.
  static BOOL DispatchCommand(CZylQorStudioView& view, UINT id, LPARAM param);
  // CZylQorStudioView::DispatchToolCommand: 1 when the id is a tool or module command, 0 when it is not.
  static BOOL DispatchToolCommand(CZylQorStudioView& view, UINT id);
  // CZylQorStudioView::OnStockPopupMenu, the chart module's calls into the view: kind 3 tracks the security
  // menu of the record second at the screen rectangle first, kind 4 appends its items to the menu first, kinds
  // 32312 and 32320 open the trend or the chart of the security whose code is the text first and market the
  // text second.  0 for other kinds.
  static BOOL OnStockPopupMenu(CZylQorStudioView& view, int kind, void* first, void* second);

 private:
  // The security of the view's last stock popup (its private record).
  static const dawnpad::SecurityRecord& StockRecord(const CZylQorStudioView& view);
};
