// Reading the inputs of a SOAP call by name and type.  The first input that is missing or not of its type makes
// the fault ("<Operation>: <reason>"); later reads answer empty values and keep that fault, so an operation reads
// all its inputs and then checks Fault() once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "websvc/SoapCall.h"

namespace zylwebsvc {

class CallInputs {
 public:
  explicit CallInputs(const SoapCall& call) : m_call(call) {}

  // Any text, empty included.
  std::string Text(std::string_view name);
  // A text that is not empty.
  std::string UserId(std::string_view name);
  std::int32_t Int32(std::string_view name);
  std::int64_t Int64(std::string_view name);
  // "true", "false", "1" or "0".
  bool Boolean(std::string_view name);
  // Standard base64 (padded); the bytes it spells.
  std::string Base64(std::string_view name);
  // "YYYY-MM-DD HH:MM:SS", or 'T' in place of the blank; answered with the blank.
  std::string Time(std::string_view name);

  const std::optional<std::string>& Fault() const { return m_fault; }

 private:
  // The input's text; nullopt (and the fault, unless one came before) when it is missing or a fault came before.
  const std::string* Find(std::string_view name);
  void Refuse(std::string_view name, const std::string& text, std::string_view what);

  const SoapCall& m_call;
  std::optional<std::string> m_fault;
};

// The time of a text that starts with "YYYY-MM-DD HH:MM:SS" (or 'T' for the blank) written with the blank;
// nullopt when it does not.  Such times order as their texts do.
std::optional<std::string> ServiceTime(std::string_view text);

}  // namespace zylwebsvc
