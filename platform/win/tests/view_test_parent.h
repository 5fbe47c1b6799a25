// A top-level window for the tests of the tree and list views: it holds the control under test, hands each
// WM_NOTIFY to the test's handler and counts the WM_CONTEXTMENU messages that reach it.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "win/control.h"
#include "win/gdi.h"
#include "win/imagelist.h"

namespace view_test {

class TestParent {
 public:
  TestParent() {
    static const bool registered = [] {
      const WNDCLASS windowClass{0, &Procedure, "ZylViewTestParent"};
      return RegisterClassA(&windowClass) != FALSE;
    }();
    if (registered)
      m_hwnd = CreateWindowExA(0, "ZylViewTestParent", "parent", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0,
                               nullptr);
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TestParent() { DestroyWindow(m_hwnd); }
  TestParent(const TestParent&) = delete;
  TestParent& operator=(const TestParent&) = delete;

  HWND hwnd() const { return m_hwnd; }

  // A visible child control of the class at the rectangle, with id 100.
  HWND MakeChild(LPCSTR className, DWORD style, const RECT& rect) const {
    return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, m_hwnd, 100, nullptr);
  }

  // Hears each notification; by default it is answered from `answers`, else 0.
  std::function<LRESULT(const NMHDR& header)> onNotify;
  std::map<UINT, LRESULT> answers;
  LRESULT AnswerFor(UINT code) const {
    const auto answer = answers.find(code);
    return answer == answers.end() ? 0 : answer->second;
  }
  // Every notification code, in order.
  std::vector<UINT> codes;
  int contextMenus = 0;

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* parent = reinterpret_cast<TestParent*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (parent && message == WM_NOTIFY) {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      parent->codes.push_back(header.code);
      return parent->onNotify ? parent->onNotify(header) : parent->AnswerFor(header.code);
    }
    if (parent && message == WM_CONTEXTMENU) {
      ++parent->contextMenus;
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  HWND m_hwnd = nullptr;
};

// The notices of the given codes, in order; a notice has the code it was told with.
template <typename Notice>
std::vector<Notice> NoticesOf(const std::vector<Notice>& notices, std::initializer_list<UINT> codes) {
  std::vector<Notice> found;
  for (const Notice& notice : notices)
    for (UINT code : codes)
      if (notice.code == code) found.push_back(notice);
  return found;
}

// A 16 x 16 image list of solid images, one of each colour.
inline HIMAGELIST SolidImages(std::initializer_list<COLORREF> colours) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24, 0, 1);
  for (COLORREF colour : colours) {
    HBITMAP bitmap = win::CreateBitmapFromPicture(win::Picture(16, 16, colour));
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(bitmap);
  }
  return list;
}

}  // namespace view_test
