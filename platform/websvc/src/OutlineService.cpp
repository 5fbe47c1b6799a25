/*
 * Answers two SOAP operations on outline records: one inserts a <Business> document, the other
 * selects records by sender, receiver, type, status and time. Load fills the records from a
 * fixture file, and until it has succeeded Answer gives nothing for either operation. Fixture
 * elements and inserted documents go through the same RecordOf, so both obey the same rules. The
 * records are shared under m_mutex, which Answer holds while Insert or Select runs. Ids count up
 * from 1 in the order of the list.
 */
#include "websvc/OutlineService.h"

#include <libxml/tree.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <ctime>
#include <set>
#include <string>

#include "CallInputs.h"
#include "MailAnswers.h"
#include "XmlNodes.h"
#include "win/clock.h"
#include "win/path.h"
#include "zylxml/XmlReader.h"
#include "zylxml/XmlText.h"

namespace zylwebsvc {
namespace {

constexpr std::string_view kInsertOperation = "InsertOutLineByXml";
constexpr std::string_view kSelectOperation = "GetOutLineInfo";
constexpr std::string_view kFixtureRoot = "Outlines";
constexpr std::string_view kDocumentRoot = "Business";

// Looks at direct children only and gives the first of that name; later ones of the same name are
// ignored.
const xmlNode* ChildNamed(const xmlNode* node, std::string_view name) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (child->type == XML_ELEMENT_NODE && NameOf(child) == name) return child;
  return nullptr;
}

// The text of the element at the path of child names ("Info/Time"), "" when there is none.
std::string TextAt(const xmlNode* node, std::initializer_list<std::string_view> path) {
  for (const std::string_view name : path)
    if (node = ChildNamed(node, name); node == nullptr) return "";
  return TextOf(node);
}

// The local date ("YYYY-MM-DD") of the platform clock's time of day.
std::string Today() {
  const std::time_t now = win::CurrentClock().TimeOfDay();
  std::tm local{};
  // localtime_r writes into the caller's struct, so calls from several threads don't share a
  // result as they would with localtime.
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  return date;
}

// The record of a <Business> document; today, when given, replaces a leading "{today}" of its time.
std::optional<OutlineRecord> RecordOf(const xmlNode* business, std::string& reason,
                                      std::optional<std::string_view> today = std::nullopt) {
  if (NameOf(business) != kDocumentRoot) {
    reason = "line " + std::to_string(xmlGetLineNo(business)) + ": <" + std::string(NameOf(business)) +
             "> is no <Business> document";
    return std::nullopt;
  }
  OutlineRecord record;
  record.type = TextAt(business, {"SubOperation"});
  record.senderId = TextAt(business, {"UserID"});
  record.receiverId = TextAt(business, {"ReciverID"});
  record.title = TextAt(business, {"Title"});
  record.content = TextAt(business, {"Info", "ShortContent"});
  // The document has no say in the status; a record starts as unread whatever its XML holds.
  record.status = std::string(OutlineService::kUnread);
  // A missing time is accepted and leaves inputTime empty, but one that ServiceTime can't read
  // rejects the document. The placeholder must be replaced first, as ServiceTime is given the
  // whole text.
  if (std::string time = TextAt(business, {"Info", "Time"}); !time.empty()) {
    if (today && time.starts_with(kTodayPlaceholder)) time.replace(0, kTodayPlaceholder.size(), *today);
    const std::optional<std::string> inputTime = ServiceTime(time);
    if (!inputTime) {
      reason = "Info/Time \"" + time + "\" is no time";
      return std::nullopt;
    }
    record.inputTime = *inputTime;
  }
  // The sender is the one required field, as Select groups its short answer by it. The others may
  // be missing and stay empty.
  if (record.senderId.empty()) {
    reason = "the document names no sender (UserID)";
    return std::nullopt;
  }
  return record;
}

// The document's root element, or null with the reason.
const xmlNode* RootOf(const zylxml::XmlDocumentPtr& document, const zylxml::XmlReader& reader, std::string& reason) {
  // The reader must be the one that read the document, because its Fault supplies the line and the
  // reason. The returned element belongs to the document and lives no longer than it.
  if (!document) {
    reason = "no XML (line " + std::to_string(reader.Fault().line) + "): " + reader.Fault().reason;
    return nullptr;
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr) reason = "no root element";
  return root;
}

// What GetOutLineInfo selects by; an empty text selects every record.
struct OutlineQuery {
  std::string type, senderId, receiverId, status, startTime;
  bool wholeRecords = false;

