#include "ticklon/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlstring.h>
#include <libxml/tree.h>

#include <array>
#include <charconv>
#include <climits>
#include <initializer_list>
#include <unordered_set>
#include <utility>
#include <vector>

#include "TextHelpers.h"
#include "win/gbk.h"

namespace ticklon {
namespace {

constexpr int kParseOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD |
    HTML_PARSE_IGNORE_ENC;
constexpr std::string_view kEmptyPage = "<html><body></body></html>";
// A fragment is parsed behind this opening, so that whatever it starts with lands in the body.
constexpr std::string_view kFragmentOpening = "<html><body>";
// Elements written without an end tag.
constexpr std::array<std::string_view, 12> kVoidElements{"area", "base", "br",   "col",   "embed", "hr",
                                                         "img",  "input", "link", "meta", "param", "wbr"};
// Elements whose text is written as it is, without escaping.
constexpr std::array<std::string_view, 2> kRawTextElements{"script", "style"};
// The parser reads at most this many characters of a tag or attribute name; the rest starts a new name.
constexpr std::size_t kMaxTagNameLength = 100;
// U+00A0, which GBK lacks: written back as "&nbsp;".
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

struct DocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

std::string_view NodeName(const xmlNode* node) {
  return node->name != nullptr ? std::string_view(reinterpret_cast<const char*>(node->name)) : std::string_view();
}

const xmlChar* Chars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

bool IsElement(const xmlNode* node, std::string_view tag) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && NodeName(node) == tag;
}

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  for (const std::string_view candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The attribute's value (UTF-8), or nothing when the element lacks it; a bare attribute gives "".
std::optional<std::string> Attribute(const xmlNode* element, const char* name) {
  for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
    if (!EqualsIgnoreAsciiCase(reinterpret_cast<const char*>(attr->name), name)) continue;
    xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
  }
  return std::nullopt;
}

std::string AttributeOrEmpty(const xmlNode* element, const char* name) {
  return Attribute(element, name).value_or(std::string());
}

bool AttributeEquals(const xmlNode* element, const char* name, std::string_view value) {
  const std::optional<std::string> actual = Attribute(element, name);
  return actual && EqualsIgnoreAsciiCase(*actual, value);
}

// The next node of a depth-first walk of the subtree under root (root itself excluded).
const xmlNode* NextInWalk(const xmlNode* node, const xmlNode* root) {
  if (node->children != nullptr && node->type == XML_ELEMENT_NODE) return node->children;
  while (node != root) {
    if (node->next != nullptr) return node->next;
    node = node->parent;
  }
  return nullptr;
}

// Calls visit on every element under root, root excluded, in document order; visit answers false to stop.
template <class Visit>
void ForEachElement(const xmlNode* root, Visit visit) {
  if (root == nullptr) return;
  for (const xmlNode* node = root->children; node != nullptr; node = NextInWalk(node, root)) {
    if (node->type == XML_ELEMENT_NODE && !visit(node)) return;
  }
}

// ---- Serialisation ----------------------------------------------------------------------------------------

void AppendEscaped(std::string_view text, bool inAttribute, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"' && inAttribute) {
      out += "&quot;";
    } else if (text.substr(i, kNoBreakSpace.size()) == kNoBreakSpace) {
      out += "&nbsp;";
      i += kNoBreakSpace.size() - 1;
    } else {
      out += c;
    }
  }
}

void AppendNode(const xmlNode* node, std::string& out);

void AppendChildren(const xmlNode* node, std::string& out) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) AppendNode(child, out);
}

void AppendAttributes(const xmlNode* element, std::string& out) {
  for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
    out += ' ';
    out += reinterpret_cast<const char*>(attr->name);
    if (attr->children == nullptr || htmlIsBooleanAttr(attr->name)) continue;  // written bare: "checked"
    xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
    out += "=\"";
    AppendEscaped(value != nullptr ? reinterpret_cast<const char*>(value) : "", true, out);
    out += '"';
    xmlFree(value);
  }
}

