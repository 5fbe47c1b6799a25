// The answers that bring a conversation's offline messages, read as the received pane reads them: the
// relay's offline list (command 514) and the server's answers of the offline-file chain.  Every record is
// the peer's and no more records come back than the text has rows; ids are never empty and file ids are
// lower case; a file's stamp is a real date and time or none.
#include <string_view>

#include "conversation/OfflineMessages.h"
#include "zylfc/QorNode.h"
#include "zyltest/FuzzSupport.h"

namespace {

// Lower case as the program lower-cases GBK texts: the bytes of double-byte characters stay as they are.
bool IsLowerCase(const CString& text) {
  CString lowered = text;
  return lowered.MakeLower() == text;
}

}  // namespace

ZYL_FUZZ_TARGET(offline_answers)(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zyltest::FuzzText({data, size});
  if (const auto records = murmelo::ReadOfflineMessages(CString(text))) {
    zyltest::FuzzRequire(records->size() <= zyltest::CountOccurrences(text, "OutLineInfo"),
                         "one record at most per row");
    for (const MSG_RECORD& record : *records) zyltest::FuzzRequire(record.nMine == 0, "the peer's records");
  }
  CQorNode answer;
  if (!answer.LoadXML(CString(text))) return 0;
  for (const CString& id : murmelo::ReadInfoIds(answer)) zyltest::FuzzRequire(!id.IsEmpty(), "no empty item id");
  if (const auto files = murmelo::ReadOfflineFileIds(answer))
    for (const CString& id : *files) zyltest::FuzzRequire(!id.IsEmpty() && IsLowerCase(id), "lower-case file ids");
  if (const auto file = murmelo::ReadOfflineFile(answer)) {
    zyltest::FuzzRequire(!file->strId.IsEmpty(), "a file has its id");
    zyltest::FuzzRequire(file->nDate == -1 || (file->nDate >= 19700101 && file->nTime >= 0 && file->nTime <= 235959),
                         "a stamp of a real date or none");
  }
  return 0;
}
