// Base64 as the module reads custom faces from the server, its own pictures among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Base64.h"
#include "zylfc/Base64.h"

namespace {

// Pins down what Base64Decode reports and what it writes. It returns 1 or 0 and hands the decoded
// byte count back through the same int that brought in the capacity, so the helper gathers result,
// count and buffer for a table of cases to compare. The other tests call the decoder directly,
// with null arguments and for a round trip through zylfc::Base64EncodeLines.
struct Decoded {
  int result;
  int length;
  std::string bytes;  // what was written
};

Decoded Decode(const char* data, unsigned length, int capacity, bool withOutput = true) {
  // The '.' filling shows which bytes stayed unwritten: "QUJDR" with room for 4 comes back as
  // "ABC.".
  std::vector<BYTE> out(static_cast<std::size_t>(std::max(capacity, 0)) + 4, '.');
  int length_ = capacity;
  const int result = Base64Decode(data, length, withOutput ? out.data() : nullptr, &length_);
  return {result, length_, std::string(out.begin(), out.end()).substr(0, static_cast<std::size_t>(std::max(capacity, 0)))};
}

TEST(Base64Test, DecodeWritesWhatFitsAndCountsEverything) {
  const struct {
    const char* name;
    std::string data;
    int capacity;
    bool withOutput;
    Decoded expected;
  } cases[] = {
      {"whole groups", "QUJD", 3, true, {1, 3, "ABC"}},
      {"padding", "QUI=", 2, true, {1, 2, "AB"}},
      {"a trailing group of two", "QUJDRA", 4, true, {1, 4, "ABCD"}},
      {"a lone trailing character gives nothing", "QUJDR", 4, true, {1, 3, "ABC."}},
      {"line breaks, blanks and other characters are skipped", "QU\r\nJ D#!-Q", 3, true, {1, 3, "ABC"}},
      {"the text after a NUL still counts", std::string("QU\0JD", 5), 3, true, {1, 3, "ABC"}},
      {"a small capacity: output stops, counting goes on", "QUJDREVG", 4, true, {0, 6, "ABCD"}},
      {"no capacity", "QUJD", 0, true, {0, 3, ""}},
      {"counting only", "QUJDREVG", 2, false, {0, 6, ".."}},
      {"nothing to decode", "", 2, true, {1, 0, ".."}},
      {"plus and slash", "+/+/", 3, true, {1, 3, "\xfb\xff\xbf"}},
  };
  for (const auto& c : cases) {
    const Decoded decoded = Decode(c.data.data(), static_cast<unsigned>(c.data.size()), c.capacity, c.withOutput);
    EXPECT_EQ(decoded.result, c.expected.result) << c.name;
    EXPECT_EQ(decoded.length, c.expected.length) << c.name;
    EXPECT_EQ(decoded.bytes, c.expected.bytes) << c.name;
  }
}

TEST(Base64Test, DecodeWithoutDataOrCapacityDoesNothing) {
  BYTE out[4] = {};
  int capacity = 4;
  EXPECT_EQ(Base64Decode(nullptr, 4, out, &capacity), 0);
  // A null text returns 0 and leaves the capacity untouched, whereas too small a capacity also
  // returns 0 but updates the count.
  EXPECT_EQ(capacity, 4);
  EXPECT_EQ(Base64Decode("QUJD", 4, out, nullptr), 0);
  EXPECT_EQ(out[0], 0);
}

TEST(Base64Test, DecodesThePlatformsLinesBack) {
  // 199 is 66 groups of three and one byte over, so the text ends in a partial group, and the
  // factor 7 gives 199 different byte values.
  std::vector<BYTE> bytes(199);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7);
  const CString text = zylfc::Base64EncodeLines(bytes.data(), bytes.size());
  std::vector<BYTE> back(bytes.size());
  int capacity = static_cast<int>(back.size());
  EXPECT_EQ(Base64Decode(text, static_cast<unsigned>(text.GetLength()), back.data(), &capacity), 1);
  EXPECT_EQ(back, bytes);
}

}  // namespace
