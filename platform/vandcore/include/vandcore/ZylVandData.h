// The market-data module "ZylVandData" as far as modules ask it: the name of a security by code, from a code
// table, the current stock category (every security of the table, in code order), the code records of a market
// slot, and a recording stand-in for every other code (RecordingResource.h).
//
// | code       | wParam                       | lParam                       | buffer                 | result     |
// |------------|------------------------------|------------------------------|------------------------|------------|
// | 0x10000053 | LPCSTR number, six digits    | LPCSTR market, "SH" or "SZ"  | ZylSecurityRecord, 136 | 0, or < 0  |
// | 0x10000002 | 0                            | 0                            | none                   | row count  |
// | 0x10000002 | 0                            | the 1512-byte category block | rows, length = most    | rows filled|
// | 0x10000003 | the stock key                | 0                            | VandQuote, 8288        | board << 16|
// | 0x10000004 | LPCSTR code                  | market text, a record, or 0  | VandQuote, 8288        | board << 16|
// | 0x10002001 | market slot 0-11             | 0                            | none; out: the records | record count|
// | 0x10002002 | the same                     | 0                            | none; out: the records | record count|
// | 0xF666F115 | HWND window                  | the previous handle, or -1   | ZylSecurityRecord, 1   | handle, -1 |
// | 0xF666F000 | 0                            | the handle, or a counter     | none, or the identifier| 1 ended, 0 |
// | 0xF666F401 | ZylSubscribeEntry[] or 0     | their count                  | ZylSubscriptionBlock   | stocks, -1 |
// | 0x30001006 | 0                            | 0                            | none                   | 1 serving  |
// | 0x10000074 | int* count (out)             | float* rate (out)            | none; out: PairRecord[]| count, -1  |
// | 0x10003019 | LPCSTR market                | 0                            | none                   | measure    |
// | 0x10000037 | LPCSTR market                | 0                            | none                   | class      |
// | any other  | recorded                     |                              |                        | the table's|
//
// Code 0x10000053 fills the record (zeroed first) for a known security; an unknown one, a bad argument or
// a buffer shorter than the record gives -1 and leaves the buffer as it was, the reason noted.
//
// Code 0x10000002 without a block answers the number of rows of the current category; with one it writes the
// category's name (GBK) at byte kCategoryNameOffset of the block and fills at most length ZylCategoryRow rows
// into buffer.  Only the name's bytes of the block are written.  The category is the one the key at byte
// kCategoryKeyOffset of the block names in "ZylVandIndex" (ZylVandIndex.h; its stocks, in its order, known to
// the code table or not); a key the index module does not know (zeros, another module's) means every security
// of the code table.
//
// Code 0x10000003 fills the quote record as 0x10000004 does, the stock named by its key (the category rows'
// dwStockKey: market SZ 0, SH 1, PT 2, times 1000000, plus the number).  The record's kind (+28) is the code
// table's kind of the stock, 0 when the table lacks it.
//
// Code 0x10000004 fills the quote record (zeroed first) of a stock of the quote table and answers its board in
// the high 16 bits; a market text ("SH", "SZ" or "PT") must be the stock's, while anything else in lParam (the
// code entry's picked stock record) leaves the look-up to the code.  An unknown stock, a
// market of another board or a buffer shorter than the record gives -1 and leaves the buffer as it was.  The
// quote table comes from the trading server's back-office fixture (its "quote" lines: stock, board, bid, ask,
// name), so the prices shown are those orders fill at: bid 1 and ask 1 are the fixture's, the further levels a
// cent apart each, the last and reference prices (items 17 and 13, and those of the pushed quote, 6 and 2) the
// bid, the limits 10% either side of it, two decimals.
//
// Codes 0x10002001 and 0x10002002 answer alike: *out points at the contiguous security records of the slot's
// market (kMarketOfSlot, in code order) and the result is their count; a slot out of range, an empty market, no
// out pointer or a market without securities gives 0 and leaves *out as it was.  The records stay the module's
// and stay valid until the code table next changes; callers copy them at once.
//
// Code 0xF666F115 subscribes window to the quotes of the record's stock (its code at byte 4; the market int
// at 0 and the market text at 76 are not needed, the code is unique in the quote table) and ends the previous
// subscription when the handle is one of window's; the result is the new handle, -1 for a stock the quote
// table lacks, no window or no record.  Code 0xF666F000 without a buffer ends the subscription of that handle
// when 0xF666F115 made it; with a buffer it ends the subscriptions 0xF666F401 made under the 16-byte
// identifier there, whatever lParam holds (a caller's counter).  So a caller ends only its own
// subscriptions: a handle it was given, or those of its identifier.  While subscribed the window is
// sent processor codes (kZylProcessorMessage, the code as wParam, the handle as lParam): 0xF666FFFE once
// after the subscription started (the whole quote), then for every tick of its stock 0xF666FFFA when the bid
// (the last price here) moved and 0xF666FFFB when only the ask did.  The pushes are sent on the thread that
// subscribed, from a timer on the platform clock; nothing is sent for a subscription that has ended, nor to a
// window that is gone (its subscription ends).
//
// Code 0xF666F401 subscribes many stocks at once under the block's 16 bytes, the caller's identifier: the
// identifier's earlier subscriptions end, and each entry whose stock the quote table (by its code) or the
// quotes table (by market and code) holds starts one; the result is how many started, -1 without a block.
// When the identifier begins with a window's handle, the window is pushed to as for 0xF666F115 (with the
// handle as lParam); any other identifier (a fresh unique value) gets no pushes.  No entries (or count 0)
// only ends the identifier's subscriptions.
//
// The dual-listing codes answer from the pairs and quotes tables (PairTables.h).  Code 0x30001006 answers
// non-zero while quotes are served.  Code 0x10000074 writes the count of the pairs now due and the rate, and
// hands out at *out an array of that many PairRecord made with malloc, which the caller frees (null for none);
// the result is the count, -1 (nothing written) without a count or out pointer.  Codes 0x10003019 and
// 0x10000037 answer the table's values for the market.  Code 0x10000004 with a market text looks in the quotes
// table first (the market and the code as the caller names them: "HK00939", "SHH00939"): a stock there fills
// the name, decimals, direction (+136), previous close (+296), latest (+328), volume (+344) and change (+376)
// and answers its board (SZ 0, SH 1, others 2) in the high 16 bits.
//
// Calls of 0xF666F401 are recorded with their bytes: the 16 bytes of the caller's block, then the entries
// (count of them, at most kMaxSubscribeEntries); 0xF666F000 with the handle as lParam.
//
// Ticks (tradesvc/Ticks.h): LoadTicks starts a tape of them on the platform clock, its timer on the calling
// thread; each tick that falls due changes the quote table (what 0x10000004 answers from then on) and pushes
// to the stock's subscribers.  PushTick applies a tick at once, for tests and the runner.
//
// Code table file: UTF-8 lines "<market><number> <name>" ("SH600000 名称"), optionally followed by "|<kind>"
// ("SH600000 名称|0x10", decimal or 0x-hex, the record's kind); blank lines and lines starting with '#' are
// skipped.  A security without a kind has kind 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vandcore/PairTables.h"
#include "vandcore/RecordingResource.h"

