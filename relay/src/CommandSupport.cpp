/*
 * Loads upload files whole and turns the outcome of a call with a text result into the requester's
 * answer.
 */
#include "CommandSupport.h"

#include <cstdint>
#include <limits>

#include "win/path.h"

std::optional<std::string> ReadUploadFile(const std::string& windowsPath) {
  auto bytes = win::ReadWholeFile(win::MapPath(windowsPath));
  if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return bytes;
}

TransmitAnswer TextResultAnswer(SoapCode code, const SoapString& result, const SoapString& error,
                                std::string_view transportText, std::string_view errorText, Precedence precedence,
                                TransmitAnswer otherwise) {
  if (code != kSoapOk) return {WithCode(transportText, code), true};
  const bool errorFirst = precedence == Precedence::ErrorFirst;
  // An error without a result is reported under either precedence; the precedence matters when
  // both are present. An empty error that is not null still counts as one.
  if (error && (errorFirst || !result)) return {std::string(errorText) + AnswerText(error), true};
  if (result) return {AnswerText(result), false};
  return otherwise;
}
