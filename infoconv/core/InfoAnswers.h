// Reading the information service's answer elements into records.  Every element a record needs is
// required: a missing one gives the text that names it, and the record is not to be used.  Also the parts
// the queries' requests share: the elements of an answer, and the optional elements of a body.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/InfoRecords.h"
#include "win/cstring.h"

class CClntRequest;
class CQorNode;

namespace sifterra {

// The elements at path of the request's answer; none without an answer.
std::vector<CQorNode*> AnswerElements(const CClntRequest& request, const char* path);
// Adds the element at path to the body when value is given.
void AddWhenGiven(CQorNode& body, const char* path, const char* value);

// One record per element, each read by read; nullopt, with the failure text in error, when an element lacks a
// field.
template <class Record>
std::optional<std::vector<Record>> ReadAnswerRecords(const std::vector<CQorNode*>& elements,
                                                     const char* (*read)(const CQorNode&, Record&), CString& error) {
  std::vector<Record> records;
  for (const CQorNode* element : elements) {
    Record record{};
    if (const char* missing = read(*element, record)) {
      error = missing;
      return std::nullopt;
    }
    records.push_back(record);
  }
  return records;
}

// Each answers null when the element held every field, else the failure text.
// A "SortDefs/SortDef" element.
const char* ReadSortDef(const CQorNode& element, tagSortDef& def);
// An "InfoIndexs/Idx" element of the code query.
const char* ReadInfoCodePair(const CQorNode& element, InfoCodePair& pair);
// An "InfoIndexs/Idx" element of the index query.
const char* ReadInfoListItem(const CQorNode& element, tagInfoListItem& item);

// An "Infos/Info" element of the information list query.
const char* ReadInfoListEntry(const CQorNode& element, tagInfoListItem& item);
// The "Info" element of the information query: the index record's fields (the key is the caller's), the
// objects and subjects texts.
const char* ReadInfoDetail(const CQorNode& element, tagInfoIndex& record, std::string& objects,
                           std::string& subjects);

// The title of an information as records keep it: up to its first "||||", at most 63 bytes, cut at a
// character boundary.
void SetInfoTitle(tagInfoIndex& record, std::string_view title);
// The id text (cut to 31 bytes), the text file name "<sequence>.htt" and the information key of an id.
void SetInfoId(tagInfoListItem& item, std::string_view infoId);

}  // namespace sifterra
