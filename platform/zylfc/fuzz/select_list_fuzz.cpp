// Column tables as saved data gives them back (raw 96-byte definitions) over rows of any bytes: every cell,
// every sort, the clipboard text and a painting of the list stay inside the rows, and a sort shows each
// record on exactly one line.  Input: the number of definitions (first byte, up to 16), the row size (second
// byte + 1), the definitions, then the rows.
#include <cstdint>
#include <string_view>
#include <vector>

#include "win/gdi.h"
#include "zylfc/ZylSelectList.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr std::size_t kMaxHeads = 16;
constexpr std::size_t kMaxListRows = 64;

bool EachRecordOnOneLine(const CZylSelectList& list) {
  std::vector<int> seen(static_cast<std::size_t>(list.GetItemCount()), 0);
  for (int line = 0; line < list.GetLineCount(); ++line) {
    const int record = list.GetDataBufferRecord(line);
    if (record < 0 || record >= list.GetItemCount() || seen[static_cast<std::size_t>(record)]++) return false;
  }
  return true;
}

}  // namespace

ZYL_FUZZ_TARGET(select_list)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  if (input.size() < 2) return 0;
  const std::size_t headCount = static_cast<unsigned char>(input[0]) % (kMaxHeads + 1);
  const int rowSize = static_cast<unsigned char>(input[1]) + 1;
  const std::string_view rest = input.substr(2);
  if (rest.size() < headCount * sizeof(ZylLISTCTRL_HEAD)) return 0;
  std::vector<ZylLISTCTRL_HEAD> heads(headCount);
  if (headCount > 0) std::memcpy(heads.data(), rest.data(), headCount * sizeof(ZylLISTCTRL_HEAD));
  const std::string_view rowBytes = rest.substr(headCount * sizeof(ZylLISTCTRL_HEAD));
  const int rows = static_cast<int>(std::min(rowBytes.size() / static_cast<std::size_t>(rowSize), kMaxListRows));

  CZylSelectList list;
  zyltest::FuzzRequire(list.CreateEx(0, nullptr, "list", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 200), nullptr, 0),
                       "the list window is made");
  zyltest::FuzzRequire(list.SetHeadDef(heads.data(), static_cast<int>(headCount), rowSize), "any table is taken");
  zyltest::FuzzRequire(list.SetListData(rowBytes.data(), rows), "rows of the row size are taken");
  list.EnableCheck(TRUE);
  list.SetListItemOrder(TRUE, 20);
  for (int col = 0; col < list.GetDisplayColumnCount(); ++col) {
    for (int line = 0; line < list.GetLineCount(); ++line) list.GetCellText(col, line);
    for (const BOOL ascending : {TRUE, FALSE}) {
      list.SortByColumn(col, ascending);
      zyltest::FuzzRequire(EachRecordOnOneLine(list), "a sort shows each record on one line");
    }
    list.OnSetListColWidthToMaxItemWidth(col);
  }
  list.GetLinesText(0, list.GetLineCount() - 1);
  zyltest::FuzzRequire(win::RenderWindow(list).has_value(), "the list paints");
  return 0;
}
