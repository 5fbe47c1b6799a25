// The fund records as bytes: the fund information query and its answer sets joined into the fund list's rows,
// the quote and its answer, and the order record of every fund trading function.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "road/OrderSteps.h"
#include "support/RecordBytes.h"
#include "win/textfield.h"
#include "windows/FundInfo.h"
#include "windows/ZylWnd_OpenFundBS.h"

namespace {

using namespace kestro::fund;
using kestrotest::BytesAt;

// The number's own bytes in the byte order of the machine running the test, four here and eight in
// Double, so they match a record that holds the number unconverted.
std::string Int(std::int32_t value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }
std::string Double(double value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }
// A text field's bytes: the text, NUL-padded to size.
std::string Field(const char* text, std::size_t size) {
  // The resize also cuts a text longer than size, so a value must fit its field: "TA-1" in 16
  // bytes gives four letters and twelve NULs.
  std::string field(text);
  field.resize(size, '\0');
  return field;
}

tagAns_Fun1020_Ext Holder() {
  tagAns_Fun1020_Ext holder{};
  holder.nConnectID = 3;
  holder.cMarket = 11;
  win::CopyToField(holder.szCustomer, "10086");
  win::CopyToField(holder.szFundAccount, "F10086");
  win::CopyToField(holder.szPassword, "246810");
  win::CopyToField(holder.szRoute, "R1");
  win::CopyToField(holder.szHolder, "A123456789");
  return holder;
}

// An answer record as the server writes it: bytes at offsets of the record.
template <class Record>
Record FromBytes(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  std::string raw(sizeof(Record), '\0');
  // A replacement has the length of what it replaces, so the string keeps the record's size as
  // long as offset plus text stays inside it; the copy below would drop bytes past the end.
  for (const auto& [offset, bytes] : fields) raw.replace(offset, bytes.size(), bytes);
  Record record;
  std::memcpy(&record, raw.data(), sizeof record);
  return record;
}

tagAns_Fun1079_Company Company(const char* code, const char* taAccount) {
  // The next offset bounds each text: the code at 32 has eight bytes before the name at 40, and
  // the account at 64 has sixteen before 80.
  return FromBytes<tagAns_Fun1079_Company>({{0, "10086"},
                                            {16, "F10086"},
                                            {32, code},
                                            {40, std::string("公司") + code},
                                            {64, taAccount},
                                            {80, "TR-77"},
                                            {104, "normal"}});
}
tagAns_Fun1079_Fund Fund(const char* company, const char* code, char charge, char dividend) {
  // The company code at 32 is what joins a fund to its company. The number at 113 lies off a
  // four-byte boundary, which a byte copy allows.
  return FromBytes<tagAns_Fun1079_Fund>({{32, company},
                                         {40, code},
                                         {48, std::string("IN") + code},
                                         {64, std::string("基金") + code},
                                         {88, "0"},
                                         {89, std::string(1, charge)},
                                         {90, std::string(1, dividend)},
                                         {113, Int(10234)}});
}

TEST(FundRecordsTest, TheFundInformationQueryIsTheAccountAndItsTwoKindBytes) {
  const tagAns_Fun1020_Ext holder = Holder();
  tagReq_Fun1079 request;
  // The filler makes a byte that FillFundInfoRequest leaves unwritten show up as 0x5A instead of
  // passing for a zero.
  std::memset(&request, 0x5A, sizeof request);
  FillFundInfoRequest(holder, request);
  // The account part starts behind the holder's first four bytes. The lengths add up to the whole
  // request, 145 + 32 + 2 + 36 = 215, so a change in the record's size fails here too.
  std::string expected = BytesAt(holder, 4, 145) + std::string(32, '\0') + "41" + std::string(36, '\0');
  EXPECT_EQ(BytesAt(request, 0, sizeof request), expected);
}

TEST(FundRecordsTest, FundRowsJoinEachFundWithTheFirstCompanyOfItsCode) {
  FundInfo info;
  // C1 appears twice with different accounts to show which one the join takes, and the fund F9
  // below names C9, which no company has.
  info.companies = {Company("C1", "TA-1"), Company("C2", "TA-2"), Company("C1", "TA-other")};
  info.funds = {Fund("C1", "F1", '0', '0'), Fund("C9", "F9", '0', '0'), Fund("C1", "F2", '1', '1')};
  const std::vector<tagOpenFundRow> rows = JoinFundRows(info);
  ASSERT_EQ(rows.size(), 3u);
  struct Case {
    const char* name;
    std::size_t row;
    std::string companyBytes;
  };
  const Case cases[] = {
      {"two funds of one company share it", 0, BytesAt(info.companies[0], 0, 137)},
      {"a fund without a company has zero company bytes", 1, std::string(137, '\0')},
      {"the first company of the code, not the last", 2, BytesAt(info.companies[0], 0, 137)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BytesAt(rows[c.row], 0, 137), c.companyBytes) << c.name;
    // The fund's 141 bytes follow the 137 of its company, and row i belongs to fund i: a fund
    // without a company keeps its place.
    EXPECT_EQ(BytesAt(rows[c.row], 137, 141), BytesAt(info.funds[c.row], 0, 141)) << c.name;
  }
  EXPECT_EQ(BytesAt(rows[0], 64, 16), Field("TA-1", 16)) << "the fund account column at row offset 64";
  EXPECT_EQ(BytesAt(rows[2], 137 + 40, 8), Field("F2", 8)) << "the fund code column at row offset 177";
}

TEST(FundRecordsTest, TheQuoteNamesTheCompanyAccountsAndFund) {
  const tagAns_Fun1020_Ext holder = Holder();
  const tagAns_Fun1079_Company company = Company("C1", "TA-1");
  const tagAns_Fun1079_Fund fund = Fund("C1", "F1", '0', '0');
  tagReq_Fun1082 request;
  std::memset(&request, 0x5A, sizeof request);
  FillFundQuote(*FindFundFunction(171101), holder, company, fund, request);
  // The byte 0x0c is 12, the kind that the order of 171101 carries as a four-byte number in the
  // next test. The zeros come from a counted string because a plain literal would end at its first
  // NUL.
  const std::string expected = BytesAt(holder, 4, 145) + '\x0c' + std::string(17, '\0') + Field("C1", 8) +
                               Field("TA-1", 16) + Field("TR-77", 24) + Field("F1", 8) + Field("INF1", 16);
  EXPECT_EQ(BytesAt(request, 0, sizeof request), expected);

  // The first double starts at 154, which is no multiple of eight. The double{...} copies below
  // give EXPECT_EQ an aligned value to refer to.
  const auto answer = FromBytes<tagAns_Fun1082>({{153, "1"}, {154, Double(300.5)}, {170, Double(12000.25)}});
  EXPECT_EQ(answer.cRiskMatch, '1');
  EXPECT_EQ(double{answer.dRedeemable}, 300.5);
  EXPECT_EQ(double{answer.dAvailable}, 12000.25);
}

TEST(FundRecordsTest, EachFundFunctionFillsItsOrderRecord) {
  const tagAns_Fun1020_Ext holder = Holder();
  const tagAns_Fun1079_Company company = Company("C1", "TA-1");
  // The charge '2' and dividend '1' differ from the target's '0' and '0', so a conversion that
  // took these bytes from the target would fail.
  const tagAns_Fun1079_Fund fund = Fund("C1", "F1", '2', '1');
  const tagAns_Fun1079_Fund target = Fund("C1", "F2", '0', '0');
  const std::string head = BytesAt(holder, 4, 145) + Field("C1", 8) + Field("TA-1", 16) + Field("TR-77", 24) +
                           Field("F1", 8) + Field("INF1", 16);
  struct Case {
    const char* name;
    int function;
    int modeIndex;
    int request;
    std::string tail;  // the bytes after the 217 of the head
  };
  // Purchases put the amount in the first of two doubles, redemptions and conversions in the
  // second, with the other zero. The dividend function takes its second byte from the mode index,
  // so index 0 gives "20" although the fund itself holds '1'.
  const Case cases[] = {
      {"subscription", 1701, 0, 1070, "2" + Int(1) + Double(1000.5) + std::string(8, '\0')},
      {"purchase", 1702, 0, 1070, "2" + Int(2) + Double(1000.5) + std::string(8, '\0')},
      {"redemption", 1703, 0, 1071, "2" + Int(3) + std::string(8, '\0') + Double(1000.5) + std::string(33, '\0')},
      {"conversion, deferred", 1705, 1, 1073,
       Field("F2", 8) + Field("INF2", 16) + "21" + Int(4) + std::string(8, '\0') + Double(1000.5) + "1" +
           std::string(32, '\0')},
      {"conversion, cancelled", 1705, 0, 1073,
       Field("F2", 8) + Field("INF2", 16) + "21" + Int(4) + std::string(8, '\0') + Double(1000.5) + "0" +
           std::string(32, '\0')},
      {"dividend in cash", 1704, 1, 1074, "21" + Int(5) + Int(0)},
      {"dividend reinvested", 1704, 0, 1074, "20" + Int(5) + Int(0)},
      {"appointment subscription", 171100, 0, 1080, "2" + Int(20261218) + Int(11) + Double(1000.5) + std::string(8, '\0')},
      {"appointment purchase", 171101, 0, 1080, "2" + Int(20261218) + Int(12) + Double(1000.5) + std::string(8, '\0')},
      {"appointment redemption", 171102, 0, 1081,
       "2" + Int(20261218) + Int(13) + std::string(8, '\0') + Double(1000.5) + std::string(33, '\0')},
  };
  for (const Case& c : cases) {
    const FundFunction* function = FindFundFunction(c.function);
    ASSERT_NE(function, nullptr) << c.name;
    EXPECT_EQ(function->request, c.request) << c.name;
    // The longest order is the conversion, 217 + 79 = 296 bytes, so 400 leaves room for all the
    // cases.
    char record[400];
    std::memset(record, 0x5A, sizeof record);
    const OrderChoice choice{&holder, &company, &fund, &target, 1000.5, c.modeIndex, 20261218};
    const int size = FillFundOrder(*function, choice, record, sizeof record);
    // The string is cut at the size FillFundOrder returns, so a wrong size fails even when the
    // bytes before it are right.
    EXPECT_EQ(std::string(record, static_cast<std::size_t>(size)), head + c.tail) << c.name;
  }
  // The head alone takes 217 bytes, so no order fits into 200 and the answer is a size of 0.
  char small[200];
  const OrderChoice choice{&holder, &company, &fund, &target, 1, 0, 0};
  EXPECT_EQ(FillFundOrder(*FindFundFunction(1701), choice, small, sizeof small), 0) << "no room, nothing written";
  // A code that is no fund trading function gives null, so a caller has to test the result before
  // using it.
  EXPECT_EQ(FindFundFunction(1706), nullptr);
}

}  // namespace
