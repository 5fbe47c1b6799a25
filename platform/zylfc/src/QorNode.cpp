/*
 * Keeps a tree of named GBK text nodes, finds nodes by slash-separated paths, and turns the tree
 * into XML and back through libxml2. A parent owns its children and each child points back at its
 * parent; lookups hand out borrowed pointers into that tree. The Add methods check names and texts
 * before a node goes in, while the constructors take anything, so writing checks every node again.
 * Reading builds a separate tree first and moves it into the node only once all of it has
 * succeeded.
 */
#include "zylfc/QorNode.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "CallerTexts.h"
#include "win/gbk.h"
#include "zylxml/XmlReader.h"
#include "zylxml/XmlText.h"

namespace {

struct XmlFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
  void operator()(xmlNode* node) const { xmlFreeNode(node); }
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
template <typename T>
using XmlPtr = std::unique_ptr<T, XmlFree>;

void EnsureXmlLibrary() {
  static std::once_flag once;
  std::call_once(once, xmlInitParser);
}

// The view borrows the string's buffer, so it must not outlive the string or a change to it.
std::string_view View(const CString& text) { return {text.GetString(), static_cast<std::size_t>(text.GetLength())}; }
using zylfc::View;

const xmlChar* XmlChars(const std::string& utf8) { return reinterpret_cast<const xmlChar*>(utf8.c_str()); }
std::string_view FromXmlChars(const xmlChar* text) {
  return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

BOOL Fail(CString* reason, std::string_view why) {
  if (reason != nullptr) *reason = CString(why);
  return FALSE;
}

// A GBK text as UTF-8 for libxml2, or nothing when XML can't carry it: it holds a character XML has no place
// for (a control character other than tab, line feed and carriage return; U+FFFE or U+FFFF, which GB18030
// can spell), or a byte that starts no GBK character (the converter turns each such byte into a '?', so a
// count of question marks that grows gives it away).
std::optional<std::string> ToXmlText(std::string_view gbk) {
  std::string utf8 = win::GbkToUtf8(gbk);
  // A '?' byte is never part of a longer character in either encoding, so plain bytes can be
  // counted: "a?" has one on both sides and passes, while a stray byte after it makes two against
  // one.
  const bool everyByteConverted = std::count(utf8.begin(), utf8.end(), '?') == std::count(gbk.begin(), gbk.end(), '?');
  if (!everyByteConverted || !zylxml::IsXmlText(utf8)) return std::nullopt;
  return utf8;
}

std::optional<std::string> ToXmlName(std::string_view gbk) {
  std::optional<std::string> utf8 = ToXmlText(gbk);
  // xmlValidateName returns 0 for a good name, and its second argument of 0 refuses blanks around
  // it.
  if (!utf8 || utf8->empty() || xmlValidateName(XmlChars(*utf8), 0) != 0) return std::nullopt;
  return utf8;
}

bool IsXmlName(std::string_view gbk) { return ToXmlName(gbk).has_value(); }
bool IsXmlText(std::string_view gbk) { return ToXmlText(gbk).has_value(); }

bool IsXmlWhiteSpace(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// The levels of a path, or none when the path is empty or has an empty level.  '/' never occurs as the
// second byte of a GBK character, so the bytes can be split as they are.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> levels;
  for (;;) {
    const std::size_t slash = path.find('/');
    levels.push_back(path.substr(0, slash));
    // A trailing slash ends up here too: "a/" leaves an empty rest, which is pushed as a level and
    // voids the whole path.
    if (levels.back().empty()) return {};
    if (slash == std::string_view::npos) return levels;
    path.remove_prefix(slash + 1);
  }
}

// ---- Writing -------------------------------------------------------------------------------------------

XmlPtr<xmlNode> NewXmlElement(xmlDoc* document, const CQorNode& node) {
  const std::optional<std::string> name = ToXmlName(View(node.GetName()));
  const std::optional<std::string> value = ToXmlText(View(node.GetValue()));
  if (!name || !value) return nullptr;
  // The content argument stays null because libxml2 would read entity references in it; a separate
  // text node keeps an '&' in the value literal and has it escaped on output.
  XmlPtr<xmlNode> element(xmlNewDocNode(document, nullptr, XmlChars(*name), nullptr));
  if (!value->empty()) xmlAddChild(element.get(), xmlNewDocText(document, XmlChars(*value)));
  for (int index = 0; index < node.GetChildCount(); ++index) {
    XmlPtr<xmlNode> child = NewXmlElement(document, *node.GetChild(index));
    if (!child) return nullptr;
    // xmlAddChild takes the child over, hence the release. If a later child fails, the XmlPtr
    // frees the element together with the children already added.
    xmlAddChild(element.get(), child.release());
  }
  return element;
}

// ---- Reading -------------------------------------------------------------------------------------------

struct ParsedXml {
  // Null after a failure, and then error holds the reason in GBK.
  zylxml::XmlDocumentPtr document;
  std::string error;
};

// The reader's fault in GBK, with its place when it has one.
std::string Described(const zylxml::XmlFault& fault) {
  std::string reason = win::Utf8ToGbk(fault.reason);
  if (fault.line == 0) return reason;
  return "line " + std::to_string(fault.line) + ", column " + std::to_string(fault.column) + ": " + reason;
}

ParsedXml ParseXml(std::string_view gbk) {
  // The limit counts GBK bytes before conversion; the UTF-8 text handed to the reader can be
  // longer, since a two-byte Chinese character usually takes three.
  if (gbk.size() > CQorNode::kMaxXmlBytes) {
    return {nullptr, "the XML text has " + std::to_string(gbk.size()) + " bytes, more than the limit of " +
                         std::to_string(CQorNode::kMaxXmlBytes)};
  }
  zylxml::XmlReader reader;
  zylxml::XmlDocumentPtr document = reader.Read(win::GbkToUtf8(gbk));
  if (!document) return {nullptr, Described(reader.Fault())};
  if (xmlDocGetRootElement(document.get()) == nullptr) return {nullptr, "malformed XML"};
  return {std::move(document), {}};
}

std::string QualifiedName(const xmlNode* element) {
  std::string name(FromXmlChars(element->name));
  // libxml2 keeps the prefix apart from the local name, so prefix "p" and name "item" are joined
  // to "p:item"; a default namespace has no prefix and leaves the name bare.
  if (element->ns != nullptr && element->ns->prefix != nullptr) {
    name = std::string(FromXmlChars(element->ns->prefix)) + ":" + name;
  }
  return name;
}

POSITION ToPosition(std::size_t index) { return reinterpret_cast<POSITION>(index + 1); }
std::size_t ToIndex(POSITION position) { return reinterpret_cast<std::uintptr_t>(position) - 1; }

}  // namespace

CQorNode::CQorNode() = default;

CQorNode::CQorNode(LPCSTR name, LPCSTR value, DWORD flags) : m_strName(name), m_strValue(value), m_dwFlags(flags) {}

CQorNode::~CQorNode() = default;

CQorNode* CQorNode::GetChild(int index) const {
  return index >= 0 && index < GetChildCount() ? m_children[static_cast<std::size_t>(index)].get() : nullptr;
}

// Counts the node itself, so a root has depth 1.
int CQorNode::Depth() const {
  int depth = 1;
  for (const CQorNode* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->m_pParent) ++depth;
  return depth;
}

// Checks neither name nor depth; callers do that first. The returned pointer survives growth of
// the vector, because only the unique_ptr moves and not the node.
CQorNode* CQorNode::AdoptChild(std::unique_ptr<CQorNode> child) {
  child->m_pParent = this;
  m_children.push_back(std::move(child));
  return m_children.back().get();
}

CQorNode* CQorNode::FindChild(std::string_view name) const {
  const auto found = std::find_if(m_children.begin(), m_children.end(),
                                  [name](const std::unique_ptr<CQorNode>& child) { return View(child->m_strName) == name; });
  return found != m_children.end() ? found->get() : nullptr;
}

CQorNode* CQorNode::AddNode(LPCSTR name, LPCSTR text, DWORD flags) {
  if (!IsXmlName(View(name)) || !IsXmlText(View(text)) || Depth() >= kMaxDepth) return nullptr;
  return AdoptChild(std::make_unique<CQorNode>(name, text, flags));
}

// Writes the shortest fixed digits that read back as the same double, so 0.5 becomes "0.5" and 1e3
// becomes "1000". NaN and the infinities have no such digits and are refused.
CQorNode* CQorNode::AddNode(LPCSTR name, double number) {
  if (!std::isfinite(number)) return nullptr;
  // Fixed notation: the longest, the smallest subnormal, takes some 330 characters.
  char text[400];
  *std::to_chars(text, text + sizeof text - 1, number, std::chars_format::fixed).ptr = '\0';
  return AddNode(name, text);
}

CQorNode* CQorNode::AddMultiLevelNode(LPCSTR path, LPCSTR text, DWORD flags) {
  const std::vector<std::string_view> levels = SplitPath(View(path));
  // Everything is checked before the first node is added, so a refused path leaves the tree as it
  // was.
  const bool valid = !levels.empty() && std::all_of(levels.begin(), levels.end(), IsXmlName) &&
                     IsXmlText(View(text)) && Depth() + static_cast<int>(levels.size()) <= kMaxDepth;
  if (!valid) return nullptr;
  CQorNode* node = this;
  for (auto level = levels.begin(); level + 1 != levels.end(); ++level) {
    // Only the levels above the last are reused. Adding "a/b" twice gives one "a" with two "b"
    // children; a level created on the way gets an empty value and the same flags, while an
    // existing one keeps its own.
    CQorNode* existing = node->FindChild(*level);
    node = existing != nullptr ? existing : node->AdoptChild(std::make_unique<CQorNode>(CString(*level), "", flags));
  }
  return node->AdoptChild(std::make_unique<CQorNode>(CString(levels.back()), text, flags));
}

// Follows each child that matches, not just the first, so "a/b" over two "a" nodes collects the
// "b" nodes of both, in tree order. levels must not be empty, which Select makes sure of.
void CQorNode::CollectMatches(std::span<const std::string_view> levels, std::vector<CQorNode*>& matches) const {
  for (const std::unique_ptr<CQorNode>& child : m_children) {
    if (View(child->m_strName) != levels.front()) continue;
    if (levels.size() == 1) {
      matches.push_back(child.get());
    } else {
      child->CollectMatches(levels.subspan(1), matches);
    }
  }
}

std::vector<CQorNode*> CQorNode::Select(LPCSTR path) const {
  const std::vector<std::string_view> levels = SplitPath(View(path));
  std::vector<CQorNode*> matches;
  if (!levels.empty()) CollectMatches(levels, matches);
  return matches;
}

// Replaces the list's former content and returns the number of matches; a null list just counts.
// The listed nodes still belong to the tree and go with it.
int CQorNode::SelectNodes(LPCSTR path, CNodeList* list) {
  const std::vector<CQorNode*> matches = Select(path);
  if (list != nullptr) {
    list->RemoveAll();
    for (CQorNode* match : matches) list->AddTail(match);
  }
  return static_cast<int>(matches.size());
}

BOOL CQorNode::SelectSingleNode(LPCSTR path, CQorNode** node) {
  const std::vector<CQorNode*> matches = Select(path);
  CQorNode* found = matches.empty() ? nullptr : matches.front();
  // A miss stores null, so the caller's pointer never keeps an old node.
  if (node != nullptr) *node = found;
  return found != nullptr;
}

BOOL CQorNode::GetValue(LPCSTR path, CString& value) const {
  const std::vector<CQorNode*> matches = Select(path);
  // A miss empties value, so only the return value tells it from a node whose text is empty.
  value = matches.empty() ? CString() : matches.front()->m_strValue;
  return !matches.empty();
}

CString CQorNode::GetValue(LPCSTR path) const {
  CString value;
  GetValue(path, value);
  return value;
}

// Gives the element without an XML declaration, or an empty string when a name or value anywhere
// in the tree can't be carried by XML.
CString CQorNode::ConvertToXML() const {
  EnsureXmlLibrary();
  const XmlPtr<xmlDoc> document(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  XmlPtr<xmlNode> root = NewXmlElement(document.get(), *this);
  if (!root) return {};
  // The raw pointer is taken before release() empties root; from then on the document owns the
  // element.
  xmlNode* element = root.get();
  xmlDocSetRootElement(document.get(), root.release());
  const XmlPtr<xmlBuffer> buffer(xmlBufferCreate());
  // The last 0 turns indentation off, so no white space is added to the text.
  if (xmlNodeDump(buffer.get(), document.get(), element, 0, 0) < 0) return {};
  const auto* text = reinterpret_cast<const char*>(xmlBufferContent(buffer.get()));
  return CString(win::Utf8ToGbk(std::string_view(text, static_cast<std::size_t>(xmlBufferLength(buffer.get())))));
}

BOOL CQorNode::LoadXML(const CString& xml, CString* reason) {
  const ParsedXml parsed = ParseXml(View(xml));
  if (!parsed.document) return Fail(reason, parsed.error);
  return ConvertFromXMLNode(xmlDocGetRootElement(parsed.document.get()), reason);
}

BOOL CQorNode::ConvertFromXMLNode(const _xmlNode* element, CString* reason) {
  if (element == nullptr || element->type != XML_ELEMENT_NODE) return Fail(reason, "no element to read");
  // This node uses up one level itself: at depth 1 the new tree may have kMaxDepth levels, at
  // depth 3 two fewer.
  std::unique_ptr<CQorNode> built = BuildFromXml(element, kMaxDepth - Depth() + 1);
  if (!built) return Fail(reason, "the tree has more than " + std::to_string(kMaxDepth) + " levels");
  m_strName = std::move(built->m_strName);
  m_strValue = std::move(built->m_strValue);
  // XML carries no flags, so the old ones give way to the constructor's default.
  m_dwFlags = built->m_dwFlags;
  m_children = std::move(built->m_children);
  // The children still point at the temporary node, which is about to be destroyed. Deeper nodes
  // need no change, as their parents stay where they are.
  for (const std::unique_ptr<CQorNode>& child : m_children) child->m_pParent = this;
  return TRUE;
}

std::unique_ptr<CQorNode> CQorNode::BuildFromXml(const _xmlNode* element, int maxDepth) {
  if (maxDepth < 1) return nullptr;
  auto node = std::make_unique<CQorNode>(CString(win::Utf8ToGbk(QualifiedName(element))));
  std::string text;
  for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      std::unique_ptr<CQorNode> built = BuildFromXml(child, maxDepth - 1);
      if (!built) return nullptr;
      node->AdoptChild(std::move(built));
    } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      // Text pieces around child elements run together: "x<b/>y" gives the value "xy". Comments
      // and attributes are left out.
      text += FromXmlChars(child->content);
    }
  }
  // White space between child elements is taken as layout and dropped, but an element without
  // children keeps a value of blanks.
  if (!node->m_children.empty() && IsXmlWhiteSpace(text)) text.clear();
  node->m_strValue = CString(win::Utf8ToGbk(text));
  return node;
}

POSITION CNodeList::GetHeadPosition() const { return m_nodes.empty() ? nullptr : ToPosition(0); }

CQorNode* CNodeList::GetNext(POSITION& position) const {
  // A null position wraps round to the largest index here; the test below catches it before the
  // index is used.
  const std::size_t index = ToIndex(position);
  if (position == nullptr || index >= m_nodes.size()) {
    position = nullptr;
    return nullptr;
  }
  // Moves on before returning: with two nodes the position goes from 1 to 2 and then to null,
  // which ends the walk.
  position = index + 1 < m_nodes.size() ? ToPosition(index + 1) : nullptr;
  return m_nodes[index];
}

CQorNode* CNodeList::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_nodes[static_cast<std::size_t>(index)] : nullptr;
}
