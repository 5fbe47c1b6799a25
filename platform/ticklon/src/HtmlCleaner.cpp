#include "ticklon/HtmlCleaner.h"

#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "TextHelpers.h"
#include "ticklon/HtmlDocument.h"

namespace ticklon {
namespace {

// The elements kept, each with the attributes it keeps.  Every other attribute goes.
struct AllowedElement {
  std::string_view name;
  std::array<std::string_view, 4> attributes;
};

template <std::size_t N, std::size_t M>
constexpr std::array<AllowedElement, N + M> Joined(const std::array<AllowedElement, N>& first,
                                                   const std::array<AllowedElement, M>& second) {
  std::array<AllowedElement, N + M> joined{};
  std::copy(first.begin(), first.end(), joined.begin());
  std::copy(second.begin(), second.end(), joined.begin() + N);
  return joined;
}

// What every pass keeps: plain text formatting and pictures (each pass judges their src its own way).
constexpr std::array<AllowedElement, 7> kFormattingElements{{
    {"font", {"face", "size", "color"}},
    {"p", {}},
    {"br", {}},
    {"b", {}},
    {"i", {}},
    {"u", {}},
    {"img", {"src", "alt", "border"}},
}};

// What a peer's markup also keeps: classed blocks, anchors (with one of kMessageAnchorIds only) and the
// file-copy control.
constexpr std::array<AllowedElement, 5> kPeerOnlyElements{{
    {"span", {"class"}},
    {"div", {"class"}},
    {"a", {"href", "id", "class"}},
    {"object", {"classid", "width", "height"}},
    {"param", {"name", "value"}},
}};

// The ids an anchor of a message may carry: the mark of a file offer (the conversation turns that anchor into
// its file-copy control) and the two answers of a screen invitation.  Any other id goes: the page finds its
// own controls by id, and an element of a message must never stand in for one of them.
constexpr std::array<std::string_view, 3> kMessageAnchorIds{"filecopystyle", "scracept", "scrclose"};

constexpr auto kPeerElements = Joined(kFormattingElements, kPeerOnlyElements);
constexpr auto kWebNoticeElements = Joined(kFormattingElements, std::array<AllowedElement, 1>{{{"a", {"href"}}}});

// Elements that go with everything in them: their content is code, settings or controls, no text to read.
constexpr std::array<std::string_view, 22> kDroppedWhole{
    "script", "style", "iframe",   "frame",    "frameset", "noframes", "embed", "applet", "head",  "title", "meta",
    "link",   "base",  "noscript", "template", "select",   "textarea", "button", "input", "svg",   "math",  "xml"};

// Kept elements nest at most this deep below the body; deeper ones give up their place to their content.
// Pages wrap a message in a few levels of their own, and the HTML reader stops at 256.
constexpr int kMaxNestingDepth = 64;

// The kept elements that the HTML reader ends when one of the others starts inside them ("<b><p>" reads as
// "<b></b><p>").  Left so, the markup would change when it is read again: such a child gives up its place to
// its content.
struct ClosedByStart {
  std::string_view element;
  std::array<std::string_view, 2> closers;
};
constexpr std::array<ClosedByStart, 5> kClosedByStart{{
    {"p", {"p", "div"}},
    {"b", {"p"}},
    {"i", {"p"}},
    {"u", {"p"}},
    {"a", {"a"}},
}};

std::string_view NameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// prefix and word in lower case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool EqualsIgnoreCase(std::string_view text, std::string_view word) {
  return text.size() == word.size() && StartsWithIgnoreCase(text, word);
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

bool IsAppOrMailLink(std::string_view href) {
  return IsPlainAddress(href) && (StartsWithIgnoreCase(href, "app:") || StartsWithIgnoreCase(href, "mailto:"));
}

bool IsAppMailOrWebLink(std::string_view href) {
  return IsAppOrMailLink(href) ||
         (IsPlainAddress(href) && (StartsWithIgnoreCase(href, "http:") || StartsWithIgnoreCase(href, "https:")));
}

bool IsWebAddress(std::string_view address) {
  return IsPlainAddress(address) &&
         (StartsWithIgnoreCase(address, "http://") || StartsWithIgnoreCase(address, "https://"));
}

// A picture on this machine: a relative path, a drive path ("C:\a.gif") or a file:/// address.  Other schemes
// and paths that name another machine ("\\server\share", "//host/x", "file://host/x") are refused: loading
// them would reach out of the machine.
bool IsLocalPicture(std::string_view src) {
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
    return EqualsIgnoreCase(AttributeValue(element, attr), kFileCopyClassId);
  }
  return false;
}

// What one cleaning pass keeps: the elements with their attributes, and the addresses of links and pictures.
struct CleaningRules {
  std::span<const AllowedElement> elements;
  bool (*isAllowedLink)(std::string_view href);
  bool (*isAllowedPicture)(std::string_view src);
};

constexpr CleaningRules kPeerRules{kPeerElements, IsAppOrMailLink, IsLocalPicture};
constexpr CleaningRules kPeerWebLinkRules{kPeerElements, IsAppMailOrWebLink, IsLocalPicture};
constexpr CleaningRules kWebNoticeRules{kWebNoticeElements, IsWebAddress, IsWebAddress};

const AllowedElement* AllowedOf(const xmlNode* element, const CleaningRules& rules) {
  for (const AllowedElement& allowed : rules.elements) {
    if (allowed.name == NameOf(element)) return &allowed;
  }
  return nullptr;
}

bool IsMessageAnchorId(std::string_view id) {
  return std::ranges::any_of(kMessageAnchorIds, [id](std::string_view kept) { return EqualsIgnoreCase(id, kept); });
}

bool KeepsAttribute(const AllowedElement& allowed, const xmlNode* element, const xmlAttr* attr,
                    const CleaningRules& rules) {
  const std::string_view name = reinterpret_cast<const char*>(attr->name);
  bool listed = false;
  for (const std::string_view kept : allowed.attributes) listed = listed || (!kept.empty() && kept == name);
  if (!listed) return false;
  if (name == "href") return rules.isAllowedLink(AttributeValue(element, attr));
  if (name == "src") return rules.isAllowedPicture(AttributeValue(element, attr));
  if (name == "id") return IsMessageAnchorId(AttributeValue(element, attr));
  return true;
}

void CleanAttributes(const AllowedElement& allowed, xmlNode* element, const CleaningRules& rules) {
  xmlAttr* attr = element->properties;
  while (attr != nullptr) {
    xmlAttr* next = attr->next;
    if (!KeepsAttribute(allowed, element, attr, rules)) xmlRemoveProp(attr);
    attr = next;
  }
}

// Where a node's content ends up: under which kept element (the body at the top), and how deep that lies.
struct Place {
  const xmlNode* parent;
  int depth;
};

bool EndsOnStartOf(const xmlNode* parent, const xmlNode* child) {
  for (const ClosedByStart& entry : kClosedByStart) {
    if (entry.element == NameOf(parent)) return std::ranges::find(entry.closers, NameOf(child)) != entry.closers.end();
  }
  return false;
}

bool FitsIn(const xmlNode* element, const Place& place) {
  return place.depth < kMaxNestingDepth && !EndsOnStartOf(place.parent, element);
}

enum class Verdict { Keep, Unwrap, Drop };

// The controls (object, param) are kept only in the forms the rules allow; they hold no text to read, so any
// other goes whole.
bool IsControl(const xmlNode* node) { return NameOf(node) == "object" || NameOf(node) == "param"; }

bool IsAllowedControl(const xmlNode* node, const CleaningRules& rules, const Place& place) {
  if (AllowedOf(node, rules) == nullptr) return false;
  if (NameOf(node) == "object") return IsFileCopyObject(node);
  return NameOf(place.parent) == "object";
}

Verdict VerdictOf(const xmlNode* node, const CleaningRules& rules, const Place& place) {
  if (node->type == XML_TEXT_NODE) return Verdict::Keep;
  if (node->type != XML_ELEMENT_NODE) return Verdict::Drop;  // comments, processing instructions
  if (std::ranges::find(kDroppedWhole, NameOf(node)) != kDroppedWhole.end()) return Verdict::Drop;
  const bool control = IsControl(node);
  if (control && !IsAllowedControl(node, rules, place)) return Verdict::Drop;
  if (AllowedOf(node, rules) == nullptr) return Verdict::Unwrap;
  if (!FitsIn(node, place)) return control ? Verdict::Drop : Verdict::Unwrap;
  return Verdict::Keep;
}

void CleanChildren(xmlNode* parent, const CleaningRules& rules, const Place& place);

// Cleans node, whose content ends up in place; answers the node to go on after (its successor, or the first
// of the children it left behind).
xmlNode* CleanNode(xmlNode* node, const CleaningRules& rules, const Place& place) {
  xmlNode* next = node->next;
  switch (VerdictOf(node, rules, place)) {
    case Verdict::Keep:
      if (node->type == XML_ELEMENT_NODE) {
        CleanAttributes(*AllowedOf(node, rules), node, rules);
        CleanChildren(node, rules, {node, place.depth + 1});
      }
      return next;
    case Verdict::Unwrap: {
      CleanChildren(node, rules, place);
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

void CleanChildren(xmlNode* parent, const CleaningRules& rules, const Place& place) {
  for (xmlNode* child = parent->children; child != nullptr;) child = CleanNode(child, rules, place);
}

std::string CleanHtml(std::string_view html, const CleaningRules& rules) {
  HtmlDocument page;
  page.SetBodyHtml(html);
  CleanChildren(page.Body(), rules, {page.Body(), 0});
  return page.BodyHtml();
}

}  // namespace

std::string CleanPeerHtml(std::string_view html, PeerLinks links) {
  return CleanHtml(html, links == PeerLinks::AlsoWeb ? kPeerWebLinkRules : kPeerRules);
}

std::string CleanWebNoticeHtml(std::string_view html) { return CleanHtml(html, kWebNoticeRules); }

}  // namespace ticklon
