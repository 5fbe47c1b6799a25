// The index module "ZylVandIndex" as far as the plug-ins ask it: a recording stand-in (RecordingResource.h:
// every call is recorded, and the answer table, when it has the code, answers instead of the table below).
//
// | code                | wParam                         | lParam          | result                          |
// |---------------------|--------------------------------|-----------------|---------------------------------|
// | 0x60000008          | CMenu*, an empty popup submenu | 1               | items added, -1 without a menu  |
// | 0x100000 - 0x1FFFFF | STOCK_CODE_ENTRY[] or 0        | count of them   | 1 (the command is recorded)     |
// | 0x60000021          | CMenu*, the custom sector menu | 0               | kUnscriptedResult; items only   |
// |                     |                                |                 | from a scripted answer          |
// | any other           | recorded                       |                 | kUnscriptedResult               |
//
// Code 0x60000008 appends the module's stock commands to the submenu: one item a command of the menu list,
// its id the command code.  The plug-in then hands the chosen command back with the stock codes it applies
// to, which are recorded with the command (Commands()); the workbench sends its index commands
// (0x131000-0x131FFF, 0x100030, 0x100031) and, without a chart module, the chart's, with no codes.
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

  const std::vector<StockCommand>& Commands() const { return m_commands; }
  void ClearCommands() { m_commands.clear(); }

  int OnInitResource() override;

 protected:
  LONG AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
  CMenu* MenuOfCall(int code, WPARAM wParam, char* buffer) override;

 private:
  LONG FillStockMenu(WPARAM menu);
  LONG RecordStockCommand(int code, WPARAM entries, LPARAM count);

  std::vector<StockMenuItem> m_menu;
  std::vector<StockCommand> m_commands;
};

}  // namespace vandcore
