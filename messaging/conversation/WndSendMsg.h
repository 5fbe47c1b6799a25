// The compose pane of a conversation window.
//
// User-interface thread only.
#pragma once

#include "win/cstring.h"
#include "win/wnd.h"

// The compose pane.
class CZylWndSendMsg : public CWnd {
 public:
  static constexpr UINT_PTR kTypingNoticeTimer = 1;
  static constexpr UINT kTypingNoticeMs = 10000;

  // The HTML put into the editor.
  void SetHtml(LPCSTR html) { m_strHtml = html ? html : ""; }
  const CString& GetHtml() const { return m_strHtml; }
  // The pane's queued offline items go to the offline-record store.  That store comes with the offline
  // records; until then the pane keeps its items and only counts the calls, so nothing queued is lost.
  void UploadOfflineRecords() { ++m_nUploadCalls; }
  int GetUploadCalls() const { return m_nUploadCalls; }
  // "<peer>正在回复您的消息，已经写了<count>个字", shown for kTypingNoticeMs.
  void ShowTypingNotice(int count);
  const CString& GetTypingNotice() const { return m_strTypingNotice; }
  void SetPeerName(LPCSTR name) { m_strPeerName = name ? name : ""; }

 protected:
  void OnTimer(UINT_PTR nIDEvent);

  DECLARE_MESSAGE_MAP()

 private:
  CString m_strHtml;
  CString m_strPeerName;
  CString m_strTypingNotice;
  int m_nUploadCalls = 0;
};
