/*
 * Checks the answer packets of the relay by writing them with MakeAnswerPacket and reading them
 * back with ReadRelayAnswer, covering the command, the text and the three outcomes. Malformed
 * packets are built by hand through AnswerBytes, which lets the header disagree with the bytes
 * that follow it. The reader must either refuse such a packet or keep its text inside both the
 * declared total and the bytes present.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ticklon/TransmitPacket.h"

namespace {

// An answer's bytes: the header as given, then the payload.
std::vector<BYTE> AnswerBytes(int headerSize, int command, int totalLength, BYTE failed, const std::string& payload) {
  // The header's place is reserved first because WriteTransmitHeader fills existing bytes. The
  // sizes are written as given, never computed, so a case can declare a false total.
  std::vector<BYTE> bytes(kTransmitHeaderSize, 0);
  TransmitPacketHeader header;
  header.nHeaderSize = headerSize;
  header.nCommand = command;
  header.nTotalLength = totalLength;
  header.bFailed = failed;
  WriteTransmitHeader(bytes, header);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

TEST(TransmitPacketTest, AnAnswerPacketReadsBack) {
  int totalLength = 0;
  const auto packet = MakeAnswerPacket(512, "消息发送成功", true, &totalLength);
  // Six characters of two bytes make the 12, and the NUL adds one: 33 bytes with the 20-byte
  // header.
  ASSERT_EQ(totalLength, kTransmitHeaderSize + 12 + 1);
  EXPECT_EQ(packet[totalLength - 1], 0) << "the text's NUL ends the packet";

  // The packet is a bare buffer that doesn't know its size, so totalLength has to travel with it
  // to bound the reading.
  const std::optional<RelayAnswer> answer = ReadRelayAnswer(std::span(packet.get(), std::size_t(totalLength)));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->nCommand, 512);
  EXPECT_TRUE(answer->bFailed);
  EXPECT_EQ(answer->strText, "消息发送成功");
}

// Failed byte 2: a failure whose outcome is unknown; readers that look only at bFailed see a failure.
TEST(TransmitPacketTest, AnAnswerOfUnknownFateReadsAsAFailureOfUnknownFate) {
  const struct {
    AnswerOutcome outcome;
    BYTE failedByte;
    bool failed, fateUnknown;
  } rows[] = {{AnswerOutcome::Done, 0, false, false},
              {AnswerOutcome::Failed, 1, true, false},
              {AnswerOutcome::FateUnknown, 2, true, true}};
  for (const auto& row : rows) {
    int totalLength = 0;
    const auto packet = MakeAnswerPacket(512, "x", row.outcome, &totalLength);
    // The failed byte sits at offset 17 of the header; its raw value is checked as well, since
    // reading back alone would not notice a change made to both sides.
    EXPECT_EQ(packet[17], row.failedByte);
    const std::optional<RelayAnswer> answer = ReadRelayAnswer(std::span(packet.get(), std::size_t(totalLength)));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->bFailed, row.failed) << int(row.failedByte);
    EXPECT_EQ(answer->bFateUnknown, row.fateUnknown) << int(row.failedByte);
  }
}

TEST(TransmitPacketTest, AnswerTextStaysWithinWhatArrived) {
  // The text ends at the first NUL, the declared total or the end of the bytes, whichever comes
  // first: a total of 22 leaves 22 - 20 = 2 bytes, "ab". Texts with an inner NUL are given an
  // explicit length, because a plain literal would stop at it.
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    std::optional<std::string> text;  // nullopt: refused
  } cases[] = {
      {"text and NUL", AnswerBytes(20, 128, 24, 0, std::string("abc\0", 4)), "abc"},
      {"text after the NUL is not read", AnswerBytes(20, 128, 28, 0, std::string("ab\0cdefg", 8)), "ab"},
      {"no NUL: up to what arrived", AnswerBytes(20, 128, 23, 0, "abc"), "abc"},
      {"total past what arrived", AnswerBytes(20, 128, 4096, 0, "abc"), "abc"},
      {"total inside the text", AnswerBytes(20, 128, 22, 0, std::string("abcdef\0", 7)), "ab"},
      {"header only", AnswerBytes(20, 128, 20, 0, ""), ""},
      {"header size not 20", AnswerBytes(24, 128, 24, 0, std::string("abc\0", 4)), std::nullopt},
      {"total below the header", AnswerBytes(20, 128, 19, 0, std::string("abc\0", 4)), std::nullopt},
      {"negative total", AnswerBytes(20, 128, -1, 0, std::string("abc\0", 4)), std::nullopt},
      {"shorter than a header", std::vector<BYTE>(19, 0), std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<RelayAnswer> answer = ReadRelayAnswer(c.bytes);
    ASSERT_EQ(answer.has_value(), c.text.has_value()) << c.name;
    if (answer) {
      EXPECT_EQ(answer->strText, *c.text) << c.name;
    }
  }
}

}  // namespace
