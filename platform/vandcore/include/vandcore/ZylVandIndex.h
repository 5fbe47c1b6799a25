// The index module "ZylVandIndex" as far as the plug-ins ask it: a recording stand-in (RecordingResource.h:
// every call is recorded, and the answer table, when it has the code, answers instead of the table below).
//
// | code                | wParam                         | lParam          | result                          |
// |---------------------|--------------------------------|-----------------|---------------------------------|
// | 0x60000008          | CMenu*, an empty popup submenu | 1               | items added, -1 without a menu  |
// | 0x1001DC            | 0; buffer: ZylCategoryKey out  | 0               | 1: the default category, 0 none |
// | 0x60000001          | const ZylCategoryKey*          | 0; buffer: 256  | 1: the name (GBK), 0 unknown    |
// | 0x60000009          | CMenu*, a popup; length: group | ignored         | items added, -1 without a menu  |
// | 0x6000000C          | const ZylCategoryKey* current  | ZylCategoryKey* | 1: chosen into lParam, 0 none   |
// | category codes      | the caller's work area         | 0; buffer: key  | 1: the key is the category's    |
// | 0x100000 - 0x1FFFFF | STOCK_CODE_ENTRY[], ZylAdded-  | count of them   | 1 (the command is recorded)     |
// |                     | Stock[] or 0                   |                 |                                 |
// | 0x60000021          | CMenu*, the custom sector menu | 0               | kUnscriptedResult; items only   |
// |                     |                                |                 | from a scripted answer          |
// | any other           | recorded                       |                 | kUnscriptedResult               |
//
// Code 0x60000008 appends the module's stock commands to the submenu: one item a command of the menu list,
// its id the command code.  The plug-in then hands the chosen command back with the stock codes it applies
// to, which are recorded with the command (Commands()); the workbench sends its index commands
// (0x131000-0x131FFF, 0x100030, 0x100031) and, without a chart module, the chart's, with no codes.
//
// Categories (kCategoryFixture, UTF-8 lines "category <group> <name>: <market><number> ..."): three groups, 0
// basic, 1 system, 2 the user's own.  A category's key (ZylCategoryKey) names it by its identifier "CAT<n>" and
// a value n + 1 (0: no category; the category block of "ZylVandData" writes the name over it, so a key is
// found by its identifier); its menu item code is kFirstCategoryCommand + n.  0x1001DC gives the first
// category's key; 0x60000009 appends the group's categories to a popup (the current one checked); 0x6000000C
// offers every category in a popup menu and writes the chosen one's key (0 when the menu is closed without a
// choice); a category code with a key buffer writes that category's key.  "ZylVandData" (code 0x10000002) asks
// CategoryStocks for the stocks of the key in its category block.
//
// The user's stock lists are the menu list's items: a "list <code> <name>: <market><number> ..." line of the
// category fixture adds one with its stocks (the lines replace the menu list when the fixture has any), and a
// stock command of a list's code adds the stocks it is handed to that list (once each).  A command's records are
// STOCK_CODE_ENTRY (code at 0, name at 8) or ZylAddedStock (market text at 0, code at 8, name at 72); a record
// whose first bytes are two capital letters and a NUL is the latter.
//
// The menu list is a UTF-8 text, one "<code>:<name>" a line, the code a command code in hexadecimal ("0x100001")
// or decimal; blank lines and lines starting with '#' are skipped.  Until one is loaded, a built-in list serves.
//
// At OnInitResource the module registers the window template "CZylSynchChartView" (SynchChartView.h), the
// chart view the conversation window's commentary pane hosts.
//
// Threads: the host's user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "vandcore/RecordingResource.h"

