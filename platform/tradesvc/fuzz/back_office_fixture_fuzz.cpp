// Back office fixtures as the trading server stand-in reads them: whatever is taken hangs together.
#include <string>
#include <vector>

#include "tradesvc/BackOffice.h"
#include "zyltest/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> problems;
  const tradesvc::BackOffice office = tradesvc::ReadBackOffice(zyltest::FuzzText({data, size}), problems);
  for (const auto& [account, fund] : office.funds) {
    zyltest::FuzzRequire(office.FindCustomer(fund.customer) != nullptr, "a fund account has its customer");
    zyltest::FuzzRequire(fund.available >= 0, "money is never negative");
  }
  for (const tradesvc::Holder& holder : office.holders)
    zyltest::FuzzRequire(office.funds.contains(holder.fundAccount), "a holder has its fund account");
  for (const tradesvc::BankAccount& bank : office.banks)
    zyltest::FuzzRequire(office.funds.contains(bank.fundAccount), "a bank account has its fund account");
  for (const auto& [code, etf] : office.etfs) {
    zyltest::FuzzRequire(etf.unit > 0, "a creation unit has shares");
    for (const tradesvc::EtfComponent& component : etf.components)
      zyltest::FuzzRequire(component.shares > 0 && component.cashFlag >= '0' && component.cashFlag <= '2',
                           "a component has shares and a known cash flag");
  }
  for (const auto& [stock, quote] : office.quotes)
    zyltest::FuzzRequire(quote.bid > 0 && quote.ask >= quote.bid, "a quote's bid and ask are in order");
  return 0;
}
