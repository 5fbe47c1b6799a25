/*
 * Translates between the trading records' fixed-width byte fields and ordinary texts. Requests
 * start zeroed and take their identity from the 1002 answer or their texts from the host's
 * strings; in the other direction, shareholder records shrink to distinct accounts and service
 * nodes become server rows. Nothing is kept between calls and no function reports failure:
 * unusable input shows as zero fields or an empty result.
 */
#include "frame/ConnectionRecords.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "win/cstring.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"

namespace kestro {

namespace {

template <std::size_t N, std::size_t M>
void CopyWhole(char (&to)[N], const char (&from)[M]) {
  // Stops the build if a field's width ever differs between the two records, where a plain memcpy
  // would read or write past the shorter one.
  static_assert(N == M);
  std::memcpy(to, from, N);
}

// The identity texts that 1020 and 1004 both carry at their start.
template <typename Record>
void CopyLoginIdentity(Record& record, const tagAns_Fun1002& login) {
  record.cKind = login.cKind;
  CopyWhole(record.szFundAccount, login.szFundAccount);
  CopyWhole(record.szBranchId, login.szBranchId);
  CopyWhole(record.szCustomer, login.szCustomer);
  CopyWhole(record.szText132, login.szText132);
  CopyWhole(record.identity, login.identity);
}

// Copies value into a field of its bytes, up to the field's whole width (no NUL kept back for a full field).
void FillField(char* field, std::size_t width, std::string_view value) {
  // The whole field is zeroed first, so a short value leaves no old bytes behind. A value as long
  // as the field leaves no NUL, so readers must stop at the width.
  const std::size_t kept = std::min(width, value.size());
  std::memset(field, 0, width);
  std::memcpy(field, value.data(), kept);
}

template <std::size_t N>
void FillField(char (&field)[N], std::string_view value) {
  FillField(field, N, value);
}

int PortOf(std::string_view text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // The end test refuses trailing characters: "80a" parses as 80 but gives 0. An empty text and a
  // number too large for int set error.
  if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) return 0;
  return port;
}

// Shortened before the cut to four bytes, which would otherwise turn "false" into "fals".
std::string_view IntranetOf(std::string_view value) {
  if (value == "Tr" || value == "true") return "Tr";
  if (value == "Fa" || value == "false") return "Fa";
  return value;
}

tagTradeServerRow ServerRowOf(const CQorNode& service) {
  // Returns an owning string because GetValue's result is a temporary. The views that FillField
  // and IntranetOf take of it last until the end of each statement, so don't keep one in a
  // variable.
  const auto value = [&service](LPCSTR name) { return std::string(static_cast<LPCSTR>(service.GetValue(name))); };
  tagTradeServerRow row{};
  FillField(row.ServiceID, value("ServiceID"));
  FillField(row.Name, value("Name"));
  FillField(row.DN, value("DN"));
  FillField(row.IsOnline, value("IsOnline"));
  FillField(row.IsIntranet, IntranetOf(value("IsIntranet")));
  FillField(row.IP, value("IP"));
  row.Port = PortOf(value("Port"));
  FillField(row.Reserved, value("Reserved"));
  return row;
}

}  // namespace

char VerifyMarket(std::string_view loginType, std::string_view name) {
  // Only the first character of the kind counts, and substr accepts an empty one. The results are
  // raw byte values, not digit characters.
  if (loginType.substr(0, 1) != "S") return 11;
  if (name == "SHB") return 13;
  if (name == "SZB") return 12;
  return 11;
}

char VerifyBoard(std::string_view name) {
  if (name == "SHA" || name == "SHB") return tradectrl::kBoardShanghai;
  if (name == "PTA" || name == "PTB") return tradectrl::kBoardSpecial;
  // Unknown and empty markets end here too.
  return tradectrl::kBoardShenzhen;
}

tagReq_Fun1002 MakeVerifyRecord(std::string_view loginType, std::string_view market, std::string_view account,
                                std::string_view password) {
  tagReq_Fun1002 record{};
  record.cLoginKind = loginType.empty() ? '\0' : loginType[0];
  // Kind "S" with "SHB" gives market 13 and board 1; another kind with "SHB" gives market 11 but
  // still board 1, since the board ignores the kind.
  record.cMarket = VerifyMarket(loginType, market);
  record.cBoard = VerifyBoard(market);
  win::CopyToField(record.szAccount, account);
  win::CopyToField(record.szPassword, password);
  return record;
}

tagReq_Fun1020 MakeHoldersQuery(const tagAns_Fun1002& login, std::string_view password) {
  tagReq_Fun1020 record{};
  CopyLoginIdentity(record, login);
  win::CopyToField(record.szPassword, password);
  record.cOne = '1';
  return record;
}

tagReq_Fun1004 MakeFollowUp(const tagAns_Fun1002& login) {
  tagReq_Fun1004 record{};
  CopyLoginIdentity(record, login);
  CopyWhole(record.szText124, login.szText124);
  return record;
}

tagReq_Fun1260 MakeAccountAnnouncement(const tagAns_Fun1020_Ext* records, int count) {
  tagReq_Fun1260 record{};
  if (!records || count <= 0) return record;
  // Copies a run of fields starting at cMarket, so the shareholder record must keep the same
  // layout there as account. The first record supplies it even when its code is empty.
  std::memcpy(&record.account, &records[0].cMarket, sizeof record.account);
  for (int i = 0; i < count && record.nCount < static_cast<int>(std::size(record.entries)); ++i) {
    const std::string code = win::FieldText(records[i].szHolder, sizeof records[i].szHolder);
    if (code.empty()) continue;
    // Only entries already filled are searched. Codes A, empty, A, B give two entries; a repeated
    // code keeps the market and board of its first record.
    const tagTradeAnnouncedAccount* end = record.entries + record.nCount;
    const bool known = std::any_of(std::cbegin(record.entries), end, [&code](const tagTradeAnnouncedAccount& entry) {
      return win::FieldText(entry.szHolder, sizeof entry.szHolder) == code;
    });
    if (known) continue;
    tagTradeAnnouncedAccount& entry = record.entries[record.nCount++];
    entry.cMarket = records[i].cMarket;
    entry.cBoard = records[i].cBoard;
    std::memcpy(entry.szHolder, records[i].szHolder, sizeof entry.szHolder);
  }
  return record;
}

std::vector<tagTradeServerRow> ReadServerRows(CQorNode* answer) {
  std::vector<tagTradeServerRow> rows;
  if (!answer) return rows;
  CNodeList services;
  answer->SelectNodes("Services/Service", &services);
  POSITION pos = services.GetHeadPosition();
  // GetNext moves pos before the null test, so a null node is skipped and the loop still ends.
  while (pos)
    if (const CQorNode* service = services.GetNext(pos)) rows.push_back(ServerRowOf(*service));
  return rows;
}

}  // namespace kestro
