// The article view, the right window of the news view: an HTML view in browser mode that keeps quick
// selections in the article list from starting one load after another.  OpenUrl puts "<address><opener>" at
// the head of its queue: the first entry loads at once; while it loads, later entries restart the one-shot
// timer 28 (1000 ms) unless equal to the previous newest.  The top document's completion (frames don't count)
// or the timer's end loads the newest entry (message 0x3522) and empties the queue.  A completed ".txt" page is
// shown again as a table of its escaped text, unless its load failed (the browser's not-found page shows).
// Message 0x3523 (wParam: an address allocated with new[], which the view frees) navigates another module's way
// in and makes this the host's active view.  The page's application commands are ignored.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <deque>

#include "ticklon/TicklonHtmlViewCtrl.h"
#include "win/cstring.h"

class CKivHtmlViewCtrl_Tyrnex : public CTicklonHtmlViewCtrl {
  DECLARE_DYNCREATE(CKivHtmlViewCtrl_Tyrnex)

 public:
  static constexpr UINT kMsgLoadNewest = 0x3522;
  static constexpr UINT kMsgOpenAddress = 0x3523;
  static constexpr UINT_PTR kBurstTimer = 28;
  static constexpr UINT kBurstMs = 1000;

  CKivHtmlViewCtrl_Tyrnex();
  ~CKivHtmlViewCtrl_Tyrnex() override;

  void OpenUrl(const CString& address, const CString& opener);

  // The address of the last top document that navigated or completed, lower-cased.
  const CString& CurrentAddress() const { return m_strCurrentAddress; }
  int QueuedCount() const { return static_cast<int>(m_queue.size()); }

  void NavigateComplete2(DocumentId document, LPCSTR url) override;
  void DocumentComplete(DocumentId document, LPCSTR url) override;
  void OnAppCmd(LPCSTR command) override;

 protected:
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();
  LRESULT OnLoadNewest(WPARAM wParam, LPARAM lParam);
  LRESULT OnOpenAddress(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void SetCurrentAddress(LPCSTR url);
  void ShowPlainText();

  CString m_strCurrentAddress;
  std::deque<CString> m_queue;  // newest first
  DocumentId m_topDocument = 0;  // 0: none
};
