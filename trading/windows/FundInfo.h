// What the fund windows share: the fund information query (1079) of one account, whose answer names the fund
// companies where the customer holds a fund account (set 0) and the funds of those companies (set 1); the
// join of the two sets into the fund list's rows; the accounts the fund windows offer; and the time-out of the
// requests a window awaits (ordwin/AwaitedRequests.h), reported as "请求响应超时...".
//
// The fund windows keep the session's shareholder records without a fund account that repeats one kept
// already; the position chosen among them is the account index their fund
// information is asked and read under, so the form and the list share the cached answer of an account.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ordwin/AwaitedRequests.h"
#include "tradectrl/TradeRecords.h"
#include "windows/WindowKeys.h"

class CKestro_FunView;
class CZylWnd_TreeGroup;

namespace kestro {
class HolderHandOver;
}

#pragma pack(push, 1)
// A row of the fund list (278 bytes): the fund's company (all zero when the answer names none) and the fund.
struct tagOpenFundRow {
  tagAns_Fun1079_Company company;
  tagAns_Fun1079_Fund fund;
};
#pragma pack(pop)
static_assert(sizeof(tagOpenFundRow) == 278 && offsetof(tagOpenFundRow, fund) == 137);

namespace kestro::fund {

// The fund functions panel that Esc goes back to.
inline constexpr int kFundPanelWndType = 61;

// The answer sets of 1079 for one account: what came, read with their widths.
struct FundInfo {
  std::vector<tagAns_Fun1079_Company> companies;
  std::vector<tagAns_Fun1079_Fund> funds;
};

// The accounts of the fund windows (see above).
std::unique_ptr<kestro::HolderHandOver> FundAccounts(CZylWnd_TreeGroup& session);
// The fund accounts of the kept records as the entries of an account choice, each followed by ';'.
std::string AccountEntries(const kestro::HolderHandOver& accounts);

// Clears request and fills it: the fund information of the holder's account.
void FillFundInfoRequest(const tagAns_Fun1020_Ext& holder, tagReq_Fun1079& request);
// The number of company records of the account's cached answer (the latest the control holds).
int CachedCompanyCount(CKestro_FunView& view, const tagAns_Fun1020_Ext& holder, short accountIndex);
// Sends the fund information query of the account (status as SendTradeRequest), kept in awaited: its key, empty
// when it was not taken.
ordwin::RequestKey SendFundInfoQuery(CKestro_FunView& view, ordwin::AwaitedRequests& awaited,
                                     const tagAns_Fun1020_Ext& holder, short accountIndex);
// The answer of the fund information query request (answered, so taken out of its AwaitedRequests).
FundInfo ReadFundInfo(CKestro_FunView& view, const ordwin::AwaitedRequest& request);
// The account's cached answer: the latest the control holds, whoever asked it.
FundInfo CachedFundInfo(CKestro_FunView& view, const tagAns_Fun1020_Ext& holder, short accountIndex);

// One row per fund, in answer order, with the first company of the same company code.
std::vector<tagOpenFundRow> JoinFundRows(const FundInfo& info);

// The texts of fields as shown: a fund's net value or issue price (1/10000) with three decimals.
std::string NetValueText(int scaled);

// Gives up the requests of awaited unanswered for the settings' time-out (the platform clock): when there were
// any, the view's status becomes failed with kTimeOutText once, the session records it, and the windows hear
// 20994.  The requests given up.
std::vector<ordwin::AwaitedRequest> GiveUpOverdue(CKestro_FunView& view, ordwin::AwaitedRequests& awaited);

}  // namespace kestro::fund
