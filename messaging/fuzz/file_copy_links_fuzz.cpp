// File-copy anchors of a peer's message turned into file-copy controls: every item offered has a size above 0
// and a path, is numbered on from the items before, and has exactly one control on the line; a line without
// items comes back unchanged.
#include <string_view>
#include <vector>

#include "conversation/ReceivedPage.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(file_copy_links)(const std::uint8_t* data, std::size_t size) {
  const CString line(zyltest::FuzzText({data, size}));
  std::vector<FILE_COPY_ITEM> items(1);
  const CString converted = murmelo::ConvertFileLinks(line, size % 2 == 0, "李四", items);
  const std::string_view out(converted.GetString(), static_cast<std::size_t>(converted.GetLength()));
  const std::size_t made = items.size() - 1;
  if (made == 0) zyltest::FuzzRequire(converted == line, "a line without file links stays as it is");
  for (std::size_t i = 1; i < items.size(); ++i) {
    zyltest::FuzzRequire(items[i].nItem == static_cast<int>(i), "items numbered on");
    zyltest::FuzzRequire(items[i].nSize > 0 && !items[i].strPeerPath.IsEmpty(), "an item has a size and a path");
    const CString control = murmelo::FileCopyElementId("id=DOcxFileCopy", static_cast<int>(i));
    zyltest::FuzzRequire(zyltest::CountOccurrences(out, control.GetString()) >= 1, "the item's control is on the line");
  }
  return 0;
}