// Whether the parser reads "<name" back as this element: an ASCII letter, then letters, digits, '-', '_' and
// '.' (a ':' splits the name), at most kMaxTagNameLength characters.
bool NameReadsBack(std::string_view name) {
  if (name.empty() || name.size() > kMaxTagNameLength || !IsAsciiLetter(name.front())) return false;
  for (const char c : name) {
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

void AppendElement(const xmlNode* element, std::string& out) {
  const std::string_view name = NodeName(element);
  if (!NameReadsBack(name)) {  // its content stands in its place
    AppendChildren(element, out);
    return;
  }
  out += '<';
  out += name;
  AppendAttributes(element, out);
  out += '>';
  if (IsOneOf(name, kVoidElements)) return;
  if (IsOneOf(name, kRawTextElements)) {
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
      if (child->content != nullptr) out += reinterpret_cast<const char*>(child->content);
    }
  } else {
    AppendChildren(element, out);
  }
  out += "</";
  out += name;
  out += '>';
}

void AppendNode(const xmlNode* node, std::string& out) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
      AppendElement(node, out);
      break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
      if (node->content != nullptr) AppendEscaped(reinterpret_cast<const char*>(node->content), false, out);
      break;
    case XML_COMMENT_NODE:
      out += "<!--";
      if (node->content != nullptr) out += reinterpret_cast<const char*>(node->content);
      out += "-->";
      break;
    default:
      break;
  }
}

void AppendText(const xmlNode* root, std::string& out) {
  for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE && child->content != nullptr) {
      out += reinterpret_cast<const char*>(child->content);
    } else if (child->type == XML_ELEMENT_NODE && !IsOneOf(NodeName(child), kRawTextElements)) {
      AppendText(child, out);
    }
  }
}

std::string OuterMarkup(const xmlNode* node) {
  std::string out;
  AppendNode(node, out);
  return win::Utf8ToGbk(out);
}

std::string InnerMarkup(const xmlNode* node) {
  std::string out;
  AppendChildren(node, out);
  return win::Utf8ToGbk(out);
}

// ---- The shape of outside markup --------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_' || c == ':' || c == '.'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsAsciiDigit(c) || c == '-'; }

// Reads the markup as libxml2's HTML parser does and finds a start tag with more than
// kMaxHtmlAttributesPerElement attributes, or more than kMaxHtmlNames different names (see the header).
class ShapeScan {
 public:
  explicit ShapeScan(std::string_view text) : m_text(text) {}

  bool WithinLimits() { return EntityNamesWithinLimit() && TagsWithinLimits(); }

 private:
  // Every "&name", wherever it stands: in text, in attribute values, also where the parser reads none.
  bool EntityNamesWithinLimit() {
    while ((m_pos = m_text.find('&', m_pos)) != std::string_view::npos) {
      ++m_pos;
      if (!NoteName(ReadWord())) return false;
    }
    m_pos = 0;
    return true;
  }

  // What the parser reads as markup; any other '<' is text, and so is what follows it.
  bool TagsWithinLimits() {
    while ((m_pos = m_text.find('<', m_pos)) != std::string_view::npos) {
      ++m_pos;
      if (Follows("!--")) {
        m_pos += 3;
        SkipPastFirst({"-->", "--!>"});
      } else if (FollowsIgnoringCase("!DOCTYPE")) {
        if (!SkipDocumentType()) return false;
      } else if (Follows("?") && StartsTarget(m_pos + 1)) {
        ++m_pos;  // an instruction: its target, then text up to '>'
        if (!NoteName(ReadWord())) return false;
        SkipPastFirst({">"});
      } else if (Follows("/") && m_pos + 1 < m_text.size() && IsNameStart(m_text[m_pos + 1])) {
        ++m_pos;  // an end tag: its name, and no attributes up to '>' (or a NUL byte)
        if (!NoteName(ReadName())) return false;
        SkipPastFirst({">", std::string_view("\0", 1)});
      } else if (!AtEnd() && IsAsciiLetter(Current())) {
        if (!StartTagWithinLimits()) return false;
      }
    }
    return true;
  }

  // "<!DOCTYPE name", a SYSTEM literal or a PUBLIC one and maybe a second, then anything up to '>'.
  bool SkipDocumentType() {
    m_pos += 8;
    SkipBlanks();
    if (!NoteName(ReadWord())) return false;
    SkipBlanks();
    const bool isPublic = FollowsIgnoringCase("PUBLIC");
    if (isPublic || FollowsIgnoringCase("SYSTEM")) {
      m_pos += 6;
      SkipBlanks();
      SkipLiteral();
      SkipBlanks();
      if (isPublic) SkipLiteral();
    }
    SkipPastFirst({">"});
    return true;
  }

