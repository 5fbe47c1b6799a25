// Result codes of a web-service call, in the platform's error-code convention: 0 for success, otherwise a
// 32-bit failure code that the command handlers show in lowercase hexadecimal.
#pragma once

#include <cstdint>
#include <string>

using SoapCode = std::uint32_t;

constexpr SoapCode kSoapOk = 0;
// The service has no usable address (none registered, or not an http address).
constexpr SoapCode kSoapNoEndpoint = 0x80070057;
// The answer could not be used: not HTTP, not well-formed XML, not the operation's answer, or too large.
constexpr SoapCode kSoapBadAnswer = 0x80004005;
// An input holds text XML cannot carry (ERROR_INVALID_DATA): the request was not sent.
constexpr SoapCode kSoapTextXmlCannotCarry = 0x8007000D;

// A socket error (a WinSock code of the socket layer, or an errno value) as a failure code.
constexpr SoapCode SoapCodeOfSocketError(int error) { return 0x80070000u | (static_cast<SoapCode>(error) & 0xFFFFu); }

// An HTTP status other than 200 and 202 (a SOAP fault comes with 500) as a failure code.
constexpr SoapCode SoapCodeOfHttpStatus(int status) { return 0x80190000u | (static_cast<SoapCode>(status) & 0xFFFFu); }

// The code as the answers show it: lowercase hexadecimal without a prefix.
std::string HexCode(SoapCode code);
