// What the command handlers share: the texts between the packets' GBK and the services' UTF-8, the client of
// a service at its registered address, and the files that commands upload.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "MsgTransmitter.h"
#include "soap/SoapCode.h"
#include "soap/SoapProxy.h"
#include "soap/SoapRequest.h"
#include "win/gbk.h"

// A packet's text as a service string; empty stays empty.
inline SoapString SoapText(const std::string& gbk) { return win::GbkToUtf8(gbk); }
// A packet's text as a service string; empty becomes null.
inline SoapString SoapTextOrNil(const std::string& gbk) {
  return gbk.empty() ? SoapString() : SoapString(win::GbkToUtf8(gbk));
}
// A service string for an answer; null becomes empty.
inline std::string AnswerText(const SoapString& utf8) { return utf8 ? win::Utf8ToGbk(*utf8) : std::string(); }
// prefix followed by the failure code in lowercase hexadecimal.
inline std::string WithCode(std::string_view prefix, SoapCode code) { return std::string(prefix) + HexCode(code); }

// Which of a service's outputs decides the answer when it gives both an error and a result.
enum class Precedence { ErrorFirst, ResultFirst };

// The answer to a call whose result is a text: a transport failure is transportText followed by the code;
// then, in the given precedence, the service's error (errorText followed by it) or its result (the text,
// failed 0); with neither, `otherwise`.
TransmitAnswer TextResultAnswer(SoapCode code, const SoapString& result, const SoapString& error,
                                std::string_view transportText, std::string_view errorText, Precedence precedence,
                                TransmitAnswer otherwise);

// The answer to a failed call that changes something: unknownText, marked so, when the call went out and no
// answer came back (the service may have done it), otherwise failedText.
inline TransmitAnswer FailedChangeAnswer(const CSoapProxy& client, std::string failedText, std::string unknownText) {
  if (client.FateUnknown()) return {std::move(unknownText), true, true};
  return {std::move(failedText), true};
}

template <typename Proxy>
Proxy CMsgTransmitter::ServiceClient(ServiceType type) const {
  Proxy proxy(m_settings.soap);
  proxy.SetUrl(ServiceUrl(type));
  return proxy;
}

// The bytes of the file at a Windows path on this machine; nullopt when it cannot be read whole, is empty, or
// is too large for the services' 32-bit size.
std::optional<std::string> ReadUploadFile(const std::string& windowsPath);
