/*
 * Translates a record's slash-separated paths into a node tree, in one of two ways chosen by the
 * record's layout. The general way treats each entry alone, while the file-list way reads entries
 * in sequence, so there their order carries meaning.
 */
#include "queue/RequestBody.h"

#include <string>

#include "ticklon/ZuZavuNode.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"

namespace {

std::string PartOf(const ZUZAVU_PATH_ENTRY& entry, int index) {
  return win::FieldText(entry.szParts[index]);
}

std::string ValueOf(const ZUZAVU_PATH_ENTRY& entry) { return win::FieldText(entry.szValue); }

void AddGeneralEntry(const ZUZAVU_PATH_ENTRY& entry, CQorNode& body) {
  const int parts = entry.GetPartCount();
  if (parts == 0) return;
  CQorNode* level = &body;
  // Stops before the last part, which becomes the leaf: three parts give two levels and one leaf.
  // With a single part the loop does not run and the leaf goes directly under the body.
  for (int i = 0; i + 1 < parts && level; ++i) {
    const std::string name = PartOf(entry, i);
    CQorNode* found = nullptr;
    body.SelectSingleNode(name.c_str(), &found);
    level = found ? found : level->AddNode(name.c_str());
  }
  if (level) level->AddNode(PartOf(entry, parts - 1).c_str(), ValueOf(entry).c_str());
}

bool IsFileNameEntry(const ZUZAVU_PATH_ENTRY& entry) {
  return entry.GetPartCount() >= 3 && PartOf(entry, 1) == "File" && PartOf(entry, 2) == "FileName";
}

void BuildFileListBody(const CZuZavuNode& record, CQorNode& body) {
  CQorNode* files = nullptr;
  const int count = record.GetPathCount();
  for (int i = 0; i < count; ++i) {
    const ZUZAVU_PATH_ENTRY& entry = record.GetPath(i);
    const int parts = entry.GetPartCount();
    if (parts == 2 && PartOf(entry, 0) == "InfoSort" && PartOf(entry, 1) == "InfoSortID") {
      body.AddMultiLevelNode("InfoSort/InfoSortID", ValueOf(entry).c_str());
      continue;
    }
    if (parts == 0 || PartOf(entry, 0) != "Files") continue;
    // Made at the first "Files" entry and reused, so a record without one gets no empty "Files"
    // node.
    if (!files) files = body.AddNode("Files");
    if (!files || !IsFileNameEntry(entry)) continue;
    CQorNode* file = files->AddNode("File");
    if (!file) continue;
    file->AddNode("FileName", ValueOf(entry).c_str());
    // Advancing i consumes the following entry whatever its path says, so it is not examined
    // again. A file name in the last entry gets no "ModifyTime".
    if (i + 1 < count) file->AddNode("ModifyTime", ValueOf(record.GetPath(++i)).c_str());
  }
}

}  // namespace

void BuildRequestBody(const CZuZavuNode& record, CQorNode& body) {
  if (record.m_nLayout == CZuZavuNode::kFileListLayout) {
    BuildFileListBody(record, body);
    return;
  }
  for (int i = 0; i < record.GetPathCount(); ++i) AddGeneralEntry(record.GetPath(i), body);
}
