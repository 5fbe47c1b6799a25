/*
 * Turns an XML text whose root is <Outputs> into a list of SOAP outputs, in document order.
 * ReadAnswerFixture parses the text and hands each child element to OutputOf, and the first
 * element refused ends the whole read. Both report failure the same way: nullopt as the result,
 * with the explanation in the caller's reason string.
 */
#include "websvc/AnswerFixture.h"

#include <libxml/tree.h>

#include <memory>

#include "XmlNodes.h"
#include "zylxml/XmlReader.h"

namespace zylwebsvc {
namespace {

// The output an element of the fixture stands for; nullopt with the reason when it is not one.
std::optional<SoapOutput> OutputOf(const xmlNode* element, std::string& reason) {
  const std::string name(NameOf(element));
  if (HasElementChild(element)) {
    reason = "the output " + name + " holds elements; write XML text as a CDATA section";
    return std::nullopt;
  }
  const XmlText nil(xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>("nil")));
  // A missing nil attribute counts as "false". The comparison is exact, so nil="1" is refused.
  const std::string_view nilValue = nil ? reinterpret_cast<const char*>(nil.get()) : "false";
  if (nilValue != "true" && nilValue != "false") {
    reason = "the output " + name + " has nil=\"" + std::string(nilValue) + "\" (true or false)";
    return std::nullopt;
  }
  // With nil="true" the output has no value at all, and text inside the element is ignored; an
  // empty element without nil takes the next return instead.
  if (nilValue == "true") return SoapOutput{name, std::nullopt};
  return SoapOutput{name, TextOf(element)};
}

}  // namespace

std::optional<std::vector<SoapOutput>> ReadAnswerFixture(std::string_view utf8, std::string& reason) {
  zylxml::XmlReader reader;
  const zylxml::XmlDocumentPtr document = reader.Read(utf8);
  if (!document) {
    reason = "no XML (line " + std::to_string(reader.Fault().line) + "): " + reader.Fault().reason;
    return std::nullopt;
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr || NameOf(root) != "Outputs") {
    reason = "the root element is not <Outputs>";
    return std::nullopt;
  }
  std::vector<SoapOutput> outputs;
  for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
    // Blanks and comments between the elements are nodes too and are skipped here.
    if (child->type != XML_ELEMENT_NODE) continue;
    std::optional<SoapOutput> output = OutputOf(child, reason);
    if (!output) return std::nullopt;
    outputs.push_back(std::move(*output));
  }
  return outputs;
}

}  // namespace zylwebsvc
