/*
 * Turns the elements of an answer into records by walking tables of field readers. Each table row
 * names an element, the failure text for its absence and a small function that stores its text;
 * ReadFields runs the rows in order and the public Read functions choose the table that fits the
 * element. Values go straight into the caller's record, so a failure leaves the fields before the
 * missing one already written. Table order matters where a reader looks at what an earlier row
 * stored. No state survives a call.
 */
#include "core/InfoAnswers.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"

namespace sifterra {

namespace {

constexpr char kTitleEnd[] = "||||";
// Shared by the CodeType, SubType and OnK rows, so this text alone does not tell which of them was
// missing. kNoTime is shared by the two time rows in the same way.
constexpr char kNoType[] = "无法获取信息类型节点！";
constexpr char kNoTime[] = "无法获取信息时间节点！";

// A field reader: the element's text into the record.
template <class Record>
struct FieldReader {
  const char* element;
  const char* missing;
  // A plain function pointer: the lambdas in the tables must not capture anything, which also lets
  // the tables be constexpr.
  void (*read)(Record& record, const std::string& text);
};

// Reads every field in order; the first one missing stops with its text.
template <class Record, std::size_t N>
const char* ReadFields(const CQorNode& element, Record& record, const FieldReader<Record> (&fields)[N]) {
  // The first missing element in table order decides the failure text, and the rows after it are
  // not read at all.
  for (const FieldReader<Record>& field : fields) {
    CString text;
    if (!element.GetValue(field.element, text)) return field.missing;
    field.read(record, std::string(text.GetString()));
  }
  return nullptr;
}

// Reads leading digits and ignores the rest: "12abc" gives 12, and a text without a number gives
// 0. A malformed number is therefore no failure here; a missing element is.
int Number(const std::string& text) { return std::atoi(text.c_str()); }

constexpr FieldReader<tagSortDef> kSortDefFields[] = {
    {"ID", "无法获取信息分类ID节点！", [](tagSortDef& d, const std::string& t) { d.ID = Number(t); }},
    {"Name", "无法获取信息分类名称节点！", [](tagSortDef& d, const std::string& t) { win::CopyToField(d.Name, t); }},
    {"Type", "无法获取信息子类节点！", [](tagSortDef& d, const std::string& t) { win::CopyToField(d.Type, t); }},
    {"ParentID", "无法获取信息分类代码节点！", [](tagSortDef& d, const std::string& t) { d.ParentID = Number(t); }},
    {"ExportFlag", "无法获取信息导出标志节点！",
     [](tagSortDef& d, const std::string& t) { d.ExportFlag = Number(t); }},
};

constexpr FieldReader<InfoCodePair> kCodePairFields[] = {
    {"CodeType", kNoType, [](InfoCodePair& p, const std::string& t) { win::CopyToField(p.CodeType, t); }},
    {"Code", "无法获取信息代码节点！", [](InfoCodePair& p, const std::string& t) { win::CopyToField(p.Code, t); }},
};

// Offset has to stand before Length, because the Length reader tests both values. OnK becomes 1
// for a text that begins with a capital T, such as "Tr", and 0 for everything else, the empty text
// included.
constexpr FieldReader<tagInfoListItem> kListItemFields[] = {
    {"ID", "无法获取信息索引id节点！", [](tagInfoListItem& r, const std::string& t) { r.Index.ID = Number(t); }},
    {"InfoID", "无法获取信息分类代码节点！", [](tagInfoListItem& r, const std::string& t) { SetInfoId(r, t); }},
    {"SubType", kNoType,
     [](tagInfoListItem& r, const std::string& t) {
       // One element fills two fields: "12" gives SubType 12 and the Type text "12". The cast
       // keeps the low 16 bits, so 65537 would be stored as 1.
       r.Index.SubType = static_cast<std::uint16_t>(Number(t));
       win::CopyToField(r.Index.Type, t);
     }},
    {"Reserved", "无法获取信息门类节点！",
     [](tagInfoListItem& r, const std::string& t) { win::CopyToField(r.Index.Kind, t); }},
    {"OnK", kNoType,
     [](tagInfoListItem& r, const std::string& t) { r.Index.OnK = !t.empty() && t[0] == 'T' ? 1 : 0; }},
    {"CodeType", kNoType, [](tagInfoListItem& r, const std::string& t) { win::CopyToField(r.CodeType, t); }},
    {"Code", "无法获取信息代码节点！", [](tagInfoListItem& r, const std::string& t) { win::CopyToField(r.Code, t); }},
    {"Title", "无法获取信息标题节点！",
     [](tagInfoListItem& r, const std::string& t) { win::CopyToField(r.Index.Title, t); }},
    {"Offset", "无法获取信息偏移量节点！", [](tagInfoListItem& r, const std::string& t) { r.Index.Offset = Number(t); }},
    {"Length", "无法获取信息短语长度节点！",
     [](tagInfoListItem& r, const std::string& t) {
       r.Index.Length = Number(t);
       // Offset 0 with length 0 is stored as offset -1, which keeps it apart from a real position
       // at the start: offset 0 with length 5 stays 0.
       if (r.Index.Offset == 0 && r.Index.Length == 0) r.Index.Offset = -1;
     }},
    {"LinkTime", kNoTime,
     [](tagInfoListItem& r, const std::string& t) { ReadPackedStamp(t, r.Index.ChangeDate, r.Index.ChangeTime); }},
    {"InputTime", kNoTime,
     [](tagInfoListItem& r, const std::string& t) { ReadPackedStamp(t, r.Index.InputDate, r.Index.InputTime); }},
    {"Status", "无法获取信息状态节点！", [](tagInfoListItem& r, const std::string& t) { win::CopyToField(r.Status, t); }},
};

constexpr char kNoKind[] = "无法获取信息门类节点！";
constexpr char kNoClass[] = "无法获取信息分类节点！";
constexpr char kNoTitle[] = "无法获取信息标题节点！";

// Takes the index record rather than the list item, so that the list entry and the detail table
// can share it; ReadType does the same.
void ReadKind(tagInfoIndex& r, const std::string& t) { win::CopyToField(r.Kind, t); }
void ReadType(tagInfoIndex& r, const std::string& t) { win::CopyToField(r.Type, t); }

// The list query names its elements differently from the index query: Reserved holds the subtype
// number here, while in kListItemFields it holds the Kind text. Kind and Type have elements of
// their own.
constexpr FieldReader<tagInfoListItem> kListEntryFields[] = {
    {"InfoID", "无法获取信息分类代码节点！", [](tagInfoListItem& r, const std::string& t) { SetInfoId(r, t); }},
    {"ContentLength", "无法获取信息短语长度节点！",
     [](tagInfoListItem& r, const std::string& t) { r.Index.Length = Number(t); }},
    {"Reserved", "无法获取信息Reserved节点！",
     [](tagInfoListItem& r, const std::string& t) {
       r.Index.SubType = static_cast<std::uint16_t>(Number(t));
       // No row of this table reads an offset, so -1 is set outright, the value the index query's
       // table uses for offset and length 0.
       r.Index.Offset = -1;
     }},
    {"Title", kNoTitle, [](tagInfoListItem& r, const std::string& t) { SetInfoTitle(r.Index, t); }},
    {"LastModifyTime", kNoTime,
     [](tagInfoListItem& r, const std::string& t) { ReadPackedStamp(t, r.Index.ChangeDate, r.Index.ChangeTime); }},
    {"InputTime", "无法获取信息录入时间节点！",
     [](tagInfoListItem& r, const std::string& t) { ReadPackedStamp(t, r.Index.InputDate, r.Index.InputTime); }},
    {"Kind", kNoKind, [](tagInfoListItem& r, const std::string& t) { ReadKind(r.Index, t); }},
    {"Type", kNoClass, [](tagInfoListItem& r, const std::string& t) { ReadType(r.Index, t); }},
    {"NoteStatus", "无法获取信息状态节点！",
     [](tagInfoListItem& r, const std::string& t) { win::CopyToField(r.Status, t); }},
};

// The information query's record, with the two texts that go beside it.
struct InfoDetail {
  // References to the caller's objects, bundled because a reader receives a single record. The
  // bundle must not outlive the call that builds it.
  tagInfoIndex& record;
  std::string& objects;
  std::string& subjects;
};

// No row sets SubType or Length; both keep what the caller's record held.
constexpr FieldReader<InfoDetail> kDetailFields[] = {
    {"Title", kNoTitle, [](InfoDetail& d, const std::string& t) { SetInfoTitle(d.record, t); }},
    {"Objects", "无法获取信息相关代码节点！", [](InfoDetail& d, const std::string& t) { d.objects = t; }},
    {"Kind", kNoKind, [](InfoDetail& d, const std::string& t) { ReadKind(d.record, t); }},
    {"Type", kNoClass,
     [](InfoDetail& d, const std::string& t) {
       ReadType(d.record, t);
       // Set together with Type, so the offset stays as it was when Type or a row before it is
       // missing.
       d.record.Offset = -1;
     }},
    {"Subjects", "无法获取信息专题节点！", [](InfoDetail& d, const std::string& t) { d.subjects = t; }},
    {"Source", "无法获取信息来源节点！",
     [](InfoDetail& d, const std::string& t) { win::CopyToField(d.record.Source, t); }},
};

}  // namespace

// The result points at the nodes of the answer itself, without copying them, so it is to be used
// while the request still stands.
std::vector<CQorNode*> AnswerElements(const CClntRequest& request, const char* path) {
  const CResponse* response = request.GetResponse();
  CQorNode* answer = response ? response->GetAnswer() : nullptr;
  CNodeList list;
  std::vector<CQorNode*> elements;
  // No response, no answer and no match all end in an empty list, which ReadAnswerRecords turns
  // into zero records and not into a failure.
  if (answer && answer->SelectNodes(path, &list) > 0)
    for (int i = 0; i < list.GetCount(); ++i) elements.push_back(list.GetAt(i));
  return elements;
}

void AddWhenGiven(CQorNode& body, const char* path, const char* value) {
  // Null leaves the element out; an empty string is still added as an element with an empty value.
  if (value) body.AddMultiLevelNode(path, value);
}

const char* ReadInfoListEntry(const CQorNode& element, tagInfoListItem& item) {
  return ReadFields(element, item, kListEntryFields);
}

const char* ReadInfoDetail(const CQorNode& element, tagInfoIndex& record, std::string& objects,
                           std::string& subjects) {
  CString text;
  // Both times are optional here, unlike in the list tables: a missing one leaves the record's
  // date and time untouched and gives no failure text.
  if (element.GetValue("LastModifyTime", text))
    ReadPackedStamp(text.GetString(), record.ChangeDate, record.ChangeTime);
  if (element.GetValue("InputTime", text)) ReadPackedStamp(text.GetString(), record.InputDate, record.InputTime);
  InfoDetail detail{record, objects, subjects};
  return ReadFields(element, detail, kDetailFields);
}

// Has the signature ReadAnswerRecords expects for its read argument, so a query can pass it by
// name.
const char* ReadSortDef(const CQorNode& element, tagSortDef& def) { return ReadFields(element, def, kSortDefFields); }

const char* ReadInfoCodePair(const CQorNode& element, InfoCodePair& pair) {
  return ReadFields(element, pair, kCodePairFields);
}

const char* ReadInfoListItem(const CQorNode& element, tagInfoListItem& item) {
  return ReadFields(element, item, kListItemFields);
}

void SetInfoTitle(tagInfoIndex& record, std::string_view title) {
  // Without the mark, find gives npos and substr keeps the whole title. "Rates||||x" is kept as
  // "Rates", and a title that begins with the mark becomes empty.
  win::CopyToField(record.Title, title.substr(0, title.find(kTitleEnd)));
}

void SetInfoId(tagInfoListItem& item, std::string_view infoId) {
  win::CopyToField(item.InfoID, infoId);
  char name[32];
  // %ld needs a long, hence the cast. A number of 1234 gives "1234.htt"; the longest 64-bit value
  // takes 20 characters, which with ".htt" and the NUL makes 25 of the 32 bytes.
  std::snprintf(name, sizeof name, "%ld.htt", static_cast<long>(LeadingNumber(infoId)));
  win::CopyToField(item.Index.TextFile, name);
  // Worked out from the full id, not from the copy in item.InfoID, which may have been cut.
  item.Index.InfoKey = InfoKeyOf(infoId);
}

}  // namespace sifterra
