#include "publish/MarqueeRecords.h"

#include <cctype>
#include <string_view>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "zylfc/QorNode.h"

namespace tickerra {
namespace {

constexpr char kMarqueeType[] = "走马灯";
constexpr char kDataSetName[] = "NewDataSet";
constexpr char kRowName[] = "OutLineInfo";

// "YYYY-MM-DD?hh:mm:ss": where each digit goes, and the separators between.
constexpr std::string_view kTimePattern = "dddd-dd-dd?dd:dd:dd";

int TwoDigits(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

bool MatchesTimePattern(std::string_view text) {
  if (text.size() < kTimePattern.size()) return false;
  for (std::size_t i = 0; i < kTimePattern.size(); ++i) {
    const char expected = kTimePattern[i];
    const char found = text[i];
    if (expected == 'd' ? !std::isdigit(static_cast<unsigned char>(found))
                        : expected == '?' ? found != 'T' && found != ' ' : found != expected)
      return false;
  }
  return true;
}

bool IsFraction(std::string_view rest) {
  if (rest.empty()) return true;
  if (rest.size() < 2 || rest[0] != '.') return false;
  for (char c : rest.substr(1))
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool InRange(std::string_view text) {
  const int month = TwoDigits(text, 5), day = TwoDigits(text, 8);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && TwoDigits(text, 11) < 24 &&
         TwoDigits(text, 14) < 60 && TwoDigits(text, 17) < 60;
}

CQorNode* FindDataSet(CQorNode& root) {
  if (root.GetName() == kDataSetName) return &root;
  CQorNode* dataSet = nullptr;
  return root.SelectSingleNode(kDataSetName, &dataSet) ? dataSet : nullptr;
}

}  // namespace

CString MakeMarqueeXml(const MarqueeDocument& document) {
  CQorNode business("Business");
  CString title;
  title.Format("%d", document.displayKind);
  business.AddNode("SubOperation", kMarqueeType);
  business.AddNode("UserID", document.userId);
  business.AddNode("UserName", document.userName);
  business.AddNode("CheckUserID");
  business.AddNode("ReciverID");
  business.AddNode("ReciverGroupID", document.groupList);
  business.AddNode("ReciverGroupName");
  business.AddNode("ChildSortID");
  business.AddNode("Title", title);
  business.AddNode("InfoDtID");
  business.AddNode("ExpBegTime", document.beginTime);
  business.AddNode("ExpEndTime", document.endTime);
  business.AddMultiLevelNode("Info/ShortContent", CZylQorQQBaseFunction::ChangeToXML(document.text));
  business.AddMultiLevelNode("Info/Time", document.time);
  return business.ConvertToXML();
}

bool GroupListContains(const CString& groupList, const CString& groupId) {
  if (groupId.IsEmpty()) return false;
  const std::string_view list(groupList.GetString(), groupList.GetLength());
  const std::string_view id(groupId.GetString(), groupId.GetLength());
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == id) return true;
    start = end + 1;
  }
  return false;
}

std::optional<std::vector<OutlineRow>> ReadOutlineAnswer(const CString& text) {
  if (text.GetLength() <= kMinAnswerChars) return std::nullopt;
  CQorNode root;
  if (!root.LoadXML(text)) return std::nullopt;
  CQorNode* dataSet = FindDataSet(root);
  if (!dataSet) return std::nullopt;
  CNodeList found;
  dataSet->SelectNodes(kRowName, &found);
  std::vector<OutlineRow> rows;
  for (int i = 0; i < found.GetCount(); ++i) {
    const CQorNode* row = found.GetAt(i);
    rows.push_back({row->GetValue("UserID"), row->GetValue("Content"), row->GetValue("InputTime"),
                    row->GetValue("Title")});
  }
  return rows;
}

CString NormaliseInputTime(const CString& inputTime) {
  const std::string_view text(inputTime.GetString(), inputTime.GetLength());
  if (!MatchesTimePattern(text) || !IsFraction(text.substr(kTimePattern.size())) || !InRange(text)) return {};
  CString normalised(text.substr(0, kTimePattern.size()));
  normalised.SetAt(10, ' ');
  return normalised + ".000";
}

}  // namespace tickerra
