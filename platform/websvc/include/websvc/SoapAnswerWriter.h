// The SOAP 1.1 answers a web service writes: an operation's answer with its outputs, and a fault.
//
// Both are UTF-8 with an XML declaration.  An answer is
//   <soap:Envelope ...><soap:Body><OperationResponse xmlns="http://tempuri.org/"><Output1>text</Output1>...
//   </OperationResponse></soap:Body></soap:Envelope>
// with the outputs in the order given, each text escaped (& < > " as entities; tab, line feed and carriage
// return as character references, so that they arrive as they were sent), a null output as
// <Name xsi:nil="true"/>.  A fault is soap:Fault with faultcode soap:Server and the fault text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zylwebsvc {

// One output of an answer: its element name and its text (UTF-8), or nullopt for xsi:nil.
using SoapOutput = std::pair<std::string, std::optional<std::string>>;

std::string AnswerBody(std::string_view operation, const std::vector<SoapOutput>& outputs);
std::string FaultBody(std::string_view faultString);

}  // namespace zylwebsvc