  // Reading an input can leave a fault in `inputs`, so the query may be used only after the caller
  // has checked Fault().
  explicit OutlineQuery(CallInputs& inputs)
      : type(inputs.Text("InfoType")),
        senderId(inputs.Text("UserID")),
        receiverId(inputs.Text("ReciverID")),
        status(inputs.Text("Status")),
        startTime(inputs.Text("InputStartTime")),
        wholeRecords(inputs.Boolean("IsAll")) {
    // A date alone orders before every time of that day, so the texts compare as the moments do.
    startTime = ServiceTime(startTime).value_or(startTime);
  }

  bool Selects(const OutlineRecord& record) const {
    const auto matches = [](std::string_view wanted, std::string_view value) {
      return wanted.empty() || wanted == value;
    };
    // Conditions are joined by "and", with two special cases. A record without a receiver matches
    // whatever receiver is asked for, and a record without a time drops out as soon as a start
    // time is given. The start itself is included.
    return matches(type, record.type) && matches(senderId, record.senderId) && matches(status, record.status) &&
           (record.receiverId.empty() || matches(receiverId, record.receiverId)) &&
           (startTime.empty() || (!record.inputTime.empty() && record.inputTime >= startTime));
  }
};

// The element written back as XML text.
std::string DocumentText(const xmlNode* element) {
  // The unique_ptr frees the buffer on both ways out. xmlNodeDump reports failure as -1 and takes
  // a non-const node, hence the cast.
  const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
  if (!buffer || xmlNodeDump(buffer.get(), element->doc, const_cast<xmlNode*>(element), 0, 0) < 0) return "";
  return reinterpret_cast<const char*>(xmlBufferContent(buffer.get()));
}

// A kept time ("YYYY-MM-DD HH:MM:SS") as the service answers it, with 'T' between date and time.
std::string AnswerTime(std::string time) {
  constexpr std::size_t kDateLength = 10;
  // Index 10 is the blank after the ten characters of the date. A date alone has no such character
  // and an empty time is shorter still, so both stay unchanged.
  if (time.size() > kDateLength) time[kDateLength] = 'T';
  return time;
}

// Without withRecord the row holds just the sender's UserID; with it, the record's other fields
// too, except its status.
void AppendRow(std::string& document, const OutlineRecord& record, bool withRecord) {
  document.append("<OutLineInfo>");
  if (withRecord) AppendElement(document, "InfoID", std::to_string(record.infoId));
  AppendElement(document, "UserID", record.senderId);
  if (withRecord) {
    AppendElement(document, "Type", record.type);
    AppendElement(document, "ReciverID", record.receiverId);
    AppendElement(document, "Title", record.title);
    AppendElement(document, "Content", record.content);
    AppendElement(document, "InputTime", AnswerTime(record.inputTime));
  }
  document.append("</OutLineInfo>");
}

}  // namespace

bool OutlineService::IsOutlineOperation(std::string_view operation) {
  return operation == kInsertOperation || operation == kSelectOperation;
}

std::optional<OutlineRecord> ReadOutlineRecord(std::string_view utf8, std::string& reason) {
  zylxml::XmlReader reader;
  const zylxml::XmlDocumentPtr document = reader.Read(utf8);
  const xmlNode* root = RootOf(document, reader, reason);
  if (root == nullptr) return std::nullopt;
  std::optional<OutlineRecord> record = RecordOf(root, reason);
  // The text is kept exactly as received, since Insert compares documents by it.
  if (record) record->document = std::string(utf8);
  return record;
}

