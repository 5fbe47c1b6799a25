/*
 * Writes one log line for each ResourceData call that has a log to go to, and answers 1 whatever
 * the call was. The code decides whether wParam is read as a CString pointer, a CResponse pointer
 * or a plain number, so a new code that carries a pointer needs its own case in DescribeCall.
 */
#include "host/RiriZirResource.h"

#include <cstdio>
#include <string>

#include "host/HostLog.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"

namespace zylhost {
namespace {

// The cast prints a negative code as its 32 bits: -1 gives 0xFFFFFFFF, ten characters that fit the
// buffer with their terminator.
std::string CodeText(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

std::string DescribeNotice(WPARAM wParam) {
  const auto* notice = reinterpret_cast<const CString*>(wParam);
  return notice ? "text \"" + std::string(notice->GetString()) + "\"" : "no text";
}

std::string DescribeAnswer(WPARAM wParam) {
  const auto* answer = reinterpret_cast<const CResponse*>(wParam);
  if (!answer) return "no answer";
  const std::string name = "answer " + std::string(answer->m_szName);
  if (!answer->IsSucceeded()) return name + " failed: " + answer->m_szError;
  const CQorNode* tree = answer->GetAnswer();
  return name + ": " + (tree ? tree->ConvertToXML().GetString() : "");
}

std::string DescribeCall(int code, WPARAM wParam) {
  switch (code) {
    case kRiriZirNotice: return DescribeNotice(wParam);
    case kRiriZirInfoSortAnswer: return DescribeAnswer(wParam);
    default: return "wParam " + std::to_string(wParam);
  }
}

}  // namespace

IMPLEMENT_DYNAMIC(CRiriZirResource, CZylResource)

CRiriZirResource::CRiriZirResource(HostLog* log) : m_log(log) {}

LONG CRiriZirResource::ResourceData(int code, WPARAM wParam, LPARAM, char*, int, char**) {
  if (m_log) {
    m_log->Add(HostEvent::Kind::Request, kRiriZirName, "code " + CodeText(code) + ", " + DescribeCall(code, wParam));
  }
  return 1;
}

}  // namespace zylhost
