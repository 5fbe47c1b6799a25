// The records of the frame's connection roads: the host account's verification (1002), the shareholder query
// after it (1020), the follow-up a login may ask for (1004) and the account announcement (1260), built from
// the host's registered strings, the login answer and the shareholder records; and the trading servers of a
// server-list answer.  Texts taken from a record keep their full width: a field
// filled to its last byte is copied whole, never read as a C string.
#pragma once

#include <string_view>
#include <vector>

#include "tradectrl/TradeCtrl.h"
#include "tradectrl/TradeRecords.h"

class CQorNode;

namespace kestro {

// The market byte of the host account's verification: 13 for kind "S" with market "SHB", 12 for "S" with
// "SZB", else 11.
char VerifyMarket(std::string_view loginType, std::string_view market);
// The board byte: 0 for "SZA"/"SZB", 1 for "SHA"/"SHB", 2 for "PTA"/"PTB", else 0.
char VerifyBoard(std::string_view market);

// The 1002 record of the host's own account.  Fields are cut to their widths.
tagReq_Fun1002 MakeVerifyRecord(std::string_view loginType, std::string_view market, std::string_view account,
                                std::string_view password);
// The 1020 record after the login answer, with the host password.
tagReq_Fun1020 MakeHoldersQuery(const tagAns_Fun1002& login, std::string_view password);
// The 1004 record after the login answer; +121 is left for the control.
tagReq_Fun1004 MakeFollowUp(const tagAns_Fun1002& login);

// The 1260 record of a connection's shareholder records (count of them, in order): the first record's
// account part; an entry for each of the first 12 distinct non-empty shareholder codes.
tagReq_Fun1260 MakeAccountAnnouncement(const tagAns_Fun1020_Ext* records, int count);

// The trading servers of a server-list answer, from its "Services/Service" nodes.  Texts are cut to their
// fields and may fill them to the last byte; a port that is not a decimal number in range is 0; "IsIntranet"
// is "Tr" for "Tr" or "true", "Fa" for "Fa" or "false", else the value's first four bytes.  A null answer
// has none.
std::vector<tagTradeServerRow> ReadServerRows(CQorNode* answer);

}  // namespace kestro
