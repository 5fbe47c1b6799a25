// The shape of XML text from outside, checked in one pass before libxml2 parses it.
//
// libxml2 spends more than linear time in two places: it compares each attribute of an element with every
// other one (and appends each at the end of the element's list), and each element and prefixed attribute
// looks its namespace up through the namespace declarations in scope.  With the attributes of an element and
// the namespace declarations of a document bounded, a text within the limits parses in time linear in its
// size.  (libxml2 bounds the nesting depth itself, at 256 levels.)
//
// The pass reads start tags as libxml2 does, and never counts less than it: a start tag is '<' followed by
// a name; its attributes are name="value" or name='value'; it ends at '>' or "/>" outside a value, at
// anything that is no attribute, and at the next '<' wherever that is (libxml2 never reads a tag on past a
// '<', not even inside a value).  Comments, CDATA sections and processing instructions are not set apart,
// so markup quoted inside them counts too: the limits leave more than room enough for that.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zylxml {

// The system's documents (requests and answers of the server, the node tree, SOAP envelopes) carry fewer
// than ten attributes per element and of namespace declarations in all; the limits are far above them, and
// low enough that the worst text they let through costs per byte less than one and a half times what a text
// of empty elements does (serverkernel/bench).
inline constexpr std::size_t kMaxAttributesPerElement = 64;
inline constexpr std::size_t kMaxNamespaceDeclarations = 64;
// Bounds the tree a text can build: about 2 million elements, more than a 16 MiB document of short ones.
inline constexpr std::size_t kMaxElements = 2 * 1024 * 1024;

// nullopt when the text is within the limits, else why it is not (in English, ASCII).
std::optional<std::string> XmlShapeFault(std::string_view text);

}  // namespace zylxml
