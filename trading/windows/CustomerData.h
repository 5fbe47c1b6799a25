// What the customer data window and the fund account opening form share: the customer data query (1005),
// the change of it (1006) and the opening of a fund account (1086) built from it, the texts of the codes the
// customer record carries, and the catalogue name a form takes as its title.
//
// The records carry the account block and the customer's data: callers keep them in WipedRecords, and
// nothing here logs or shows their bytes.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <string>

#include "tradectrl/TradeRecords.h"

namespace kestro::customer {

// The document kinds '0' to '3' as shown; three blanks for any other byte.
std::string IdKindText(char kind);

// The contact method and frequency choices, each entry followed by ';' (entry n stands for the character n).
inline constexpr char kContactMethodEntries[] =
    "'0'-不愿被打扰;'1'-住宅电话;'2'-办公电话;'3'-移动电话;'4'-传真;'5'-EMAIL;'6'-信件;";
inline constexpr char kContactFrequencyEntries[] = "'0'-可随意联络;'1'-不超过1月3次;'2'-不超过1季度1次;'3'-不超过1年1次;";
inline constexpr int kContactMethodCount = 7;
inline constexpr int kContactFrequencyCount = 4;

// The entry of a code character among count entries: '1' to the last entry's character give their entry,
// anything else entry 0.
int ChoiceOfCode(char code, int count);
// The code character of an entry: '1' to the last for the entries after the first, '0' otherwise.
char CodeOfChoice(int index, int count);

// Clears request and fills it: the customer data of the holder's account.
void FillCustomerQuery(const tagAns_Fun1020_Ext& holder, tagReq_Fun1005& request);

// What the customer data window takes from its form.
struct CustomerEdits {
  std::string idAddress;
  std::string address;
  std::string postcode;
  std::string phone;
  std::string mobile;
  std::string pager;
  std::string fax;
  std::string email;
  int contactMethod = 0;
  int contactFrequency = 0;
};
// Clears change and fills it: the holder's account, the document as the last customer record gave it, the
// form's texts, each cut to its field less the NUL.
void FillCustomerChange(const tagAns_Fun1020_Ext& holder, const tagAns_Fun1005& last, const CustomerEdits& edits,
                        tagReq_Fun1006& change);

// What the fund account opening form takes from its form.
struct OpeningEdits {
  std::string taAccount;  // the fund account at the company, for an account opened elsewhere
  bool female = false;
  std::string address;
  std::string postcode;
  std::string phone;
  std::string homePhone;
  std::string officePhone;
  std::string mobile;
  std::string fax;
  std::string email;
};
// The session's shareholder records an opening reads: the first (its account block, its customer's name), the
// last of the Shanghai and Shenzhen boards (their shareholder codes; null when the board has none).
struct OpeningHolders {
  const tagAns_Fun1020_Ext* first = nullptr;
  const tagAns_Fun1020_Ext* shanghai = nullptr;
  const tagAns_Fun1020_Ext* shenzhen = nullptr;
};
OpeningHolders FindOpeningHolders(const tagAns_Fun1020_Ext* records, int count);
// Clears request and fills it: the opening at company for the first record's customer, the document number and
// pager of the last customer record, the form's texts (each cut to its field less the NUL; the fund account
// takes the whole field).
void FillFundAccountOpening(const OpeningHolders& holders, const tagAns_Fun1079_Company& company,
                            const tagAns_Fun1005& last, const OpeningEdits& edits, tagReq_Fun1086& request);

// The catalogue name of a sub-function (its group's entry), "" for another code.
std::string CatalogueName(int function);

}  // namespace kestro::customer
