// The envelope of a request: how input text is written, and that text XML cannot carry leaves no envelope.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "soap/SoapRequest.h"

namespace {

TEST(SoapRequest, WritesTextEscapedAndRefusesTextXmlCannotCarry) {
  const struct {
    const char* name;
    std::string utf8;
    // The text expected between the tags. Line ends are expected as character references because
    // an XML parser turns a bare carriage return and line feed into a single line feed.
    std::optional<std::string> written;  // nullopt: no envelope
  } cases[] = {
      {"empty", "", ""},
      {"markup characters", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
      {"tab, line feed and carriage return", "1\t2\n3\r\n", "1&#9;2&#10;3&#13;&#10;"},
      {"delete, a C1 control and CJK as they are", "\x7F\xC2\x85\xE4\xB8\xAD", "\x7F\xC2\x85\xE4\xB8\xAD"},
      {"a control character", "a\x01", std::nullopt},
      {"an escape sequence", "\x1B[0m", std::nullopt},
      {"U+FFFF", "\xEF\xBF\xBF", std::nullopt},
      {"bytes that are no UTF-8", "\xD6\xD0", std::nullopt},
  };
  for (const auto& c : cases) {
    SoapRequest request("Op");
    // "Null" is there beside the text to keep the two apart: an empty string gives an empty
    // element, nullopt one marked xsi:nil.
    request.String("Text", c.utf8).String("Null", std::nullopt).Int("N", 1);
    const std::optional<std::string> envelope = request.Envelope("urn:s");
    if (!c.written) {
      EXPECT_EQ(envelope, std::nullopt) << c.name;
      continue;
    }
    ASSERT_TRUE(envelope.has_value()) << c.name;
    // Looks for the operation's element only, so the envelope around it may change; the fields
    // must stand in the order of the calls.
    EXPECT_NE(envelope->find("<Op xmlns=\"urn:s\"><Text>" + *c.written + "</Text><Null xsi:nil=\"1\"/><N>1</N></Op>"),
              std::string::npos)
        << c.name << ": " << *envelope;
  }
}

}  // namespace
