// The host's window template "CZylEditStockCode": the stock code entry of the trading forms.  An edit whose
// code list, while on, shows below it the securities of "ZylVandData"'s code table whose number starts with
// what is typed ("600000 浦江银行", at most kMostListed); Down and Up move in the list, Enter or a double click
// picks the line: the entry's text becomes the code, the picked stock record is kept and the parent is sent
// EN_KILLFOCUS (the stock is entered), as when the entry loses the focus.  Esc closes the list; typing
// drops the picked record.
//
// Through its data channel (OnZylProcessor):
//   code 3, lParam 1 / 0: the code list on / off (off at first);
//   code 1: the picked stock record (ZylPickedStock, the code at byte 8; empty when none is picked), valid
//           while the entry lives; "ZylVandData" takes it in place of a market text.
// WM_COMMAND kPrepareForCode, sent before the owner sets a new text: drops the picked record and closes the
// list, so the owner's text opens no list.
//
// Threads: the user-interface thread only.
#pragma once

#include <string>

#include "win/edit.h"
#include "win/listbox.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace zylhost {

inline constexpr char kEditStockCodeTemplate[] = "CZylEditStockCode";
constexpr int kEditStockCodeTemplateId = 1021;
constexpr UINT kPrepareForCode = 32661;
constexpr UINT kStockCodeListOn = 3;
constexpr UINT kPickedStock = 1;
constexpr int kMostListed = 10;

// The picked stock record (120 bytes).
struct ZylPickedStock {
  char szMarket[8];  // "SH"
  char szCode[64];   // "600000"
  char szName[48];   // GBK
};
static_assert(sizeof(ZylPickedStock) == 120);
static_assert(offsetof(ZylPickedStock, szCode) == 8 && offsetof(ZylPickedStock, szName) == 72);

class CZylEditStockCode : public CEdit, public CZylDataChannelCtrl {
  DECLARE_DYNCREATE(CZylEditStockCode)

 public:
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  const ZylPickedStock& GetPicked() const { return m_picked; }
  // The lines the code list shows now (none while it is closed).
  int GetListedCount() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Fills and shows the list for the entry's text, or closes it.
  void UpdateList();
  void CloseList();
  bool OnListKey(int key);
  void Pick(int line);

  bool m_listOn = false;
  ZylPickedStock m_picked{};
  CListBox m_list;
};

// Registers the template with registrar (a module object of the host) unless one of that name is known.
bool RegisterEditStockCode(CZylResource& registrar);

}  // namespace zylhost
