// CZylResource's message boxes.
#include <string>
#include <vector>

#include "zylfc/ZylResource.h"

namespace {

std::vector<std::string> SplitButtonTexts(std::string_view texts) {
  std::vector<std::string> buttons;
  while (!texts.empty()) {
    const std::size_t end = texts.find(';');
    if (end != 0) buttons.emplace_back(texts.substr(0, end));
    if (end == std::string_view::npos) break;
    texts.remove_prefix(end + 1);
  }
  return buttons;
}

HWND OwnerOf(CWnd* parent) { return parent ? parent->GetSafeHwnd() : ::GetActiveWindow(); }

}  // namespace

int CZylResource::ZylMessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  return ZylMessageBox(nullptr, text, caption, type);
}

int CZylResource::ZylMessageBox(CWnd* parent, LPCSTR text, LPCSTR caption, UINT type, HICON, LPCSTR buttonTexts) {
  const HWND owner = OwnerOf(parent);
  const std::vector<std::string> buttons = SplitButtonTexts(buttonTexts ? buttonTexts : "");
  int answer = IDCANCEL;
  if (buttons.empty()) {
    answer = ::MessageBoxA(owner, text, caption, type);
  } else if (const int pressed = win::MessageBoxWithButtons(owner, text, caption, type, buttons); pressed >= 0) {
    answer = kZylFirstCustomButton + pressed;
  }
  // The parent went while the box was up (a log-off, the host's end, another function shown): the answer is
  // nobody's, and what the question was to start must not start.
  return parent && !::IsWindow(owner) ? IDCANCEL : answer;
}