bool OutlineService::Load(const std::filesystem::path& file, std::string& reason) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  if (!text) {
    reason = "the file can't be read";
    return false;
  }
  zylxml::XmlReader reader;
  const zylxml::XmlDocumentPtr document = reader.Read(*text);
  const xmlNode* root = RootOf(document, reader, reason);
  if (root == nullptr) return false;
  if (NameOf(root) != kFixtureRoot) {
    reason = "the root element is not <Outlines>";
    return false;
  }
  // Records are gathered aside and swapped in only when the whole file is good, so a failed Load
  // leaves the earlier ones in place. A successful one replaces them all, inserted ones included.
  std::vector<OutlineRecord> records;
  const std::string today = Today();
  for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    std::optional<OutlineRecord> record = RecordOf(child, reason, today);
    if (!record) return false;
    // Numbers from 1 by position: the first element gets 1 because the list is still empty.
    record->infoId = static_cast<std::int32_t>(records.size()) + 1;
    record->document = DocumentText(child);
    records.push_back(std::move(*record));
  }
  std::lock_guard lock(m_mutex);
  m_records = std::move(records);
  return true;
}

std::optional<MailAnswer> OutlineService::Answer(const SoapCall& call) {
  if (!IsOutlineOperation(call.operation)) return std::nullopt;
  // Insert and Select take no lock themselves and dereference m_records, so they depend on this
  // lock and on the check below.
  std::lock_guard lock(m_mutex);
  if (!m_records) return std::nullopt;
  return call.operation == kInsertOperation ? Insert(call) : Select(call);
}

std::vector<OutlineRecord> OutlineService::Records() const {
  std::lock_guard lock(m_mutex);
  return m_records.value_or(std::vector<OutlineRecord>());
}

MailAnswer OutlineService::Insert(const SoapCall& call) {
  CallInputs inputs(call);
  const std::string xml = inputs.Text("strXml");
  if (inputs.Fault()) return Fault(*inputs.Fault());
  std::string reason;
  std::optional<OutlineRecord> record = ReadOutlineRecord(xml, reason);
  // A document that can't be read is an ordinary answer with "false", id 0 and the reason, while a
  // bad call input above gives a SOAP fault.
  if (!record) return {std::nullopt, {{"InsertOutLineByXmlResult", "false"}, {"InfoID", "0"}, {"Error", reason}}};
  // Documents are compared byte for byte, so sending the same text again returns the id it already
  // has. A difference in white space alone makes a new record.
  const auto sameDocument = [&](const OutlineRecord& kept) { return kept.document == record->document; };
  auto kept = std::ranges::find_if(*m_records, sameDocument);
  if (kept == m_records->end()) {
    // The last record has the highest id, because Load numbers upwards and new ones go to the end.
    // After ids 1 to 3 the next is 4.
    record->infoId = m_records->empty() ? 1 : m_records->back().infoId + 1;
    m_records->push_back(std::move(*record));
    // push_back may move the vector's storage, so the iterator is taken anew.
    kept = m_records->end() - 1;
  }
  const std::string infoId = std::to_string(kept->infoId);
  return {std::nullopt, {{"InsertOutLineByXmlResult", "true"}, {"InfoID", infoId}, {"Error", std::nullopt}}};
}

MailAnswer OutlineService::Select(const SoapCall& call) const {
  CallInputs inputs(call);
  const OutlineQuery query(inputs);
  if (inputs.Fault()) return Fault(*inputs.Fault());
  std::string document = "<NewDataSet>";
  std::set<std::string, std::less<>> senders;
  for (const OutlineRecord& record : *m_records) {
    if (!query.Selects(record)) continue;
    // Whole records get a row each; otherwise only a sender's first match does. Matches from
    // senders 7, 7 and 9 give three rows in the first case and two in the second.
    if (query.wholeRecords || senders.insert(record.senderId).second) AppendRow(document, record, query.wholeRecords);
  }
  document.append("</NewDataSet>");
  return {std::nullopt, {{"GetOutLineInfoResult", document}, {"Error", std::nullopt}}};
}

}  // namespace zylwebsvc
