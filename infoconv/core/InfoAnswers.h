// Reading the information service's answer elements into records.  Every element a record needs is
// required: a missing one gives the text that names it, and the record is not to be used.
#pragma once

#include <string>

#include "data/InfoRecords.h"

class CQorNode;

namespace sifterra {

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
