// The ticker: the small window of the host's task-status bar that scrolls the received marquees.
//
// It keeps the five newest distinct marquees with their times (entry 0 the newest), scrolls the newest and,
// once a minute (timer 18 on the platform clock), moves on through the newest GetRotationLimit() of them.  A
// marquee younger than half an hour is shown in red, older ones in yellow; times are texts
// "%Y-%m-%d %H:%M:%S.000" of local time, compared as texts.  The first "<http://...>" link of a marquee becomes
// the bar's link (CLinkStatic) and the links are taken out of the shown text.
//
// Only the ticker the resource put into the task-status bar writes its width back to "MyConfigInfo" /
// ZMD_SIZE of the user's "kivconfig.ini" when it is destroyed (SetWritesWidth); other tickers leave the
// setting alone.
//
// Threading: a window of the host's user-interface thread; every member is called on that thread.
#pragma once

#include <array>

#include "ticker/LinkStatic.h"
#include "win/cstring.h"
#include "win/gdi_classes.h"
#include "zylfc/ZylWnd.h"

class CZylQorRollWnd : public CZylWnd {
  DECLARE_DYNCREATE(CZylQorRollWnd)

 public:
  struct Entry {
    CString text;
    CString time;  // "%Y-%m-%d %H:%M:%S.000"
  };
  static constexpr int kEntryCount = 5;
  static constexpr UINT_PTR kRotationTimerId = 18;
  static constexpr UINT kRotationMs = 60000;
  static constexpr int kFreshSeconds = 1800;  // younger marquees are red
  static constexpr COLORREF kFreshColor = 0x0000FF;  // red
  static constexpr COLORREF kOldColor = 0x00FFFF;    // yellow
  static constexpr COLORREF kBackColor = 0x000000;
  static constexpr UINT kBarId = 1;

  CZylQorRollWnd();
  ~CZylQorRollWnd() override;

  // A received marquee: a text that differs from the newest one is stored as the newest, coloured by its
  // time; in every case the text is shown, the newest entry becomes current and the rotation starts again.
  // Nothing happens before the window is made.
  void AddMessage(LPCSTR text, LPCSTR time);
  // Shows one text on the bar: its first link becomes the bar's link, the links and HTML tags are taken out,
  // an empty text reads "无内容" and a text with a link starts with "【链接】"; the bar scrolls from its edge.
  void ShowText(const CString& text);
  // Forgets every marquee (at log-off): the bar shows its caption again and stops turning.
  void ClearEntries();
  // How many of the newest marquees take turns (ZMD_Item); 1 until set, more than five count as five.
  void SetRotationLimit(int limit) { m_nRotationLimit = limit; }
  int GetRotationLimit() const { return m_nRotationLimit; }
  // Set for the ticker of the task-status bar only: it writes its width to ZMD_SIZE when destroyed.
  void SetWritesWidth(bool writes) { m_bWritesWidth = writes; }
  bool WritesWidth() const { return m_bWritesWidth; }

  const std::array<Entry, kEntryCount>& Entries() const { return m_entries; }
  int CurrentEntry() const { return m_nCurrent; }
  int GetWidth() const { return m_nWidth; }
  // The scrolling bar (its link, text and colour); a window only once this one is made.
  CLinkStatic& Bar() { return m_bar; }
  const CLinkStatic& Bar() const { return m_bar; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowEntry(int index);
  void ColourByTime(const CString& time);

  std::array<Entry, kEntryCount> m_entries;
  int m_nCurrent = 0;
  int m_nRotationLimit = 1;
  int m_nWidth = 0;
  bool m_bWritesWidth = false;
  CFont m_font;
  CLinkStatic m_bar;
};
