// A page built from outside bytes: the input is split at its first 0x01 byte into a page and a fragment; the
// fragment is appended to the page and set as a body; elements are found, changed and removed, forms and
// check boxes read.  Whatever the bytes, an element appended is found and, replaced by a text, is gone, and
// no element the parser made has more attributes than the shape check lets through.
#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ticklon/HtmlDocument.h"
#include "zyltest/FuzzSupport.h"

namespace {

// The elements under node (the page's frame, which gathers the attributes of repeated html and body tags, left
// out) have at most kMaxHtmlAttributesPerElement attributes each.
bool AttributesWithinLimit(const xmlNode* node) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    std::size_t attributes = 0;
    for (const xmlAttr* attr = child->properties; attr != nullptr; attr = attr->next) ++attributes;
    if (attributes > ticklon::kMaxHtmlAttributesPerElement || !AttributesWithinLimit(child)) return false;
  }
  return true;
}

}  // namespace

ZYL_FUZZ_TARGET(html_document)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zyltest::FuzzText({data, size});
  const std::size_t split = bytes.find('\x01');
  const std::string_view page = bytes.substr(0, split);
  const std::string_view fragment = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

  ticklon::HtmlDocument document;
  document.LoadPage(page);
  document.AppendBodyHtml(fragment);
  (void)document.BodyHtml();
  (void)document.PageHtml();
  (void)document.BodyText();
  zyltest::FuzzRequire(AttributesWithinLimit(document.Body()), "no element has more attributes than the check counts");

  for (const char* id : {"scracept", "DOcxFileCopy0", "x"}) {
    if (!document.FindElement(id)) continue;
    document.SetObjectProperty(id, ticklon::kFileCopyProgress, 50);
    zyltest::FuzzRequire(document.ReplaceElement(id, ""), "a found element can be removed");
  }
  document.SetAllCheckBoxes(ticklon::CheckBoxChange::Invert);
  (void)document.FormPostData("HisDelete");
  (void)document.FormAction("HisDelete");

  document.SetBodyHtml(fragment);
  document.AppendBodyHtml("<a id=zzfuzzlast href=\"app:x\">x</a>");
  zyltest::FuzzRequire(document.ReplaceElement("zzfuzzlast", "done"), "an appended element is found");
  zyltest::FuzzRequire(!document.ElementNode("zzfuzzlast") || fragment.find("zzfuzzlast") != std::string::npos,
                       "a replaced element leaves no id behind");
  return 0;
}