  // A quoted literal of a document type, which ends at its quote or before a control character.
  void SkipLiteral() {
    if (AtEnd() || (Current() != '"' && Current() != '\'')) return;
    const char quote = Current();
    for (++m_pos; !AtEnd(); ++m_pos) {
      const auto c = static_cast<unsigned char>(Current());
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return;
      if (c == static_cast<unsigned char>(quote)) {
        ++m_pos;
        return;
      }
    }
  }

  // Whether an instruction's target starts at: a letter (any in Unicode), '_' or ':'.
  bool StartsTarget(std::size_t at) const {
    if (at >= m_text.size()) return false;
    const char first = m_text[at];
    if (static_cast<unsigned char>(first) < 0x80) return IsAsciiLetter(first) || first == '_' || first == ':';
    int length = static_cast<int>(std::min<std::size_t>(m_text.size() - at, 4));
    const int c = xmlGetUTF8Char(reinterpret_cast<const unsigned char*>(m_text.data() + at), &length);
    return c >= 0 && xmlIsLetter(c);
  }

  // False once there are more different names than the parser's dictionary takes in linear time.
  bool NoteName(std::string_view name) {
    if (!name.empty()) m_names.insert(name);
    return m_names.size() <= kMaxHtmlNames;
  }

  bool AtEnd() const { return m_pos >= m_text.size(); }
  char Current() const { return m_text[m_pos]; }
  bool Follows(std::string_view text) const { return m_text.substr(m_pos, text.size()) == text; }
  bool FollowsIgnoringCase(std::string_view text) const {
    return EqualsIgnoreAsciiCase(m_text.substr(m_pos, text.size()), text);
  }
  // Past the first of the ends that comes, or to the end of the text.
  void SkipPastFirst(std::initializer_list<std::string_view> ends) {
    std::size_t next = m_text.size();
    for (const std::string_view end : ends) {
      const std::size_t found = m_text.find(end, m_pos);
      if (found < next) next = std::min(found + end.size(), m_text.size());
    }
    m_pos = next;
  }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Current())) ++m_pos;
  }
  // The parser ends a tag at a NUL byte too, and a value.
  bool AtTagEnd() const { return AtEnd() || Current() == '>' || Current() == '\0' || Follows("/>"); }

  // The longest run of bytes that can be in a name, non-ASCII ones among them.
  std::string_view ReadWord() {
    const std::size_t start = m_pos;
    while (!AtEnd() && (IsNameChar(Current()) || static_cast<unsigned char>(Current()) >= 0x80)) ++m_pos;
    return m_text.substr(start, m_pos - start);
  }

  // A name of at most kMaxTagNameLength characters, as the parser cuts it; empty when none starts here.
  std::string_view ReadName() {
    const std::size_t start = m_pos;
    if (AtEnd() || !IsNameStart(Current())) return {};
    while (!AtEnd() && IsNameChar(Current()) && m_pos - start < kMaxTagNameLength) ++m_pos;
    return m_text.substr(start, m_pos - start);
  }

  // After the tag's name: attributes up to '>' or "/>" outside a quoted value; what is no attribute is passed
  // over up to a blank or the tag's end.  Script and style elements hold text up to their end tag.
  bool StartTagWithinLimits() {
    const std::string_view name = ReadName();
    if (!NoteName(name)) return false;
    SkipBlanks();
    for (std::size_t attributes = 0; !AtTagEnd(); SkipBlanks()) {
      const std::string_view attribute = ReadName();
      if (attribute.empty()) {
        while (!AtTagEnd() && !IsBlank(Current())) ++m_pos;
        continue;
      }
      if (++attributes > kMaxHtmlAttributesPerElement || !NoteName(attribute)) return false;
      SkipBlanks();
      if (AtEnd() || Current() != '=') continue;
      ++m_pos;
      SkipBlanks();
      SkipValue();
    }
    const bool opened = Follows(">");  // not closed at once by "/>"
    if (opened && (EqualsIgnoreAsciiCase(name, "script") || EqualsIgnoreAsciiCase(name, "style"))) SkipRawText(name);
    return true;
  }

  void SkipValue() {
    if (!AtEnd() && (Current() == '"' || Current() == '\'')) {
      const char ends[] = {Current(), '\0'};
      m_pos = std::min(m_text.find_first_of(std::string_view(ends, 2), m_pos + 1), m_text.size());
      if (!AtEnd() && Current() != '\0') ++m_pos;  // past the closing quote
    } else {
      while (!AtTagEnd() && !IsBlank(Current())) ++m_pos;
    }
  }

  // Up to "</name", ASCII case ignored.
  void SkipRawText(std::string_view name) {
    while ((m_pos = m_text.find("</", m_pos)) != std::string_view::npos) {
      if (EqualsIgnoreAsciiCase(m_text.substr(m_pos + 2, name.size()), name)) return;
      m_pos += 2;
    }
    m_pos = m_text.size();
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  std::unordered_set<std::string_view> m_names;
};

