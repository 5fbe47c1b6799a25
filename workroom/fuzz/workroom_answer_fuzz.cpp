// Answers of the workroom's server as the module reads them beyond the XML reader: the workroom record of a
// log-in answer, the page count of a listing's total, a user's birthday and capital fields, the rows of the
// information and operation rights, the join applications, the settings' icon; and the same bytes as a stored update check list.  Whatever the answer, nothing crashes, every record text ends within its
// field, and the values stay within their bounds.
#include <cstring>

#include "core/WorkroomAnswers.h"
#include "files/CheckList.h"
#include "info/InfoRightDlg.h"
#include "join/JoinWorkroomItem.h"
#include "rights/OpRightDlg.h"
#include "rights/RightsRows.h"
#include "settings/SettingsText.h"
#include "zylfc/QorNode.h"
#include "zyltest/FuzzSupport.h"

namespace {

template <std::size_t N>
bool EndsInField(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

// Every row of the list: its flags are rights of the table, never a row's marks; its RightID reads as a number.
void ReadRights(CQorNode& answer, LPCSTR rows, std::span<const atelion::RightFlag> flags) {
  DWORD all = 0;
  for (const atelion::RightFlag& flag : flags) all |= flag.bit;
  CNodeList list;
  answer.SelectNodes(rows, &list);
  for (POSITION position = list.GetHeadPosition(); position;) {
    const CQorNode& row = *list.GetNext(position);
    zyltest::FuzzRequire((atelion::FlagsOf(row, flags) & ~all) == 0, "only the table's flags");
    atelion::RightIdOf(row.GetValue("RightID"));
  }
}

// Every join row: its texts end within their fields and its stamps are unset or real.
void ReadJoinRows(CQorNode& answer) {
  CNodeList rows;
  answer.SelectNodes("JoinWorkrooms/JoinWorkroom", &rows);
  for (POSITION position = rows.GetHeadPosition(); position;) {
    const tagJoinWorkroomItem item = atelion::JoinItemOf(*rows.GetNext(position));
    zyltest::FuzzRequire(EndsInField(item.UserID) && EndsInField(item.Op) && EndsInField(item.Answer) &&
                             EndsInField(item.Remark) && EndsInField(item.UserBelong),
                         "every join text ends within its field");
    for (const tagJoinStamp& stamp : {item.Time, item.ReplyTime})
      zyltest::FuzzRequire(!atelion::IsStampSet(stamp) || (stamp.Month >= 1 && stamp.Month <= 12 && stamp.Hour < 24),
                           "a stamp is unset or real");
    zyltest::FuzzRequire(item.State >= atelion::kJoinPending && item.State <= atelion::kJoinAccepted, "a known state");
  }
}

}  // namespace

ZYL_FUZZ_TARGET(workroom_answer)(const std::uint8_t* data, std::size_t size) {
  for (const CString& name : atelion::ReadCheckList(zyltest::FuzzText({data, size})))
    zyltest::FuzzRequire(name.Find('\0') < 0, "a name holds no zero byte");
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
  ReadJoinRows(answer);
  const CString icon = answer.GetValue("Workroom/Icon");
  if (const std::optional<std::string> bytes = atelion::IconBytesOf(std::string_view(icon, icon.GetLength())))
    zyltest::FuzzRequire(bytes->size() * 2 == static_cast<std::size_t>(icon.GetLength()), "a byte per digit pair");
  ReadRights(answer, "InfoRights/InfoRight", CInfoRightDlg::Rights());
  ReadRights(answer, "OpRights/OpRight", COpRightDlg::Rights());
  return 0;
}
