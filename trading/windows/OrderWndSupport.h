// What the order and query windows share: the hand-over of the session's shareholder accounts to the trading
// library's forms and lists, the settings those get (appearance, time-out, record colours), the way back to a
// panel, and the saved column tables every list-holding window keeps.
//
// Saved column tables: a window keeps, per list, a table with room for kColumnTableRoom column definitions
// (ZylLISTCTRL_HEAD, saved raw) and one valid flag for all of them.  It registers each table under its id with
// the saved count, then the flag, reads its saved data, and when the flag read back is 1 gives each list its
// saved columns (a table that does not hold the list's columns leaves the list's defaults); then the flag
// becomes 1.  Before saving it copies each list's columns back.  The saved data lives in the user's document
// folder, one file per window kind ("Kestro.<kind>.Set").
//
// Account passwords: the shareholder records carry them; every copy made here is wiped when it goes.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <vector>

#include "ordwin/ZylQueryList.h"
#include "road/KestroFunView.h"
#include "tradectrl/TradeCtrl.h"
#include "zylfc/ZylDataChannelCtrl.h"

class CKestro_FunView;
class CWnd;
class CZylWnd_TreeGroup;

namespace kestro {

// Which of the session's shareholder records a window hands on (kAll: every one).
enum class HolderFilter { kNonCredit, kCreditOnly, kAll };

// A wiped copy of the session's shareholder records that a filter admits, in their order; with
// distinctFundAccounts a record whose fund account (byte 21) repeats one kept already is dropped.
class HolderHandOver {
 public:
  HolderHandOver(CZylWnd_TreeGroup& session, HolderFilter filter, bool distinctFundAccounts);
  ~HolderHandOver();
  HolderHandOver(const HolderHandOver&) = delete;
  HolderHandOver& operator=(const HolderHandOver&) = delete;

  // Null when none is kept.
  const tagAns_Fun1020_Ext* Data() const { return m_records.empty() ? nullptr : m_records.data(); }
  int Count() const { return static_cast<int>(m_records.size()); }
  // The kept record at index, or null.
  const tagAns_Fun1020_Ext* At(int index) const;
  // The index of the first kept record whose fund account is fundAccount, or -1.
  int FindFundAccount(const char* fundAccount, std::size_t size) const;

 private:
  std::vector<tagAns_Fun1020_Ext> m_records;
};

// A form-state slot of the session (m_arrFormState): the buy/sell window keeps its form per function in slots
// 0 to 3 (functions 4, 5, 7, 8).
#pragma pack(push, 1)
struct tagFormState {
  char szCode[8];
  char szText2[16];
  int nAccountIndex;
  int nPriceSource;  // the market-order kind in the market slots (2, 3)
  int nQuantity;
  double dPrice;     // 0 in the market slots
};
#pragma pack(pop)
static_assert(sizeof(tagFormState) == 44);
inline constexpr int kSellFormSlot = 1;
// The characters of a stock code a holdings row pre-fills a sell order with.
inline constexpr int kPreFillCodeLength = 6;
tagFormState ReadFormState(const CZylWnd_TreeGroup& session, int slot);
void WriteFormState(CZylWnd_TreeGroup& session, int slot, const tagFormState& state);
// The session pre-fills the sell order with the holding: its code and fund account, the sell form's quantity
// cleared.
void PreFillSellOrder(CZylWnd_TreeGroup& session, const tagAns_Fun1023& holding);

// Selects the function in the session's trees, as the frame does (the tree's notification shows its window).
void SelectFunction(CZylWnd_TreeGroup& session, int functionCode);

// The function view whose mini dock holds window (directly or through its parents), or null.
CKestro_FunView* FunViewOf(const CWnd* window);
// Sets the session's next window type and has the function view show it (processor code 20995, posted).
void ShowNextWnd(CKestro_FunView& view, CZylWnd_TreeGroup& session, int wndType);
// A window goes with orders in flight: the function view (when there is one) shows their answers, read as the
// kind's (CKestro_FunView::KeepOrders, the settings' time-out).
void KeepOrdersInFlight(CKestro_FunView* view, std::vector<ordwin::AwaitedRequest> orders,
                        const KeptKind& kind = kKeptOrder);
// The account service forms' requests that change something (bank transfers, the password change, the direct
// repayment), read as the forms show them (ordwin::ReadAccountFormAnswer); their queries are not kept.
extern const KeptKind kKeptAccountFormRequest;
// The window hosting an order list goes: the list's cancels in flight go to the function view, which shows their
// answers as the list would (ordwin::ReadCancelAnswer) or gives them up at the time-out; its queries are dropped.
void KeepCancelsInFlight(CKestro_FunView* view, CZylList_Order& list);

// Quote picks (0x4F01 from the quote board or the chart): the items whose price goes into an order form, and
// the record's price of an item (byte 192 + 8 * item; 0 outside the record).
bool IsPricedQuoteItem(int item);
double QuoteItemPrice(const VandQuote& quote, int item);

// The list settings of the settings record.
void ApplyAppearance(CZylSelectList& list);
void ApplyQueryColors(CZylList_Query& list);
void ApplyTimeOut(CZylList_Query& list);
// All three of them: a query list's time-out, record colours and appearance.
void ApplyQueryListSettings(CZylList_Query& list);

// ---- Saved column tables ----

inline constexpr int kColumnTableRoom = 50;
inline constexpr int kSaveDataKind = 8;

// Sets the window's saved-data file for kind and reads it; false without a user's document or a readable file.
bool ReadRegistSaveDataFromFrame(CZylDataChannelCtrl& owner, const char* kind);
// Writes it; false without a user's document or when it can't be written.
bool SaveRegistSaveDataToFrame(CZylDataChannelCtrl& owner, const char* kind);

class SavedColumnTables {
 public:
  // A table of list under id, savedCount definitions saved (at most kColumnTableRoom).
  void Add(int id, CZylList_Query* list, int savedCount);
  // Registers the tables, then the valid flag under flagId.
  void Register(CZylDataChannelCtrl& owner, int flagId);
  // After reading: the saved columns into the lists when the flag is 1; the flag becomes 1.
  void ApplyToLists();
  // Before saving: the lists' columns into the tables.
  void CollectFromLists();
  int Valid() const { return m_nValid; }
  const ZylLISTCTRL_HEAD* Table(int index) const { return m_tables[static_cast<std::size_t>(index)].heads; }

 private:
  struct Entry {
    int id;
    CZylList_Query* list;
    int savedCount;
    ZylLISTCTRL_HEAD heads[kColumnTableRoom];
  };
  std::vector<Entry> m_tables;
  int m_nValid = 0;
};

}  // namespace kestro
