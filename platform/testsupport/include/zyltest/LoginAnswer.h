// The login answer the host hands every module: the user with its account and the services with their
// addresses, as a test writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zyltest {

inline std::string Element(std::string_view name, std::string_view value) {
  return "<" + std::string(name) + ">" + std::string(value) + "</" + std::string(name) + ">";
}

inline std::string Service(std::string_view type, std::string_view address) {
  return Element("Service", Element("ServiceType", type) + Element("Reserved", address));
}

// A service with its name and its server's IP and Port (no Port element when port is nullopt).
inline std::string Service(std::string_view type, std::string_view name, std::string_view ip,
                           std::optional<std::string_view> port) {
  return Element("Service", Element("ServiceType", type) + Element("Name", name) + Element("IP", ip) +
                                (port ? Element("Port", *port) : ""));
}

// A login answer for userId with its account; a Services node holding services unless that is empty.
inline std::string LoginAnswer(std::string_view services, std::string_view userId, std::string_view account) {
  return "<Answer>" + Element("User", Element("UserID", userId) + Element("UserAccount", account)) +
         (services.empty() ? "" : Element("Services", services)) + "</Answer>";
}

}  // namespace zyltest