// ---- Parsing ----------------------------------------------------------------------------------------------

DocPtr ParseUtf8(std::string_view utf8) {
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
  if (utf8.size() > static_cast<std::size_t>(INT_MAX)) utf8 = kEmptyPage;
  return DocPtr(htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", kParseOptions));
}

xmlNode* RootOf(xmlDoc* doc) {
  xmlNode* root = xmlDocGetRootElement(doc);
  if (root == nullptr) {
    root = xmlNewDocNode(doc, nullptr, Chars("html"), nullptr);
    xmlDocSetRootElement(doc, root);
  }
  return root;
}

// The body of the page, made when the markup had none (a page of only a head, a frameset).
xmlNode* BodyOf(xmlDoc* doc) {
  xmlNode* root = RootOf(doc);
  if (IsElement(root, "body")) return root;
  for (xmlNode* child = root->children; child != nullptr; child = child->next) {
    if (IsElement(child, "body")) return child;
  }
  return xmlNewChild(root, nullptr, Chars("body"), nullptr);
}

// Puts node's content at the end of body: an html or body element gives its children (it goes itself), a
// head goes whole, anything else moves as it is.
void MoveIntoBody(xmlNode* node, xmlNode* body) {
  xmlUnlinkNode(node);
  if (IsElement(node, "html") || IsElement(node, "body")) {
    while (xmlNode* child = node->children) MoveIntoBody(child, body);
  }
  if (IsElement(node, "html") || IsElement(node, "body") || IsElement(node, "head")) {
    xmlFreeNode(node);
  } else {
    xmlAddChild(body, node);
  }
}

// The parser puts what follows "</body>" or "</html>" beside the body, or in an html element of its own
// there; it belongs at the end of the body.
DocPtr ParsePageUtf8(std::string_view utf8) {
  DocPtr doc = ParseUtf8(utf8);
  if (doc == nullptr) doc = ParseUtf8(kEmptyPage);  // no markup at all
  xmlNode* body = BodyOf(doc.get());
  while (xmlNode* stray = body->next) MoveIntoBody(stray, body);
  return doc;
}

// An empty page whose body holds the text.
DocPtr TextPage(std::string_view utf8) {
  DocPtr doc = ParsePageUtf8(kEmptyPage);
  xmlNodeAddContentLen(BodyOf(doc.get()), reinterpret_cast<const xmlChar*>(utf8.data()), static_cast<int>(utf8.size()));
  return doc;
}

// Markup beyond the shape limits is shown as its text.
DocPtr ParsePage(std::string_view gbk) {
  const std::string utf8 = win::GbkToUtf8(gbk);
  return HtmlDocument::IsWithinShapeLimits(utf8) ? ParsePageUtf8(utf8) : TextPage(utf8);
}

// The fragment parsed into a document of its own; its nodes are the children of that document's body.
DocPtr ParseFragment(std::string_view gbk) {
  const std::string fragment = win::GbkToUtf8(gbk);
  if (!HtmlDocument::IsWithinShapeLimits(fragment)) return TextPage(fragment);
  std::string utf8(kFragmentOpening);
  utf8 += fragment;
  return ParsePageUtf8(utf8);
}

// Moves the body content of fragment into doc before `before` (a child of parent), or at the end of parent
// when before is null.
void MoveFragmentNodes(xmlDoc* fragment, xmlDoc* doc, xmlNode* parent, xmlNode* before) {
  xmlNode* source = BodyOf(fragment);
  while (xmlNode* node = source->children) {
    xmlUnlinkNode(node);
    xmlDOMWrapAdoptNode(nullptr, fragment, node, doc, parent, 0);
    if (before != nullptr) {
      xmlAddPrevSibling(before, node);
    } else {
      xmlAddChild(parent, node);
    }
  }
}

void RemoveChildren(xmlNode* parent) {
  while (xmlNode* child = parent->children) {
    xmlUnlinkNode(child);
    xmlFreeNode(child);
  }
}

std::string ProtocolOf(std::string_view href) {
  const std::size_t colon = href.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string protocol;
  for (const char c : href.substr(0, colon)) {
    const bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '+' || c == '-' || c == '.';
    if (!schemeChar) return {};
    protocol += AsciiLower(c);
  }
  return protocol + ':';
}

// application/x-www-form-urlencoded, over the GBK bytes of the text as the page's own code page.
void AppendFormEncoded(std::string_view utf8, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : win::Utf8ToGbk(utf8)) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                       c == '-' || c == '.' || c == '_';
    if (plain) {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
}

// The value a form control sends, or nothing when it sends none.
std::optional<std::string> SubmittedValue(const xmlNode* control) {
  if (IsElement(control, "textarea")) {
    std::string text;
    AppendText(control, text);
    return text;
  }
  if (!IsElement(control, "input")) return std::nullopt;
  const std::string type = AttributeOrEmpty(control, "type");
  if (EqualsIgnoreAsciiCase(type, "checkbox") || EqualsIgnoreAsciiCase(type, "radio")) {
    if (!Attribute(control, "checked")) return std::nullopt;
    return Attribute(control, "value").value_or("on");
  }
  for (const std::string_view unsent : {"submit", "reset", "button", "image", "file"}) {
    if (EqualsIgnoreAsciiCase(type, unsent)) return std::nullopt;
  }
  return AttributeOrEmpty(control, "value");
}

}  // namespace

