#include "vandcore/ZylVandIndex.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "vandcore/SynchChartView.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "win/path.h"
#include "win/textfield.h"

namespace vandcore {
namespace {

// The menu items of the stand-in's stock submenu until a list is loaded.
std::vector<StockMenuItem> BuiltInMenu() {
  return {{0x100001, "我的自选股"}, {0x100002, "重点关注"}, {0x100003, "短线观察"}};
}

bool IsStockCommand(int code) { return code >= kFirstStockCommand && code <= kLastStockCommand; }

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "0x100001" or "1048577"; nullopt unless the whole text is a number of a stock command.
std::optional<int> CommandCode(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  int code = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !IsStockCommand(code))
    return std::nullopt;
  return code;
}

// One "<code>:<name>" line, or nullopt.
std::optional<StockMenuItem> MenuItemOfLine(std::string_view line) {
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

}  // namespace

IMPLEMENT_DYNCREATE(CZylVandIndex, CZylRecordingResource)

CZylVandIndex::CZylVandIndex() : CZylRecordingResource(kZylVandIndexName), m_menu(BuiltInMenu()) {}

int CZylVandIndex::LoadMenuList(const std::filesystem::path& file) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  return text ? LoadMenuText(*text) : 0;
}

int CZylVandIndex::LoadMenuText(std::string_view utf8) {
  std::vector<StockMenuItem> items = MenuItemsOfText(utf8);
  if (items.empty()) return 0;
  m_menu = std::move(items);
  return static_cast<int>(m_menu.size());
}

int CZylVandIndex::OnInitResource() {
  return RegistZylWndTemplate(kSynchChartTemplateId, 0, kSynchChartViewTemplate, "窗口", "",
                              RUNTIME_CLASS(CZylSynchChartView), 0);
}

LONG CZylVandIndex::AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length,
                                       char** out) {
  if (code == kFillStockMenu) return FillStockMenu(wParam);
  if (IsStockCommand(code)) return RecordStockCommand(code, wParam, lParam);
  return CZylRecordingResource::AnswerResourceData(code, wParam, lParam, buffer, length, out);
}

CMenu* CZylVandIndex::MenuOfCall(int code, WPARAM wParam, char*) {
  return code == kFillStockMenu || code == kFillSectorIndexMenu ? reinterpret_cast<CMenu*>(wParam) : nullptr;
}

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
  for (LPARAM i = 0; i < kept; ++i)
    command.entries.emplace_back(win::FieldText(entry[i].szCode), win::FieldText(entry[i].szName));
  m_commands.push_back(std::move(command));
  return 1;
}

}  // namespace vandcore
