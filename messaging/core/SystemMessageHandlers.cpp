// The module's named system messages: what opening one does, and what releasing one frees.
#include <cstring>

#include "core/NeighbourModules.h"
#include "core/SystemMessages.h"
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "ticklonnet/KivNetRecords.h"
#include "win/runtime_class.h"

using murmelo::kMailJobActivate;
using murmelo::kMailModule;
using murmelo::kMailShowNewMail;
using murmelo::kWorkbenchModule;
using murmelo::kWorkbenchTask;

namespace {

constexpr LPARAM kMailFlagNewMail = 1;

// A broadcast message's lParam when its wParam is a character array.
constexpr LPARAM kBroadcastTextArray = -1;

// Compares byte for byte; a null name matches nothing.
bool Is(LPCSTR name, LPCSTR kind) { return name && std::strcmp(name, kind) == 0; }

// Walks the same table that RegisterSystemMessages registers, so a row added there is recognised
// here without further change.
bool IsModuleMessage(LPCSTR name) {
  for (const murmelo::SystemMessageKind& kind : murmelo::kSystemMessages)
    if (Is(name, kind.name)) return true;
  return false;
}

}  // namespace

// Answers 1 for each of the module's names once the act bit is set, even when no branch fits:
// "好友上线" passes the first test, does nothing and still gives 1.
int CZylQorQQResource::OnProcessSystemMessage(int flags, LPCSTR name, int number, LPCSTR, HICON, WPARAM wParam,
                                              LPARAM lParam) {
  if (!(flags & kSystemMessageAct) || !IsModuleMessage(name)) return 0;
  if (Is(name, murmelo::kMsgConversation)) {
    if (!(flags & kSystemMessageOpenedByUser)) {
      ProcessSystemMessage(name, number);
    } else if (CKivCtrlView* panel = GetQQDisplay(1)) {
      // The message is only lent here: it is not freed after the call, because
      // OnReleaseSystemMessage deletes it.
      panel->ShowInConversation(reinterpret_cast<QQMsg*>(wParam), lParam, CKivCtrlView::kOpenActivated);
    }
  } else if (Is(name, murmelo::kMsgMyMailbox)) {
    GetResourceData(kMailModule, kMailShowNewMail, kMailJobActivate, kMailFlagNewMail, nullptr, 0, nullptr);
  } else if (Is(name, murmelo::kMsgTask)) {
    GetResourceData(kWorkbenchModule, kWorkbenchTask, wParam, 0, nullptr, 0, nullptr);
  }
  return 1;
}

void CZylQorQQResource::OnReleaseSystemMessage(LPCSTR name, int, LPCSTR, HICON, WPARAM wParam, LPARAM lParam) {
  if (Is(name, murmelo::kMsgConversation) || Is(name, murmelo::kMsgJoinRequest)) {
    delete reinterpret_cast<QQMsg*>(wParam);
  } else if (Is(name, murmelo::kMsgBroadcast)) {
    // With lParam -1, wParam is a character array that needs delete[]; otherwise lParam is itself
    // the object to free, so -1 must be tested before it is used as a pointer.
    if (lParam == kBroadcastTextArray) {
      delete[] reinterpret_cast<char*>(wParam);
    } else {
      delete reinterpret_cast<CObject*>(lParam);
    }
  }
}
