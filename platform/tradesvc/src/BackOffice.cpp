/*
 * Builds the back office's tables from line-based UTF-8 text and answers lookups in them.
 * ReadFixtureLines splits each line into words, and LineReader picks a handler by the first word,
 * which adds a record to the office or returns a reason that is listed with the line's number.
 * Reading goes on after a bad line. Order matters: a customer must come before its fund accounts,
 * a fund account before its holders, holdings and banks, and a fund before its components. Names
 * are converted to GBK and amounts to whole numbers of 1/kPriceUnit.
 */
#include "tradesvc/BackOffice.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <sstream>

#include "win/gbk.h"

namespace tradesvc {
namespace {

// The position is the board's number in quotes and funds (SZ 0, SH 1, PT 2), so reordering the
// list changes the stored data.
constexpr std::string_view kBoards[] = {"SZ", "SH", "PT"};
constexpr std::size_t kMostFieldBytes = 15;  // a code or number must fit its 16-byte field with its NUL
constexpr std::size_t kMostStockBytes = 7;   // stock and bank codes have 8-byte fields
constexpr std::size_t kMostBankCodeBytes = 7;

// Splits on whitespace, so a word is never empty, a name can't contain a space, and a trailing
// carriage return disappears.
std::vector<std::string> Words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A byte in hex ("0xA0" or "A0").
bool ParseBits(std::string_view text, unsigned char& bits) {
  // std::from_chars doesn't accept a "0x" prefix itself, so it is cut off first.
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // A value beyond one byte, such as "1FF", is an error, and so is anything left over after the
  // digits.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bits, 16);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Checks the length alone, 1 to 15 bytes, not which characters are used.
bool IsCode(std::string_view text) { return !text.empty() && text.size() <= kMostFieldBytes; }

// Reads one line into the office; the reason when it can't.
class LineReader {
 public:
  // Keeps a reference, so the office must outlive the reader.
  explicit LineReader(BackOffice& office) : m_office(office) {}

  // Needs at least one word; ReadFixtureLines skips lines that have none. An empty result means
  // the line was taken.
  std::string Read(const std::vector<std::string>& words) {
    using Handler = std::string (LineReader::*)(const std::vector<std::string>&);
    // The number is the fewest words a line may have, its kind included, so handlers can index up
    // to it unchecked: "fund" with 4 has words[1] to words[3].
    static const std::map<std::string, std::pair<std::size_t, Handler>, std::less<>> kKinds = {
        {"branch", {3, &LineReader::ReadBranch}},      {"customer", {4, &LineReader::ReadCustomer}},
        {"fund", {4, &LineReader::ReadFund}},          {"holder", {4, &LineReader::ReadHolder}},
        {"holding", {4, &LineReader::ReadHolding}},    {"quote", {6, &LineReader::ReadQuote}},
        {"functions", {2, &LineReader::ReadFunctions}}, {"bank", {6, &LineReader::ReadBank}},
        {"etf", {6, &LineReader::ReadEtf}},            {"component", {5, &LineReader::ReadComponent}}};
    const auto kind = kKinds.find(words.front());
    if (kind == kKinds.end()) return "unknown kind \"" + words.front() + "\"";
    if (words.size() < kind->second.first) return "too few fields for " + words.front();
    return (this->*kind->second.second)(words);
  }

 private:
  std::string ReadBranch(const std::vector<std::string>& words) {
    if (!IsCode(words[1])) return "bad branch id";
    Branch branch{words[1], win::Utf8ToGbk(words[2])};
    // The two bit fields come together or not at all: 3 or 5 words are accepted, 4 are not.
    if (words.size() > 3 && (words.size() != 5 || !ParseBits(words[3], branch.marketBits) ||
                             !ParseBits(words[4], branch.accountTypeBits)))
      return "bad market or account-type bits";
    m_office.branches.push_back(std::move(branch));
    return {};
  }
  std::string ReadCustomer(const std::vector<std::string>& words) {
    // Numbers must be unique because FindCustomer returns the first match.
    if (!IsCode(words[1]) || m_office.FindCustomer(words[1])) return "bad or repeated customer number";
    if (words[2].size() > kMostFieldBytes) return "password too long";
    m_office.customers.push_back({words[1], WipedBytes(words[2].begin(), words[2].end()), win::Utf8ToGbk(words[3])});
    return {};
  }
  std::string ReadFund(const std::vector<std::string>& words) {
    FundAccount fund;
    fund.customer = words[1];
    if (!m_office.FindCustomer(words[1])) return "fund account of an unknown customer";
    if (!IsCode(words[2]) || m_office.funds.contains(words[2])) return "bad or repeated fund account";
    if (!ParseAmount(words[3], fund.available) || fund.available < 0) return "bad money amount";
    m_office.funds.emplace(words[2], std::move(fund));
    return {};
  }
  std::string ReadHolder(const std::vector<std::string>& words) {
    if (!m_office.funds.contains(words[1])) return "holder of an unknown fund account";
    const auto market = std::ranges::find(kMarkets, words[2], &MarketText::text);
    if (market == std::end(kMarkets)) return "unknown market " + words[2];
    if (!IsCode(words[3])) return "bad shareholder code";
    // The fifth word is optional, and only exactly "credit" marks a credit account.
    m_office.holders.push_back(
        {words[1], market->market, market->board, words[3], words.size() > 4 && words[4] == "credit"});
    return {};
  }
  std::string ReadHolding(const std::vector<std::string>& words) {
    const auto fund = m_office.funds.find(words[1]);
    int shares = 0;
    if (fund == m_office.funds.end()) return "holding of an unknown fund account";
    if (!IsCode(words[2]) || !ParseInt(words[3], shares) || shares < 0) return "bad holding";
    // A repeated holding line replaces the earlier count rather than adding to it.
    fund->second.shares[words[2]] = shares;
    return {};
  }
  std::string ReadQuote(const std::vector<std::string>& words) {
    Quote quote{words[1], 0, 0, 0, win::Utf8ToGbk(words[5])};
    const auto board = std::ranges::find(kBoards, words[2]);
    if (!IsCode(words[1]) || board == std::end(kBoards)) return "bad stock code or board";
    quote.board = static_cast<char>(board - std::begin(kBoards));
    // The bid must be positive and the ask no lower; equal prices pass.
    if (!ParseAmount(words[3], quote.bid) || !ParseAmount(words[4], quote.ask) || quote.bid <= 0 ||
        quote.ask < quote.bid)
      return "bad bid or ask";
    m_office.quotes[words[1]] = std::move(quote);
    return {};
  }
  std::string ReadFunctions(const std::vector<std::string>& words) {
    for (std::size_t i = 1; i < words.size(); ++i) {
      int function = 0;
      if (!ParseInt(words[i], function)) return "bad function number " + words[i];
      // Numbers are added as they are read, so those ahead of a bad one stay in the list.
      m_office.functions.push_back(function);
    }
    return {};
  }

  std::string ReadBank(const std::vector<std::string>& words) {
    if (!m_office.funds.contains(words[1])) return "bank account of an unknown fund account";
    if (!IsCode(words[2]) || words[2].size() > kMostBankCodeBytes) return "bad bank code";
    if (words[3].size() > kMostFieldBytes) return "bank password too long";
    BankAccount bank{words[1], words[2], WipedBytes(words[3].begin(), words[3].end()), 0, win::Utf8ToGbk(words[5])};
    if (!ParseAmount(words[4], bank.balance)) return "bad bank balance";
    m_office.banks.push_back(std::move(bank));
    return {};
  }
  std::string ReadEtf(const std::vector<std::string>& words) {
    Etf etf{words[1], 0, 0, 0, win::Utf8ToGbk(words[5]), {}};
    const auto board = std::ranges::find(kBoards, words[2]);
    if (!IsCode(words[1]) || words[1].size() > kMostStockBytes || board == std::end(kBoards))
      return "bad fund code or board";
    etf.board = static_cast<char>(board - std::begin(kBoards));
    if (!ParseInt(words[3], etf.unit) || etf.unit <= 0) return "bad creation unit";
    if (!ParseAmount(words[4], etf.cash)) return "bad cash component";
    // A repeated fund replaces the earlier one together with its components, so component lines
    // belong after the last line for their fund.
    m_office.etfs[words[1]] = std::move(etf);
    return {};
  }
  std::string ReadComponent(const std::vector<std::string>& words) {
    const auto etf = m_office.etfs.find(words[1]);
    if (etf == m_office.etfs.end()) return "component of an unknown fund";
    // front() is valid before the size check because Words yields no empty words. A flag such as
    // "10" gets this far and is refused below.
    EtfComponent component{words[2], 0, words[4].front()};
    if (!IsCode(words[2]) || words[2].size() > kMostStockBytes) return "bad stock code";
    if (!ParseInt(words[3], component.shares) || component.shares <= 0) return "bad component shares";
    if (words[4].size() != 1 || component.cashFlag < '0' || component.cashFlag > '2') return "bad cash flag";
    etf->second.components.push_back(std::move(component));
    return {};
  }

  BackOffice& m_office;
};

}  // namespace

// The whole text must be a number that fits an int. A minus sign is accepted, so callers that need
// a positive value check for it themselves.
bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Reads a decimal without going through floating point, and sets amount only on success. Signs,
// ".5", "5." and more than four places are refused, so the result is never negative. Twelve whole
// digits at most keep the value within 64 bits.
bool ParseAmount(std::string_view text, std::int64_t& amount) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view places = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || whole.size() > 12 || places.size() > 4 || (point != std::string_view::npos && places.empty()))
    return false;
  const auto digits = [](std::string_view part) {
    return std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(whole) || !digits(places)) return false;
  std::int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  std::int64_t fraction = 0;
  // Pads the places to four digits: "5" becomes 5000 and "05" becomes 500, so 12.5 gives 12 *
  // kPriceUnit + 5000.
  for (std::size_t i = 0; i < 4; ++i) fraction = fraction * 10 + (i < places.size() ? places[i] - '0' : 0);
  amount = value * kPriceUnit + fraction;
  return true;
}

