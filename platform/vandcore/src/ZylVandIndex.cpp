/*
 * Answers coded calls on stock categories and the stock submenu, and records the stock commands it
 * receives. Texts loaded beforehand supply the menu items, the categories and the lists, and
 * AnswerResourceData sends each call to the method for its code. A category is known by its
 * position in m_categories, written either as a key such as "CAT2" or as a menu command counted
 * from kFirstCategoryCommand. Loading new categories can therefore change what an earlier key
 * means. Stock commands with a known code also add their stocks to the list of that code.
 */
#include "vandcore/ZylVandIndex.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "VandText.h"
#include "vandcore/SynchChartView.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/window.h"

namespace vandcore {
namespace {

// The menu items of the stand-in's stock submenu until a list is loaded.
std::vector<StockMenuItem> BuiltInMenu() {
  return {{0x100001, "我的自选股"}, {0x100002, "重点关注"}, {0x100003, "短线观察"}};
}

bool IsStockCommand(int code) { return code >= kFirstStockCommand && code <= kLastStockCommand; }

// "0x100001" or "1048577"; nullopt unless the whole text is a number of a stock command.
std::optional<int> CommandCode(std::string_view text) {
  // from_chars doesn't accept a "0x" prefix, so it is taken off here and turned into the base.
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  int code = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code, base);
  // The whole text must be used up, so "12x" is refused although from_chars reads 12 from it. A
  // bare "0x" has become empty by now and is refused as well.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !IsStockCommand(code))
    return std::nullopt;
  return code;
}

// One "<code>:<name>" line, or nullopt.
std::optional<StockMenuItem> MenuItemOfLine(std::string_view line) {
  // The first colon divides the line, so a name may hold further colons.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<int> code = CommandCode(Trimmed(line.substr(0, colon)));
  const std::string name = win::Utf8ToGbk(Trimmed(line.substr(colon + 1)));
  if (!code || name.empty()) return std::nullopt;
  return StockMenuItem{*code, name};
}

std::vector<StockMenuItem> MenuItemsOfText(std::string_view text) {
  std::vector<StockMenuItem> items;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    if (std::optional<StockMenuItem> item = MenuItemOfLine(line)) items.push_back(std::move(*item));
  }
  return items;
}

// The lines of a text, each trimmed, without blank lines and comments.
std::vector<std::string_view> FixtureLines(std::string_view text) {
  // The views point into the text passed in, which has to outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trimmed(line);
    if (!line.empty() && line.front() != '#') lines.push_back(line);
  }
  return lines;
}

