// Look-ups of the module's texts in their language groups, with the Chinese text as the default.
#pragma once

#include "core/TextGroups.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "zylfclng/ZylFCLng.h"

namespace murmelo {

inline CString MenuText(LPCSTR text) { return GetLngText(kLngMenus, 0, text); }
inline CString ToolBarText(LPCSTR text) { return GetLngText(kLngToolBars, 0, text); }
inline CString DialogText(LPCSTR text) { return GetLngText(kLngDialogs, 0, text); }
inline CString Word(LPCSTR text) { return GetLngText(kLngWords, 0, text); }
inline CString Prompt(LPCSTR text) { return GetLngText(kLngPrompts, 0, text); }
inline CString PageText(LPCSTR text) { return GetLngText(kLngHypertext, 0, text); }

// A text escaped for a page's markup.
inline CString Html(const CString& text) { return CZylQorQQBaseFunction::ChangeToXML(text); }

}  // namespace murmelo
