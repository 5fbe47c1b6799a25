// The login window's reading of the SysTradeMarket setting and of the login-mode items it makes: whatever the
// setting holds, the fund-account item comes first, at most six items follow, and each item maps to a known
// market code and board.
#include <string>

#include "windows/RegisterForm.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(trading_login_modes)(const std::uint8_t* data, std::size_t size) {
  const std::string_view market = zyltest::FuzzText({data, size});
  const std::vector<std::string> items = kestro::login::LoginModeItems(market);
  zyltest::FuzzRequire(!items.empty() && items.size() <= 7, "the fund-account item and at most six more");
  for (std::size_t i = 0; i < items.size(); ++i) {
    const kestro::login::LoginChoice choice = kestro::login::LoginModeChoice(static_cast<int>(i), items[i]);
    zyltest::FuzzRequire(choice.cMarket >= 11 && choice.cMarket <= 13 && choice.cBoard >= 0 && choice.cBoard <= 2,
                         "a known market code and board");
    zyltest::FuzzRequire((i == 0) == (choice.cLoginKind == 'A'), "only the first item logs in by fund account");
  }
  return 0;
}