// "SH600000": two capital letters and six digits.
bool IsStockRef(std::string_view stock) {
  return stock.size() == 8 && std::isupper(static_cast<unsigned char>(stock[0])) &&
         std::isupper(static_cast<unsigned char>(stock[1])) &&
         std::all_of(stock.begin() + 2, stock.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The blank-separated stocks after the colon; nullopt when one is not a stock.
std::optional<std::vector<std::string>> StockRefs(std::string_view text) {
  std::vector<std::string> stocks;
  // An empty text gives an empty vector, not nullopt, so a category or list may start without
  // stocks. One malformed stock refuses the whole line.
  while (!(text = Trimmed(text)).empty()) {
    const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
    if (!IsStockRef(text.substr(0, end))) return std::nullopt;
    stocks.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return stocks;
}

// "<word> <rest>": the word and the rest, trimmed.
std::pair<std::string_view, std::string_view> FirstWord(std::string_view text) {
  const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
  return {text.substr(0, end), Trimmed(text.substr(end))};
}

// A "category" or "list" line after its first word: the number, the name and the stocks; nullopt when a part
// is missing or wrong.
struct NamedStocks {
  std::string_view number;
  std::string name;
  std::vector<std::string> stocks;
};
std::optional<NamedStocks> NamedStocksOf(std::string_view rest) {
  // From "0 Banks: SH600000 SZ000001" this takes the number "0", the name "Banks" and two stocks.
  // The name may hold blanks, because just the first word is split off as the number.
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto [number, name] = FirstWord(rest.substr(0, colon));
  std::optional<std::vector<std::string>> stocks = StockRefs(rest.substr(colon + 1));
  if (number.empty() || name.empty() || !stocks) return std::nullopt;
  return NamedStocks{number, win::Utf8ToGbk(name), std::move(*stocks)};
}

// Index 2 gives the id "CAT2" and the value 3. CategoryIndex turns the id back into the index and
// doesn't look at the value.
ZylCategoryKey KeyOf(int index) {
  ZylCategoryKey key{};
  std::snprintf(key.szId, sizeof key.szId, "CAT%d", index);
  key.nValue = index + 1;
  return key;
}

// The market, code and name of one record of a stock command.
struct HandedStock {
  std::string market;
  std::string code;
  std::string name;
};
HandedStock HandedStockOf(const char* record) {
  // Two record layouts can arrive, and the first three bytes tell them apart: two capitals and a
  // zero byte, as in "SH", mean a ZylAddedStock. Anything else is read as a STOCK_CODE_ENTRY,
  // which yields no market.
  const bool added = std::isupper(static_cast<unsigned char>(record[0])) &&
                     std::isupper(static_cast<unsigned char>(record[1])) && record[2] == 0;
  if (!added) {
    const auto* entry = reinterpret_cast<const STOCK_CODE_ENTRY*>(record);
    return {{}, win::FieldText(entry->szCode), win::FieldText(entry->szName)};
  }
  const auto* stock = reinterpret_cast<const ZylAddedStock*>(record);
  return {win::FieldText(stock->szMarket), win::FieldText(stock->szCode), win::FieldText(stock->szName)};
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylVandIndex, CZylRecordingResource)

CZylVandIndex::CZylVandIndex() : CZylRecordingResource(kZylVandIndexName), m_menu(BuiltInMenu()) {}

int CZylVandIndex::LoadMenuList(const std::filesystem::path& file) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  return text ? LoadMenuText(*text) : 0;
}

// A text without a usable item leaves the present menu in place and returns 0.
int CZylVandIndex::LoadMenuText(std::string_view utf8) {
  std::vector<StockMenuItem> items = MenuItemsOfText(utf8);
  if (items.empty()) return 0;
  m_menu = std::move(items);
  return static_cast<int>(m_menu.size());
}

int CZylVandIndex::LoadCategories(const std::filesystem::path& file) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  return text ? LoadCategoryText(*text) : 0;
}

// Everything is parsed into local tables first, and just the kinds the text holds replace the
// members. A text with lists alone leaves the categories as they were, and one with nothing usable
// changes nothing. Malformed lines are skipped.
int CZylVandIndex::LoadCategoryText(std::string_view utf8) {
  std::vector<StockCategory> categories;
  std::vector<StockMenuItem> lists;
  std::map<int, std::vector<std::string>> listStocks;
  for (const std::string_view line : FixtureLines(utf8)) {
    const auto [kind, rest] = FirstWord(line);
    std::optional<NamedStocks> named = NamedStocksOf(rest);
    if (!named) continue;
    if (kind == "category" && named->number.size() == 1 && named->number[0] >= '0' &&
        named->number[0] < '0' + kCategoryGroups && categories.size() < kMaxCategories) {
      categories.push_back({named->number[0] - '0', std::move(named->name), std::move(named->stocks)});
    } else if (kind == "list") {
      const std::optional<int> code = CommandCode(named->number);
      // The first list with a given code wins; a later one with the same code is skipped.
      if (!code || listStocks.contains(*code)) continue;
      lists.push_back({*code, std::move(named->name)});
      listStocks[*code] = std::move(named->stocks);
    }
  }
  if (categories.empty() && lists.empty()) return 0;
  const int taken = static_cast<int>(categories.size() + lists.size());
  if (!categories.empty()) m_categories = std::move(categories);
  // Menu and lists are swapped together so that their codes match. Stocks that commands had added
  // to the old lists go with them.
  if (!lists.empty()) {
    m_menu = std::move(lists);
    m_lists = std::move(listStocks);
  }
  return taken;
}

// By the identifier alone: the category block that holds a key writes the category's name over its value.
int CZylVandIndex::CategoryIndex(const void* key) const {
  if (!key) return -1;
  ZylCategoryKey asked;
  std::memcpy(&asked, key, sizeof asked);
  const std::string id = win::FieldText(asked.szId);
  int index = -1;
  // The min keeps the pointer inside ids shorter than three chars; whether the id begins with
  // "CAT" is tested below, together with the number. "CAT12" gives 12, while "CAT", "CAT1x" and an
  // index past the last category give -1.
  const char* digits = id.c_str() + std::min<std::size_t>(id.size(), 3);
  const auto [end, error] = std::from_chars(digits, id.c_str() + id.size(), index);
  if (!id.starts_with("CAT") || error != std::errc() || end != id.c_str() + id.size() || *digits == '\0' ||
      index < 0 || index >= static_cast<int>(m_categories.size()))
    return -1;
  return index;
}

// The pointer leads into m_categories, so it must not be kept across a load that replaces the
// categories.
const StockCategory* CZylVandIndex::CategoryOf(const ZylCategoryKey& key) const {
  const int index = CategoryIndex(&key);
  return index < 0 ? nullptr : &m_categories[static_cast<std::size_t>(index)];
}

std::vector<std::string> CZylVandIndex::StocksOfList(int code) const {
  const auto found = m_lists.find(code);
  return found == m_lists.end() ? std::vector<std::string>{} : found->second;
}

int CZylVandIndex::OnInitResource() {
  return RegistZylWndTemplate(kSynchChartTemplateId, 0, kSynchChartViewTemplate, "窗口", "",
                              RUNTIME_CLASS(CZylSynchChartView), 0);
}

LONG CZylVandIndex::AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length,
                                       char** out) {
  if (code == kFillStockMenu) return FillStockMenu(wParam);
  if (code == kDefaultCategory) return DefaultCategory(buffer);
  if (code == kCategoryNameCode) return CategoryName(wParam, buffer, length);
  // length carries the group number for this code, not the size of the buffer.
  if (code == kFillCategoryMenu) return FillCategoryMenu(wParam, buffer, length);
  if (code == kChooseCategory) return ChooseCategory(wParam, lParam);
  // The range of category commands grows with the number loaded: three categories take up
  // kFirstCategoryCommand to kFirstCategoryCommand + 2. Without a buffer to take the key, such a
  // code goes on to the tests below.
  const bool categoryCode =
      code >= kFirstCategoryCommand && code < kFirstCategoryCommand + static_cast<int>(m_categories.size());
  if (categoryCode && buffer) return PickCategory(code, buffer);
  if (IsStockCommand(code)) return RecordStockCommand(code, wParam, lParam);
  return CZylRecordingResource::AnswerResourceData(code, wParam, lParam, buffer, length, out);
}

