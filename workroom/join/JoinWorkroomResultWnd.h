// The list of the "申请结果" tab: the results of the applications the workroom's members made to other
// workrooms.  It is the application list with the operation and category lists hidden, no accept, reject or
// invite command, every deal state shown at first, and the query narrowed to the member group's applications.
//
// User-interface thread only.
#pragma once

#include "join/JoinWorkroomListWnd.h"

class CJoinWorkroomResultWnd : public CJoinWorkroomListWnd {
  DECLARE_DYNCREATE(CJoinWorkroomResultWnd)

 public:
  CJoinWorkroomResultWnd();

  void AddQueryFilter(CQorNode& join) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()
};
