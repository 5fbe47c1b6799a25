// Peer HTML cleaned before it joins a page: whatever the bytes, the cleaned markup, read again as a page,
// holds only the elements the cleaner lets through, no event or style attribute, and no link of another
// scheme than "app:" and "mailto:" (and "http:" and "https:" for the mail variant).
#include <libxml/tree.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ticklon/HtmlCleaner.h"
#include "ticklon/HtmlDocument.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr std::array<std::string_view, 13> kAllowed{"font", "p",   "br", "b",      "i",     "u",    "span",
                                                    "div",  "img", "a",  "object", "param", "input"};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

void CheckAttribute(const xmlNode* element, const xmlAttr* attr, ticklon::PeerLinks links) {
  const std::string name = Lower(reinterpret_cast<const char*>(attr->name));
  zyltest::FuzzRequire(name.rfind("on", 0) != 0 && name != "style", "no event or style attribute");
  if (name != "href") return;
  xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
  const std::string href = Lower(value != nullptr ? reinterpret_cast<const char*>(value) : "");
  xmlFree(value);
  const bool web = links == ticklon::PeerLinks::AlsoWeb && (StartsWith(href, "http:") || StartsWith(href, "https:"));
  zyltest::FuzzRequire(web || StartsWith(href, "app:") || StartsWith(href, "mailto:"), "links of the allowed schemes only");
}

void CheckTree(const xmlNode* parent, ticklon::PeerLinks links) {
  for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    bool allowed = false;
    for (const std::string_view name : kAllowed) allowed = allowed || name == reinterpret_cast<const char*>(node->name);
    zyltest::FuzzRequire(allowed, "only the allowed elements");
    for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) CheckAttribute(node, attr, links);
    CheckTree(node, links);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html = zyltest::FuzzText({data, size});
  for (const ticklon::PeerLinks links : {ticklon::PeerLinks::AppAndMailto, ticklon::PeerLinks::AlsoWeb}) {
    ticklon::HtmlDocument reread;
    reread.SetBodyHtml(ticklon::CleanPeerHtml(html, links));
    CheckTree(reread.Body(), links);
  }
  return 0;
}