CMenu* CZylVandIndex::MenuOfCall(int code, WPARAM wParam, char*) {
  return code == kFillStockMenu || code == kFillSectorIndexMenu || code == kFillCategoryMenu
             ? reinterpret_cast<CMenu*>(wParam)
             : nullptr;
}

// Both parts are copied at fixed sizes, without looking at the count in the call, so the caller
// must supply a full request and, if wParam is set, kRequestStockItems entries.
std::vector<std::uint8_t> CZylVandIndex::RecordOfCall(int code, WPARAM wParam, LPARAM, const char* buffer) {
  if (!IsStockCommand(code) || !buffer) return {};
  std::vector<std::uint8_t> bytes(buffer, buffer + kStockRequestSize);
  if (const auto* items = reinterpret_cast<const std::uint8_t*>(wParam))
    bytes.insert(bytes.end(), items, items + kRequestStockItems * sizeof(STOCK_CODE_ENTRY));
  return bytes;
}

// Returns -1 when there is no menu to fill, which keeps that case apart from 0 items added.
LONG CZylVandIndex::FillStockMenu(WPARAM menu) {
  auto* submenu = reinterpret_cast<CMenu*>(menu);
  if (!submenu || !submenu->GetSafeHmenu()) return -1;
  LONG added = 0;
  for (const StockMenuItem& item : m_menu)
    if (submenu->AppendMenu(MF_STRING, static_cast<UINT_PTR>(item.code), item.name.c_str())) ++added;
  return added;
}

