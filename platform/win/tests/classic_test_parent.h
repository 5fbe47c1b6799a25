// A top-level window for the tests of the classic controls: it makes the control under test and writes down
// what the control tells it (WM_COMMAND and WM_NOTIFY codes, owner-draw requests); a test may answer
// notifications.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "win/control.h"
#include "win/wnd.h"

namespace classic_test {

constexpr UINT kControlId = 100;

// A text as the lParam of a message that takes one.
inline LPARAM Text(const char* text) { return reinterpret_cast<LPARAM>(text); }

// A window's caption, as GetWindowText answers it.
inline std::string Caption(HWND hwnd) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A message and the answer it should get.
struct MessageCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT expected;
};

inline void ExpectAnswers(HWND control, std::span<const MessageCase> cases) {
  for (const MessageCase& c : cases)
    EXPECT_EQ(SendMessageA(control, c.message, c.wParam, c.lParam), c.expected) << c.name;
}

class ControlParent : public CWnd {
 public:
  ControlParent() {
    CreateEx(0, "ClassicTestParent", "parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0);
  }

  // A visible child control with id kControlId.
  HWND Make(LPCSTR className, DWORD style, const RECT& rect, LPCSTR text = "", UINT id = kControlId) const {
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, m_hWnd, id, nullptr);
  }

  // The notification codes heard so far, WM_COMMAND's and WM_NOTIFY's in one list, in order; cleared by Take.
  std::vector<UINT> heard;
  std::vector<UINT> Take() { return std::exchange(heard, {}); }
  // Answers WM_NOTIFY; 0 without it.
  std::function<LRESULT(NMHDR& header)> onNotify;
  // Sees WM_DRAWITEM and WM_MEASUREITEM before the class library does.
  std::function<void(UINT message, LPARAM lParam)> onItem;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if ((message == WM_DRAWITEM || message == WM_MEASUREITEM) && onItem) onItem(message, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (lParam) heard.push_back(HIWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    auto& header = *reinterpret_cast<NMHDR*>(lParam);
    heard.push_back(header.code);
    *pResult = onNotify ? onNotify(header) : 0;
    return TRUE;
  }
};

}  // namespace classic_test
