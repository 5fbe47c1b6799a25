/*
 * Turns a double-click on a holding into a sale, either handed to SellHolding or entered in this
 * window's own form.
 */
#include "windows/BatchListsWnd.h"

#include "win/textfield.h"

IMPLEMENT_DYNAMIC(CKestro_BatchListsWnd, CKestro_BatchOrderWnd)

CKestro_BatchListsWnd::CKestro_BatchListsWnd(UINT accountId, UINT firstValueId, int backWndType,
                                             const kestro::BatchLists::SaveIds& ids)
    : CKestro_BatchOrderWnd(accountId, firstValueId, backWndType), m_lists(ids) {}

void CKestro_BatchListsWnd::OnHoldingsDoubleClick() {
  const tagAns_Fun1023* holding = m_lists.CursorHolding();
  if (!SellsHoldings()) return SellHolding(holding);
  if (!holding) return;
  // Copied first, so the last step does not depend on the list's record staying in place while the
  // stock is entered.
  const int shares = holding->nShares;
  ShowCode(win::FieldText(holding->szStock).c_str());
  EnterStock();  // before the shares: a stock entered clears what the form held for another one
  TakeHeldShares(shares);
}
