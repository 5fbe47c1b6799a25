/*
 * Converts between the fixed-width records of the trading control and the strings, flags and list
 * indices of the customer forms. The fill functions zero their request first, copy the account
 * block from a shareholder record and then lay the texts over the zeroed fields, so a field they
 * do not set stays zero. FindOpeningHolders runs before FillFundAccountOpening, which reads the
 * records through the pointers it returned. The catalogue that CatalogueName builds is the only
 * state kept between calls.
 */
#include "windows/CustomerData.h"

#include <algorithm>
#include <cstring>

#include "road/OrderSteps.h"
#include "views/FunCatalogue.h"
#include "win/textfield.h"

namespace kestro::customer {

namespace {

constexpr const char* kIdKindTexts[] = {"'0'-身份证", "'1'-护照", "'2'-营业执照", "'3'-其他证件"};
constexpr char kUnknownIdKind[] = "   ";

}  // namespace

std::string IdKindText(char kind) {
  const int index = kind - '0';
  // A byte below '0' gives a negative index and '4' gives 4, the size of the table, so both end in
  // the blanks.
  return index >= 0 && index < static_cast<int>(std::size(kIdKindTexts)) ? kIdKindTexts[index] : kUnknownIdKind;
}

int ChoiceOfCode(char code, int count) {
  const int index = code - '0';
  // With seven entries '6' gives 6 but '7' gives 0. A zero byte from an unfilled record gives -48
  // and so also entry 0.
  return index >= 1 && index < count ? index : 0;
}

char CodeOfChoice(int index, int count) {
  return index >= 1 && index < count ? static_cast<char>('0' + index) : '0';
}

void FillCustomerQuery(const tagAns_Fun1020_Ext& holder, tagReq_Fun1005& request) {
  explicit_bzero(&request, sizeof request);
  CopyAccountBlock(holder, request.account);
}

void FillCustomerChange(const tagAns_Fun1020_Ext& holder, const tagAns_Fun1005& last, const CustomerEdits& edits,
                        tagReq_Fun1006& change) {
  explicit_bzero(&change, sizeof change);
  CopyAccountBlock(holder, change.account);
  // The document's kind and number go back as the last record gave them; of the document's data
  // only the address comes from the form.
  change.cIdKind = last.cIdKind;
  win::CopyToField(change.szIdNumber, win::FieldText(last.szIdNumber));
  win::CopyToField(change.szIdAddress, edits.idAddress);
  // An index outside the entries, such as -1, is sent as '0'.
  change.cContactMethod = CodeOfChoice(edits.contactMethod, kContactMethodCount);
  change.cContactFrequency = CodeOfChoice(edits.contactFrequency, kContactFrequencyCount);
  win::CopyToField(change.szAddress, edits.address);
  win::CopyToField(change.szPostcode, edits.postcode);
  win::CopyToField(change.szPhone, edits.phone);
  win::CopyToField(change.szMobile, edits.mobile);
  win::CopyToField(change.szPager, edits.pager);
  win::CopyToField(change.szFax, edits.fax);
  win::CopyToField(change.szEmail, edits.email);
}

OpeningHolders FindOpeningHolders(const tagAns_Fun1020_Ext* records, int count) {
  OpeningHolders holders;
  // Null records or a count of 0 leave the three pointers null. The pointers lead into the
  // caller's array, which must outlive the result.
  for (int i = 0; records && i < count; ++i) {
    const tagAns_Fun1020_Ext& record = records[i];
    if (!holders.first) holders.first = &record;
    // There is no early exit, so a later record of the same board replaces an earlier one. For
    // Shanghai, Shenzhen, Shanghai, first is record 0, shenzhen record 1 and shanghai record 2.
    if (record.cBoard == tradectrl::kBoardShanghai) holders.shanghai = &record;
    if (record.cBoard == tradectrl::kBoardShenzhen) holders.shenzhen = &record;
  }
  return holders;
}

void FillFundAccountOpening(const OpeningHolders& holders, const tagAns_Fun1079_Company& company,
                            const tagAns_Fun1005& last, const OpeningEdits& edits, tagReq_Fun1086& request) {
  explicit_bzero(&request, sizeof request);
  // Without a shareholder record the request stays all zero, and nothing is returned to tell the
  // caller.
  if (!holders.first) return;
  CopyAccountBlock(*holders.first, request.account);
  win::CopyToField(request.szCompany, win::FieldText(company.szCompany));
  // The fund account may fill its whole field.
  std::memcpy(request.szTaAccount, edits.taAccount.data(),
              std::min(edits.taAccount.size(), sizeof request.szTaAccount));
  win::CopyToField(request.szTradeAccount, win::FieldText(company.szTradeAccount));
  win::CopyToField(request.szName, win::FieldText(holders.first->szCustomerName));
  win::CopyToField(request.szIdNumber, win::FieldText(last.szIdNumber));
  if (holders.shanghai) win::CopyToField(request.szShanghaiHolder, win::FieldText(holders.shanghai->szHolder));
  if (holders.shenzhen) win::CopyToField(request.szShenzhenHolder, win::FieldText(holders.shenzhen->szHolder));
  request.cSex = edits.female ? '1' : '0';
  win::CopyToField(request.szAddress, edits.address);
  win::CopyToField(request.szPostcode, edits.postcode);
  win::CopyToField(request.szPhone, edits.phone);
  win::CopyToField(request.szHomePhone, edits.homePhone);
  win::CopyToField(request.szOfficePhone, edits.officePhone);
  win::CopyToField(request.szMobile, edits.mobile);
  win::CopyToField(request.szPager, win::FieldText(last.szPager));
  win::CopyToField(request.szFax, edits.fax);
  win::CopyToField(request.szEmail, edits.email);
}

std::string CatalogueName(int function) {
  static const FunCatalogue catalogue;
  // The division finds the group and the difference from its first code finds the name; a missing
  // group gives -1 and so the empty text.
  const CatalogueGroup* group = catalogue.Group(function / kSubDataFactor);
  const int index = group ? function - group->firstCode : -1;
  return group && index >= 0 && index < group->Count() ? group->names[static_cast<std::size_t>(index)] : "";
}

}  // namespace kestro::customer
