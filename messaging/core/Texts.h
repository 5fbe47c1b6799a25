// The module's texts: look-ups in their language groups, with the Chinese text as the default, and the texts
// several of its windows share.
#pragma once

#include <ctime>

#include "core/TextGroups.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/menu.h"
#include "zylfclng/ZylFCLng.h"

namespace murmelo {

inline CString MenuText(LPCSTR text) { return GetLngText(kLngMenus, 0, text); }
inline CString ToolBarText(LPCSTR text) { return GetLngText(kLngToolBars, 0, text); }
inline CString DialogText(LPCSTR text) { return GetLngText(kLngDialogs, 0, text); }
inline CString Word(LPCSTR text) { return GetLngText(kLngWords, 0, text); }
inline CString Prompt(LPCSTR text) { return GetLngText(kLngPrompts, 0, text); }
inline CString PageText(LPCSTR text) { return GetLngText(kLngHypertext, 0, text); }

// Appends a menu item with its text looked up in the menus' group.
inline void AppendMenuItem(CMenu& menu, UINT id, LPCSTR text) { menu.AppendMenu(MF_STRING, id, MenuText(text)); }

// The caption of the module's message boxes and the type of its OK/Cancel question boxes (question icon).
inline constexpr char kNoticeCaption[] = "Kiv提示";
inline constexpr UINT kQuestionBoxType = 0x21;
// The compose pane's caption.
inline constexpr char kComposeCaption[] = "发送消息";
// The close button of a window's tool bar.
inline constexpr char kCloseLabel[] = "关闭";
inline constexpr char kCloseTip[] = "关闭当前窗口";
// A forum post the server did not take.
inline constexpr char kPostFailed[] = "向服务器发送贴子失败";
// A forum post whose answer never came back: the server may have taken it.
inline constexpr char kPostMayHaveGone[] = "论坛服务没有及时应答，帖子可能已经发表。";
// A forum post still in the editor when its writer logs off or closes the forum.
inline constexpr char kUnsentPostQuestion[] = "您的贴子还没有发出，是否现在发出？选“否”将放弃该贴子。";

// A text escaped for a page's markup.
inline CString Html(const CString& text) { return CZylQorQQBaseFunction::ChangeToXML(text); }

// "yyyy-mm-dd hh:mm:ss" in local time of a time in seconds since 1970; empty when it can't be told.
inline CString LocalTimeText(int seconds) {
  const std::time_t time = seconds;
  std::tm local{};
  char text[32] = {};
  if (!::localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return {};
  return text;
}

}  // namespace murmelo
