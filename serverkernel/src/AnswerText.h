// Texts of the answers: the two templates, filling them, and escaping what goes into them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace keelbrin {

// The success answer's template; the two placeholders are replaced once its length is known.
extern const char* const kSuccessAnswerTemplate;
extern const char* const kFailureAnswerTemplate;
inline constexpr std::string_view kXmlLengthPlaceholder = "#->ThisIsXMLLengthPos<-#";
inline constexpr std::string_view kContentOffsetPlaceholder = "#->ThisIsContentOffsetPos<-#";

// The template with each "%s" and "%d" replaced by the next of values, in order ("%%" is a "%").  Values are
// inserted as they are; a conversion without a value left is dropped.
std::string FillTemplate(std::string_view format, std::initializer_list<std::string_view> values);

// text as XML character data or attribute value: & < > " ' become references, and the control characters
// XML cannot carry become '?'.  GBK-safe: these bytes never occur inside a double-byte character.
std::string XmlEscape(std::string_view text);

// The <Rights> body answering a rights-only request; a negative value counts as no right.
std::string RightsBody(long rights);

// GBK text to BIG5 in place: simplified characters become traditional ones, a character BIG5 lacks becomes
// '?'.  The text never grows.
void ConvertGbkToBig5(std::string& text);

}  // namespace keelbrin
