// Reading which operation a SOAP 1.1 request calls.
//
// The body must be a SOAP envelope (soap:Envelope in the SOAP 1.1 envelope namespace) whose soap:Body holds
// the operation's element first; the operation is that element's local name, and only letters, digits and
// '_' make one (so that it can name the answer's file).  The SOAPAction header, when it is not empty, must
// end with that name (it is the service namespace followed by the operation; quotes around it are taken
// off).  The body is read with zylxml::XmlReader: nothing loaded from outside the text, no document type,
// shapes that parse in more than linear time refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zylwebsvc {

// A request as the stand-in reads it: the operation and its parameters, the elements of the operation's element
// that hold text only (local name, text), in order.
struct SoapCall {
  std::string operation;
  std::vector<std::pair<std::string, std::string>> parameters;
};

// The call, or nullopt with the reason (UTF-8) in `reason`.
std::optional<SoapCall> ReadSoapCall(std::string_view soapAction, std::string_view body, std::string& reason);
// The operation of ReadSoapCall.
std::optional<std::string> OperationOfRequest(std::string_view soapAction, std::string_view body,
                                              std::string& reason);

// Whether a text names an operation: not empty, ASCII letters, digits and '_' only.
bool IsOperationName(std::string_view name);

}  // namespace zylwebsvc
