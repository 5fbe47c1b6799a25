// The information service's outside input: an answer (the input's first arrival, XML) read as category
// definitions, code pairs, index records, list records and an information, and a server index file (the second arrival).  Text fields end
// in their field; an index file gives 1 to 99 entries it holds, or none.
#include <string>

#include "core/InfoAnswers.h"
#include "zylfc/QorNode.h"
#include "zyltest/FuzzSupport.h"

namespace {

template <class Record, class Read>
void ReadEvery(CQorNode& answer, const char* path, Read read) {
  CNodeList elements;
  answer.SelectNodes(path, &elements);
  for (int i = 0; i < elements.GetCount(); ++i) {
    Record record{};
    read(*elements.GetAt(i), record);
  }
}

void ReadAnswer(std::string_view xml) {
  CQorNode answer;
  if (!answer.LoadXML(CString(std::string(xml).c_str()))) return;
  ReadEvery<sifterra::tagSortDef>(answer, "SortDefs/SortDef", sifterra::ReadSortDef);
  ReadEvery<sifterra::InfoCodePair>(answer, "InfoIndexs/Idx", sifterra::ReadInfoCodePair);
  ReadEvery<sifterra::tagInfoListItem>(answer, "InfoIndexs/Idx", [](const CQorNode& element, auto& item) {
    sifterra::ReadInfoListItem(element, item);
    zyltest::FuzzRequire(item.Index.Title[63] == '\0' && item.InfoID[31] == '\0' && item.Status[9] == '\0',
                         "titles, ids and status texts end in their fields");
    return nullptr;
  });
  ReadEvery<sifterra::tagInfoListItem>(answer, "Infos/Info", [](const CQorNode& element, auto& item) {
    sifterra::ReadInfoListEntry(element, item);
    zyltest::FuzzRequire(item.Index.Title[63] == '\0' && item.Index.Kind[17] == '\0' && item.Status[9] == '\0',
                         "list titles, kinds and status texts end in their fields");
    return nullptr;
  });
  ReadEvery<sifterra::tagInfoIndex>(answer, "Info", [](const CQorNode& element, auto& record) {
    std::string objects, subjects;
    sifterra::ReadInfoDetail(element, record, objects, subjects);
    zyltest::FuzzRequire(record.Title[63] == '\0' && record.Source[17] == '\0', "an information's texts end in "
                         "their fields");
    return nullptr;
  });
}

void ReadIndexFile(std::string_view bytes) {
  const std::size_t entries = sifterra::ReadServerIndexEntries(bytes).size();
  zyltest::FuzzRequire(entries <= 99 && (entries == 0 || 4 + 80 * entries <= bytes.size()),
                       "an index file holds its entries");
}

}  // namespace

ZYL_FUZZ_TARGET(sifterra_info_answer)(const std::uint8_t* data, std::size_t size) {
  int arrival = 0;
  zyltest::ForEachFuzzArrival({data, size}, [&](zyltest::FuzzBytes bytes) {
    if (arrival == 0) ReadAnswer(zyltest::FuzzText(bytes));
    if (arrival == 1) ReadIndexFile(zyltest::FuzzText(bytes));
    ++arrival;
  });
  return 0;
}
