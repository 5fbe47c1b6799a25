/*
 * Adapts the common order form in two ways: one maps credit order types to a buy or sell side, the
 * other picks its price from the quote levels.
 */
#include "ordwin/OrderForms.h"

IMPLEMENT_DYNCREATE(CZylWnd_RZRQ_BS, CZylWnd_CreateBS)

char CZylWnd_RZRQ_BS::SideOf(char type) {
  switch (type) {
    case '0':
    case '2': return 'B';
    case '1':
    case '3':
    case '4': return 'S';
    default: return 0;
  }
}

void CZylWnd_RZRQ_BS::CreateControl(char type, int entryOrder) {
  const char side = SideOf(type);
  if (!side) return;
  m_cCreditType = type;
  CZylWnd_CreateBS::CreateControl(side, entryOrder);
}

IMPLEMENT_DYNCREATE(CZylWnd_SPBS, CZylWnd_CreateBS)

double CZylWnd_SPBS::QuotePrice() const {
  const int first = m_cSide == 'S' ? tradectrl::kQuoteBid1 : tradectrl::kQuoteAsk1;
  // Looks from the deepest level upwards and skips empty ones; level one is returned even when it
  // is zero.
  for (int level = tradectrl::kQuoteLevels - 1; level > 0; --level)
    if (m_Quote.dPrices[first + level] > 0) return m_Quote.dPrices[first + level];
  return m_Quote.dPrices[first];
}
