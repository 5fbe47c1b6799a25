// ExportToExcel of 20,000 lines of 11 columns beside libxlsxwriter writing the same cells directly, in the same
// run: the cost of the splitting, the text conversion and the checks over the library's own.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/ExportToExcel.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr int kLines = 20000;
constexpr int kColumns = 11;
// Names and types pair up by position, 11 each to match kColumns; the last two columns are the
// numeric ones that Cell fills with digits.
constexpr char kNames[] = "编号;帐号;性别;身份;省份;城市;类型;状态;组;等级;备注";
constexpr char kTypes[] = "TEXT;TEXT;TEXT;TEXT;TEXT;TEXT;TEXT;TEXT;TEXT;int;double";

std::string Cell(int line, int column) {
  if (column == 9) return std::to_string(line % 100);
  if (column == 10) return std::to_string(line) + ".5";
  return "user" + std::to_string(line) + "-" + std::to_string(column);
}

std::string Rows() {
  std::string rows;
  for (int line = 0; line < kLines; ++line) {
    for (int column = 0; column < kColumns; ++column) rows += Cell(line, column) + "\t";
    // Turns the tab after the last cell into the line end, so a line has 10 tabs and no empty
    // twelfth cell.
    rows.back() = '\n';
  }
  return rows;
}

void BM_ExportToExcel(benchmark::State& state) {
  zyltest::TempFolder folder("workroom-export-bench");
  const std::string path = (folder.Path() / "users.xlsx").string();
  // Built before the timed loop, so making the input does not count.
  const std::string rows = Rows();
  for (auto _ : state) benchmark::DoNotOptimize(ExportToExcel(rows.c_str(), "用户", kNames, kTypes, path.c_str()));
  // Counts lines, not cells, in both benchmarks, which keeps their rates comparable.
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ExportToExcel)->Unit(benchmark::kMillisecond);

void BM_LibraryDirectly(benchmark::State& state) {
  zyltest::TempFolder folder("workroom-export-bench");
  const std::string path = (folder.Path() / "users.xlsx").string();
  // The cells are already split here, leaving only the number conversion and the library's work in
  // the timed loop.
  std::vector<std::vector<std::string>> cells(kLines, std::vector<std::string>(kColumns));
  for (int line = 0; line < kLines; ++line)
    for (int column = 0; column < kColumns; ++column) cells[line][column] = Cell(line, column);
  const char* names[kColumns] = {"编号", "帐号", "性别", "身份", "省份", "城市", "类型", "状态", "组", "等级", "备注"};
  for (auto _ : state) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "用户");
    for (int column = 0; column < kColumns; ++column) worksheet_write_string(sheet, 0, column, names[column], nullptr);
    for (int line = 0; line < kLines; ++line)
      for (int column = 0; column < kColumns; ++column) {
        const std::string& cell = cells[line][column];
        // Matches the int and double entries of kTypes; data rows start at 1 because row 0 holds
        // the names.
        if (column >= 9)
          worksheet_write_number(sheet, line + 1, column, std::stod(cell), nullptr);
        else
          worksheet_write_string(sheet, line + 1, column, cell.c_str(), nullptr);
      }
    // Closing writes the file and frees the workbook, so it belongs in the measured time, and each
    // iteration needs a new workbook.
    benchmark::DoNotOptimize(workbook_close(workbook));
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LibraryDirectly)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
