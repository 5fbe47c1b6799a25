// Marquee texts other users wrote, as the popup shows them: whatever the bytes, what is shown, read again as
// a page, holds only plain formatting, links and pictures over http or https, and no event or style
// attribute.
#include <libxml/tree.h>

#include <array>
#include <string>
#include <string_view>

#include "editors/PopupMsgDlg.h"
#include "ticklon/HtmlDocument.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr std::array<std::string_view, 8> kShown{"font", "p", "br", "b", "i", "u", "a", "img"};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

void CheckAttribute(const xmlNode* element, const xmlAttr* attr) {
  const std::string name = Lower(reinterpret_cast<const char*>(attr->name));
  zyltest::FuzzRequire(name.rfind("on", 0) != 0 && name != "style", "no event or style attribute");
  if (name != "href" && name != "src") return;
  xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
  const std::string address = Lower(value != nullptr ? reinterpret_cast<const char*>(value) : "");
  xmlFree(value);
  zyltest::FuzzRequire(address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0,
                       "links and pictures over http or https only");
}

void CheckTree(const xmlNode* parent) {
  for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    bool shown = false;
    for (const std::string_view name : kShown) shown = shown || name == reinterpret_cast<const char*>(node->name);
    zyltest::FuzzRequire(shown, "only the allowed elements");
    for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) CheckAttribute(node, attr);
    CheckTree(node);
  }
}

}  // namespace

ZYL_FUZZ_TARGET(marquee_popup_html)(const std::uint8_t* data, std::size_t size) {
  const CString shown = CPopupMsgDlg::CleanedText(CString(zyltest::FuzzText({data, size})));
  ticklon::HtmlDocument reread;
  reread.SetBodyHtml(std::string_view(shown.GetString(), shown.GetLength()));
  CheckTree(reread.Body());
  return 0;
}