const Customer* BackOffice::FindCustomer(std::string_view number) const {
  const auto found = std::ranges::find(customers, number, &Customer::number);
  return found == customers.end() ? nullptr : &*found;
}

// Tries the text as a customer number, then as a shareholder code, then as a fund account. The
// last two both lead through the fund account to its customer.
const Customer* BackOffice::FindByAccount(std::string_view account) const {
  if (const Customer* customer = FindCustomer(account)) return customer;
  const auto holder = std::ranges::find(holders, account, &Holder::code);
  const auto fund = funds.find(std::string(holder == holders.end() ? account : std::string_view(holder->fundAccount)));
  return fund == funds.end() ? nullptr : FindCustomer(fund->second.customer);
}

// A holder names only its fund account, so the customer is found through funds. The pointers refer
// to elements of holders and last only while those stay in place.
std::vector<const Holder*> BackOffice::HoldersOf(std::string_view customer) const {
  std::vector<const Holder*> found;
  for (const Holder& holder : holders) {
    const auto fund = funds.find(holder.fundAccount);
    if (fund != funds.end() && fund->second.customer == customer) found.push_back(&holder);
  }
  return found;
}

// Returns whatever could be read even when there were problems, so the caller has to look at the
// list.
BackOffice ReadBackOffice(std::string_view utf8, std::vector<std::string>& problems) {
  BackOffice office;
  LineReader reader(office);
  ReadFixtureLines(utf8, "line ", problems,
                   [&](const std::vector<std::string>& words, std::string_view) { return reader.Read(words); });
  return office;
}

void ReadFixtureLines(std::string_view utf8, std::string_view label, std::vector<std::string>& problems,
                      const std::function<std::string(const std::vector<std::string>&, std::string_view)>& read) {
  int number = 0;
  // A text ending in a newline gives one last empty line, which is skipped. After the final line,
  // start is size + 1 and the loop ends.
  for (std::size_t start = 0; start <= utf8.size();) {
    const std::size_t end = std::min(utf8.find('\n', start), utf8.size());
    const std::string_view line = utf8.substr(start, end - start);
    start = end + 1;
    // Counted before blank and '#' lines are skipped, so the numbers match the text as an editor
    // shows it.
    ++number;
    const std::vector<std::string> words = Words(line);
    if (words.empty() || words.front().starts_with('#')) continue;
    if (std::string problem = read(words, line); !problem.empty())
      problems.push_back(std::string(label) + std::to_string(number) + ": " + problem);
  }
}

}  // namespace tradesvc
