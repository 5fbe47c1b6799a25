// Back office and fund fixtures as the trading server stand-in reads them: whatever is taken hangs together.
#include <string>
#include <vector>

#include "tradesvc/BackOffice.h"
#include "tradesvc/FundOffice.h"
#include "win/textfield.h"
#include "zyltest/FuzzSupport.h"

namespace {

// Walks the office from each record to the one it refers to, so a reader that keeps a row whose
// parent is absent fails here. An office with no records passes, as no loop runs.
void CheckBackOffice(const tradesvc::BackOffice& office) {
  for (const auto& [account, fund] : office.funds) {
    zyltest::FuzzRequire(office.FindCustomer(fund.customer) != nullptr, "a fund account has its customer");
    zyltest::FuzzRequire(fund.available >= 0, "money is never negative");
  }
  for (const tradesvc::Holder& holder : office.holders)
    zyltest::FuzzRequire(office.funds.contains(holder.fundAccount), "a holder has its fund account");
  for (const tradesvc::BankAccount& bank : office.banks)
    zyltest::FuzzRequire(office.funds.contains(bank.fundAccount), "a bank account has its fund account");
  for (const auto& [code, etf] : office.etfs) {
    // The unit must be strictly positive, while an empty component list is accepted.
    zyltest::FuzzRequire(etf.unit > 0, "a creation unit has shares");
    // The flag is compared as a character, so the digit '2' passes but a numeric 2 fails.
    for (const tradesvc::EtfComponent& component : etf.components)
      zyltest::FuzzRequire(component.shares > 0 && component.cashFlag >= '0' && component.cashFlag <= '2',
                           "a component has shares and a known cash flag");
  }
  // Equal prices pass: bid 10 with ask 10 holds, ask 9 fails. A positive bid also forces a
  // positive ask.
  for (const auto& [stock, quote] : office.quotes)
    zyltest::FuzzRequire(quote.bid > 0 && quote.ask >= quote.bid, "a quote's bid and ask are in order");
}

void CheckFundOffice(const tradesvc::FundOffice& office) {
  for (const tradesvc::OpenFund& fund : office.funds) {
    zyltest::FuzzRequire(office.FindCompany(fund.company) != nullptr, "a fund has its company");
    zyltest::FuzzRequire(fund.netValue > 0, "a fund has a net value");
  }
  for (const tradesvc::TaAccount& account : office.accounts)
    zyltest::FuzzRequire(office.FindCompany(account.company) != nullptr, "a fund account has its company");
  // Zero shares are allowed, but even then the fund must be found.
  for (const auto& [account, held] : office.shares)
    for (const auto& [fund, shares] : held)
      zyltest::FuzzRequire(office.FindFund(fund) != nullptr && shares >= 0, "shares are of a known fund");
  // The lookup takes account and company together, so an account held only with another company
  // does not satisfy the agreement.
  for (const auto& [account, pact] : office.pacts)
    zyltest::FuzzRequire(office.FindAccount(account, win::FieldText(pact.szCompany)) != nullptr,
                         "an agreement has its fund account");
}

}  // namespace

ZYL_FUZZ_TARGET(back_office_fixture)(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zyltest::FuzzText({data, size});
  // Both readers get the same text and this one list. Its contents are not checked, since input
  // may be bad; only what the readers return must be consistent.
  std::vector<std::string> problems;
  CheckBackOffice(tradesvc::ReadBackOffice(text, problems));
  CheckFundOffice(tradesvc::ReadFundOffice(text, problems));
  return 0;
}
