// Pieces of XML text for the tests and benchmarks of the readers' shape limits.
#pragma once

#include <cstddef>
#include <string>

namespace zylxml::testing {

// " a0=\"\" a1=\"\" ...": count attributes of distinct names, each name the prefix and its number.
inline std::string Attributes(std::size_t count, const std::string& prefix = "a") {
  std::string text;
  for (std::size_t n = 0; n < count; ++n) text += " " + prefix + std::to_string(n) + "=\"\"";
  return text;
}

// " xmlns:n0=\"urn:n\" ...": count namespace declarations of distinct prefixes.
inline std::string NamespaceDeclarations(std::size_t count) {
  std::string text;
  for (std::size_t n = 0; n < count; ++n) text += " xmlns:n" + std::to_string(n) + "=\"urn:n\"";
  return text;
}

// The shape that made libxml2 take seconds: one element with 40,000 attributes (0.39 MB).
inline std::string FortyThousandAttributes(const std::string& elementName = "r") {
  return "<" + elementName + Attributes(40000) + "/>";
}

}  // namespace zylxml::testing
