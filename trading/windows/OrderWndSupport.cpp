/*
 * Carries session data into the order and query windows' forms and lists, and carries form state,
 * unanswered requests and column layouts back out when a window needs them later. Account records
 * are copied under the session's lock, so a window then works on its own copy. Form state travels
 * as raw bytes in numbered slots that one window writes and another reads. Settings are read from
 * the current record at each call. Column tables need a fixed order: add, register, read the file,
 * apply; before a save, collect.
 */
#include "windows/OrderWndSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string.h>

#include "road/KestroFunView.h"
#include "road/OrderSteps.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "windows/WindowKeys.h"

namespace kestro {
namespace {

constexpr char kSaveFilePrefix[] = "Kestro.";
constexpr char kSaveFileSuffix[] = ".Set";
constexpr char kSaveFileKind[] = "设置文件";

// Compares up to the first NUL or the full field width, so an account that fills its field needs
// no terminator.
bool SameFundAccount(const tagAns_Fun1020_Ext& a, const tagAns_Fun1020_Ext& b) {
  return strncmp(a.szFundAccount, b.szFundAccount, sizeof a.szFundAccount) == 0;
}

// Reading and saving both come through here, so they agree on the name: a kind of "Abc" gives
// Kestro.Abc.Set in the document folder.
bool SetSaveFile(CZylDataChannelCtrl& owner, const char* kind) {
  const CString folder = CZylDataChannelCtrl::GetUserDocumentPath();
  if (folder.IsEmpty()) return false;
  owner.SetSaveDataFileName(folder + "\\" + kSaveFilePrefix + kind + kSaveFileSuffix, kSaveFileKind);
  return true;
}

}  // namespace

HolderHandOver::HolderHandOver(CZylWnd_TreeGroup& session, HolderFilter filter, bool distinctFundAccounts) {
  session.m_csHolders.Lock();
  for (int i = 0; i < session.m_nHolderCount && session.m_pHolders; ++i) {
    const tagAns_Fun1020_Ext& record = session.m_pHolders[i];
    const bool credit = record.cAccountKind == kCreditAccount;
    // For kCreditOnly the right side is true, so non-credit records are skipped; for kNonCredit it
    // is false, so credit records are.
    if (filter != HolderFilter::kAll && credit != (filter == HolderFilter::kCreditOnly)) continue;
    // Looks only at records already kept, so one the filter turned away can't hide a later record
    // with the same fund account.
    if (distinctFundAccounts && std::any_of(m_records.begin(), m_records.end(), [&](const tagAns_Fun1020_Ext& kept) {
          return SameFundAccount(kept, record);
        }))
      continue;
    m_records.push_back(record);
  }
  session.m_csHolders.Unlock();
}

HolderHandOver::~HolderHandOver() { ordwin::WipeBytes(m_records.data(), m_records.size() * sizeof(tagAns_Fun1020_Ext)); }

const tagAns_Fun1020_Ext* HolderHandOver::At(int index) const {
  return index >= 0 && index < Count() ? &m_records[static_cast<std::size_t>(index)] : nullptr;
}

int HolderHandOver::FindFundAccount(const char* fundAccount, std::size_t size) const {
  // The smaller of the two buffers bounds the compare, so neither is read past its end.
  const std::size_t compared = std::min(size, sizeof(tagAns_Fun1020_Ext::szFundAccount));
  for (int i = 0; i < Count(); ++i)
    if (strncmp(m_records[static_cast<std::size_t>(i)].szFundAccount, fundAccount, compared) == 0) return i;
  return -1;
}

tagFormState ReadFormState(const CZylWnd_TreeGroup& session, int slot) {
  tagFormState state{};
  std::memcpy(&state, session.m_arrFormState[slot], sizeof state);
  return state;
}

void WriteFormState(CZylWnd_TreeGroup& session, int slot, const tagFormState& state) {
  // A slot may be larger than the structure; the bytes behind it are left as they were.
  static_assert(sizeof state <= kFormStateSize);
  std::memcpy(session.m_arrFormState[slot], &state, sizeof state);
}

void PreFillSellOrder(CZylWnd_TreeGroup& session, const tagAns_Fun1023& holding) {
  // The copy below writes six characters and no terminator, so the old code has to be cleared
  // first or its tail could remain.
  std::fill(std::begin(session.m_szStockCode), std::end(session.m_szStockCode), '\0');
  std::copy_n(holding.szStock, kPreFillCodeLength, session.m_szStockCode);
  std::copy_n(holding.szFundAccount, sizeof session.m_szFundAccount, session.m_szFundAccount);
  // Reads the slot, changes one field and writes it back, so the sell form's other entries
  // survive.
  tagFormState sell = ReadFormState(session, kSellFormSlot);
  sell.nQuantity = 0;
  WriteFormState(session, kSellFormSlot, sell);
}

bool IsPricedQuoteItem(int item) {
  return item == 13 || item == 17 || (item >= 40 && item <= 49) || item == 91 || item == 92 ||
         (item >= 440 && item <= 449);
}

double QuoteItemPrice(const VandQuote& quote, int item) {
  const std::size_t offset = offsetof(VandQuote, dPrices) + 8 * static_cast<std::size_t>(item);
  double price = 0;
  // A negative item makes the offset wrap, which is why its sign is tested as well as the end of
  // the record. Item 13 reads the eight bytes 104 past dPrices.
  if (item >= 0 && offset + sizeof price <= sizeof quote)
    std::memcpy(&price, reinterpret_cast<const char*>(&quote) + offset, sizeof price);
  return price;
}

void SelectFunction(CZylWnd_TreeGroup& session, int functionCode) {
  // Stored first, so the session already holds the new code when the tree's notification arrives.
  session.m_nFunctionCode = functionCode;
  session.SelectFunction(nullptr, functionCode);
}

CKestro_FunView* FunViewOf(const CWnd* window) {
  // The search starts at the parent and the nearest function view wins; window itself is not
  // considered.
  for (CWnd* at = window ? window->GetParent() : nullptr; at; at = at->GetParent())
    if (auto* view = dynamic_cast<CKestro_FunView*>(at)) return view;
  return nullptr;
}

void ShowNextWnd(CKestro_FunView& view, CZylWnd_TreeGroup& session, int wndType) {
  // The message is posted and handled later, so the type must be in place before it, and the
  // session must still exist when it is handled.
  session.m_nNextWndType = wndType;
  view.PostProcessor(kProcessorShowSession, reinterpret_cast<LPARAM>(&session));
}

void KeepOrdersInFlight(CKestro_FunView* view, std::vector<ordwin::AwaitedRequest> orders, const KeptKind& kind) {
  if (view) view->KeepOrders(std::move(orders), CurrentSettings().m_nTimeOut, kind);
}

const KeptKind kKeptAccountFormRequest{
    [](int requestCode) {
      return requestCode == tradectrl::kBankTransfer || requestCode == tradectrl::kChangePassword ||
             requestCode == tradectrl::kMarginRepay;
    },
    ordwin::ReadAccountFormAnswer, nullptr};

namespace {

const KeptKind kKeptCancel{[](int requestCode) { return requestCode == tradectrl::kCancel; }, ordwin::ReadCancelAnswer,
                           [](CZylWnd_TreeGroup& session, const ordwin::AwaitedRequest& request) {
                             MarkQueriesStale(session, request.accountIndex);
                           }};

}  // namespace

// HandOver runs even when view is null; the requests it returns are then simply dropped.
void KeepCancelsInFlight(CKestro_FunView* view, CZylList_Order& list) {
  KeepOrdersInFlight(view, list.GetRoad().HandOver(), kKeptCancel);
}

void ApplyAppearance(CZylSelectList& list) {
  const KestroSettings& settings = CurrentSettings();
  list.SetListSet(settings.m_ListFonts, settings.m_ListColors, settings.m_ListSet);
  list.SetZylScrollColorSet(settings.m_ScrollColors);
}

void ApplyQueryColors(CZylList_Query& list) {
  const KestroSettings& settings = CurrentSettings();
  list.SetRecordColor(ordwin::kColorBuy, settings.m_clrQueryBuy);
  list.SetRecordColor(ordwin::kColorSell, settings.m_clrQuerySell);
  list.SetRecordColor(ordwin::kColorCancel, settings.m_clrQueryCancel);
  list.SetRecordColor(ordwin::kColorOther, settings.m_clrQueryOther);
}

void ApplyTimeOut(CZylList_Query& list) { list.SetTimeOut(CurrentSettings().m_nTimeOut); }

void ApplyQueryListSettings(CZylList_Query& list) {
  ApplyTimeOut(list);
  ApplyQueryColors(list);
  ApplyAppearance(list);
}

bool ReadRegistSaveDataFromFrame(CZylDataChannelCtrl& owner, const char* kind) {
  return SetSaveFile(owner, kind) && owner.ReadRegistSaveData();
}

bool SaveRegistSaveDataToFrame(CZylDataChannelCtrl& owner, const char* kind) {
  return SetSaveFile(owner, kind) && owner.SaveRegistSaveData();
}

void SavedColumnTables::Add(int id, CZylList_Query* list, int savedCount) {
  // The clamp keeps the registered count within heads: 60 becomes 50 and -1 becomes 0.
  m_tables.push_back(Entry{id, list, std::clamp(savedCount, 0, kColumnTableRoom), {}});
}

// Hands out addresses inside m_tables and of the flag, which the later read fills. Every Add must
// come before this, since a growing vector moves its entries, and this object must stay in place
// while the owner uses them.
void SavedColumnTables::Register(CZylDataChannelCtrl& owner, int flagId) {
  for (Entry& table : m_tables)
    owner.RegisterSaveData(table.id, table.heads, sizeof(ZylLISTCTRL_HEAD), table.savedCount, kSaveDataKind);
  owner.RegisterSaveData(flagId, &m_nValid, 1, kSaveDataKind);
}

void SavedColumnTables::ApplyToLists() {
  // With nothing read back the flag is still 0 and the lists keep their own columns; setting it to
  // 1 marks the next save as usable.
  if (m_nValid == 1)
    for (Entry& table : m_tables)
      if (table.list) table.list->ApplySavedColumns(table.heads, table.savedCount);
  m_nValid = 1;
}

void SavedColumnTables::CollectFromLists() {
  // Offers the whole room, though only the registered count is saved. A table without a list keeps
  // what was read.
  for (Entry& table : m_tables)
    if (table.list) table.list->GetSavedColumns(table.heads, kColumnTableRoom);
}

}  // namespace kestro
