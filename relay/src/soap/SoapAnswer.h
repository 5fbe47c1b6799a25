// Reading a web service's SOAP answer.
//
// The body is parsed with libxml2 without loading or expanding anything from outside the text: no network,
// no DTD, no entity substitution.  A document that carries a DTD is refused, as SOAP forbids one.  The
// caller bounds the size of the body before it gets here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "soap/SoapRequest.h"

// The outputs of one operation: the children of the element <Operation>Response, by local name, with their
// text (UTF-8); a child marked xsi:nil is nullopt.
using SoapOutputs = std::map<std::string, SoapString, std::less<>>;

// nullopt when the body is not well-formed, carries a DTD, or has no <Operation>Response element.
std::optional<SoapOutputs> ReadSoapOutputs(std::string_view body, std::string_view operation);
