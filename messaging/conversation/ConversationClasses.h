// The conversation, history, file-list and forum classes that the messaging core registers with the host or
// hands to it by their run-time class records.  Their behaviour belongs to the conversation windows; here
// they are the classes the host makes.
#pragma once

#include "win/wnd.h"

// The chat-history dock view (3015).
class CZylLocMsgManagerBaseView : public CWnd {
  DECLARE_DYNCREATE(CZylLocMsgManagerBaseView)
};

// The forum dock view (3023).
class CQorBbsBaseView : public CWnd {
  DECLARE_DYNCREATE(CQorBbsBaseView)
};

// The forum post editor, the window template 3002.
class CZylBBSEditView : public CWnd {
  DECLARE_DYNCREATE(CZylBBSEditView)
};

// The file-transfer list window of the main panel's receive and send tabs.
class CZylWndFileDataList : public CWnd {
  DECLARE_DYNCREATE(CZylWndFileDataList)
};

// The handler of the module's document file type "ZylmarPyxtalk".
class CZFtQQ : public CCmdTarget {
  DECLARE_DYNCREATE(CZFtQQ)
};
