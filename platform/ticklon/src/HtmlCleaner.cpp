#include "ticklon/HtmlCleaner.h"

#include <libxml/tree.h>

#include <array>
#include <string>

#include "ticklon/HtmlDocument.h"

namespace ticklon {
namespace {

// The elements kept, each with the attributes it keeps.  Every other attribute goes.
struct AllowedElement {
  std::string_view name;
  std::array<std::string_view, 4> attributes;
};

constexpr std::array<AllowedElement, 13> kAllowedElements{{
    {"font", {"face", "size", "color"}},
    {"p", {}},
    {"br", {}},
    {"b", {}},
    {"i", {}},
    {"u", {}},
    {"span", {"class"}},
    {"div", {"class"}},
    {"img", {"src", "alt", "border"}},
    {"a", {"href", "id", "class"}},
    {"object", {"id", "classid", "width", "height"}},
    {"param", {"name", "value"}},
    {"input", {"type", "name", "checked", "value"}},
}};

// Elements that go with everything in them: their content is code, settings or controls, no text to read.
constexpr std::array<std::string_view, 21> kDroppedWhole{
    "script", "style",  "iframe", "frame",  "frameset", "noframes", "embed",  "applet", "head",     "title", "meta",
    "link",   "base",   "noscript", "template", "select", "textarea", "button", "svg",  "math",     "xml"};

std::string_view NameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != prefix[i]) return false;
  }
  return true;
}

std::string AttributeValue(const xmlNode* element, const xmlAttr* attr) {
  xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
  std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// An address with a blank or control character in front or a control character inside is refused whatever
// follows: browsers skip such characters ("\tjava\nscript:"), so the address may not be what it seems.
bool IsPlainAddress(std::string_view address) {
  if (!address.empty() && address.front() == ' ') return false;
  for (const char c : address) {
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') return false;
  }
  return true;
}

bool IsAllowedLink(std::string_view href, PeerLinks links) {
  if (!IsPlainAddress(href)) return false;
  if (StartsWithIgnoreCase(href, "app:") || StartsWithIgnoreCase(href, "mailto:")) return true;
  return links == PeerLinks::AlsoWeb && (StartsWithIgnoreCase(href, "http:") || StartsWithIgnoreCase(href, "https:"));
}

// A picture on this machine: a relative path, a drive path ("C:\a.gif") or a file:/// address.  Other schemes
// and paths that name another machine ("\\server\share", "//host/x", "file://host/x") are refused: loading
// them would reach out of the machine.
bool IsAllowedPicture(std::string_view src) {
  constexpr std::string_view kFileAddress = "file:///";
  const auto startsWithSeparator = [](std::string_view text) {
    return !text.empty() && (text.front() == '/' || text.front() == '\\');
  };
  if (!IsPlainAddress(src)) return false;
  if (StartsWithIgnoreCase(src, kFileAddress)) {
    src.remove_prefix(kFileAddress.size());
    if (startsWithSeparator(src)) return false;  // file:////server/share
  }
  if (startsWithSeparator(src) && startsWithSeparator(src.substr(1))) return false;
  const std::size_t colon = src.find(':');
  if (colon == std::string_view::npos) return true;
  const std::size_t separator = src.find_first_of("/\\");
  if (separator != std::string_view::npos && separator < colon) return true;  // a colon further on in a path
  const bool driveLetter = colon == 1 && ((src[0] >= 'a' && src[0] <= 'z') || (src[0] >= 'A' && src[0] <= 'Z'));
  return driveLetter;
}

bool IsFileCopyObject(const xmlNode* element) {
  for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
    if (std::string_view(reinterpret_cast<const char*>(attr->name)) != "classid") continue;
    const std::string classId = AttributeValue(element, attr);
    return classId.size() == kFileCopyClassId.size() && StartsWithIgnoreCase(classId, kFileCopyClassId);
  }
  return false;
}

bool IsCheckBox(const xmlNode* element) {
  for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
    if (std::string_view(reinterpret_cast<const char*>(attr->name)) != "type") continue;
    const std::string type = AttributeValue(element, attr);
    return type.size() == 8 && StartsWithIgnoreCase(type, "checkbox");
  }
  return false;
}

const AllowedElement* AllowedOf(const xmlNode* element) {
  for (const AllowedElement& allowed : kAllowedElements) {
    if (allowed.name == NameOf(element)) return &allowed;
  }
  return nullptr;
}

bool KeepsAttribute(const AllowedElement& allowed, const xmlNode* element, const xmlAttr* attr, PeerLinks links) {
  const std::string_view name = reinterpret_cast<const char*>(attr->name);
  bool listed = false;
  for (const std::string_view kept : allowed.attributes) listed = listed || (!kept.empty() && kept == name);
  if (!listed) return false;
  if (name == "href") return IsAllowedLink(AttributeValue(element, attr), links);
  if (name == "src") return IsAllowedPicture(AttributeValue(element, attr));
  return true;
}

void CleanAttributes(const AllowedElement& allowed, xmlNode* element, PeerLinks links) {
  xmlAttr* attr = element->properties;
  while (attr != nullptr) {
    xmlAttr* next = attr->next;
    if (!KeepsAttribute(allowed, element, attr, links)) xmlRemoveProp(attr);
    attr = next;
  }
}

enum class Verdict { Keep, Unwrap, Drop };

Verdict VerdictOf(const xmlNode* node) {
  if (node->type == XML_TEXT_NODE) return Verdict::Keep;
  if (node->type != XML_ELEMENT_NODE) return Verdict::Drop;  // comments, processing instructions
  const std::string_view name = NameOf(node);
  for (const std::string_view dropped : kDroppedWhole) {
    if (dropped == name) return Verdict::Drop;
  }
  if (name == "object") return IsFileCopyObject(node) ? Verdict::Keep : Verdict::Drop;
  if (name == "param") return NameOf(node->parent) == "object" ? Verdict::Keep : Verdict::Drop;
  if (name == "input") return IsCheckBox(node) ? Verdict::Keep : Verdict::Drop;
  return AllowedOf(node) != nullptr ? Verdict::Keep : Verdict::Unwrap;
}

void CleanChildren(xmlNode* parent, PeerLinks links);

// Cleans node; answers the node to go on after (its successor, or the first of the children it left behind).
xmlNode* CleanNode(xmlNode* node, PeerLinks links) {
  xmlNode* next = node->next;
  switch (VerdictOf(node)) {
    case Verdict::Keep:
      if (node->type == XML_ELEMENT_NODE) {
        CleanAttributes(*AllowedOf(node), node, links);
        CleanChildren(node, links);
      }
      return next;
    case Verdict::Unwrap: {
      CleanChildren(node, links);
      while (xmlNode* child = node->children) {
        xmlUnlinkNode(child);
        xmlAddPrevSibling(node, child);
      }
      break;
    }
    case Verdict::Drop:
      break;
  }
  xmlUnlinkNode(node);
  xmlFreeNode(node);
  return next;
}

void CleanChildren(xmlNode* parent, PeerLinks links) {
  for (xmlNode* child = parent->children; child != nullptr;) child = CleanNode(child, links);
}

}  // namespace

std::string CleanPeerHtml(std::string_view html, PeerLinks links) {
  HtmlDocument page;
  page.SetBodyHtml(html);
  CleanChildren(page.Body(), links);
  return page.BodyHtml();
}

}  // namespace ticklon
