// The page model of the messaging library's HTML panes: one HTML page held as a libxml2 tree.
//
// Texts.  Every text that goes in or comes out (markup, ids, hrefs, post data) is GBK, the system's code page;
// the tree holds UTF-8, as libxml2 does, and the conversion happens only at these edges (win/gbk.h).
//
// Parsing.  Pages and fragments are read by libxml2's HTML parser with recovery, without network access and
// without loading entities or external subsets: any bytes make some page, never an error, and never reach
// outside the process.  A fragment is parsed inside a <body> of its own and its nodes are moved into the page.
//
// Shape.  libxml2 compares each attribute of a start tag with every one before it, so one element with 40,000
// attributes takes seconds.  Before parsing, one pass reads the start tags as the parser does (a tag is '<' and
// an ASCII letter; attributes are names with or without a value, quoted or not; what is no name is passed over
// up to a blank; the tag ends at '>' or "/>" outside a quoted value, or at a NUL byte; comments, document types,
// instructions, end tags and the text of script and style are passed over where the parser ends them) and
// markup with a start tag of more than
// kMaxHtmlAttributesPerElement attributes is shown as its text.  So is markup of more than kMaxHtmlNames
// different names of elements, attributes and entities: the parser keeps names in a dictionary that stops
// growing, where each new name looks through more of the others.  Within these bounds the parser's time is
// linear in the size of the markup.
//
// Names.  An element whose name the parser would not read back as a start tag (one made of a prefix, such as
// "x:1" from "<x:1>") is written as its content alone, so markup handed out reads back the same.
//
// What comes back.  Markup handed out is the tree written back: tag and attribute names in lower case,
// attributes in the order written with their values in double quotes, boolean attributes bare ("checked"),
// missing end tags added, no end tag for empty elements (br, img, input, param).  Escaped are only '&', '<'
// and '>', '"' inside attribute values, and U+00A0 (as "&nbsp;", which GBK lacks); every other character,
// '[', ']', '\' and Chinese text in an href among them, comes back as it is (no %-escaping of addresses).
// Texts the callers wrote therefore come back word for word, and their markup comes back equivalent.
//
// Ids.  Elements are found by the value of their "id" attribute compared without regard to ASCII case, the
// first in document order, as the pages of the old viewer were; the page's frame (html, body) is not searched.
//
// Object properties.  A property set on an <object> (SetObjectProperty) is kept on the element as the
// attribute ObjectPropertyAttribute(dispid) with the decimal value, so the drawing reads it from the tree
// (ObjectPropertyOf) and the markup handed out shows it.  Property kFileCopyProgress is the progress 0..100
// of the file-copy control.
//
// Threads: an object is used by one thread at a time; separate objects are independent.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;
using xmlDoc = _xmlDoc;
using xmlNode = _xmlNode;

namespace ticklon {

// What the page tells of one element.  All texts GBK.
struct HtmlElementInfo {
  std::string kind;      // tag name in upper case: "A", "IMG", "INPUT", "OBJECT"; empty when there is none
  std::string id;        // the id attribute as written
  std::string href;      // the href attribute (anchors), as written
  std::string protocol;  // the scheme of href with its colon, lower case ("app:", "mailto:"); empty without one
  std::string inner;     // markup of the element's content
  std::string outer;     // markup of the element itself
};

// The class id of the file-copy control, the one object the conversation pages hold.
inline constexpr std::string_view kFileCopyClassId = "clsid:e0a80949-accb-4586-b5fa-83459c11fd1a";
// Property number of the file-copy control's progress (0..100).
inline constexpr int kFileCopyProgress = 3;

// The page's own markup has fewer than ten attributes on an element; peers' markup beyond this is text.
inline constexpr std::size_t kMaxHtmlAttributesPerElement = 64;
// A page uses a few dozen different names; 160,000 took libxml2 seconds.
inline constexpr std::size_t kMaxHtmlNames = 4096;

// What SetAllCheckBoxes does to every check box of the page.
enum class CheckBoxChange { Check = 1, Uncheck = 2, Invert = 3 };

class HtmlDocument {
 public:
  // An empty page: <html><body></body></html>.
  HtmlDocument();
  ~HtmlDocument();
  HtmlDocument(HtmlDocument&& other) noexcept;
  HtmlDocument& operator=(HtmlDocument&& other) noexcept;
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  // Replaces the whole page (head, styles and body) by the page the markup makes.
  void LoadPage(std::string_view html);
  // The whole page's markup.
  std::string PageHtml() const;

  // Replaces the body's content by the fragment; the head stays.
  void SetBodyHtml(std::string_view html);
  // Adds the fragment at the end of the body.
  void AppendBodyHtml(std::string_view html);
  // Markup of the body's content.
  std::string BodyHtml() const;
  // The body's text without markup (text nodes in document order).
  std::string BodyText() const;

  // The element whose id is id (see the header comment), or nothing.
  std::optional<HtmlElementInfo> FindElement(std::string_view id) const;
  // Replaces the element with id by the nodes of the fragment (an empty fragment removes it); a text in its
  // place leaves no element with that id behind.  False when there is no such element, or it is the html or
  // body element (the page's frame stays).
  bool ReplaceElement(std::string_view id, std::string_view html);

  // Sets property dispid of the <object> with id to value.  False when the element is missing or no object.
  bool SetObjectProperty(std::string_view id, int dispid, int value);
  // The property of the object with id, or nothing when unset or no such object.
  std::optional<int> ObjectProperty(std::string_view id, int dispid) const;

  // Checks, unchecks or inverts every <input type=checkbox> of the page.
  void SetAllCheckBoxes(CheckBoxChange change);
  // Inverts one check box (a click on it); false when node is no check box.
  static bool ToggleCheckBox(xmlNode* node);
  // Whether node is an <input type=checkbox>, and whether it is a checked one.
  static bool IsCheckBox(const xmlNode* node);
  static bool IsCheckedBox(const xmlNode* node);

  // The first <form> whose name or id attribute is formName (ASCII case ignored): its action attribute, empty
  // when it has none; nothing when there is no such form.
  std::optional<std::string> FormAction(std::string_view formName) const;
  // The post data of that form as a browser sends it: "name=value" of its checked check boxes (value "on"
  // without a value attribute) and of its other named inputs, joined with '&', names and values
  // form-encoded.  Empty when there is no such form or nothing to send.
  std::string FormPostData(std::string_view formName) const;

  // Whether the markup (UTF-8) is within the shape limits (see the header comment).
  static bool IsWithinShapeLimits(std::string_view utf8);

  // The libxml2 tree for the drawing; never null.  Valid until the next change of the page.
  const xmlDoc* Raw() const;
  // The body element; never null.  Changing the tree through it is the caller's business (the cleaner).
  const xmlNode* Body() const;
  xmlNode* Body();

  // The element with id as a tree node (null when none), for clicks and the drawing.
  xmlNode* ElementNode(std::string_view id);
  const xmlNode* ElementNode(std::string_view id) const;
  // What the page tells of an element node of this page.
  HtmlElementInfo InfoOf(const xmlNode* element) const;
  // The nearest element at or above node (itself included) whose tag is tag (lower case), or null.
  static const xmlNode* EnclosingElement(const xmlNode* node, std::string_view tag);

  // The attribute that keeps object property dispid, and the property read from an element node.
  static std::string ObjectPropertyAttribute(int dispid);
  static std::optional<int> ObjectPropertyOf(const xmlNode* element, int dispid);

 private:
  struct Tree;
  std::unique_ptr<Tree> m_tree;
};

}  // namespace ticklon
