/*
 * Turns the lines of a fund fixture into a FundOffice, the store the fund services answer from.
 * ReadFundOffice feeds the lines to a FundLineReader, which picks a handler by the first word,
 * checks the fields, and either adds to the office or gives back a reason. Handlers look up what
 * earlier lines stored, so a company must come before its funds and fund accounts, and those
 * before an agreement. Text sizes are checked against the answer records the texts are later
 * copied into. The lookups at the end serve both the reader and the services.
 */
#include "tradesvc/FundOffice.h"

#include <algorithm>
#include <functional>

#include "tradesvc/BackOffice.h"
#include "win/gbk.h"
#include "win/textfield.h"

namespace tradesvc {
namespace {

// Currency, charge, dividend, subscribe mode and status, one character each, packed into a single
// word of a fund line.
constexpr std::size_t kCodesLength = 5;
// Shared by fund risk and customer tolerance so that the two compare directly. Funds start at 1,
// while tolerance may also be 0, the value for a customer without an evaluation.
constexpr int kMostRisk = 5;

// Whether a text of the fixture fits a NUL-terminated field of size bytes.
template <std::size_t Size>
bool Fits(const char (&)[Size], std::string_view text) {
  // The array is passed just for its size. The strict comparison leaves a byte for the NUL, so a
  // field of 7 bytes takes at most 6 characters, and an empty text fails.
  return !text.empty() && text.size() < Size;
}

// The text after the first count words of the line, blanks around it removed.
std::string_view RestAfter(std::string_view line, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t word = 0; word < count; ++word) {
    at = line.find_first_not_of(" \t\r", at);
    // Running out of words clamps the position to the line's end, so the search below finds
    // nothing and the result is empty. With count 3, "profile A1 phone 555 12" gives "555 12".
    at = at == std::string_view::npos ? line.size() : std::min(line.find_first_of(" \t\r", at), line.size());
  }
  const std::size_t first = line.find_first_not_of(" \t\r", at);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// Reads one line into the office; the reason when it can't.
class FundLineReader {
 public:
  explicit FundLineReader(FundOffice& office) : m_office(office) {}

  std::string Read(const std::vector<std::string>& words, std::string_view line) {
    using Handler = std::string (FundLineReader::*)(const std::vector<std::string>&, std::string_view);
    // The number is the least count of words, the kind itself included. Extra words are let
    // through, because a fund's status text and a profile value may contain blanks and are cut
    // from the raw line by RestAfter.
    static const std::map<std::string, std::pair<std::size_t, Handler>, std::less<>> kKinds = {
        {"company", {3, &FundLineReader::ReadCompany}},  {"fund", {10, &FundLineReader::ReadFund}},
        {"taaccount", {5, &FundLineReader::ReadAccount}}, {"shares", {4, &FundLineReader::ReadShares}},
        {"risk", {3, &FundLineReader::ReadRisk}},        {"pact", {8, &FundLineReader::ReadPact}},
        {"profile", {4, &FundLineReader::ReadProfile}}};
    const auto kind = kKinds.find(words.front());
    if (kind == kKinds.end()) return "unknown kind \"" + words.front() + "\"";
    if (words.size() < kind->second.first) return "too few fields for " + words.front();
    return (this->*kind->second.second)(words, line);
  }

