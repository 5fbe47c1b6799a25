// The page of the notice frame (notice/ZylQorRemarkHtmlFrame.h): the messaging library's HTML page control,
// created hidden, which shows itself once a page has loaded.  After a failed load it stays hidden for good, so
// the frame shows only its caption strip and border.
//
// Owner thread only.
#pragma once

#include "ticklon/TicklonHtmlViewCtrl.h"

class CZylQorRemarkHtmlView : public CTicklonHtmlViewCtrl {
  DECLARE_DYNCREATE(CZylQorRemarkHtmlView)

 public:
  CZylQorRemarkHtmlView() = default;

  // Loads the page at address; a null address (one refused before it was asked for) fails as a page that
  // could not be loaded.  FALSE when it failed.
  BOOL NavigatePage(LPCSTR address);
  BOOL NavigateFailed() const { return m_bNavigateFailed; }

  // A page loaded: the view shows unless a navigation failed before.
  virtual void OnNavigateComplete2(LPCSTR url);
  // A page could not be loaded.
  virtual void OnNavigateError(LPCSTR url);

  void OnDocumentComplete(LPCSTR url) override;

 private:
  BOOL m_bNavigateFailed = FALSE;
};
