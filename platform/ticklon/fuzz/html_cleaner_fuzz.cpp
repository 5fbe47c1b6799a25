// HTML from outside cleaned before it joins a page: whatever the bytes, the markup of each cleaning pass, read
// again as a page, holds only the elements that pass lets through, nested at most 64 deep, no event or style
// attribute, no id but those of a message's anchors, and no link (nor, for the notice pass, picture) of
// another kind than the pass allows: "app:" and "mailto:" for a peer's markup (and "http:" and "https:" for
// the mail variant), "http://" and "https://" for a notice.  Cleaning that markup again changes nothing.
#include <libxml/tree.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ticklon/HtmlCleaner.h"
#include "ticklon/HtmlDocument.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr std::array<std::string_view, 12> kPeerElements{"font", "p",   "br", "b",      "i",     "u",
                                                         "span", "div", "img", "a", "object", "param"};
constexpr std::array<std::string_view, 8> kWebNoticeElements{"font", "p", "br", "b", "i", "u", "img", "a"};

constexpr std::array<std::string_view, 2> kAppAndMailto{"app:", "mailto:"};
constexpr std::array<std::string_view, 4> kAppMailtoAndWeb{"app:", "mailto:", "http:", "https:"};
constexpr std::array<std::string_view, 2> kWebAddresses{"http://", "https://"};
constexpr std::array<std::string_view, 3> kMessageAnchorIds{"filecopystyle", "scracept", "scrclose"};
constexpr int kMaxNestingDepth = 64;

// One cleaning pass and what its markup may hold.  Addresses are compared in lower case.
struct CleaningPass {
  std::string (*clean)(std::string_view html);
  std::span<const std::string_view> elements;
  std::span<const std::string_view> linkPrefixes;
  // Empty for the peer passes: their pictures lie on this machine, which no prefix tells.
  std::span<const std::string_view> picturePrefixes;
};

const std::array<CleaningPass, 3> kPasses{{
    {[](std::string_view html) { return ticklon::CleanPeerHtml(html); }, kPeerElements, kAppAndMailto, {}},
    {[](std::string_view html) { return ticklon::CleanPeerHtml(html, ticklon::PeerLinks::AlsoWeb); }, kPeerElements,
     kAppMailtoAndWeb, {}},
    {ticklon::CleanWebNoticeHtml, kWebNoticeElements, kWebAddresses, kWebAddresses},
}};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

bool IsOneOf(std::string_view text, std::span<const std::string_view> names) {
  for (const std::string_view name : names) {
    if (text == name) return true;
  }
  return false;
}

bool StartsWithOneOf(std::string_view text, std::span<const std::string_view> prefixes) {
  for (const std::string_view prefix : prefixes) {
    if (text.starts_with(prefix)) return true;
  }
  return false;
}

std::string LowerValue(const xmlNode* element, const xmlAttr* attr) {
  xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
  const std::string lower = Lower(value != nullptr ? reinterpret_cast<const char*>(value) : "");
  xmlFree(value);
  return lower;
}

void CheckAttribute(const xmlNode* element, const xmlAttr* attr, const CleaningPass& pass) {
  const std::string name = Lower(reinterpret_cast<const char*>(attr->name));
  zyltest::FuzzRequire(!name.starts_with("on") && name != "style", "no event or style attribute");
  if (name == "id") {
    zyltest::FuzzRequire(IsOneOf(LowerValue(element, attr), kMessageAnchorIds), "no id but a message anchor's");
  }
  if (name == "href") {
    zyltest::FuzzRequire(StartsWithOneOf(LowerValue(element, attr), pass.linkPrefixes),
                         "links of the allowed kinds only");
  }
  if (name == "src" && !pass.picturePrefixes.empty()) {
    zyltest::FuzzRequire(StartsWithOneOf(LowerValue(element, attr), pass.picturePrefixes),
                         "pictures of the allowed kinds only");
  }
}

void CheckTree(const xmlNode* parent, const CleaningPass& pass, int depth = 1) {
  for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    zyltest::FuzzRequire(IsOneOf(reinterpret_cast<const char*>(node->name), pass.elements),
                         "only the allowed elements");
    zyltest::FuzzRequire(depth <= kMaxNestingDepth, "nesting bounded");
    for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) CheckAttribute(node, attr, pass);
    CheckTree(node, pass, depth + 1);
  }
}

}  // namespace

ZYL_FUZZ_TARGET(html_cleaner)(const std::uint8_t* data, std::size_t size) {
  const std::string_view html = zyltest::FuzzText({data, size});
  for (const CleaningPass& pass : kPasses) {
    const std::string cleaned = pass.clean(html);
    ticklon::HtmlDocument reread;
    reread.SetBodyHtml(cleaned);
    CheckTree(reread.Body(), pass);
    zyltest::FuzzRequire(pass.clean(cleaned) == cleaned, "cleaning cleaned markup changes nothing");
  }
  return 0;
}
