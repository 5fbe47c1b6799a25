// Answers of the workroom's server as the module reads them beyond the XML reader: the workroom record of a
// log-in answer, the page count of a listing's total, a user's birthday and capital fields.  Whatever the
// answer, nothing crashes, every record text ends within its field, and the values stay within their bounds.
#include <cstring>

#include "core/WorkroomAnswers.h"
#include "zylfc/QorNode.h"
#include "zyltest/FuzzSupport.h"

namespace {

template <std::size_t N>
bool EndsInField(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CQorNode answer;
  if (!answer.LoadXML(CString(zyltest::FuzzText({data, size})))) return 0;
  CQorNode* workroom = nullptr;
  if (answer.SelectSingleNode("Workroom", &workroom) && workroom) {
    const tagWorkroomRecord record = atelion::WorkroomRecordOf("001001W00001", *workroom);
    zyltest::FuzzRequire(EndsInField(record.Name) && EndsInField(record.GroupID) && EndsInField(record.TableName) &&
                             EndsInField(record.AdminUserID),
                         "every text ends within its field");
    zyltest::FuzzRequire(record.AllowJoin == 0 || record.AllowJoin == 1, "a flag is 0 or 1");
  }
  zyltest::FuzzRequire(atelion::PageCountOf(answer.GetValue("Page/Total"), 100) >= 0, "no negative page count");
  if (const std::optional<SYSTEMTIME> date = atelion::DateOf(answer.GetValue("User/Birthday")))
    zyltest::FuzzRequire(date->wMonth >= 1 && date->wMonth <= 12 && date->wDay >= 1 && date->wDay <= 31, "a real date");
  atelion::CapitalOf(answer.GetValue("User/TrustCapital"));
  return 0;
}
