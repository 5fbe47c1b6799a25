/*
 * Fills the fixed-size text fields of a client request and builds the response objects it can own.
 * CreateSucceeded takes an answer tree, CreateFailed an error, and CreateFromXML ends in one or
 * the other. SetResponse then moves the result into the request, replacing an earlier one.
 */
#include "zylfc/ClntRequest.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "CallerTexts.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"

namespace {

// Copies text with its NUL into the field; refuses a missing text or one that does not fit whole.
template <std::size_t N>
BOOL SetWholeText(char (&field)[N], LPCSTR text) {
  // A field of 8, for instance, takes at most 7 characters; strnlen stops after N bytes, and a
  // refused text leaves the field as it was.
  if (text == nullptr || strnlen(text, N) >= N) return FALSE;
  win::CopyToField(field, text);
  return TRUE;
}

}  // namespace

CClntRequest::CClntRequest() = default;

CClntRequest::~CClntRequest() = default;

BOOL CClntRequest::SetOperation(LPCSTR operation) { return SetWholeText(m_szOperation, operation); }

BOOL CClntRequest::SetRoute(LPCSTR route) { return SetWholeText(m_szRoute, route); }

void CClntRequest::SetRawText(LPCSTR text, int length) {
  m_strRawText = CString(text, length);
  m_dwFlags |= kRawTextFlags;
}

void CClntRequest::SetResponse(std::unique_ptr<CResponse> response) { m_pResponse = std::move(response); }

CResponse::CResponse(LPCSTR name, BOOL succeeded) : m_bSucceeded(succeeded) {
  win::CopyToField(m_szName, zylfc::View(name));
}

CResponse::~CResponse() = default;

std::unique_ptr<CResponse> CResponse::CreateSucceeded(LPCSTR name, std::unique_ptr<CQorNode> answer) {
  std::unique_ptr<CResponse> response(new CResponse(name, TRUE));
  response->m_pAnswer = std::move(answer);
  return response;
}

std::unique_ptr<CResponse> CResponse::CreateFromXML(LPCSTR name, const CString& xml) {
  auto answer = std::make_unique<CQorNode>();
  CString reason;
  // A parse failure becomes a failed response carrying the parser's reason, so the caller gets an
  // object either way.
  if (!answer->LoadXML(xml, &reason)) return CreateFailed(name, "the answer's XML can't be read: " + reason);
  return CreateSucceeded(name, std::move(answer));
}

std::unique_ptr<CResponse> CResponse::CreateFailed(LPCSTR name, LPCSTR error, int result, DWORD status) {
  std::unique_ptr<CResponse> response(new CResponse(name, FALSE));
  win::CopyToField(response->m_szError, zylfc::View(error));
  response->m_nResult = result;
  response->m_dwStatus = status;
  return response;
}

// A null name matches no response; it mustn't reach strcmp.
BOOL CResponse::IsResponseOf(LPCSTR name) const { return name != nullptr && std::strcmp(m_szName, name) == 0; }
