// The records of a server request: the request a module fills and hands to the server connection
// ("ZylQorClient", resource-data code 12), and the response that comes back.
//
// Both are plain records with public fields under their class-library names; setters exist only where a
// field has a rule to keep (a fixed text field, the raw-body flags, the owned answer).
//
// Ownership: the body tree and the attachment are borrowed: they belong to the caller and live until code
// 12 returns, so a connection that answers later (posted modes) takes what it needs before returning; the
// raw text is copied.  In wait mode the connection puts the response into the request, which owns it and
// deletes it with itself.  A posted response travels as the wParam of
// message 0x1401; when its m_dwFlags has kDeletedByReceiver set, the window that receives it deletes it.
#pragma once

#include <memory>
#include <vector>

#include "win/cstring.h"
#include "win/types.h"

class CQorNode;
class CResponse;

class CClntRequest {
 public:
  // m_nMode: the caller waits and finds the response in the request on return.
  static constexpr int kWaitMode = 3;
  // m_nMode: the response is posted to m_hReplyWnd as message 0x1401; mode 4 is delivered the same way.
  static constexpr int kPostMode = 0;
  static constexpr int kPostModeAlt = 4;
  static constexpr int kDefaultTimeOut = 30;  // seconds
  // Added to m_dwFlags when the body is a raw text instead of a node tree.
  static constexpr DWORD kRawTextFlags = 0x41;
  // The operation name: an object and an operation joined by "!" ("Workroom!Login") or a bare name.
  static constexpr int kOperationSize = 64;
  // The route: the target server's id text, as a branch server record carries it (at most 47 bytes).
  static constexpr int kRouteSize = 48;

  CClntRequest();
  ~CClntRequest();
  CClntRequest(const CClntRequest&) = delete;
  CClntRequest& operator=(const CClntRequest&) = delete;

  // Copy the text with its NUL into the fixed field.  Text that does not fit (or none) is refused: FALSE,
  // the field unchanged, since a cut name or route would reach the wrong place.
  BOOL SetOperation(LPCSTR operation);
  BOOL SetRoute(LPCSTR route);
  // A raw body: length bytes of text (fewer when a NUL comes first), copied; sets kRawTextFlags.
  void SetRawText(LPCSTR text, int length);
  bool IsWaitMode() const { return m_nMode == kWaitMode; }
  bool IsPostMode() const { return m_nMode == kPostMode || m_nMode == kPostModeAlt; }

  // The response of a wait-mode request, or null before the connection has answered.
  CResponse* GetResponse() const { return m_pResponse.get(); }
  void SetResponse(std::unique_ptr<CResponse> response);

  char m_szOperation[kOperationSize] = {};
  CQorNode* m_pBody = nullptr;  // the root "Business", borrowed
  CString m_strRawText;         // the raw body when m_dwFlags has kRawTextFlags
  int m_nTimeOut = kDefaultTimeOut;
  int m_nMode = kWaitMode;
  HWND m_hReplyWnd = nullptr;
  DWORD_PTR m_dwContext = 0;  // comes back in the response
  const void* m_pAttachment = nullptr;  // binary attachment, borrowed
  DWORD m_dwAttachmentLength = 0;
  DWORD m_dwFlags = 0;
  char m_szRoute[kRouteSize] = {};

 private:
  std::unique_ptr<CResponse> m_pResponse;
};

class CResponse {
 public:
  // Any of these status bits: the link to the server is down.
  static constexpr DWORD kLinkDownBits = 0x13;
  // m_dwFlags: the receiver of a posted response deletes it.
  static constexpr DWORD kDeletedByReceiver = 0x400;
  static constexpr int kErrorSize = 256;
  static constexpr int kFailedResult = -1;

  // The answer to the operation `name`, succeeded, with its answer tree (may be null).
  static std::unique_ptr<CResponse> CreateSucceeded(LPCSTR name, std::unique_ptr<CQorNode> answer);
  // As CreateSucceeded from the answer's XML text (GBK); malformed or refused XML makes a failed response
  // whose error text gives the parser's reason.
  static std::unique_ptr<CResponse> CreateFromXML(LPCSTR name, const CString& xml);
  // A failed answer with its error text (cut to the field at a character boundary), result code and
  // status bits.
  static std::unique_ptr<CResponse> CreateFailed(LPCSTR name, LPCSTR error, int result = kFailedResult,
                                                 DWORD status = 0);
  ~CResponse();
  CResponse(const CResponse&) = delete;
  CResponse& operator=(const CResponse&) = delete;

  BOOL IsSucceeded() const { return m_bSucceeded; }
  // Whether this answers the operation `name` (the whole name, byte for byte).
  BOOL IsResponseOf(LPCSTR name) const;
  bool IsLinkDown() const { return (m_dwStatus & kLinkDownBits) != 0; }
  // The answer tree, owned by the response; null for a failed response or an answer without a tree.
  CQorNode* GetAnswer() const { return m_pAnswer.get(); }

  char m_szName[CClntRequest::kOperationSize] = {};
  int m_nResult = 0;
  char m_szError[kErrorSize] = {};
  DWORD_PTR m_dwContext = 0;
  DWORD m_dwStatus = 0;
  DWORD m_dwFlags = 0;
  std::vector<BYTE> m_attachment;  // a binary block the server attached to the answer ("QryInfoDt"), or none

 private:
  CResponse(LPCSTR name, BOOL succeeded);

  BOOL m_bSucceeded;
  std::unique_ptr<CQorNode> m_pAnswer;
};
