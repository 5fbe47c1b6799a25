// Small readers of libxml2 nodes, and the date placeholder, that the stand-in's parsers share.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

namespace zylwebsvc {

// A fixture's time may begin with this placeholder for the local date the store is loaded on.
constexpr std::string_view kTodayPlaceholder = "{today}";

struct XmlTextFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlTextFree>;

inline std::string_view NameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// The node's text content, "" for none.
inline std::string TextOf(const xmlNode* node) {
  const XmlText content(xmlNodeGetContent(node));
  return content ? reinterpret_cast<const char*>(content.get()) : "";
}

inline bool HasElementChild(const xmlNode* node) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (child->type == XML_ELEMENT_NODE) return true;
  return false;
}

}  // namespace zylwebsvc
