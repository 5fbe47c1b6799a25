/*
 * Converts the named text parameters of a SOAP call into typed values with strict rules. The typed
 * readers get the raw text from Find, which stops answering once m_fault is set, and then convert
 * it, reporting a bad value through m_fault. ServiceTime stands apart from the class, so stored
 * times can be brought to the same form as the times read from a call.
 */
#include "CallInputs.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace zylwebsvc {
namespace {

// The whole text must be the number: from_chars skips no blanks and takes no leading '+', and
// stopping early, as at the 'x' of "12x", fails the end check. A value too large for Number comes
// back as an error and not as a clamped number.
template <typename Number>
std::optional<Number> DecimalNumber(const std::string& text) {
  Number number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

bool IsBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The bytes of padded standard base64; nullopt for anything else (blanks included).
std::optional<std::string> DecodeBase64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // Only trailing '=' counts as padding. "====" gives padding 2, and the two '=' left in front
  // then fail the alphabet check.
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  if (!std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), IsBase64Character))
    return std::nullopt;
  if (text.empty()) return std::string();
  std::vector<unsigned char> bytes(text.size() / 4 * 3);
  const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (decoded < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" decodes to 3 bytes, of which 3 - 2 = 1 is
  // data.
  return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(decoded) - padding);
}

}  // namespace

std::optional<std::string> ServiceTime(std::string_view text) {
  // A '0' in the pattern stands for a digit and other characters for themselves. Text after the
  // 19th character is ignored, so a time with a fraction or zone is cut to its seconds.
  constexpr std::string_view kPattern = "0000-00-00 00:00:00";
  if (text.size() < kPattern.size()) return std::nullopt;
  std::string time(text.substr(0, kPattern.size()));
  if (time[10] == 'T') time[10] = ' ';
  for (std::size_t i = 0; i < kPattern.size(); ++i) {
    const bool fits = kPattern[i] == '0' ? (time[i] >= '0' && time[i] <= '9') : time[i] == kPattern[i];
    if (!fits) return std::nullopt;
  }
  return time;
}

// The pointer leads into the call's own parameters, so the call must outlive its use. When a name
// occurs twice, the first one counts.
const std::string* CallInputs::Find(std::string_view name) {
  if (m_fault) return nullptr;
  const auto input = std::ranges::find(m_call.parameters, name, &std::pair<std::string, std::string>::first);
  if (input != m_call.parameters.end()) return &input->second;
  m_fault = m_call.operation + ": " + std::string(name) + " is missing";
  return nullptr;
}

// Overwrites m_fault without looking. That keeps the first fault because callers get here only
// after Find returned a text, which it does only while there is no fault.
void CallInputs::Refuse(std::string_view name, const std::string& text, std::string_view what) {
  m_fault = m_call.operation + ": " + std::string(name) + " \"" + text + "\" is no " + std::string(what);
}

std::string CallInputs::Text(std::string_view name) {
  const std::string* text = Find(name);
  return text ? *text : std::string();
}

std::string CallInputs::UserId(std::string_view name) {
  const std::string* text = Find(name);
  if (text == nullptr) return {};
  // An empty id is reported in the same words as an absent one.
  if (text->empty()) m_fault = m_call.operation + ": " + std::string(name) + " is missing";
  return *text;
}

std::int32_t CallInputs::Int32(std::string_view name) {
  const std::string* text = Find(name);
  if (text == nullptr) return 0;
  const std::optional<std::int32_t> number = DecimalNumber<std::int32_t>(*text);
  if (!number) Refuse(name, *text, "32-bit decimal number");
  return number.value_or(0);
}

std::int64_t CallInputs::Int64(std::string_view name) {
  const std::string* text = Find(name);
  if (text == nullptr) return 0;
  const std::optional<std::int64_t> number = DecimalNumber<std::int64_t>(*text);
  if (!number) Refuse(name, *text, "64-bit decimal number");
  return number.value_or(0);
}

bool CallInputs::Boolean(std::string_view name) {
  const std::string* text = Find(name);
  if (text == nullptr) return false;
  if (*text == "true" || *text == "1") return true;
  if (*text != "false" && *text != "0") Refuse(name, *text, "boolean");
  return false;
}

std::string CallInputs::Base64(std::string_view name) {
  const std::string* text = Find(name);
  if (text == nullptr) return {};
  std::optional<std::string> bytes = DecodeBase64(*text);
  if (!bytes) m_fault = m_call.operation + ": " + std::string(name) + " is no base64";
  return bytes.value_or(std::string());
}

std::string CallInputs::Time(std::string_view name) {
  const std::string* text = Find(name);
  if (text == nullptr) return {};
  // ServiceTime alone would accept a longer text; the length check refuses anything after the
  // seconds.
  std::optional<std::string> time = text->size() == 19 ? ServiceTime(*text) : std::nullopt;
  if (!time) Refuse(name, *text, "time \"YYYY-MM-DD HH:MM:SS\"");
  return time.value_or(std::string());
}

}  // namespace zylwebsvc
