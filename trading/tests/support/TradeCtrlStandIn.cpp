#include "tests/support/TradeCtrlStandIn.h"

namespace kestrotest {

IMPLEMENT_DYNCREATE(CTradeCtrlStandIn, CZylResource)

}  // namespace kestrotest
