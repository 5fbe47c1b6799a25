// What the mail and outline services answer: a fault, or documents written element by element.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "websvc/MailService.h"
#include "zylxml/XmlText.h"

namespace zylwebsvc {

inline MailAnswer Fault(std::string text) { return {std::move(text), {}}; }

inline void AppendElement(std::string& document, std::string_view name, std::string_view text) {
  document.append("<").append(name).append(">");
  document.append(zylxml::EscapeXmlText(text)).append("</").append(name).append(">");
}

}  // namespace zylwebsvc
