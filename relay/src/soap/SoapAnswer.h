// Reading a web service's SOAP answer.
//
// The body is UTF-8, as the request asks; one whose XML declaration names a GBK encoding (gb2312, gbk or
// gb18030) is converted first, and one that names any other encoding is read as UTF-8 all the same.  It is
// read with zylxml::XmlReader: nothing loaded or expanded from outside the text, a document type refused
// (SOAP forbids one), shapes that would make parsing superlinear refused before parsing.  The caller bounds
// the size of the body before it gets here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "soap/SoapRequest.h"

// The outputs of one operation: the children of the element <Operation>Response, by local name, with their
// text (UTF-8); a child marked xsi:nil is nullopt.
using SoapOutputs = std::map<std::string, SoapString, std::less<>>;

// nullopt when the body is not well-formed, carries a DTD, is refused for its shape, or has no
// <Operation>Response element.
std::optional<SoapOutputs> ReadSoapOutputs(std::string_view body, std::string_view operation);