namespace tradesvc {
class TickTape;
}

namespace vandcore {

inline constexpr char kZylVandDataName[] = "ZylVandData";
constexpr int kZylVandDataId = 100;
constexpr int kVandDataSecurityName = 0x10000053;

// The security record of codes 0x10000053, 0x10002001 and 0x10002002.
struct ZylSecurityRecord {
  char reserved0[4];
  char szCode[7];              // "600000"
  char szName[33];             // GBK, NUL-terminated
  std::int32_t nKind;          // the code table's kind; bits 4-7 tell the kinds matched by short name
  char reserved1[28];
  char szMarket[4];            // "SH"
  char reserved2[52];
  std::uint32_t dwExtension;   // a block of this module's; none attached (0)
};
static_assert(sizeof(ZylSecurityRecord) == 136);
static_assert(offsetof(ZylSecurityRecord, szCode) == 4);
static_assert(offsetof(ZylSecurityRecord, szName) == 11);
static_assert(offsetof(ZylSecurityRecord, nKind) == 44);
static_assert(offsetof(ZylSecurityRecord, szMarket) == 76);
static_assert(offsetof(ZylSecurityRecord, dwExtension) == 132);

inline constexpr int kVandDataSlotCodes = 0x10002001;
inline constexpr int kVandDataSlotCodesAgain = 0x10002002;
constexpr int kMarketSlots = 12;
// The market of each slot; "" where the slot has none.
inline constexpr const char* kMarketOfSlot[kMarketSlots] = {"SZ", "SH", "PT", "HZ", "", "", "HK", "SP", "FE", "", "", ""};

inline constexpr int kVandDataQuote = 0x10000004;
inline constexpr int kVandDataCategoryRows = 0x10000002;
inline constexpr int kVandDataQuoteByKey = 0x10000003;
inline constexpr int kCategoryKeyOffset = 4;
inline constexpr int kCategoryBlockSize = 1512;
inline constexpr int kCategoryNameOffset = 20;
inline constexpr int kCategoryNameSize = 128;
inline constexpr char kAllSecuritiesCategory[] = "全部证券";

inline constexpr int kVandDataSubscribe = static_cast<int>(0xF666F115u);
inline constexpr int kVandDataUnsubscribe = static_cast<int>(0xF666F000u);
inline constexpr int kVandDataSubscribeMany = static_cast<int>(0xF666F401u);
// The most entries one 0xF666F401 call takes.
inline constexpr int kMaxSubscribeEntries = 10000;
inline constexpr int kVandDataQuotesServed = 0x30001006;
inline constexpr int kVandDataPairs = 0x10000074;
inline constexpr int kVandDataMarketMeasure = 0x10003019;
inline constexpr int kVandDataMarketClass = 0x10000037;
// The fields of VandQuote the quotes table fills beside the prices: the direction byte and two price items.
inline constexpr std::size_t kQuoteDirectionOffset = 136;
inline constexpr int kQuoteVolume = 19;  // +344
inline constexpr int kQuoteChange = 23;  // +376
inline constexpr UINT kVandDataPushQuote = 0xF666FFFE;
inline constexpr UINT kVandDataPushTrade = 0xF666FFFA;
inline constexpr UINT kVandDataPushLevels = 0xF666FFFB;

// One row of code 0x10000002: a security of the category.
struct ZylCategoryRow {
  char szMarket[2];            // "SH", not NUL-terminated
  char szNumber[6];            // six digits, not NUL-terminated
  std::uint32_t dwStockKey;    // market (SZ 0, SH 1, others 2) x 1000000 + number
  char reserved[4];
};
static_assert(sizeof(ZylCategoryRow) == 16);
static_assert(offsetof(ZylCategoryRow, dwStockKey) == 8);

// One stock of 0xF666F401.
struct ZylSubscribeEntry {
  char szCode[8];    // NUL-terminated
  char szMarket[4];  // "SH", "SZ", "PT"
};
static_assert(sizeof(ZylSubscribeEntry) == 12);

// The caller's block of 0xF666F401 when it wants the quotes pushed: the window, the rest zero.
struct ZylSubscriptionBlock {
  HWND hWindow;
  char reserved[16 - sizeof(HWND)];
};
static_assert(sizeof(ZylSubscriptionBlock) == 16);

class CZylVandData : public CZylRecordingResource {
  DECLARE_DYNCREATE(CZylVandData)

