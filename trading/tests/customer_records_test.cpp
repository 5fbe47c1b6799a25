// The account service records as bytes: the customer data query and change, the fund account opening and its
// risk check, the agreement query and the agreement edit built from a row.
#include <gtest/gtest.h>

#include <string>

#include "support/RecordBytes.h"
#include "win/textfield.h"
#include "windows/CustomerData.h"
#include "windows/ZylList_OpenFundPactWH.h"

namespace {

using namespace kestro::customer;
using namespace kestrotest;

// Length of the account block that opens every request compared here; expected strings start with
// this many bytes.
constexpr std::size_t kBlock = sizeof(tagTradeAccount);

// The record starts zeroed, so bytes not set below compare as zeros. Callers vary what the opening
// looks at: fund account, board and shareholder code.
tagAns_Fun1020_Ext Holder(const char* fundAccount, char board, const char* holderCode) {
  tagAns_Fun1020_Ext holder{};
  holder.nConnectID = 3;
  holder.cMarket = 11;
  win::CopyToField(holder.szCustomer, "10086");
  win::CopyToField(holder.szFundAccount, fundAccount);
  win::CopyToField(holder.szPassword, "246810");
  holder.cBoard = board;
  win::CopyToField(holder.szRoute, "R1");
  win::CopyToField(holder.szHolder, holderCode);
  win::CopyToField(holder.szCustomerName, "张三");
  return holder;
}
// Leaves out the record's first four bytes: the requests begin with what stands from byte 4 on, so
// the connection number is not part of the block.
std::string Block(const tagAns_Fun1020_Ext& holder) { return BytesAt(holder, 4, kBlock); }

// Keys are byte offsets, and neighbouring ones show the widths: the number at 66 runs to 102, 36
// bytes, and the address at 201 runs to 297, 96 bytes. "5" and "2" at 199 and 200 differ from
// every code the change test expects, so a stale copy would show there.
tagAns_Fun1005 Customer() {
  return RecordFromBytes<tagAns_Fun1005>({{65, "1"},
                                          {66, "G12345678"},
                                          {102, "证件地址"},
                                          {198, "1"},
                                          {199, "5"},
                                          {200, "2"},
                                          {201, "联系地址"},
                                          {297, "100010"},
                                          {305, "010-1"},
                                          {321, "138"},
                                          {337, "pager-9"},
                                          {353, "fax-2"},
                                          {369, "a@example.com"}});
}

TEST(CustomerRecordsTest, QueriesAreTheAccountBlockAndTheirFixedBytes) {
  const tagAns_Fun1020_Ext holder = Holder("F10086", 1, "A123456789");
  tagReq_Fun1005 customer;
  FillCustomerQuery(holder, customer);
  // The whole record is compared, so every byte after the block must really be zero, not just the
  // fields with a name.
  EXPECT_EQ(BytesAt(customer, 0, sizeof customer), Block(holder) + std::string(288, '\0'));
  tagReq_Fun1084 pacts;
  kestro::pact::FillPactQuery(holder, pacts);
  // After the block come 108 zero bytes, then the characters '4' and '1', then zeros to the end.
  EXPECT_EQ(BytesAt(pacts, 0, sizeof pacts), Block(holder) + std::string(108, '\0') + "41" + std::string(36, '\0'));
}

TEST(CustomerRecordsTest, TheChangeHandsBackTheDocumentAndCutsEachFieldToItsWidth) {
  struct Case {
    const char* name;
    std::string address;
    std::string postcode;
    std::string email;
    int method;
    int frequency;
    std::string addressBytes;
    std::string postcodeBytes;
    std::string emailBytes;
    char methodByte;
    char frequencyByte;
  };
  const std::string longAddress(120, 'a');
  // Widths include a closing zero: 120 letters keep 95 in a field of 96, ten digits keep 7 in 8,
  // fifty letters keep 35 in 36. Method 6 and frequency 3 are still accepted as '6' and '3', while
  // 9 and 4 lie past their lists and become '0', the same as no choice.
  const Case cases[] = {
      {"as typed", "上海市海港路8号", "200120", "b@example.com", 6, 3, FieldBytes("上海市海港路8号", 96),
       FieldBytes("200120", 8), FieldBytes("b@example.com", 36), '6', '3'},
      {"cut to the fields", longAddress, "1234567890", std::string(50, 'e'), 0, 0,
       FieldBytes(std::string(95, 'a'), 96), FieldBytes("1234567", 8), FieldBytes(std::string(35, 'e'), 36), '0',
       '0'},
      {"entries past the lists", "地址", "1", "", 9, 4, FieldBytes("地址", 96), FieldBytes("1", 8),
       FieldBytes("", 36), '0', '0'},
  };
  const tagAns_Fun1020_Ext holder = Holder("F10086", 1, "A123456789");
  // Gives the change its document kind and number, which the user does not edit; the document
  // address comes from the edits instead.
  const tagAns_Fun1005 last = Customer();
  for (const Case& c : cases) {
    // Filled by position, and most neighbours are strings, so two swapped values would still
    // compile. Each entry has its own text to make a swap show in the bytes.
    const CustomerEdits edits{"证件地址2", c.address, c.postcode, "010-2", "139", "pager", "fax", c.email,
                              c.method,     c.frequency};
    tagReq_Fun1006 change;
    FillCustomerChange(holder, last, edits, change);
    // The sum begins with a std::string, so each single char appended later adds one byte and is
    // not treated as a number.
    const std::string expected = Block(holder) + "1" + FieldBytes("G12345678", 36) + FieldBytes("证件地址2", 96) +
                                 c.methodByte + c.frequencyByte + c.addressBytes + c.postcodeBytes +
                                 FieldBytes("010-2", 16) + FieldBytes("139", 16) + FieldBytes("pager", 16) +
                                 FieldBytes("fax", 16) + c.emailBytes;
    EXPECT_EQ(BytesAt(change, 0, sizeof change), expected) << c.name;
  }
}

// Two sources of holder data meet here: the account block is the first record's, while the
// shareholder codes come from the last record of each board.
TEST(CustomerRecordsTest, TheOpeningTakesTheLastShareholderCodeOfEachBoard) {
  struct Case {
    const char* name;
    std::vector<tagAns_Fun1020_Ext> holders;
    std::string taAccount;
    std::string taAccountBytes;
    std::string shanghai;
    std::string shenzhen;
  };
  // Board 1 is Shanghai and 0 is Shenzhen. The two helpers use different fund accounts, so the
  // block shows which record it came from.
  const auto sha = [](const char* code) { return Holder("F10086", 1, code); };
  const auto sza = [](const char* code) { return Holder("F10087", 0, code); };
  // With A1, 01, A2, 02 the codes sent are A2 and 02, yet the block is still that of A1. A board
  // without a record leaves its code empty. The fund account may fill all 16 bytes with no closing
  // zero: 19 digits keep 16, unlike the fields of the customer change, which keep one byte for the
  // zero.
  const Case cases[] = {
      {"both boards, the last of each", {sha("A1"), sza("01"), sha("A2"), sza("02")}, "TA77", FieldBytes("TA77", 16),
       "A2", "02"},
      {"a fund account filling its field", {sza("01")}, "1234567890123456789", "1234567890123456", "", "01"},
      {"no Shenzhen record", {sha("A1")}, "", std::string(16, '\0'), "A1", ""},
  };
  // The company's name at 40 appears nowhere in the expected opening; just its code and the text
  // at 80 are carried over.
  const tagAns_Fun1079_Company company =
      RecordFromBytes<tagAns_Fun1079_Company>({{32, "8003"}, {40, "浦江基金"}, {80, "JY77"}});
  const tagAns_Fun1005 last = Customer();
  for (const Case& c : cases) {
    const OpeningHolders holders = FindOpeningHolders(c.holders.data(), static_cast<int>(c.holders.size()));
    const OpeningEdits edits{c.taAccount, true, "地址", "100010", "电话", "住宅", "单位", "手机", "传真", "e@x.cn"};
    tagReq_Fun1086 opening;
    FillFundAccountOpening(holders, company, last, edits, opening);
    // The name comes from the holder record, the document number and "pager-9" from the last
    // customer answer, and the contact texts from the edits. Using front() means that no row may
    // have an empty list of holders.
    const std::string expected =
        Block(c.holders.front()) + FieldBytes("8003", 8) + c.taAccountBytes + FieldBytes("JY77", 24) +
        FieldBytes("张三", 26) + FieldBytes("G12345678", 97) + FieldBytes(c.shanghai, 16) +
        FieldBytes(c.shenzhen, 16) + "1" + FieldBytes("地址", 96) + FieldBytes("100010", 8) +
        FieldBytes("电话", 16) + FieldBytes("住宅", 16) + FieldBytes("单位", 16) + FieldBytes("手机", 16) +
        FieldBytes("pager-9", 16) + FieldBytes("传真", 16) + FieldBytes("e@x.cn", 56);
    EXPECT_EQ(BytesAt(opening, 0, sizeof opening), expected) << c.name;
  }
}

TEST(CustomerRecordsTest, AnAgreementEditIsBuiltFromItsRow) {
  // Every offset has a value, also those the edit must ignore: the first 40 bytes, the customer
  // and fund accounts, both names, "other", and the integers 5 and 2. If one of them slipped into
  // the request, the comparison would fail.
  const tagAns_Fun1084 row = RecordFromBytes<tagAns_Fun1084>({{0, "not read"},
                                                              {40, "PACT0001"},
                                                              {76, "ORD1"},
                                                              {104, "APP1"},
                                                              {140, "10086"},
                                                              {156, "F10086"},
                                                              {172, "8001"},
                                                              {180, "江海基金"},
                                                              {204, "TA0010086"},
                                                              {220, "JY0010086"},
                                                              {244, "050001"},
                                                              {252, "JH050001"},
                                                              {268, "江海成长"},
                                                              {292, "AG"},
                                                              {308, "BR"},
                                                              {324, "1"},
                                                              {325, "0"},
                                                              {326, "2"},
                                                              {327, "每月"},
                                                              {343, "other"},
                                                              {359, "1"},
                                                              {360, IntBytes(1)},
                                                              {364, IntBytes(5)},
                                                              {368, IntBytes(20270105)},
                                                              {372, IntBytes(2)},
                                                              {376, IntBytes(12)},
                                                              {380, IntBytes(3)},
                                                              {384, IntBytes(1)},
                                                              {388, IntBytes(7)},
                                                              {392, DoubleBytes(500)},
                                                              {400, DoubleBytes(0.95)}});
  struct Case {
    const char* name;
    kestro::pact::Operation operation;
    char operationByte;
  };
  // The same row serves both operations, and the two requests may differ in this one byte.
  const Case cases[] = {{"modify", kestro::pact::kModify, '1'}, {"delete", kestro::pact::kDelete, '2'}};
  for (const Case& c : cases) {
    tagReq_Fun1085 edit;
    kestro::pact::FillPactEdit(row, c.operation, edit);
    // The account block stays zero: the row's customer and fund account are not copied into it.
    // "BR" precedes "AG" here, the reverse of their order in the row. '\1' is a byte of value 1,
    // while the "1" after the period text is the digit.
    const std::string expected =
        std::string(kBlock, '\0') + FieldBytes("8001", 8) + FieldBytes("TA0010086", 16) +
        FieldBytes("JY0010086", 24) + FieldBytes("050001", 8) + FieldBytes("JH050001", 16) +
        FieldBytes("PACT0001", 36) + FieldBytes("ORD1", 28) + FieldBytes("APP1", 36) + FieldBytes("BR", 16) +
        FieldBytes("AG", 16) + std::string(84, '\0') + c.operationByte + "102" + '\1' + FieldBytes("每月", 16) +
        "1" + IntBytes(1) + IntBytes(20270105) + IntBytes(12) + IntBytes(3) + IntBytes(1) + IntBytes(7) +
        DoubleBytes(500) + DoubleBytes(0.95);
    EXPECT_EQ(BytesAt(edit, 0, sizeof edit), expected) << c.name;
  }
}

}  // namespace
