// The base of the batch order windows with the lists beside their form (the single-account batch and the
// ladder): the lists (kestro::BatchLists) under the window's saved-data ids, and the holdings double-click.
// That sells the holding: through the sell window, or in the window itself when it is selling, which enters
// the holding's stock and then takes its shares into the form.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "windows/BatchOrderWnd.h"

class CKestro_BatchListsWnd : public CKestro_BatchOrderWnd {
  DECLARE_DYNAMIC(CKestro_BatchListsWnd)

 public:
  kestro::BatchLists* Lists() override { return &m_lists; }

 protected:
  // The base's arguments and the lists' saved-data ids.
  CKestro_BatchListsWnd(UINT accountId, UINT firstValueId, int backWndType, const kestro::BatchLists::SaveIds& ids);

  void OnHoldingsDoubleClick() override;
  // Whether the window sells a holding double-clicked itself (else the sell window does).
  virtual bool SellsHoldings() const = 0;
  // The double-clicked holding's shares, its stock entered: the form takes them.
  virtual void TakeHeldShares(int shares) = 0;

  kestro::BatchLists m_lists;
};