 public:
  CZylVandData();
  ~CZylVandData() override;

  // Adds the securities of a code table; returns how many.  A line that isn't "<market><number> <name>"
  // with a two-letter market, six digits and a name that fits the record is skipped with its reason noted.
  int LoadCodeTable(const std::filesystem::path& file);
  // The same from the text (UTF-8).
  int LoadCodeText(std::string_view utf8);
  // market: two letters, any case; number: six digits; name: GBK.  False when one doesn't fit.
  bool AddSecurity(std::string_view market, std::string_view number, std::string_view name, int kind = 0);
  // Adds the quotes of a back-office fixture file, or of its text (UTF-8); returns how many.  Only the quote
  // lines are kept; a line that can't be read is noted and skipped.
  int LoadQuotes(const std::filesystem::path& backOffice);
  int LoadQuoteText(std::string_view utf8);
  // Starts the tape of a tick fixture file, or of its text (UTF-8), now; returns how many ticks it holds.
  int LoadTicks(const std::filesystem::path& file);
  int LoadTickText(std::string_view utf8);
  // Replaces the pairs table by the file's, or its text's (UTF-8); returns how many pairs it holds.  Its
  // delayed pairs are due from now on the platform clock.
  int LoadPairs(const std::filesystem::path& file);
  int LoadPairText(std::string_view utf8);
  // Adds the lines of a quotes table file, or of its text (UTF-8), their delays from now; returns how many.
  // A line due now becomes the stock's quote at once.
  int LoadPairQuotes(const std::filesystem::path& file);
  int LoadPairQuoteText(std::string_view utf8);
  // The stock's bid and ask (1/10000) become these now and its subscribers are told, on this thread.  False
  // for a stock the quote table lacks or prices out of order.
  bool PushTick(std::string_view stock, std::int64_t bid, std::int64_t ask);
  // How many subscriptions are open.
  int OpenSubscriptions();

