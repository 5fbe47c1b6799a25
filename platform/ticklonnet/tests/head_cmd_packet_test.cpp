/*
 * Pins down the byte layout of head command packets by encoding headers and payloads, then reading
 * them back at known offsets or through the decoder. A packet is a header of at least 72 bytes,
 * made of four little-endian words and two text fields of 40 and 16 bytes, followed by the
 * payload. Texts are in a double-byte encoding, so a Chinese character counts as two bytes in the
 * expected sizes. Damaged packets must be refused with the matching error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNetRecords.h"

namespace {

using kivnet::DecodeHeadCmd;
using kivnet::EncodeHeadCmd;
using kivnet::HeadCmdError;
using kivnet::HeadCmdHeader;
using kivnet::ReadLE32;

// Reads up to the first zero byte or the field's end, so a text that filled its whole field would
// not run on into the next one.
std::string FieldAt(const std::vector<BYTE>& packet, std::size_t offset, std::size_t size) {
  const auto* start = reinterpret_cast<const char*>(packet.data() + offset);
  return std::string(start, strnlen(start, size));
}

struct EncodeCase {
  const char* what;
  DWORD headerSize;
  DWORD command;
  const char* account;
  const char* userId;
  std::string payload;
  std::size_t expectedHeaderSize;
  const char* expectedAccount;
  const char* expectedUserId;
};

TEST(HeadCmdPacketTest, EncodesFieldsLittleEndianAtFixedOffsets) {
  // The ASCII cut keeps 15 of 19 characters, because the last byte of the 16-byte field stays a
  // closing zero.
  const EncodeCase cases[] = {
      {"plain", 72, 266, "alice@branch", "U0001", std::string("\x05\x00\x00\x00", 4), 72, "alice@branch", "U0001"},
      {"larger header", 80, 13, "bob", "U0002", "hi", 80, "bob", "U0002"},
      {"header size raised", 10, 257, "carol", "U3", "", 72, "carol", "U3"},
      // 20 double-byte characters (40 bytes) keep 19 in the 40-byte field; 8 (16 bytes) keep 7 in 16.
      {"cut at characters", 72, 11, "中文中文中文中文中文中文中文中文中文中文", "用户用户用户用户", "x", 72,
       "中文中文中文中文中文中文中文中文中文中", "用户用户用户用"},
      {"ASCII cut", 72, 11, "", "0123456789abcdefXYZ", "", 72, "", "0123456789abcde"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    HeadCmdHeader header;
    header.nHeaderSize = c.headerSize;
    header.nCommand = c.command;
    header.nPayloadLength = 999;  // replaced by the payload's size
    header.strAccount = c.account;
    header.strUserID = c.userId;
    const std::vector<BYTE> packet = EncodeHeadCmd(header, c.payload);

    ASSERT_EQ(packet.size(), c.expectedHeaderSize + c.payload.size());
    EXPECT_EQ(ReadLE32(&packet[0]), c.expectedHeaderSize);
    EXPECT_EQ(ReadLE32(&packet[4]), 1u);
    EXPECT_EQ(ReadLE32(&packet[8]), c.command);
    EXPECT_EQ(ReadLE32(&packet[12]), c.payload.size());
    EXPECT_EQ(FieldAt(packet, 16, 40), c.expectedAccount);
    EXPECT_EQ(FieldAt(packet, 56, 16), c.expectedUserId);
    EXPECT_EQ(std::string(packet.begin() + static_cast<std::ptrdiff_t>(c.expectedHeaderSize), packet.end()), c.payload);
    // A header larger than 72 bytes is filled up with zeros: for 80 the loop checks bytes 72 to
    // 79, for 72 it checks none.
    for (std::size_t i = 72; i < c.expectedHeaderSize; ++i) EXPECT_EQ(packet[i], 0) << "header byte " << i;
  }
}

TEST(HeadCmdPacketTest, ByteOrderOfTheHeaderIsLittleEndian) {
  HeadCmdHeader header;
  header.nCommand = 0x01020304;
  const std::vector<BYTE> packet = EncodeHeadCmd(header, "");
  // Compares raw bytes without ReadLE32, so a byte-order mistake shared by encoder and reader
  // would still show.
  const BYTE expected[16] = {72, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(packet.data(), expected, sizeof expected), 0);
}

TEST(HeadCmdPacketTest, DecodeReadsWhatEncodeWrote) {
  HeadCmdHeader header;
  header.nHeaderSize = 76;
  header.nCommand = 28;
  header.strAccount = "张三@营业部";
  header.strUserID = "U42";
  const std::vector<BYTE> packet = EncodeHeadCmd(header, "payload");

  HeadCmdHeader read;
  ASSERT_EQ(DecodeHeadCmd(packet.data(), packet.size(), read), HeadCmdError::None);
  EXPECT_EQ(read.nHeaderSize, 76u);
  EXPECT_EQ(read.nCommand, 28u);
  EXPECT_EQ(read.nPayloadLength, 7u);
  EXPECT_EQ(read.strAccount, "张三@营业部");
  EXPECT_EQ(read.strUserID, "U42");
}

TEST(HeadCmdPacketTest, DecodeRefusesMalformedPackets) {
  HeadCmdHeader valid;
  valid.nCommand = 11;
  const std::vector<BYTE> good = EncodeHeadCmd(valid, "abc");
  // Overwrites one little-endian word in a copy of the good packet, which is 72 + 3 = 75 bytes
  // long. Offset 0 holds the header size, offset 4 the version.
  auto withWord = [&](std::size_t offset, DWORD value) {
    std::vector<BYTE> packet = good;
    for (int i = 0; i < 4; ++i) packet[offset + i] = static_cast<BYTE>(value >> (8 * i));
    return packet;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> packet;
    HeadCmdError expected;
  };
  // The limits are tried from both sides: a header size of 76 reaches past the 75 bytes, one of 75
  // just fits.
  const Case cases[] = {
      {"empty", {}, HeadCmdError::ShorterThanHeader},
      {"71 bytes", std::vector<BYTE>(good.begin(), good.begin() + 71), HeadCmdError::ShorterThanHeader},
      {"header size 71", withWord(0, 71), HeadCmdError::HeaderSizeTooSmall},
      {"header size past the end", withWord(0, 76), HeadCmdError::HeaderBeyondPacket},
      {"version 2", withWord(4, 2), HeadCmdError::BadVersion},
      {"header size = length", withWord(0, 75), HeadCmdError::None},
  };
  for (const Case& c : cases) {
    HeadCmdHeader header;
    EXPECT_EQ(DecodeHeadCmd(c.packet.data(), c.packet.size(), header), c.expected) << c.what;
  }
  HeadCmdHeader header;
  // A null packet counts as too short even when the length given with it would hold a header.
  EXPECT_EQ(DecodeHeadCmd(nullptr, 100, header), HeadCmdError::ShorterThanHeader);
}

TEST(HeadCmdPacketTest, PayloadsCarryTheirIntsAndTexts) {
  QQMsg message;
  message.nType = 13;
  message.nFlags = 7;
  message.nTime = 1700000000;
  message.strMessage = "你好";
  const std::string chat = kivnet::EncodeChatPayload(message);
  const auto* bytes = reinterpret_cast<const BYTE*>(chat.data());
  // Six ints take 24 bytes, the text four and its closing zero one. The last two ints are both 4,
  // the text's size without that zero.
  ASSERT_EQ(chat.size(), 24u + 4u + 1u);
  const DWORD expectedInts[6] = {24, 13, 7, 1700000000, 4, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ReadLE32(bytes + 4 * i), expectedInts[i]) << "int " << i;
  EXPECT_STREQ(chat.c_str() + 24, "你好");

  const std::string online = kivnet::EncodeOnlinePayload(1, 85, 2, "在线");
  bytes = reinterpret_cast<const BYTE*>(online.data());
  const DWORD onlineInts[4] = {1, 85, 2, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadLE32(bytes + 4 * i), onlineInts[i]) << "int " << i;
  EXPECT_STREQ(online.c_str() + 16, "在线");
}

}  // namespace
