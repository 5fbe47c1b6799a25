// A user typing in a top-level window of his own while something else happens: a test types the first keys,
// lets the event come (an answer, a timer, a pop-up's page), types the rest with no click in between, and
// reads where they went. Keys that a window shown or focused on its own pace took are missing from the edit.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "win/edit.h"
#include "win/input.h"
#include "win/window.h"
#include "win/wnd.h"

namespace zyltest {

class TypingElsewhere {
 public:
  TypingElsewhere() {
    EXPECT_TRUE(m_window.CreateEx(0, nullptr, "typing", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
    EXPECT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 20), &m_window, 1));
  }
  ~TypingElsewhere() { m_window.DestroyWindow(); }
  TypingElsewhere(const TypingElsewhere&) = delete;
  TypingElsewhere& operator=(const TypingElsewhere&) = delete;

  // The user clicks into the edit (emptied) and types "ab".
  void Begins() {
    m_edit.SetWindowText("");
    EXPECT_TRUE(win::TypeText(m_edit, "ab"));
  }
  // He types "cd" wherever the keyboard now is, and the keys are read.
  void GoesOn() {
    EXPECT_TRUE(win::TypeText(nullptr, "cd"));
    win::PumpMessages();
  }
  std::string Typed() const {
    char typed[16] = {};
    m_edit.GetWindowText(typed, sizeof typed);
    return typed;
  }
  HWND Edit() const { return m_edit.GetSafeHwnd(); }
  HWND Window() const { return m_window.GetSafeHwnd(); }

 private:
  CWnd m_window;
  CEdit m_edit;
};

}  // namespace zyltest