 protected:
  LONG AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
  std::vector<std::uint8_t> RecordOfCall(int code, WPARAM wParam, LPARAM lParam, const char* buffer) override;

 private:
  LONG QuotesServed();
  LONG Pairs(WPARAM count, LPARAM rate, char** out);
  LONG MarketAnswer(int code, LPCSTR market);
  // The quotes table's due quote of the stock ("HK00939"), if it has one.
  std::optional<PairQuote> DuePairQuote(const std::string& stock);
  static LONG FillPairQuote(const std::string& stock, const PairQuote& quote, char* buffer);
  LONG SecurityName(LPCSTR number, LPCSTR market, char* buffer, int length);
  LONG CategoryRows(char* block, char* buffer, int length);
  LONG Quote(LPCSTR code, LPCSTR market, char* buffer, int length);
  LONG SlotRecords(WPARAM slot, char** out);
  LONG Subscribe(HWND window, LPARAM previous, const char* record);
  // Ends the handle's single subscription, or, with an identifier (length bytes, 16 needed), its many.
  LONG Unsubscribe(LPARAM handle, const char* identifier, int length);
  LONG QuoteByKey(WPARAM key, char* buffer, int length);
  LONG SubscribeMany(const ZylSubscribeEntry* entries, LPARAM count, const char* block);
  // The name and stocks ("SH600000") of the category the block's key names; nullopt when the index knows none.
  std::optional<std::pair<std::string, std::vector<std::string>>> CategoryOfBlock(const char* block) const;

  class TickPump;
  using Identifier = std::array<char, sizeof(ZylSubscriptionBlock)>;
  struct Subscription {
    HWND window = nullptr;  // pushed to; none for an identifier that names no window
    std::string stock;
    bool quoteDue = true;  // the whole quote is still to be pushed
    std::optional<Identifier> identifier;  // made by 0xF666F401 under it, and ended only with it
  };
  // Applies the ticks now due to the quote table; the push each changed stock gets.
  std::vector<std::pair<std::string, UINT>> ApplyDueTicks();
  // The quote table's change by one tick; the push it makes, 0 for none.
  UINT ApplyTick(const std::string& stock, std::int64_t bid, std::int64_t ask);
  // Sends the due pushes and sets the pump's timer for the next tick.
  void DeliverPushes();
  void Push(const std::vector<std::pair<std::string, UINT>>& changes);
  // Makes the pump on this thread when there is none, and sets its timer.
  void StartPump();
  void ArmPump();

  // A stock of the quote table; prices in 1/10000 of the currency unit.
  struct FixtureQuote {
    char board = 0;
    std::int64_t bid = 0;
    std::int64_t ask = 0;
    std::string name;  // GBK
  };

  struct Security {
    std::string name;  // GBK
    int kind = 0;
  };

  std::mutex m_mutex;  // the tables are read on any thread that asks
  std::map<std::string, Security, std::less<>> m_securities;  // "SH600000" -> name and kind
  // The records handed out per slot, made when first asked after the code table changed.
  std::map<WPARAM, std::vector<ZylSecurityRecord>> m_slotRecords;
  std::map<std::string, FixtureQuote, std::less<>> m_quotes;  // by stock code
  std::unique_ptr<tradesvc::TickTape> m_tape;
  std::map<LONG, Subscription> m_subscriptions;  // by handle
  LONG m_nextHandle = 1;
  PairTable m_pairTable;
  std::uint64_t m_pairsLoadedMs = 0;
  // The quotes table's lines by stock, in order of the time they are due from (platform clock).
  std::map<std::string, std::vector<TimedQuote>, std::less<>> m_pairQuotes;
  std::unique_ptr<TickPump> m_pump;  // made by the first subscription, on its thread
};

}  // namespace vandcore
