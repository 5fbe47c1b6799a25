// One blocking server request of the workroom module through the host's server connection ("ZylQorClient",
// code 12, wait mode), and the texts every request shares: booleans as "Tr"/"Fa", routes as the first 6
// characters of an id, failure texts with "未知的错误" for an empty reason.
//
// Request bodies are never written to any log: a user's body may carry a password digest.
//
// User-interface thread only.
#pragma once

#include <memory>

#include "win/cstring.h"
#include "win/dialog.h"
#include "win/window.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"

namespace atelion {

inline constexpr char kTrue[] = "Tr";
inline constexpr char kFalse[] = "Fa";
inline constexpr char kUnknownError[] = "未知的错误";

inline LPCSTR FlagText(bool value) { return value ? kTrue : kFalse; }
// True exactly for "Tr".
inline bool IsFlagTrue(const CString& text) { return text == kTrue; }

// The route of a request about the object of an id: its first 6 characters.
CString RouteOf(const CString& id);

// The reason, or "未知的错误" when it is empty.
CString ReasonOrUnknown(const CString& reason);

class WorkroomRequest {
 public:
  // A request of the operation with an empty body "Business".
  explicit WorkroomRequest(LPCSTR operation);

  CQorNode& Body() { return m_body; }
  // Sends it on the route of id (its first 6 characters) and waits.  False with Error() set when the call
  // failed (its reason), the link is down, or the server answered with a failure (its error text).
  bool Send(const CString& routeId);
  const CString& Error() const { return m_error; }
  // The answer tree of a successful request; null when the answer has none.
  CQorNode* Answer() const;

 private:
  CString m_operation;
  CQorNode m_body;
  std::unique_ptr<CClntRequest> m_request;
  CString m_error;
};

// A message box over the active window with the text made by format from one text argument.
int ShowMessage(LPCSTR format, const CString& text, LPCSTR caption, UINT type);
// A warning ("提示") made by format from the reason, or from "未知的错误" when the reason is empty.
int ShowWarning(LPCSTR format, const CString& reason);
// Refuses an entry of the dialog: a warning ("提示") over the dialog, then the focus on the control.
void RefuseEntry(CDialog& dialog, LPCSTR text, int control);

// The wait cursor while the scope lives; the previous cursor after.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

inline constexpr char kPromptCaption[] = "提示";
inline constexpr char kErrorCaption[] = "错误";
inline constexpr char kConfirmCaption[] = "确认";

}  // namespace atelion
