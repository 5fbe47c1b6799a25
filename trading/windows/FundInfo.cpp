/*
 * Asks for an account's fund information, reads the two sets of the answer and joins them into
 * list rows. A fresh answer and a cached one take the same way: ReadFundInfo reads both sets
 * through ReadSet, and JoinFundRows matches funds to companies by code. Requests are kept in the
 * caller's AwaitedRequests, from which GiveUpOverdue removes the late ones and reports them
 * through the view's status.
 */
#include "windows/FundInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "road/KestroFunView.h"
#include "road/OrderSteps.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/OrderWndSupport.h"
#include "zylfclng/ZylFCLng.h"

namespace kestro::fund {

namespace {

constexpr int kCompanySet = 0;
constexpr int kFundSet = 1;

// Counts, then reads, answer set setNumber of the request's 1079 answer: the records that came.
template <class Record>
std::vector<Record> ReadSet(CKestro_FunView& view, const ordwin::AwaitedRequest& request, int setNumber) {
  const int count = ordwin::ReadAnswerOf(view, request, setNumber, nullptr, sizeof(Record), nullptr, 0);
  // A negative result is treated like an empty set, before it could become a huge vector size.
  if (count <= 0) return {};
  std::vector<Record> records(static_cast<std::size_t>(count));
  const int read = ordwin::ReadAnswerOf(view, request, setNumber, nullptr, sizeof(Record), records.data(), count);
  // If 5 records were counted and 3 read, the 2 left zeroed are cut off; a negative read leaves
  // none.
  records.resize(static_cast<std::size_t>(std::clamp(read, 0, count)));
  return records;
}

}  // namespace

std::unique_ptr<HolderHandOver> FundAccounts(CZylWnd_TreeGroup& session) {
  return std::make_unique<HolderHandOver>(session, HolderFilter::kAll, true);
}

std::string AccountEntries(const HolderHandOver& accounts) {
  std::string entries;
  // A record with an empty fund account still adds its ';', so entry n of the choice remains
  // record n.
  for (int i = 0; i < accounts.Count(); ++i) entries += win::FieldText(accounts.At(i)->szFundAccount) + ";";
  return entries;
}

void FillFundInfoRequest(const tagAns_Fun1020_Ext& holder, tagReq_Fun1079& request) {
  explicit_bzero(&request, sizeof request);
  CopyAccountBlock(holder, request.account);
  request.cKind4 = '4';
  request.cKind1 = '1';
}

int CachedCompanyCount(CKestro_FunView& view, const tagAns_Fun1020_Ext& holder, short accountIndex) {
  tagTradeAnsHead head{};
  head.nSize = sizeof head;
  // No buffer is passed, so only the number is fetched. It is returned as it comes, without the
  // clamping ReadSet does, so callers should test for more than 0.
  return view.ReadAnswer(holder.nConnectID, accountIndex, tradectrl::kFundInfoQuery, kCompanySet, &head,
                         sizeof(tagAns_Fun1079_Company), nullptr, 0);
}

ordwin::RequestKey SendFundInfoQuery(CKestro_FunView& view, ordwin::AwaitedRequests& awaited,
                                     const tagAns_Fun1020_Ext& holder, short accountIndex) {
  WipedRecord<tagReq_Fun1079> request;
  FillFundInfoRequest(holder, request.value);
  return SendTradeRequest(view, awaited, holder, accountIndex, tradectrl::kFundInfoQuery, &request.value,
                          sizeof request.value);
}

FundInfo ReadFundInfo(CKestro_FunView& view, const ordwin::AwaitedRequest& request) {
  return {ReadSet<tagAns_Fun1079_Company>(view, request, kCompanySet),
          ReadSet<tagAns_Fun1079_Fund>(view, request, kFundSet)};
}

FundInfo CachedFundInfo(CKestro_FunView& view, const tagAns_Fun1020_Ext& holder, short accountIndex) {
  // Nothing is sent: the request is put together by hand so the cached answer can be read like an
  // awaited one. Connection, account index and function are the same values CachedCompanyCount
  // reads under.
  return ReadFundInfo(view, {0, holder.nConnectID, accountIndex, tradectrl::kFundInfoQuery, 0});
}

std::vector<tagOpenFundRow> JoinFundRows(const FundInfo& info) {
  // The map points into info.companies, which stays unchanged during the call; the rows take
  // copies, so they do not depend on info afterwards.
  std::unordered_map<std::string, const tagAns_Fun1079_Company*> byCode;
  for (const tagAns_Fun1079_Company& company : info.companies)
    byCode.emplace(win::FieldText(company.szCompany), &company);  // the first of a code stays
  // The rows start zeroed. With companies A and B and funds of A, C and A there are three rows,
  // the second with its company still zero.
  std::vector<tagOpenFundRow> rows(info.funds.size());
  for (std::size_t i = 0; i < info.funds.size(); ++i) {
    rows[i].fund = info.funds[i];
    const auto company = byCode.find(win::FieldText(info.funds[i].szCompany));
    if (company != byCode.end()) rows[i].company = *company->second;
  }
  return rows;
}

std::string NetValueText(int scaled) {
  char text[32];
  // 10000 gives "1.000" and 12346 gives "1.235": the fourth decimal is rounded away.
  std::snprintf(text, sizeof text, "%.3f", scaled * 0.0001);
  return text;
}

namespace {

void ShowTimeOut(CKestro_FunView& view) {
  CZylWnd_TreeGroup* session = view.m_pCurSession;
  if (!session) return;
  // Reset first, so that nothing of an earlier request's status remains beside the time-out text.
  view.m_Status = tagTradeStatus{};
  view.m_Status.nState = kStatusFailed;
  win::CopyToField(view.m_Status.szText, Lng(kTimeOutText));
  session->SetStatusInfo(&view.m_Status);
  // The pointer leads to the view's own member and not to a local, so it is still good after this
  // function has returned.
  view.PostProcessor(kProcessorStatusChanged, reinterpret_cast<LPARAM>(&view.m_Status));
}

}  // namespace

std::vector<ordwin::AwaitedRequest> GiveUpOverdue(CKestro_FunView& view, ordwin::AwaitedRequests& awaited) {
  std::vector<ordwin::AwaitedRequest> givenUp =
      awaited.GiveUpOverdue(view, ordwin::NowSeconds(), CurrentSettings().m_nTimeOut);
  // Three requests overdue together still give one report.
  if (!givenUp.empty()) ShowTimeOut(view);
  return givenUp;
}

}  // namespace kestro::fund