struct HtmlDocument::Tree {
  DocPtr doc;
  xmlNode* Body() const { return BodyOf(doc.get()); }
};

HtmlDocument::HtmlDocument() : m_tree(std::make_unique<Tree>()) { m_tree->doc = ParsePage(kEmptyPage); }
HtmlDocument::~HtmlDocument() = default;
HtmlDocument::HtmlDocument(HtmlDocument&& other) noexcept = default;
HtmlDocument& HtmlDocument::operator=(HtmlDocument&& other) noexcept = default;

void HtmlDocument::LoadPage(std::string_view html) { m_tree->doc = ParsePage(html); }

std::string HtmlDocument::PageHtml() const { return OuterMarkup(RootOf(m_tree->doc.get())); }

void HtmlDocument::SetBodyHtml(std::string_view html) {
  DocPtr fragment = ParseFragment(html);
  xmlNode* body = m_tree->Body();
  RemoveChildren(body);
  MoveFragmentNodes(fragment.get(), m_tree->doc.get(), body, nullptr);
}

void HtmlDocument::AppendBodyHtml(std::string_view html) {
  DocPtr fragment = ParseFragment(html);
  MoveFragmentNodes(fragment.get(), m_tree->doc.get(), m_tree->Body(), nullptr);
}

std::string HtmlDocument::BodyHtml() const { return InnerMarkup(m_tree->Body()); }

std::string HtmlDocument::BodyText() const {
  std::string text;
  AppendText(m_tree->Body(), text);
  return win::Utf8ToGbk(text);
}

std::optional<HtmlElementInfo> HtmlDocument::FindElement(std::string_view id) const {
  const xmlNode* element = ElementNode(id);
  if (element == nullptr) return std::nullopt;
  return InfoOf(element);
}

bool HtmlDocument::ReplaceElement(std::string_view id, std::string_view html) {
  xmlNode* element = ElementNode(id);
  if (element == nullptr) return false;
  DocPtr fragment = ParseFragment(html);
  MoveFragmentNodes(fragment.get(), m_tree->doc.get(), element->parent, element);
  xmlUnlinkNode(element);
  xmlFreeNode(element);
  return true;
}

bool HtmlDocument::SetObjectProperty(std::string_view id, int dispid, int value) {
  xmlNode* element = ElementNode(id);
  if (!IsElement(element, "object")) return false;
  xmlSetProp(element, Chars(ObjectPropertyAttribute(dispid).c_str()), Chars(std::to_string(value).c_str()));
  return true;
}

std::optional<int> HtmlDocument::ObjectProperty(std::string_view id, int dispid) const {
  const xmlNode* element = ElementNode(id);
  if (!IsElement(element, "object")) return std::nullopt;
  return ObjectPropertyOf(element, dispid);
}

void HtmlDocument::SetAllCheckBoxes(CheckBoxChange change) {
  std::vector<xmlNode*> boxes;
  ForEachElement(RootOf(m_tree->doc.get()), [&](const xmlNode* element) {
    if (IsCheckBox(element)) boxes.push_back(const_cast<xmlNode*>(element));
    return true;
  });
  for (xmlNode* box : boxes) {
    const bool checked = IsCheckedBox(box);
    const bool wanted = change == CheckBoxChange::Check || (change == CheckBoxChange::Invert && !checked);
    if (wanted != checked) ToggleCheckBox(box);
  }
}

