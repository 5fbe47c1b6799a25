// What the main panel's source files share: the language groups of its texts and the scope of the module's
// resources.
#pragma once

#include <vector>

#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "session/KivNetSession.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/bitmap.h"
#include "zylfclng/ZylFCLng.h"

namespace murmelo::panel {

// Language groups of the module's texts.
using murmelo::kLngMenus;
using murmelo::kLngPrompts;
using murmelo::kLngToolBars;
using murmelo::kLngWords;

// The panel's section of the settings file kivconfig.ini.
inline constexpr char kMyConfigSection[] = "MyConfigInfo";
// Its keys: the own details shown in the header, and whether the tree shows online contacts only.
inline constexpr char kMyInfoKey[] = "MySetInfo";
inline constexpr char kOnlineOnlyKey[] = "DisplayOnline";

// Shows a prompt (looked up in the prompts' group) as the host's system message, as the panel tells the user of
// a failure that asks nothing of them.
inline void ShowPromptNotice(LPCSTR text) {
  CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kLngPrompts, 0, text));
}

// An account without its server part.
inline CString ShortAccount(LPCSTR account) { return CZylQorQQBaseFunction::Remove_StrServer(account); }

// The contact rows the user index's search hit.
inline std::vector<int> HitRows(const CKivNetSession& session) {
  const auto hits = session.m_userIndex.Hits();
  return {hits.begin(), hits.end()};
}

// The module's resources are the class library's for the scope (bitmaps, menus, image lists).
class ModuleResourceScope : public CZylResourceApp {
 public:
  ModuleResourceScope() : CZylResourceApp(ModuleInstance()) {}
};

}  // namespace murmelo::panel