 private:
  std::string ReadCompany(const std::vector<std::string>& words, std::string_view) {
    // Supplies the field sizes for Fits; no data is put into it. The name is measured after its
    // conversion to GBK, the form in which it is stored.
    tagAns_Fun1079_Company record{};
    FundCompany company{words[1], win::Utf8ToGbk(words[2])};
    if (!Fits(record.szCompany, company.code) || m_office.FindCompany(company.code))
      return "bad or repeated company code";
    if (!Fits(record.szCompanyName, company.name)) return "bad company name";
    m_office.companies.push_back(std::move(company));
    return {};
  }
  std::string ReadFund(const std::vector<std::string>& words, std::string_view line) {
    tagAns_Fun1079_Fund record{};
    OpenFund fund;
    fund.company = words[1];
    fund.code = words[2];
    fund.inner = words[3];
    if (!m_office.FindCompany(fund.company)) return "fund of an unknown company";
    // Codes must be unique across companies, not just within one, since FindFund and the share
    // holdings go by the fund code alone.
    if (!Fits(record.szFund, fund.code) || m_office.FindFund(fund.code) || !Fits(record.szFundInner, fund.inner))
      return "bad or repeated fund code";
    if (words[4].size() != kCodesLength) return "bad codes";
    fund.currency = words[4][0];
    fund.charge = words[4][1];
    fund.dividend = words[4][2];
    fund.subscribeMode = words[4][3];
    fund.status = words[4][4];
    // FundConvert divides by the net value of the target fund, so zero is refused. The upper bound
    // is there because FundInfo casts both prices to int. An issue price of 0 passes this check,
    // and FundBuy then refuses to subscribe.
    if (!ParseAmount(words[5], fund.issuePrice) || !ParseAmount(words[6], fund.netValue) || fund.netValue <= 0 ||
        fund.netValue > INT32_MAX || fund.issuePrice > INT32_MAX)
      return "bad issue price or net value";
    if (!ParseAmount(words[7], fund.totalShares)) return "bad total shares";
    if (!ParseInt(words[8], fund.risk) || fund.risk < 1 || fund.risk > kMostRisk) return "bad risk level";
    fund.name = win::Utf8ToGbk(words[9]);
    // The status text is whatever follows the ten required words and may be missing, which is why
    // the check below limits its length but accepts it empty.
    fund.statusText = win::Utf8ToGbk(RestAfter(line, 10));
    if (!Fits(record.szFundName, fund.name) || fund.statusText.size() >= sizeof record.szStatusText)
      return "bad fund name or status text";
    m_office.funds.push_back(std::move(fund));
    return {};
  }
  std::string ReadAccount(const std::vector<std::string>& words, std::string_view) {
    tagAns_Fun1079_Company record{};
    TaAccount account{words[1], words[2], words[3], words[4]};
    if (!m_office.FindCompany(account.company)) return "fund account at an unknown company";
    if (!Fits(record.szFundAccount, account.fundsAccount) || !Fits(record.szTaAccount, account.account) ||
        !Fits(record.szTradeAccount, account.tradeAccount))
      return "bad account";
    // FindAccount returns the first match for the pair, so a second entry for the same money
    // account and company could not be reached.
    if (m_office.FindAccount(account.fundsAccount, account.company)) return "repeated fund account at the company";
    m_office.accounts.push_back(std::move(account));
    return {};
  }
  std::string ReadShares(const std::vector<std::string>& words, std::string_view) {
    std::int64_t shares = 0;
    if (!m_office.FindFund(words[2])) return "shares of an unknown fund";
    if (!ParseAmount(words[3], shares)) return "bad shares";
    // Keyed by money account, then fund code. A repeated line replaces the earlier count instead
    // of adding to it.
    m_office.shares[words[1]][words[2]] = shares;
    return {};
  }
  std::string ReadRisk(const std::vector<std::string>& words, std::string_view) {
    int tolerance = 0;
    if (!ParseInt(words[2], tolerance) || tolerance < 0 || tolerance > kMostRisk) return "bad risk tolerance";
    // Keyed by customer, unlike shares and profiles, which go by money account.
    m_office.riskTolerance[words[1]] = tolerance;
    return {};
  }
  std::string ReadPact(const std::vector<std::string>& words, std::string_view) {
    tagAns_Fun1084 pact{};
    // The line names no company, so the fund is looked up first and its company then selects the
    // fund account.
    const OpenFund* fund = m_office.FindFund(words[3]);
    if (!fund) return "agreement of an unknown fund";
    const TaAccount* account = m_office.FindAccount(words[1], fund->company);
    if (!account) return "agreement without a fund account at the fund's company";
    if (!Fits(pact.szPact, words[2])) return "bad agreement code";
    std::int64_t amount = 0;
    if (!ParseAmount(words[4], amount) || amount <= 0) return "bad amount";
    if (words[5].size() != 1 || !ParseInt(words[6], pact.nPeriodCount) || pact.nPeriodCount <= 0)
      return "bad period";
    if (!ParseInt(words[7], pact.nNextDebitDate) || !IsDate(pact.nNextDebitDate)) return "bad next debit date";
    // Not null here, because ReadFund accepts a fund only when its company is already stored.
    const FundCompany* company = m_office.FindCompany(fund->company);
    win::CopyToField(pact.szPact, words[2]);
    win::CopyToField(pact.szFundAccount, account->fundsAccount);
    win::CopyToField(pact.szCompany, company->code);
    win::CopyToField(pact.szCompanyName, company->name);
    win::CopyToField(pact.szTaAccount, account->account);
    win::CopyToField(pact.szTradeAccount, account->tradeAccount);
    win::CopyToField(pact.szFund, fund->code);
    win::CopyToField(pact.szFundInner, fund->inner);
    win::CopyToField(pact.szFundName, fund->name);
    pact.cCurrency = fund->currency;
    pact.cCharge = fund->charge;
    pact.cPeriodType = words[5][0];
    // The record holds plain money, so 5000000 in units of 1/10000 becomes 500.0.
    pact.dAmount = static_cast<double>(amount) / kPriceUnit;
    // Stored beside its money account, which PactQuery and PactEdit match to find the agreements
    // of the account asked about.
    m_office.pacts.emplace_back(account->fundsAccount, pact);
    return {};
  }
  std::string ReadProfile(const std::vector<std::string>& words, std::string_view line) {
    const auto known = m_office.profiles.find(words[1]);
    // Each line sets one field, so the work is done on a copy of what earlier lines built up. It
    // is written back on success alone; a bad line neither alters a profile nor creates an empty
    // one.
    tagAns_Fun1005 profile = known == m_office.profiles.end() ? tagAns_Fun1005{} : known->second;
    const std::string value = win::Utf8ToGbk(RestAfter(line, 3));
    using Field = std::pair<char*, std::size_t>;
    // The pointers lead into the local copy above, so this table is rebuilt per call and can't be
    // static like kKinds.
    const std::map<std::string, Field, std::less<>> texts = {
        {"idnumber", {profile.szIdNumber, sizeof profile.szIdNumber}},
        {"idaddress", {profile.szIdAddress, sizeof profile.szIdAddress}},
        {"address", {profile.szAddress, sizeof profile.szAddress}},
        {"postcode", {profile.szPostcode, sizeof profile.szPostcode}},
        {"phone", {profile.szPhone, sizeof profile.szPhone}},
        {"mobile", {profile.szMobile, sizeof profile.szMobile}},
        {"pager", {profile.szPager, sizeof profile.szPager}},
        {"fax", {profile.szFax, sizeof profile.szFax}},
        {"email", {profile.szEmail, sizeof profile.szEmail}}};
    // The second value is the highest digit accepted; the lowest is '0' for each field.
    const std::map<std::string, std::pair<char*, char>, std::less<>> codes = {
        {"idkind", {&profile.cIdKind, '3'}},
        {"sex", {&profile.cSex, '1'}},
        {"method", {&profile.cContactMethod, '6'}},
        {"frequency", {&profile.cContactFrequency, '3'}}};
    if (const auto text = texts.find(words[2]); text != texts.end()) {
      if (value.size() >= text->second.second) return "profile text too long";
      win::CopyToField(text->second.first, text->second.second, value);
      m_office.profiles[words[1]] = profile;
      return {};
    }
    const auto code = codes.find(words[2]);
    if (code == codes.end()) return "unknown profile field " + words[2];
    if (value.size() != 1 || value[0] < '0' || value[0] > code->second.second) return "bad profile code";
    *code->second.first = value[0];
    m_office.profiles[words[1]] = profile;
    return {};
  }

