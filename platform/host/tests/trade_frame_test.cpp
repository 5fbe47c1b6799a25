// The trading frames both ends read, and the trading server stand-in's back office fixture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tradesvc/BackOffice.h"
#include "tradesvc/FundOffice.h"
#include "tradesvc/TradeFrame.h"

namespace {

using tradesvc::AnswerFrame;
using tradesvc::Frame;
using tradesvc::FrameReader;
using tradesvc::RequestFrame;
using tradesvc::WipedBytes;

// Builds a frame by hand, so a test can send bodies that WriteFrame would not produce. The
// four-byte length goes first, copied in the machine's own byte order, and counts the body alone:
// an empty body gives four zero bytes.
WipedBytes Framed(std::vector<std::uint8_t> body) {
  WipedBytes bytes(4);
  const auto size = static_cast<std::uint32_t>(body.size());
  std::memcpy(bytes.data(), &size, 4);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

TEST(TradeFrameTest, FramesReadBackAsWrittenAcrossAnyArrivals) {
  // The route is nine characters on purpose, one more than the frame keeps, so it must read back
  // without its final 6.
  RequestFrame request{-2, 1010, "HQ0123456", WipedBytes(238, 7), 0x8001};
  AnswerFrame answer{1023, 3, "000", "查询成功", {}, 0x8001};
  // The bytes of a set must equal record size times count, here 139 * 2 = 278. The next set has a
  // record size but no records, and must still arrive as a set of its own.
  answer.sets.push_back({139, 2, WipedBytes(278, 1)});
  answer.sets.push_back({242, 0, {}});
  WipedBytes stream = tradesvc::WriteFrame(request);
  const WipedBytes second = tradesvc::WriteFrame(answer);
  stream.insert(stream.end(), second.begin(), second.end());

  FrameReader reader;
  std::vector<Frame> frames;
  // Feeding one byte at a time puts an arrival boundary at every position, inside the length
  // fields and between the two frames alike. Next is asked after each byte and may answer Read
  // only on the last byte of a frame, so exactly two frames are collected.
  for (std::uint8_t byte : stream) {
    reader.Append({&byte, 1});
    Frame frame;
    std::string reason;
    if (reader.Next(frame, reason) == FrameReader::Status::Read) frames.push_back(std::move(frame));
  }
  ASSERT_EQ(frames.size(), 2u);
  const auto& readRequest = std::get<RequestFrame>(frames[0]);
  EXPECT_EQ(readRequest.accountIndex, -2);
  EXPECT_EQ(readRequest.number, 0x8001u);
  EXPECT_EQ(readRequest.route, "HQ012345") << "cut to its 8 bytes";
  EXPECT_EQ(readRequest.record, request.record);
  const auto& readAnswer = std::get<AnswerFrame>(frames[1]);
  EXPECT_EQ(readAnswer.message, "查询成功");
  EXPECT_EQ(readAnswer.number, 0x8001u) << "the answer carries the request's number back";
  ASSERT_EQ(readAnswer.sets.size(), 2u);
  EXPECT_EQ(readAnswer.sets[0].count, 2u);
  EXPECT_EQ(readAnswer.sets[0].records, answer.sets[0].records);
}

// One malformed input and the status that the first Next must give for it. Dropped means the
// reader can step over the frame; Broken means the stream is lost.
struct BadFrameCase {
  const char* name;
  WipedBytes bytes;
  FrameReader::Status status;
};

TEST(TradeFrameTest, BadFramesAreDroppedAndTheStreamGoesOnWhereItCan) {
  // The bodies start with the kind byte. The record case announces 9 bytes and brings one. The
  // oversized set ends in two values of 0x00010000, whose product 2^32 wraps to 0 in 32 bits, so a
  // bound checked on a 32-bit product would let it pass. The last case skips Framed because its
  // length itself is wrong: low byte first it reads 0x00100001, or 1,048,577.
  const BadFrameCase cases[] = {
      {"empty", Framed({}), FrameReader::Status::Dropped},
      {"short request", Framed({1, 0, 0}), FrameReader::Status::Dropped},
      {"unknown kind", Framed({9, 1, 2, 3}), FrameReader::Status::Dropped},
      {"bytes after the content", Framed({3, 6, 0, 0, 0, 0, 0, 0, 0, 9}), FrameReader::Status::Dropped},
      {"record longer than came",
       Framed({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 1}),
       FrameReader::Status::Dropped},
      {"set count over the bound", Framed({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '0', '0', '0', 0, 0, 0, 9}),
       FrameReader::Status::Dropped},
      {"set larger than a frame",
       Framed({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '0', '0', '0', 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0}),
       FrameReader::Status::Dropped},
      {"length over the bound", WipedBytes{0x01, 0x00, 0x10, 0x00, 1}, FrameReader::Status::Broken},
  };
  const WipedBytes good = tradesvc::WriteFrame(tradesvc::NoticeFrame{6, 0});
  for (const BadFrameCase& bad : cases) {
    // Each case needs a fresh reader, since a Broken one stays broken and would spoil the cases
    // after it.
    FrameReader reader;
    reader.Append(bad.bytes);
    // The good frame is queued before the first read, so the second Next shows whether the reader
    // skipped exactly the bad frame, neither leaving bytes behind nor eating into the notice.
    reader.Append(good);
    Frame frame;
    std::string reason;
    EXPECT_EQ(reader.Next(frame, reason), bad.status) << bad.name;
    EXPECT_FALSE(reason.empty()) << bad.name;
    const FrameReader::Status next = reader.Next(frame, reason);
    // A dropped frame had a usable length, so the start of the next one is known. With a length
    // over the bound there is no such point, and the good notice must stay unread.
    if (bad.status == FrameReader::Status::Dropped)
      EXPECT_TRUE(next == FrameReader::Status::Read && std::holds_alternative<tradesvc::NoticeFrame>(frame))
          << bad.name;
    else
      EXPECT_EQ(next, FrameReader::Status::Broken) << bad.name << ": nothing is read after it";
  }
}

TEST(FundOfficeTest, LinesThatCantBeReadAreSkippedWithTheirReasons) {
  struct Case {
    const char* name;
    const char* line;
  };
  // Each line has a single fault and is otherwise consistent with the valid lines put before it,
  // so the one problem expected can only come from that fault. For example, the negative shares
  // name an account and a fund that both exist.
  const Case cases[] = {
      {"a fund of an unknown company", "fund 9 050009 X 00000 1 1 0 1 甲"},
      {"a fund code too long", "fund 1 050000001 X 00000 1 1 0 1 甲"},
      {"four codes", "fund 1 050009 X 0000 1 1 0 1 甲"},
      {"no net value", "fund 1 050009 X 00000 1 0 0 1 甲"},
      {"risk level 6", "fund 1 050009 X 00000 1 1 0 6 甲"},
      {"an account at an unknown company", "taaccount F1 9 TA1 JY1"},
      {"a repeated account", "taaccount F1 1 TA2 JY2"},
      {"shares of an unknown fund", "shares F1 999999 10"},
      {"negative shares", "shares F1 050001 -1"},
      {"an agreement without an account", "pact F2 P1 050001 100 1 1 20270101"},
      {"an agreement without a date", "pact F1 P1 050001 100 1 1 20271301"},
      {"a profile field unknown", "profile F1 colour red"},
      {"a document kind out of range", "profile F1 idkind 4"},
      {"a postal code too long", "profile F1 postcode 12345678"},
      {"an unknown kind", "broker 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> problems;
    const tradesvc::FundOffice office = tradesvc::ReadFundOffice(
        std::string("company 1 甲基金\nfund 1 050001 J1 00000 1.00 1.2345 100 2 甲成长 open trading\n"
                    "taaccount F1 1 TA1 JY1\n# a remark\n\n") + c.line,
        problems);
    ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind("funds line 6: ", 0), 0u) << problems[0];
    ASSERT_EQ(office.funds.size(), 1u);
    // Net values are held as whole ten-thousandths: 1.2345 becomes 12345.
    EXPECT_EQ(office.funds[0].netValue, 12345);
    EXPECT_EQ(office.funds[0].statusText, "open trading") << "the rest of the line";
    EXPECT_TRUE(office.pacts.empty() && office.shares.empty());
  }
}

TEST(BackOfficeTest, LinesThatCantBeReadAreSkippedWithTheirReasons) {
  std::vector<std::string> problems;
  // Order matters here too: a fund names a customer already read, and a holder names a fund
  // account already read. The bad lines stand among good ones, which shows that reading carries on
  // after each.
  const tradesvc::BackOffice office = tradesvc::ReadBackOffice(
      "customer 1 pw 甲\n"
      "fund 1 F1 12.5\n"
      "fund 9 F9 1.00\n"  // no such customer
      "holder F1 SHB B1\n"
      "holder F2 SHA A1\n"              // no such fund account
      "holder F1 XXA A1\n"              // no such market
      "quote 600000 SH 10.00 9.99 x\n"  // ask below the bid
      "fund 1 F3 1.23456\n"             // five places
      "branch 01 甲 0xA0 0x80\n"
      "branch 02 乙 0xA0\n"       // account-type bits missing
      "branch 03 丙 0xA0 0x1FF\n"  // over a byte
      "branch 04 丁 ZZ 0x80\n"
      "branch 05 戊\n"
      "# a remark\n\n"
      "trade 1\n",
      problems);
  // The nine are one fund without a customer, two holders, the crossed quote, the amount with five
  // places, branches 02, 03 and 04, and the unknown kind at the end. Branch 05 is not among them,
  // because leaving out both bit fields is allowed while giving just one is not.
  EXPECT_EQ(problems.size(), 9u);
  ASSERT_EQ(office.funds.count("F1"), 1u);
  // Amounts are in ten-thousandths, so 12.5 is 125000. A fifth decimal place has no whole value in
  // that unit, which is why F3 is refused.
  EXPECT_EQ(office.funds.at("F1").available, 125000);
  ASSERT_EQ(office.holders.size(), 1u);
  // The one word SHB in the file is split into a market number and a board number.
  EXPECT_EQ(office.holders[0].market, 13);
  EXPECT_EQ(office.holders[0].board, 1);
  EXPECT_TRUE(office.quotes.empty());
  EXPECT_EQ(office.FindByAccount("F1"), office.FindCustomer("1"));
  ASSERT_EQ(office.branches.size(), 2u);
  EXPECT_EQ(office.branches[0].marketBits, 0xA0);
  EXPECT_EQ(office.branches[0].accountTypeBits, 0x80);
  EXPECT_EQ(office.branches[1].marketBits, tradesvc::kAllMarketBits) << "without bits: every market";
  EXPECT_EQ(office.branches[1].accountTypeBits, tradesvc::kAllAccountTypeBits);
}

}  // namespace
