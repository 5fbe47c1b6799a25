// The records of the fund files under "<home>\basedata\fund", each the record of a title file of kind 1
// (data/TitleFile.h): the report table definitions ("funddef.rep"), the fund companies ("fundcomp.rep"), the
// funds ("fundcode.rep") and the holding statistics ("Hold_ZC.rep", "Hold_MR.rep", "Hold_MC.rep",
// "Hold_HY.rep").  Texts are GBK, cut at a character boundary to their field and NUL-padded; a text that
// fills its field has no NUL.  Dates are packed (year * 10000 + month * 100 + day).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sifterra {

constexpr char kFundFolder[] = "%s\\basedata\\fund\\%s";

struct FundTableDef {
  char tableNo[4];  // at most 3 characters
  char name[36];    // at most 30 bytes
};
static_assert(sizeof(FundTableDef) == 40);
static_assert(offsetof(FundTableDef, name) == 4);

struct FundCompany {
  char corpId[8];
  char name[50];
  char artificialPerson[20];
  char generalManager[20];
  char registerAddress[48];
  char reserved146[2];
  char officeAddress[48];
  char reserved196[2];
  char tel[24];
  char fax[24];
  char website[64];
};
static_assert(sizeof(FundCompany) == 310);
static_assert(offsetof(FundCompany, name) == 8);
static_assert(offsetof(FundCompany, artificialPerson) == 58);
static_assert(offsetof(FundCompany, generalManager) == 78);
static_assert(offsetof(FundCompany, registerAddress) == 98);
static_assert(offsetof(FundCompany, officeAddress) == 148);
static_assert(offsetof(FundCompany, tel) == 198);
static_assert(offsetof(FundCompany, fax) == 222);
static_assert(offsetof(FundCompany, website) == 246);

struct FundRecord {
  char corpId[8];  // the fund company
  char fundId[8];  // the fund's code
  char shortName[20];
  char type[20];
  char sort[16];
  char speciality[16];
  char reportForms[40];
  char reserved128[10];
  char marketId[8];  // a first character '5' stands for the Shanghai market, any other for Shenzhen
  char exchId[40];
  char name[48];
  char reserved234[2];
  char founderMember[48];
  char reserved284[4];
  std::int32_t establishDate;
  std::int32_t intoMarketDate;
  std::int64_t firstRaiseShare;
  char trustee[48];
  char reserved352[52];
  char accountantOffice[48];
  char reserved452[2];
  char lawyerOffice[48];
  char reserved502[2];
  std::int32_t endDate;
  std::int16_t status;
  char reserved510[2];
};
static_assert(sizeof(FundRecord) == 512);
static_assert(offsetof(FundRecord, fundId) == 8);
static_assert(offsetof(FundRecord, shortName) == 16);
static_assert(offsetof(FundRecord, type) == 36);
static_assert(offsetof(FundRecord, sort) == 56);
static_assert(offsetof(FundRecord, speciality) == 72);
static_assert(offsetof(FundRecord, reportForms) == 88);
static_assert(offsetof(FundRecord, marketId) == 138);
static_assert(offsetof(FundRecord, exchId) == 146);
static_assert(offsetof(FundRecord, name) == 186);
static_assert(offsetof(FundRecord, founderMember) == 236);
static_assert(offsetof(FundRecord, establishDate) == 288);
static_assert(offsetof(FundRecord, intoMarketDate) == 292);
static_assert(offsetof(FundRecord, firstRaiseShare) == 296);
static_assert(offsetof(FundRecord, trustee) == 304);
static_assert(offsetof(FundRecord, accountantOffice) == 404);
static_assert(offsetof(FundRecord, lawyerOffice) == 454);
static_assert(offsetof(FundRecord, endDate) == 504);
static_assert(offsetof(FundRecord, status) == 508);

// Per report date and object (a stock or an industry): what all funds hold of it, and the change against
// the comparison record (the first later record of the same object with another report date).
struct HoldingStatistics {
  std::int32_t reportDate;
  char objectType[4];
  char objectId[8];
  char objectName[24];
  std::int32_t fundSum;
  char reserved44[4];
  double valueSum;
  double amountSum;
  double valueChange;
  float valueChangePercent;  // 0 when the comparison record's valueSum is 0
  char reserved76[4];
  double amountChange;
};
static_assert(sizeof(HoldingStatistics) == 88);
static_assert(offsetof(HoldingStatistics, objectType) == 4);
static_assert(offsetof(HoldingStatistics, objectId) == 8);
static_assert(offsetof(HoldingStatistics, objectName) == 16);
static_assert(offsetof(HoldingStatistics, fundSum) == 40);
static_assert(offsetof(HoldingStatistics, valueSum) == 48);
static_assert(offsetof(HoldingStatistics, amountSum) == 56);
static_assert(offsetof(HoldingStatistics, valueChange) == 64);
static_assert(offsetof(HoldingStatistics, valueChangePercent) == 72);
static_assert(offsetof(HoldingStatistics, amountChange) == 80);

}  // namespace sifterra