  FundOffice& m_office;
};

}  // namespace

// The pointer leads into this office's own list, so it must not be kept across a change to that
// list or used for a copy of the office.
const FundCompany* FundOffice::FindCompany(std::string_view code) const {
  const auto found = std::ranges::find(companies, code, &FundCompany::code);
  return found == companies.end() ? nullptr : &*found;
}

const OpenFund* FundOffice::FindFund(std::string_view code) const {
  const auto found = std::ranges::find(funds, code, &OpenFund::code);
  return found == funds.end() ? nullptr : &*found;
}

// Both parts are needed, since one money account can have a fund account at several companies.
const TaAccount* FundOffice::FindAccount(std::string_view fundsAccount, std::string_view company) const {
  const auto found = std::ranges::find_if(accounts, [&](const TaAccount& account) {
    return account.fundsAccount == fundsAccount && account.company == company;
  });
  return found == accounts.end() ? nullptr : &*found;
}

// 0 stands for both an unlisted customer and a listed tolerance of 0; callers treat either as not
// evaluated.
int FundOffice::RiskToleranceOf(const std::string& customer) const {
  const auto found = riskTolerance.find(customer);
  return found == riskTolerance.end() ? 0 : found->second;
}

// Splits a yyyymmdd number: 20240315 gives month 202403 % 100 = 3 and day 15. Zero and negative
// numbers fail the range check.
bool IsDate(int date) {
  const int month = date / 100 % 100;
  const int day = date % 100;
  return date >= 19000101 && date <= 99991231 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

FundOffice ReadFundOffice(std::string_view utf8, std::vector<std::string>& problems) {
  FundOffice office;
  FundLineReader reader(office);
  // The reason returned by Read is handed back to ReadFixtureLines, which also gets the problems
  // list. The office is returned with whatever lines were accepted.
  ReadFixtureLines(utf8, "funds line ", problems, [&](const std::vector<std::string>& words, std::string_view line) {
    return reader.Read(words, line);
  });
  return office;
}

}  // namespace tradesvc
