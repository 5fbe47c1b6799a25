/*
 * Keeps parsed server answers alive for page script and finds their nodes by number. Both Add
 * overloads take the root node, move the owner into an Answer and let Keep select the records and
 * file the entry in m_answers. Later reads go through Find, so an unknown handle yields zero or
 * null.
 */
#include "forum/ForumAnswers.h"

#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"

CForumAnswers::CForumAnswers() = default;
CForumAnswers::~CForumAnswers() = default;

DWORD CForumAnswers::Add(std::unique_ptr<CResponse> response, const char* path) {
  // Read before the move below, which leaves response empty.
  CQorNode* root = response ? response->GetAnswer() : nullptr;
  Answer answer;
  answer.response = std::move(response);
  return Keep(std::move(answer), root, path);
}

DWORD CForumAnswers::Add(std::unique_ptr<CQorNode> tree, const char* path) {
  CQorNode* root = tree.get();
  Answer answer;
  answer.tree = std::move(tree);
  return Keep(std::move(answer), root, path);
}

DWORD CForumAnswers::Keep(Answer answer, CQorNode* root, const char* path) {
  CNodeList selected;
  if (root && path && *path) root->SelectNodes(path, &selected);
  // These pointers own nothing; the owner stored in the same Answer must outlive them.
  for (int i = 0; i < selected.GetCount(); ++i) answer.records.push_back(selected.GetAt(i));
  // Handles only grow, so a removed one never names a later answer.
  const DWORD handle = ++m_nLastHandle;
  m_answers.emplace(handle, std::move(answer));
  return handle;
}

bool CForumAnswers::Remove(DWORD answer) { return m_answers.erase(answer) > 0; }

const CForumAnswers::Answer* CForumAnswers::Find(DWORD answer) const {
  const auto found = m_answers.find(answer);
  return found == m_answers.end() ? nullptr : &found->second;
}

DWORD CForumAnswers::RecordCount(DWORD answer) const {
  const Answer* found = Find(answer);
  return found ? static_cast<DWORD>(found->records.size()) : 0;
}

CQorNode* CForumAnswers::Record(DWORD answer, DWORD position) const {
  const Answer* found = Find(answer);
  // Zero is refused first, since position - 1 would wrap round.
  if (!found || position == 0 || position > found->records.size()) return nullptr;
  return found->records[position - 1];
}

DWORD CForumAnswers::NextPosition(DWORD answer, DWORD position) const {
  const DWORD count = RecordCount(answer);
  // With 3 records, 2 gives 3 and 3 gives 0.
  return position >= 1 && position < count ? position + 1 : 0;
}