LONG CZylVandIndex::RecordStockCommand(int code, WPARAM entries, LPARAM count) {
  StockCommand command{code, {}};
  const auto* entry = reinterpret_cast<const STOCK_CODE_ENTRY*>(entries);
  const LPARAM kept = entry ? std::clamp<LPARAM>(count, 0, kMaxRecordedEntries) : 0;
  const auto list = m_lists.find(code);
  // A code counts as a list if it was loaded with one or stands in the menu. A menu item may have
  // no list yet; m_lists[code] below creates it with the first stock.
  const bool toList = list != m_lists.end() || std::ranges::any_of(m_menu, [&](const auto& item) { return item.code == code; });
  for (LPARAM i = 0; i < kept; ++i) {
    // Records are stepped through at the size of a STOCK_CODE_ENTRY, whichever of the two layouts
    // each one holds.
    const HandedStock stock = HandedStockOf(reinterpret_cast<const char*>(entry + i));
    command.entries.emplace_back(stock.code, stock.name);
    if (!toList || stock.code.empty()) continue;
    std::vector<std::string>& stocks = m_lists[code];
    // "SH" and "600000" join to "SH600000"; an entry without a market leaves the bare number. The
    // search that follows keeps a stock from being listed twice.
    const std::string ref = stock.market + stock.code;
    if (std::ranges::find(stocks, ref) == stocks.end()) stocks.push_back(ref);
  }
  m_commands.push_back(std::move(command));
  return 1;
}

LONG CZylVandIndex::DefaultCategory(char* key) const {
  if (!key || m_categories.empty()) return 0;
  const ZylCategoryKey first = KeyOf(0);
  std::memcpy(key, &first, sizeof first);
  return 1;
}

LONG CZylVandIndex::CategoryName(WPARAM key, char* buffer, int length) const {
  const int index = CategoryIndex(reinterpret_cast<const void*>(key));
  if (index < 0 || !buffer || length <= 0) return 0;
  // The name is held to kCategoryNameRoom even if the caller gives a larger length.
  win::CopyToField(buffer, static_cast<std::size_t>(std::min(length, kCategoryNameRoom)),
                   m_categories[static_cast<std::size_t>(index)].name);
  return 1;
}

// The command is built from the position among all categories, not within the group, so
// PickCategory can subtract it back. With groups 0, 1, 0 a call for group 0 adds offsets 0 and 2.
// A null or unknown current key leaves every item unchecked.
LONG CZylVandIndex::FillCategoryMenu(WPARAM menu, const char* current, int group) const {
  auto* popup = reinterpret_cast<CMenu*>(menu);
  if (!popup || !popup->GetSafeHmenu()) return -1;
  const int checked = CategoryIndex(current);
  LONG added = 0;
  for (std::size_t i = 0; i < m_categories.size(); ++i) {
    if (m_categories[i].group != group) continue;
    const UINT flags = MF_STRING | (static_cast<int>(i) == checked ? MF_CHECKED : MF_UNCHECKED);
    if (popup->AppendMenu(flags, static_cast<UINT_PTR>(kFirstCategoryCommand + static_cast<int>(i)),
                          m_categories[i].name.c_str()))
      ++added;
  }
  return added;
}

LONG CZylVandIndex::ChooseCategory(WPARAM current, LPARAM chosen) const {
  if (!chosen || m_categories.empty()) return 0;
  CMenu popup;
  if (!popup.CreatePopupMenu()) return 0;
  // Filling group by group puts the categories of one group next to each other, whatever their
  // order in the loaded text.
  for (int group = 0; group < kCategoryGroups; ++group) FillCategoryMenu(reinterpret_cast<WPARAM>(&popup), reinterpret_cast<const char*>(current), group);
  // The chooser opens over the caller's active window, or over a hidden one of its own.
  CWnd hidden;
  CWnd* owner = CWnd::FromHandle(::GetActiveWindow());
  if (!owner || !owner->GetSafeHwnd()) {
    if (!hidden.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 0, 0}, nullptr, 0)) return 0;
    owner = &hidden;
  }
  // TPM_RETURNCMD makes the call return the chosen command itself. It is 0 when the menu is
  // dismissed, and then chosen stays untouched.
  const int command = static_cast<int>(popup.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 0, 0, owner));
  if (hidden.GetSafeHwnd()) hidden.DestroyWindow();
  return command ? PickCategory(command, reinterpret_cast<char*>(chosen)) : 0;
}

// Serves both the popup's choice and a category command sent directly. The key must have room for
// a whole ZylCategoryKey, and it is written just when the code names a loaded category.
LONG CZylVandIndex::PickCategory(int code, char* key) const {
  const int index = code - kFirstCategoryCommand;
  if (!key || index < 0 || index >= static_cast<int>(m_categories.size())) return 0;
  const ZylCategoryKey picked = KeyOf(index);
  std::memcpy(key, &picked, sizeof picked);
  return 1;
}

}  // namespace vandcore
