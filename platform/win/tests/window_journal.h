// Windows that write down the messages they hear, for tests of the order of notifications.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/wnd.h"

namespace window_journal {

// What a window heard: the message and a line naming the window, the message and its parameters (windows by
// their names, "-" for none).
struct Entry {
  UINT message;
  std::string line;
};

class Journal {
 public:
  void Name(HWND hwnd, std::string name) { m_names[hwnd] = std::move(name); }
  std::string NameOf(HWND hwnd) const {
    auto it = m_names.find(hwnd);
    return !hwnd ? "-" : it == m_names.end() ? "?" : it->second;
  }
  void Write(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::string detail = Detail(message, wParam, lParam);
    if (!detail.empty()) m_entries.push_back({message, NameOf(hwnd) + " " + detail});
  }
  // The lines of the given messages heard since the last call; forgets everything heard.
  std::vector<std::string> Heard(std::initializer_list<UINT> messages) {
    std::vector<std::string> lines;
    for (const Entry& entry : m_entries)
      if (std::find(messages.begin(), messages.end(), entry.message) != messages.end()) lines.push_back(entry.line);
    m_entries.clear();
    return lines;
  }

 private:
  static std::string Point(LPARAM lParam) {
    return std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam));
  }
  std::string Window(WPARAM handle) const { return NameOf(reinterpret_cast<HWND>(handle)); }
  std::string Detail(UINT message, WPARAM wParam, LPARAM lParam) const {
    switch (message) {
      case WM_SETFOCUS: return "setfocus from " + Window(wParam);
      case WM_KILLFOCUS: return "killfocus to " + Window(wParam);
      case WM_CAPTURECHANGED: return "capturechanged to " + Window(static_cast<WPARAM>(lParam));
      case WM_ACTIVATE: return "activate " + std::to_string(LOWORD(wParam)) + " " + Window(static_cast<WPARAM>(lParam));
      case WM_ENABLE: return "enable " + std::to_string(wParam);
      case WM_SHOWWINDOW: return "showwindow " + std::to_string(wParam);
      case WM_WINDOWPOSCHANGING: return "windowposchanging";
      case WM_WINDOWPOSCHANGED: return "windowposchanged";
      case WM_MOVE: return "move " + Point(lParam);
      case WM_SIZE: return "size " + std::to_string(wParam) + " " + std::to_string(LOWORD(lParam)) + "x" +
                           std::to_string(HIWORD(lParam));
      case WM_STYLECHANGING: return "stylechanging";
      case WM_STYLECHANGED: return "stylechanged";
      case WM_PAINT: return "paint";
      case WM_LBUTTONDOWN: return "lbuttondown " + Point(lParam);
      case WM_LBUTTONUP: return "lbuttonup " + Point(lParam);
      case WM_LBUTTONDBLCLK: return "lbuttondblclk " + Point(lParam);
      case WM_RBUTTONDOWN: return "rbuttondown " + Point(lParam);
      case WM_RBUTTONUP: return "rbuttonup " + Point(lParam);
      case WM_MOUSEMOVE: return "mousemove " + Point(lParam);
      case WM_CONTEXTMENU: return "contextmenu " + Window(wParam) + " " + Point(lParam);
      case WM_KEYDOWN: return "keydown " + std::to_string(wParam);
      case WM_KEYUP: return "keyup " + std::to_string(wParam);
      case WM_CHAR: return "char " + std::to_string(wParam);
      case WM_HOTKEY:
        return "hotkey " + std::to_string(wParam) + " " + std::to_string(LOWORD(lParam)) + "+" +
               std::to_string(HIWORD(lParam));
      default: return {};
    }
  }

  std::map<HWND, std::string> m_names;
  std::vector<Entry> m_entries;
};

// A window of the class library that writes every message it hears into a journal, then handles it as its
// class does.
class CJournalWnd : public CWnd {
 public:
  explicit CJournalWnd(Journal& journal) : m_journal(journal) {}

  // Makes the window (a child when a parent is given) and names it in the journal.
  bool Make(const std::string& name, DWORD style, const RECT& rect, CWnd* parent = nullptr, UINT id = 0,
            DWORD exStyle = 0) {
    m_name = name;
    const DWORD kind = parent ? WS_CHILD : 0;
    return CreateEx(exStyle, "JournalWnd", name.c_str(), style | kind, rect, parent, id) != FALSE;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCCREATE) m_journal.Name(m_hWnd, m_name);
    m_journal.Write(m_hWnd, message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }

  Journal& m_journal;
  std::string m_name;
};

// The names of windows run together: "abc" for a walk that met windows a, b and c.
inline std::string Names(const Journal& journal, const std::vector<HWND>& windows) {
  std::string names;
  for (HWND hwnd : windows) names += journal.NameOf(hwnd);
  return names;
}

}  // namespace window_journal
