// The conversation, history, file-list and forum classes that the messaging core registers with the host or
// hands to it by their run-time class records: the windows are the classes the host makes, the conversation
// document and its file type place and make conversation windows.
#pragma once

#include "conversation/ChatView.h"
#include "conversation/FileDataList.h"
#include "forum/QorBbsBaseView.h"
#include "forum/ZylBBSEditWnd.h"
#include "history/LocMsgManager.h"
#include "win/wnd.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylRegistZylFileType.h"

// A conversation document: its window opens as a 400 x 400 window centred across the screen, 200 pixels
// from the top, and each further open conversation's window 20 pixels further right and down.
class CZudQQ : public CZylDocument {
  DECLARE_DYNCREATE(CZudQQ)

 public:
  static constexpr int kCascadeStep = 20;

  CZudQQ();

  BOOL OnNewZylDocument() override;
  // Every road that closes a conversation (its window's own close, the log-off, the host's end) closes its
  // window as the user's own close does (CZylChatView::OnCloseZylView): what the user wrote to an offline
  // peer is handed over in his name, never dropped.
  void OnCloseZylDocument() override;
};

// The module's document file type "ZylmarPyxtalk": conversation documents (CZudQQ) of files ".kivq", shown
// by the conversation window.
class CZFtQQ : public CZylRegistZylFileType {
  DECLARE_DYNCREATE(CZFtQQ)

 public:
  int OnRegistZylFileType() override;
};
