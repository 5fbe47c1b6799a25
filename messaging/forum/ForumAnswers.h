// The server answers a forum page reads: each kept under a handle, its records under their positions.
//
// Page script names an answer by its handle and a record by its position, both as numbers.  Handles are
// looked up, never taken for addresses: 0 and a number that names no kept answer find nothing, and a
// removed handle is never given out again.  Record positions run from 1 to the answer's record count.
//
// Owner thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "win/types.h"

class CQorNode;
class CResponse;

class CForumAnswers {
 public:
  CForumAnswers();
  ~CForumAnswers();
  CForumAnswers(const CForumAnswers&) = delete;
  CForumAnswers& operator=(const CForumAnswers&) = delete;

  // Keeps the answer (a server response, or a tree of the view's own) with the nodes its path selects;
  // answers the new handle.
  DWORD Add(std::unique_ptr<CResponse> response, const char* path);
  DWORD Add(std::unique_ptr<CQorNode> tree, const char* path);
  // Frees the answer; false for a handle that names none.
  bool Remove(DWORD answer);

  // Frees every answer; the handles still only grow.
  void Clear() { m_answers.clear(); }
  bool Contains(DWORD answer) const { return m_answers.contains(answer); }
  // The answer's record count; 0 for an unknown handle.
  DWORD RecordCount(DWORD answer) const;
  // The record at position (1 = the first), or null.
  CQorNode* Record(DWORD answer, DWORD position) const;
  // The position of the record after position, or 0 at the last one and for an unknown record.
  DWORD NextPosition(DWORD answer, DWORD position) const;
  int Count() const { return static_cast<int>(m_answers.size()); }

 private:
  struct Answer {
    std::unique_ptr<CResponse> response;
    std::unique_ptr<CQorNode> tree;
    std::vector<CQorNode*> records;
  };
  DWORD Keep(Answer answer, CQorNode* root, const char* path);
  const Answer* Find(DWORD answer) const;

  std::map<DWORD, Answer> m_answers;
  DWORD m_nLastHandle = 0;
};