namespace vandcore {

inline constexpr char kZylVandIndexName[] = "ZylVandIndex";
constexpr int kZylVandIndexId = 1002;
constexpr int kFillStockMenu = 0x60000008;
constexpr int kFillSectorIndexMenu = 0x60000021;
constexpr int kDefaultCategory = 0x1001DC;
constexpr int kCategoryNameCode = 0x60000001;
constexpr int kFillCategoryMenu = 0x60000009;
constexpr int kChooseCategory = 0x6000000C;
constexpr int kFirstCategoryCommand = 0x101000;
constexpr int kMaxCategories = 0x800;
constexpr int kCategoryGroups = 3;
constexpr int kCategoryNameRoom = 256;
inline constexpr char kCategoryFixture[] = "categories.txt";
constexpr int kFirstStockCommand = 0x100000;
constexpr int kLastStockCommand = 0x1FFFFF;
// The most entries a recorded command keeps; a larger count is cut to it.
constexpr int kMaxRecordedEntries = 4096;

// One security handed with a stock command: zero-filled, both texts NUL-terminated and cut to their fields.
struct STOCK_CODE_ENTRY {
  char szCode[8];
  char szName[112];
};
static_assert(sizeof(STOCK_CODE_ENTRY) == 120);
static_assert(offsetof(STOCK_CODE_ENTRY, szName) == 8);

// The 32 bytes that name a category.
struct ZylCategoryKey {
  char szId[16];       // "CAT<n>"
  std::int32_t nValue;  // n + 1; 0: no category
  char reserved20[12];
};
static_assert(sizeof(ZylCategoryKey) == 32);
static_assert(offsetof(ZylCategoryKey, nValue) == 16);

// A stock handed to a list by the trading windows ("加入自选"): zero-filled texts.
struct ZylAddedStock {
  char szMarket[8];  // "SH", "SZ", "PT", ...
  char szCode[64];   // +8
  char szName[48];   // +72, GBK
};
static_assert(sizeof(ZylAddedStock) == 120);
static_assert(offsetof(ZylAddedStock, szCode) == 8 && offsetof(ZylAddedStock, szName) == 72);

struct StockCategory {
  int group = 0;
  std::string name;                 // GBK
  std::vector<std::string> stocks;  // "SH600000"
};

struct StockMenuItem {
  int code;
  std::string name;  // GBK
};

// A stock command as it came: its code and the securities (code, name; GBK) it was given.
struct StockCommand {
  int code;
  std::vector<std::pair<std::string, std::string>> entries;
};

class CZylVandIndex : public CZylRecordingResource {
  DECLARE_DYNCREATE(CZylVandIndex)

 public:
  CZylVandIndex();

  // Replaces the menu list by the file's; returns how many items it holds.  A file that can't be read, or
  // holds no valid line, leaves the list as it was and answers 0; invalid lines are skipped.
  int LoadMenuList(const std::filesystem::path& file);
  // The same from the text (UTF-8).
  int LoadMenuText(std::string_view utf8);
  const std::vector<StockMenuItem>& GetMenuList() const { return m_menu; }

  // Replaces the categories (and, when the text has list lines, the user's stock lists) by the file's; returns
  // how many categories and lists it took.  A file that can't be read, or holds no valid line, changes nothing
  // and answers 0; invalid lines are skipped.
  int LoadCategories(const std::filesystem::path& file);
  int LoadCategoryText(std::string_view utf8);
  const std::vector<StockCategory>& GetCategories() const { return m_categories; }
  // The stocks ("SH600000") of the category the key names, with its name; null for no or an unknown category.
  const StockCategory* CategoryOf(const ZylCategoryKey& key) const;
  // The stocks ("SH600000", or the bare code when it came without a market) of the user's list with the code.
  std::vector<std::string> StocksOfList(int code) const;

  const std::vector<StockCommand>& Commands() const { return m_commands; }
  void ClearCommands() { m_commands.clear(); }

  int OnInitResource() override;

 protected:
  LONG AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
  CMenu* MenuOfCall(int code, WPARAM wParam, char* buffer) override;

 private:
  LONG FillStockMenu(WPARAM menu);
  LONG RecordStockCommand(int code, WPARAM entries, LPARAM count);
  LONG DefaultCategory(char* key) const;
  LONG CategoryName(WPARAM key, char* buffer, int length) const;
  LONG FillCategoryMenu(WPARAM menu, const char* current, int group) const;
  LONG ChooseCategory(WPARAM current, LPARAM chosen) const;
  LONG PickCategory(int code, char* key) const;
  // The index of the category the key names, -1 for none.
  int CategoryIndex(const void* key) const;

  std::vector<StockMenuItem> m_menu;
  std::vector<StockCategory> m_categories;
  std::map<int, std::vector<std::string>> m_lists;  // the stocks of the user's lists, by list code
  std::vector<StockCommand> m_commands;
};

}  // namespace vandcore
