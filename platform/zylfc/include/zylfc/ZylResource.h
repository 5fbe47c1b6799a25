// The resource object of a module: one per registered resource class, created and owned by the host.
//
// The host calls the virtual operations in this order: OnCreate, OnInitResource (both once every module
// is registered), OnZylQorServerSet (at each login), OnOpenUserDocument, OnAfterOpenUserDocument, then, while
// the session runs, OnProcessSystemMessage / OnReleaseSystemMessage and ResourceData; at the end
// OnBeforeCloseUserDocument, OnCloseUserDocument, OnReleaseResource, and the object is deleted.  All calls
// come on the host's user-interface thread, except ResourceData, which any thread may reach through the
// resource-data channel.
#pragma once

#include <string_view>

#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"

class CQorNode;

class CZylResource : public CCmdTarget, public CZylDataChannelCtrl {
  DECLARE_DYNAMIC(CZylResource)

 public:
  CZylResource() = default;
  ~CZylResource() override = default;

  virtual int OnCreate() { return 1; }
  virtual int OnInitResource() { return 1; }
  // The login answer: the user's record and the services with their base addresses; it lives for the call.
  virtual void OnZylQorServerSet(CQorNode* /*loginAnswer*/, int /*reserved*/) {}
  virtual int OnOpenUserDocument() { return 1; }
  virtual int OnAfterOpenUserDocument() { return 1; }
  // A named system message; flags bit 0: act on it, bit 31: the user opened it.  Non-zero: handled.
  virtual int OnProcessSystemMessage(int flags, LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam,
                                     LPARAM lParam);
  // A named system message is withdrawn.
  virtual void OnReleaseSystemMessage(LPCSTR name, int number, LPCSTR text, HICON icon, WPARAM wParam, LPARAM lParam);
  virtual int OnBeforeCloseUserDocument() { return 1; }
  virtual int OnCloseUserDocument() { return 1; }
  virtual int OnReleaseResource() { return 1; }

  // Answers a resource-data call of another module (CZylDataChannelCtrl::GetResourceData).  A negative
  // result is a failure with its reason in buffer (cut to length bytes with its NUL).  The default answers
  // every code with -1, "not supported".
  virtual LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out);
};

namespace zylfc {

// Puts a reason into a caller's text buffer of length bytes: cut at a character boundary, NUL-terminated,
// never past the buffer.  A null buffer or a length below 1 receives nothing.
void PutReplyText(char* buffer, int length, std::string_view text);

}  // namespace zylfc
