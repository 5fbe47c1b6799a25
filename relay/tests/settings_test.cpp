// The addresses command 0 registers, and the program's options.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "RelayOptions.h"
#include "soap/SoapEndpoint.h"

namespace {

// Each row goes through ParseSoapEndpoint alone, and the parts of an accepted address then go
// through HostHeaderValue, so the one table covers both functions.
TEST(SoapEndpointTest, TakesHttpAddressesApartAndRefusesTheRest) {
  struct Case {
    const char* address;
    // nullopt marks an address that must be refused; the port, path and header of such a row are
    // fillers that are not compared.
    std::optional<std::string> host;
    WORD port;
    std::string path;
    std::string hostHeader;
  };
  // Accepted rows show what is evened out: blanks around the address go, the scheme may be in
  // capitals, a missing path becomes "/" and a bare "?wsdl" becomes "/?wsdl". Among the refused
  // ones, port 70000 wouldn't fit a WORD, and the row with a line break would otherwise put a
  // header line of its own into the request.
  const std::vector<Case> cases = {
      {"http://mail.example/svc/EmailInfo.asmx", "mail.example", 80, "/svc/EmailInfo.asmx", "mail.example"},
      {" HTTP://10.0.0.5:8080/EmailInfo.asmx ", "10.0.0.5", 8080, "/EmailInfo.asmx", "10.0.0.5:8080"},
      {"http://host", "host", 80, "/", "host"},
      {"http://host?wsdl", "host", 80, "/?wsdl", "host"},
      {"", std::nullopt, 0, "", ""},
      {"https://host/x", std::nullopt, 0, "", ""},
      {"http:///x", std::nullopt, 0, "", ""},
      {"http://host:0/x", std::nullopt, 0, "", ""},
      {"http://host:70000/x", std::nullopt, 0, "", ""},
      {"http://user:pw@host/x", std::nullopt, 0, "", ""},
      {"http://host/a b", std::nullopt, 0, "", ""},
      {"http://host/x\r\nX-Injected: 1", std::nullopt, 0, "", ""},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.address);
    const auto endpoint = ParseSoapEndpoint(testCase.address);
    // An ASSERT, because the lines below dereference both optionals and may do so only when the
    // two agree.
    ASSERT_EQ(endpoint.has_value(), testCase.host.has_value());
    if (!endpoint) continue;
    EXPECT_EQ(endpoint->host, *testCase.host);
    EXPECT_EQ(endpoint->port, testCase.port);
    EXPECT_EQ(endpoint->path, testCase.path);
    EXPECT_EQ(HostHeaderValue(*endpoint), testCase.hostHeader);
  }
}

// Takes the vector by value so that a test can pass a braced list; the variant holds the options,
// or a string when the arguments are refused.
std::variant<RelayOptions, std::string> Parse(std::vector<const char*> args) { return ParseRelayOptions(args); }

TEST(RelayOptionsTest, TimeOutsAndLimitsAreSettingsWithTheRelaysDefaults) {
  // std::get throws when the variant holds the string, so a refusal fails the test here.
  const auto defaults = std::get<RelayOptions>(Parse({}));
  EXPECT_EQ(defaults.settings.soap.timeoutMs, 10000u);
  EXPECT_EQ(defaults.settings.downloadTimeoutMs, 10000u);
  EXPECT_EQ(defaults.settings.downloadDeadlineMs, 30000u);
  EXPECT_EQ(defaults.settings.downloadLowSpeedBytes, 1024u);
  EXPECT_EQ(defaults.settings.downloadLowSpeedMs, 10000u);
  EXPECT_EQ(defaults.settings.soap.serviceNamespace, "http://tempuri.org/");

  // Both ways of giving a value are used, "--name=value" and, for --download-timeout, the value as
  // the next argument. The numbers all differ from each other and from the defaults above, so a
  // value stored in the wrong field shows up.
  const auto set = std::get<RelayOptions>(
      Parse({"--soap-timeout=250", "--download-timeout", "300", "--download-deadline=5000", "--download-low-speed=64",
             "--download-low-speed-time=700", "--answer-timeout=400", "--max-answer-bytes=1000", "--namespace=urn:x/",
             "--windows-dir=/tmp/w", "--verbose"}));
  EXPECT_EQ(set.settings.soap.timeoutMs, 250u);
  EXPECT_EQ(set.settings.downloadTimeoutMs, 300u);
  EXPECT_EQ(set.settings.downloadDeadlineMs, 5000u);
  EXPECT_EQ(set.settings.downloadLowSpeedBytes, 64u);
  EXPECT_EQ(set.settings.downloadLowSpeedMs, 700u);
  EXPECT_EQ(set.settings.answerTimeoutMs, 400u);
  EXPECT_EQ(set.settings.soap.maxAnswerBytes, 1000u);
  EXPECT_EQ(set.settings.soap.serviceNamespace, "urn:x/");
  EXPECT_EQ(set.windowsFolder, "/tmp/w");
  EXPECT_TRUE(set.verbose);

  // One row for each kind of refusal: zero, a negative number, a missing value, an unknown option
  // and an empty namespace.
  for (const auto& bad : std::vector<std::vector<const char*>>{
           {"--soap-timeout=0"}, {"--soap-timeout=-1"}, {"--soap-timeout"}, {"--bogus"}, {"--namespace="}}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(Parse(bad))) << bad[0];
  }
}

}  // namespace
