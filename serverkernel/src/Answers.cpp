// Building answers and queueing them on the connection's processor.
//
// A success answer is one buffer: the XML text, zero bytes up to `contentoffset`, then the binary block.
// The `length` attribute gives the length the text had before its two placeholders were replaced by
// numbers, so the XML region of `length` bytes always ends in zero bytes; the block starts at that length,
// but never before byte 512.  A failure answer is its XML text and one zero byte.
#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "AnswerText.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/QorProcessor.h"
#include "win/textfield.h"

namespace {

constexpr int kMinContentOffset = 512;
constexpr int kBig5CodePage = 950;

// "Object!Operation", or the object name alone for a bare request, escaped for an attribute value.
std::string AnswerName(const CSvrRequest& request) {
  std::string name = win::FieldText(request.szName);
  const std::string operation = win::FieldText(request.szType);
  if (!operation.empty()) name += "!" + operation;
  return keelbrin::XmlEscape(name);
}

const char* TrueFalse(int value) { return value ? "true" : "false"; }

void ReplaceFirst(std::string& text, std::string_view placeholder, const std::string& value) {
  const std::size_t pos = text.find(placeholder);
  if (pos != std::string::npos) text.replace(pos, placeholder.size(), value);
}

}  // namespace

int CDealBase::AssembleXML(CSvrRequest* request, const char* business, const char* data, int dataLen, char** out,
                           int no, int last) {
  if (data != nullptr && dataLen < 0) throw std::invalid_argument("negative length of an answer's binary block");
  const std::string_view businessText = business != nullptr ? business : "";
  std::string text = keelbrin::FillTemplate(
      m_sXMLResponseFormat,
      {AnswerName(*request), std::to_string(request->nID), TrueFalse(data != nullptr), std::to_string(no),
       TrueFalse(last), businessText.empty() ? "0" : "1", "", businessText});
  const int length = static_cast<int>(text.size());
  const int offset = data != nullptr ? std::max(kMinContentOffset, length) : -1;
  ReplaceFirst(text, keelbrin::kXmlLengthPlaceholder, std::to_string(length));
  ReplaceFirst(text, keelbrin::kContentOffsetPlaceholder, std::to_string(offset));

  const int total = (data != nullptr ? offset + dataLen : length);
  auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(total));  // zero-filled
  std::memcpy(buffer.get(), text.data(), std::min(text.size(), static_cast<std::size_t>(total)));
  if (data != nullptr && dataLen > 0) std::memcpy(buffer.get() + offset, data, static_cast<std::size_t>(dataLen));
  *out = buffer.release();
  return total;
}

void CDealBase::ResponseUserReq(CSvrRequest* request, const char* business, int no, int last) {
  char* answer = nullptr;
  const int length = AssembleXML(request, business, nullptr, 0, &answer, no, last);
  std::unique_ptr<char[]> owned(answer);
  if (SendData(request->pProcessor, owned.get(), length, request->szAnsName.c_str(), 1, request->nID, 1))
    owned.release();
}

void CDealBase::ResponseDealReqFailedSt(CSvrRequest* request, int code, const char* msg, const char* business,
                                        int no, int last) {
  std::string message = msg != nullptr ? msg : "";
  if (request->nCodePage == kBig5CodePage) keelbrin::ConvertGbkToBig5(message);
  const std::string text = keelbrin::FillTemplate(
      m_sXMLResponseFailedFormat,
      {AnswerName(*request), std::to_string(request->nID), std::to_string(no), TrueFalse(last), std::to_string(code),
       keelbrin::XmlEscape(message), "", business != nullptr ? business : ""});
  // Queued as a copy (owned = 0): the text is only read.
  SendData(request->pProcessor, const_cast<char*>(text.data()), static_cast<int>(text.size()),
           request->szAnsName.c_str(), 0, request->nID, 1);
}

void CDealBase::ResponseDealReqFailed(CSvrRequest* request, int code, const char* msg, const char* business, int no,
                                      int last) {
  m_sLastError = msg != nullptr ? msg : "";
  ResponseDealReqFailedSt(request, code, msg, business, no, last);
}

int CDealBase::SendData(void* data, int len, int owned, int lock) {
  return SendData(m_pRequest->pProcessor, data, len, m_pRequest->szAnsName.c_str(), owned, m_pRequest->nID, lock);
}

int CDealBase::SendData(CQorProcessor* processor, void* data, int len, const char* name, int owned, int id, int lock) {
  if (processor == nullptr || len < 0 || (data == nullptr && len > 0)) return 0;
  CLockProcessorHelper registryLock;
  if (lock && !registryLock.LockProcessor(processor)) return 0;
  try {
    if (owned) {
      processor->SetAnsData(data, len, name, id, 0);
      return 1;
    }
    auto copy = std::make_unique<char[]>(static_cast<std::size_t>(len) + 1);  // zero-filled: the copy ends in NUL
    if (len > 0) std::memcpy(copy.get(), data, static_cast<std::size_t>(len));
    processor->SetAnsData(copy.release(), len + 1, name, id, 0);
    return 1;
  } catch (...) {
    throw CDealError("发送数据(SendData)时产生未知错误!");
  }
}