bool HtmlDocument::IsCheckBox(const xmlNode* node) {
  return IsElement(node, "input") && AttributeEquals(node, "type", "checkbox");
}

bool HtmlDocument::IsCheckedBox(const xmlNode* node) { return IsCheckBox(node) && Attribute(node, "checked"); }

bool HtmlDocument::ToggleCheckBox(xmlNode* node) {
  if (!IsCheckBox(node)) return false;
  if (IsCheckedBox(node)) {
    xmlUnsetProp(node, Chars("checked"));
  } else {
    xmlNewProp(node, Chars("checked"), nullptr);
  }
  return true;
}

namespace {
const xmlNode* FormNamed(const xmlNode* root, std::string_view formName) {
  const xmlNode* found = nullptr;
  ForEachElement(root, [&](const xmlNode* element) {
    const std::string wanted = win::GbkToUtf8(formName);
    const bool named = AttributeEquals(element, "name", wanted) || AttributeEquals(element, "id", wanted);
    if (IsElement(element, "form") && named) found = element;
    return found == nullptr;
  });
  return found;
}
}  // namespace

std::optional<std::string> HtmlDocument::FormAction(std::string_view formName) const {
  const xmlNode* form = FormNamed(RootOf(m_tree->doc.get()), formName);
  if (form == nullptr) return std::nullopt;
  return win::Utf8ToGbk(AttributeOrEmpty(form, "action"));
}

std::string HtmlDocument::FormPostData(std::string_view formName) const {
  std::string data;
  ForEachElement(FormNamed(RootOf(m_tree->doc.get()), formName), [&](const xmlNode* control) {
    const std::optional<std::string> name = Attribute(control, "name");
    const std::optional<std::string> value = name ? SubmittedValue(control) : std::nullopt;
    if (!value || name->empty()) return true;
    if (!data.empty()) data += '&';
    AppendFormEncoded(*name, data);
    data += '=';
    AppendFormEncoded(*value, data);
    return true;
  });
  return data;
}

bool HtmlDocument::IsWithinShapeLimits(std::string_view utf8) { return ShapeScan(utf8).WithinLimits(); }

const xmlDoc* HtmlDocument::Raw() const { return m_tree->doc.get(); }
const xmlNode* HtmlDocument::Body() const { return m_tree->Body(); }
xmlNode* HtmlDocument::Body() { return m_tree->Body(); }

xmlNode* HtmlDocument::ElementNode(std::string_view id) {
  return const_cast<xmlNode*>(std::as_const(*this).ElementNode(id));
}

const xmlNode* HtmlDocument::ElementNode(std::string_view id) const {
  if (id.empty()) return nullptr;
  const std::string wanted = win::GbkToUtf8(id);
  const xmlNode* found = nullptr;
  ForEachElement(RootOf(m_tree->doc.get()), [&](const xmlNode* element) {
    if (!IsElement(element, "body") && AttributeEquals(element, "id", wanted)) found = element;
    return found == nullptr;
  });
  return found;
}

HtmlElementInfo HtmlDocument::InfoOf(const xmlNode* element) const {
  HtmlElementInfo info;
  if (element == nullptr || element->type != XML_ELEMENT_NODE) return info;
  for (const char c : NodeName(element)) info.kind += AsciiUpper(c);
  info.id = win::Utf8ToGbk(AttributeOrEmpty(element, "id"));
  info.href = win::Utf8ToGbk(AttributeOrEmpty(element, "href"));
  info.protocol = ProtocolOf(info.href);
  info.inner = InnerMarkup(element);
  info.outer = OuterMarkup(element);
  return info;
}

const xmlNode* HtmlDocument::EnclosingElement(const xmlNode* node, std::string_view tag) {
  for (; node != nullptr; node = node->parent) {
    if (IsElement(node, tag)) return node;
  }
  return nullptr;
}

std::string HtmlDocument::ObjectPropertyAttribute(int dispid) { return "ticklonprop" + std::to_string(dispid); }

std::optional<int> HtmlDocument::ObjectPropertyOf(const xmlNode* element, int dispid) {
  if (!IsElement(element, "object")) return std::nullopt;
  const std::optional<std::string> text = Attribute(element, ObjectPropertyAttribute(dispid).c_str());
  if (!text) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

}  // namespace ticklon
