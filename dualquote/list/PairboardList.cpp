/*
 * Shows the pairs as a sortable list fed by the market-data module. LoadPairs takes the pair
 * records, Rebuild turns them into m_rows, and Subscribe asks for their quotes. While the list is
 * shown, the refresh timer has SortRows refill m_entries, and painting goes from a display line
 * through m_entries to a row and fetches its quotes again. m_mode, set in Rebuild, decides how the
 * H side is named in subscriptions, quotes, charts and own-stock commands. The settings are
 * registered with the base by address, and column changes made in the base are copied back into
 * them before saving.
 */
#include "list/PairboardList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/menu.h"
#include "win/rpc.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylSortIndex.h"

using namespace pairboard;

IMPLEMENT_DYNCREATE(CPairboardList, CZylSelectList)

BEGIN_MESSAGE_MAP(CPairboardList, CZylSelectList)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr char kTitlePrefix[] = "港币/人民币=";
constexpr char kSettingsNotSavedText[] = "对照列表的设置保存失败。";
constexpr DWORD kListStyle = 0x8013;
constexpr int kRowSize = sizeof(PairRow);
constexpr char kChartModule[] = "ZylVandChart";
constexpr int kChartCode = 0x70002201;
constexpr char kHMarket[] = "HK";
constexpr char kAMarketOfH[] = "SH";
// A double-click above this many pixels from the list's top is on the title or header.
constexpr int kDoubleClickTop = 45;
// Double-clicks are matched by title, so these must equal the titles in DefaultHead byte for byte,
// leading space included.
constexpr char kACodeTitle[] = " A股代码";
constexpr char kHCodeTitle[] = " H股代码";
constexpr char kIndexModule[] = "ZylVandIndex";
constexpr int kIndexFillMenu = 0x60000008;
constexpr char kNamePrefix[] = "将";
constexpr char kAItemSuffix[] = "A股加入自选股";
constexpr char kHItemSuffix[] = "H股加入自选股";
// The right-click menu treats these columns as the H side; the rest, the premium columns among
// them, count as the A side.
constexpr const char* kHTitles[] = {" H股代码", " H股价格", " H股涨幅", " H股成交量"};

// What the analysis module takes with an own-stock command: the request record and three stock items, the
// first filled.
struct OwnStockRequest {
  std::int32_t one = 1;
  std::int32_t zero = 0;
  char user[8] = "SYSTEM";
  std::int32_t kind = 0x2000000;
  std::int32_t a = 7;
  std::int32_t b = 7;
  std::int32_t c = 16;
};
static_assert(sizeof(OwnStockRequest) == 32);

struct OwnStockItem {
  char market[8];
  char code[64];
  char name[48];
};
static_assert(sizeof(OwnStockItem) == 120);
static_assert(offsetof(OwnStockItem, code) == 8 && offsetof(OwnStockItem, name) == 72);

struct KeyBinding {
  UINT key;
  UINT flags;
  UINT command;
  const char* text;
};

// The first value is a Windows virtual-key code, such as 0x26 for Up and 0x0D for Enter. A key may
// appear twice with different flags, for two commands.
constexpr KeyBinding kKeys[] = {
    {0x26, 0x8000, 32100, "上一个品种"},   {0x26, 0x8002, 32101, "整页上滚一行"}, {0x28, 0x8000, 32108, "下一个品种"},
    {0x28, 0x8002, 32109, "整页下滚一行"}, {0x21, 0x8000, 32132, "向上翻一页"},   {0x22, 0x8000, 32140, "向下翻一页"},
    {0x24, 0x8000, 32148, "到行情表头"},   {0x23, 0x8000, 32156, "到行情表未"},   {0x25, 0x8000, 32116, "向左滚动一列"},
    {0x25, 0x8002, 32117, "向左滚动一页"}, {0x27, 0x8000, 32124, "向右滚动一列"}, {0x27, 0x8002, 32125, "向右滚动一页"},
    {0x20, 0x8000, 32188, "选择类型"},     {0x0D, 0x8000, 32180, "确认"},         {0x7A, 0x8000, 32340, "选择类型"},
    {0xE5, 0x8001, 32199, "前进"},         {0x08, 0x8000, 32196, "上一步"},       {0x1B, 0x8000, 32212, "退出"},
    {0x2D, 0x8002, 32165, "加入自选"},
};

// "H" and the H code: how the H side is named in the A market (mode 0).
std::string HCodeInA(const PairRow& row) { return "H" + std::string(CodeOf(RowH(row))); }

// Copies up to the NUL or the end of the source field, whichever comes first, and adds no NUL of
// its own; the target must be zeroed beforehand.
void CopySide(char* to, std::size_t room, const char* from, std::size_t fromSize) {
  std::memcpy(to, from, std::min(room, ::strnlen(from, fromSize)));
}

}  // namespace

CPairboardList::CPairboardList() = default;

CPairboardList::~CPairboardList() { FreeRecords(); }

// Takes an index into m_rows, not a display line, which goes through RowAtLine first. Null means
// no such row.
const PairRow* CPairboardList::GetRow(int row) const {
  return row >= 0 && row < m_rowCount ? &m_rows[row] : nullptr;
}

int CPairboardList::RowAtLine(int line) const {
  return line >= 0 && line < m_rowCount ? m_entries[line].row : -1;
}

// The user can reorder columns, so a display position says nothing about its content; settings,
// sorting and formatting all work on the id returned here, or -1.
int CPairboardList::ColumnIdAt(int col) const {
  const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
  return head && head->bColumn < kPairColumnCount ? head->bColumn : -1;
}

// ---- Creation and end -------------------------------------------------------------------------------------

int CPairboardList::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterKeys();
  m_cache.assign(kCacheRows, PairCellCache{});
  // Read before the calls below, which hand the settings to the base.
  SetupSettings();
  SetListStyle(kListStyle);
  EnableSort(TRUE);
  SetListSet(m_settings.fonts, m_settings.colors, m_settings.options);
  SetZylScrollColorSet(m_settings.scrollColors);
  // Needed by LoadPairs and Subscribe below. When it is null there are no pairs to load and the
  // list stays empty.
  m_data = CZylDataChannelCtrl::GetResourceClass(kMarketDataName);
  SetHeadDef(m_settings.heads, kPairColumnCount, kRowSize);
  LoadPairs();
  Subscribe();
  SetTimer(kRefreshTimer, kRefreshMs);
  SetTimer(kReloadTimer, kReloadMs);
  return 0;
}

void CPairboardList::OnDestroy() {
  // The timers stop first, so that no reload fetches records again after they are freed.
  KillTimer(kRefreshTimer);
  KillTimer(kReloadTimer);
  Unsubscribe();
  FreeRecords();
  m_cache.clear();
  CZylSelectList::OnDestroy();
}

void CPairboardList::RegisterKeys() {
  for (const KeyBinding& k : kKeys) RegisterAccelerator(k.key, k.flags, k.command, 0, 0, "", k.text, 0);
}

void CPairboardList::SetupSettings() {
  // Registering comes before reading, because the read fills the registered members.
  m_settings.Register(*this);
  ReadUserSettings();
}

void CPairboardList::ReadUserSettings() {
  m_settings = pairboard::PairSettings();  // the registered items keep their places
  const std::string folder = GetUserDocumentPath();
  SetSaveDataFileName(folder.empty() ? "" : (folder + "\\" + kSettingsFileName).c_str(), "设置文件");
  if (!folder.empty()) ReadRegistSaveData();
  m_settings.Repair();
}

void CPairboardList::TakeUserSettings() {
  ReadUserSettings();
  ShowSettings();
}

void CPairboardList::ForgetUserSettings() {
  m_settings = pairboard::PairSettings();
  SetSaveDataFileName("", "设置文件");
  ShowSettings();
}

void CPairboardList::ShowSettings() {
  if (!GetSafeHwnd()) return;
  SetListSet(m_settings.fonts, m_settings.colors, m_settings.options);
  SetZylScrollColorSet(m_settings.scrollColors);
  SetHeadDef(m_settings.heads, kPairColumnCount, kRowSize);
  Invalidate(FALSE);
}

void CPairboardList::FreeRecords() {
  // The list owns the buffer the module returned for kCodePairs. Clearing the pointer makes a
  // second call harmless.
  std::free(m_records);
  m_records = nullptr;
}

LONG CPairboardList::AskData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length) {
  // Without the module the answer is 0, which DecideMode reads as mode 0.
  return m_data ? m_data->ResourceData(code, wParam, lParam, buffer, length, nullptr) : 0;
}

bool CPairboardList::Shown() const { return GetSafeHwnd() && IsWindowVisible(); }

// ---- Pairs and subscription -------------------------------------------------------------------------------

void CPairboardList::LoadPairs() {
  FreeRecords();
  std::int32_t count = 0;
  float rate = 1.0f;
  if (m_data) {
    char* records = nullptr;
    m_data->ResourceData(kCodePairs, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(&rate), nullptr, 0,
                         &records);
    m_records = reinterpret_cast<PairRecord*>(records);
    // Rebuild reads count records, so a count without a buffer must not reach it.
    if (!m_records) count = 0;
  }
  m_rate = rate;
  // The rows are rebuilt when the count differs from the last one built; 0 leaves the rows as they
  // are. The rate is taken either way.
  if (count > 0 && count != m_pairCount) Rebuild(m_records, count);
  UpdateTitle();
}

void CPairboardList::Rebuild(const PairRecord* records, int count) {
  // Capacity grows and does not shrink: 500 pairs give 510, and later counts up to 510 keep it.
  if (count > m_capacity) m_capacity = count + 10;
  // Zero-filling matters: CopySide adds no NUL, and a leftover byte would lengthen a code or name.
  m_rows.assign(m_capacity, PairRow{});
  m_entries.assign(m_capacity + 1, PairSortEntry{});
  m_mode = DecideMode() ? 1 : 0;
  const bool shAOnly = m_mode == 0 && AskData(kCodeMarketState, reinterpret_cast<WPARAM>("SH"), 0) == 2;
  int made = 0;
  for (int i = 0; i < count; ++i) {
    const PairRecord& record = records[i];
    // In mode 0 a row needs both the state 2 for SH and an A code in SH, so with another state the
    // list comes out empty. Mode 1 takes all the pairs.
    if (m_mode == 0 && !(shAOnly && std::strncmp(record.a, "SH", 2) == 0)) continue;
    PairRow& row = m_rows[made];
    CopySide(row.a, sizeof row.a, record.a, sizeof record.a);
    CopySide(row.h, sizeof row.h, record.h, sizeof record.h);
    // Room is 18 + 32 - 1 = 49 bytes, so a full 30-byte name fits by running on into the slots,
    // with a zero byte left after it.
    CopySide(row.name, sizeof row.name + sizeof row.slots - 1, record.name, sizeof record.name);
    m_entries[made].row = made;
    ++made;
  }
  m_rowCount = made;
  SetListData(m_rows.data(), m_rowCount);
  // The module's count, not the rows made: if 300 of 500 pairs pass the filter, the next LoadPairs
  // still has to compare 500 with 500.
  m_pairCount = count;
}

bool CPairboardList::DecideMode() {
  const LONG hk = AskData(kCodeMarketMeasure, reinterpret_cast<WPARAM>("HK"), 0);
  const LONG sh = AskData(kCodeMarketMeasure, reinterpret_cast<WPARAM>("SH"), 0);
  // Mode 1 needs equal and positive answers: 3 and 3 give it, while 0 and 0, or no module, give
  // mode 0.
  return hk > 0 && hk == sh;
}

void CPairboardList::UpdateTitle() {
  char title[64];
  // The title shows the rate for 100 HKD: 0.8123 reads as 81.23.
  std::snprintf(title, sizeof title, "%s%.2f", kTitlePrefix, static_cast<double>(m_rate) * 100);
  SetListTitle(title);
}

// The identifier is fresh for each run of subscriptions and kept through it, so that a new request replaces
// the list's earlier ones and the end names the list's own.
void CPairboardList::Subscribe() {
  if (m_rowCount <= 0 || !m_data) return;
  if (m_subscriptions < 0) UuidCreate(&m_subscriptionId);
  // The H sides fill the first half and the A sides the second: with 500 rows, row 3 uses items 3
  // and 503.
  std::vector<SubscriptionItem> items(2 * m_rowCount, SubscriptionItem{});
  for (int i = 0; i < m_rowCount; ++i) {
    const PairRow& row = m_rows[i];
    // In mode 0 the H side goes under the A side's market: HK00005 beside an SH code becomes
    // H00005 in SH. FetchQuotes names it the same way, so that it asks for what was subscribed.
    const std::string hCode = m_mode == 1 ? std::string(CodeOf(RowH(row))) : HCodeInA(row);
    const std::string_view hMarket = m_mode == 1 ? MarketOf(RowH(row)) : MarketOf(RowA(row));
    const std::string_view aCode = CodeOf(RowA(row)), aMarket = MarketOf(RowA(row));
    SubscriptionItem& h = items[i];
    SubscriptionItem& a = items[m_rowCount + i];
    // Seven bytes at most, which leaves the item's last code byte as the NUL; the market fills its
    // two bytes without one.
    std::memcpy(h.code, hCode.data(), std::min(hCode.size(), sizeof h.code - 1));
    std::memcpy(h.market, hMarket.data(), hMarket.size());
    std::memcpy(a.code, aCode.data(), std::min(aCode.size(), sizeof a.code - 1));
    std::memcpy(a.market, aMarket.data(), aMarket.size());
  }
  m_data->ResourceData(kCodeSubscribe, reinterpret_cast<WPARAM>(items.data()), 2 * m_rowCount,
                       reinterpret_cast<char*>(&m_subscriptionId), sizeof m_subscriptionId, nullptr);
  // Counts the requests of this run from 0, as -1 stands for no run; Unsubscribe passes the count
  // on.
  ++m_subscriptions;
}

void CPairboardList::Unsubscribe() {
  if (m_subscriptions < 0) return;
  AskData(kCodeUnsubscribe, 0, m_subscriptions, reinterpret_cast<char*>(&m_subscriptionId), sizeof m_subscriptionId);
  // Makes the next Subscribe draw a new identifier, and a second Unsubscribe do nothing.
  m_subscriptions = -1;
}

// ---- Quotes and sorting -----------------------------------------------------------------------------------

void CPairboardList::FetchQuotes(const PairRow& row, PairQuote& a, PairQuote& h) {
  char record[kQuoteSize];
  const std::string hCode = m_mode == 1 ? std::string(CodeOf(RowH(row))) : HCodeInA(row);
  const std::string hMarket(m_mode == 1 ? MarketOf(RowH(row)) : MarketOf(RowA(row)));
  std::memset(record, 0, sizeof record);
  AskData(kCodeQuote, reinterpret_cast<WPARAM>(hCode.c_str()), reinterpret_cast<LPARAM>(hMarket.c_str()), record,
          sizeof record);
  h = PairQuote::Read(record);
  const std::string aCode(CodeOf(RowA(row))), aMarket(MarketOf(RowA(row)));
  // Cleared again, or an unanswered request would leave the H quote in place to be read as the A
  // quote.
  std::memset(record, 0, sizeof record);
  AskData(kCodeQuote, reinterpret_cast<WPARAM>(aCode.c_str()), reinterpret_cast<LPARAM>(aMarket.c_str()), record,
          sizeof record);
  a = PairQuote::Read(record);
}

void CPairboardList::SortRows() {
  if (!m_data) return;
  PairSettings& s = m_settings;
  if (s.sortColumn < 0) s.sortColumn = 0;
  for (int i = 0; i < m_rowCount; ++i) {
    PairQuote a, h;
    FetchQuotes(m_rows[i], a, h);
    PairSortEntry& entry = m_entries[i];
    entry = PairSortEntry{};
    // Each pass starts again from the row order, so direction 0 brings the list back to the order
    // of loading.
    entry.row = i;
    if (s.sortColumn == kColName) {
      const std::string_view name = ShownName(m_rows[i], h);
      // The key is shorter than its 40 bytes in either case, so the zeros behind it end the text.
      const std::size_t room = h.name[0] ? 17 : 32;
      std::memcpy(entry.nameKey, name.data(), std::min({name.size(), room, sizeof entry.nameKey - 1}));
    } else {
      entry.key = SortKey(s.sortColumn, i, a, h);
    }
  }
  if (m_rowCount < 2 || s.sortDirection == 0) return;
  const int order = s.sortDirection == -1 ? CZylSortIndex::kAscending : CZylSortIndex::kDescending;
  if (s.sortColumn == kColName)
    CZylSortIndex::Sort(m_entries.data(), offsetof(PairSortEntry, nameKey), sizeof(PairSortEntry::nameKey),
                        m_rowCount, sizeof(PairSortEntry), CZylSortIndex::kKeyText, order);
  else
    CZylSortIndex::Sort(m_entries.data(), 0, sizeof(std::int64_t), m_rowCount, sizeof(PairSortEntry),
                        CZylSortIndex::kKeyInt64, order);
}

void CPairboardList::OnTimer(UINT_PTR id) {
  if (id == kRefreshTimer) {
    // A hidden list skips the quote requests, but its cells go on ageing.
    if (Shown()) {
      SortRows();
      Invalidate(FALSE);
    }
    AgeCells();
  } else if (id == kReloadTimer) {
    LoadPairs();
  }
}

// Counts refreshes since a cell's colour was last chosen. Stopping at kSettledAge keeps the
// counter bounded, and TextColor asks for no more than that value.
void CPairboardList::AgeCells() {
  const int rows = std::min(m_rowCount, static_cast<int>(m_cache.size()));
  for (int r = 0; r < rows; ++r)
    for (std::int32_t& age : m_cache[r].age)
      if (age < kSettledAge) ++age;
}

// ---- Cells ------------------------------------------------------------------------------------------------

int CPairboardList::OnGetListItemInfo(int col, int line, int, char* text, COLORREF* textColor,
                                      COLORREF* background1, COLORREF* background2, int* icon,
                                      COLORREF* iconColor) {
  // Blank text for cells where FormatCell writes nothing.
  std::snprintf(text, kZylListCellTextSize, "   ");
  int state = kStateUnchanged;
  const int column = ColumnIdAt(col);
  if (col < 0 || column < 0 || line < 0 || line >= m_rowCount || !m_data) return kZylListCellDrawn;
  const PairRow& row = m_rows[m_entries[line].row];
  PairQuote a, h;
  FetchQuotes(row, a, h);
  const PairCell cell = FormatCell(column, line, row, a, h, m_rate, text, kZylListCellTextSize);
  const PairColumnColors& colors = m_settings.columns[column];
  if (column == kColAPrice || column == kColHPrice) {
    const char direction = (column == kColAPrice ? a : h).direction;
    *icon = direction == 'u' ? kZylListIconRising : (direction == 'd' ? kZylListIconFalling : kZylListIconLevel);
    if (direction == 'u') *iconColor = colors.foreground[kStateRising];
    if (direction == 'd') *iconColor = colors.foreground[kStateFalling];
  }
  // The cache belongs to the display line, not the stock: when sorting brings another row to this
  // line, the cells whose text differs count as changed.
  PairCellCache* cache = line < static_cast<int>(m_cache.size()) ? &m_cache[line] : nullptr;
  // TakeChange stores the new text as it compares, so it must come last. A cell with nothing to
  // compare keeps its cached text, and a volume that returns unchanged is not marked.
  if (cache && cell.compared && TakeChange(*cache, column, line, row, text)) state = kStateChanged;
  if (!colors.autoBackground[state]) {
    *background1 = colors.background1[state];
    *background2 = colors.background2[state];
  }
  *textColor = cache ? TextColor(*cache, column, state, cell) : colors.foreground[state];
  // Removed before it is set, so that an earlier highlight does not carry over to an unchanged
  // cell.
  const int drawFlags = GetCellDrawFlags() & ~kZylListCellHighlight;
  SetCellDrawFlags(state == kStateChanged ? drawFlags | kZylListCellHighlight : drawFlags);
  return column == kColName ? kZylListCellOwnerDrawn : kZylListCellDrawn;
}

bool CPairboardList::TakeChange(PairCellCache& cache, int column, int line, const PairRow& row, const char* text) {
  auto take = [](char* field, std::size_t size, std::string_view now) {
    // Cut to what the cache can hold before comparing; otherwise a longer text would differ from
    // its stored copy at every paint.
    const std::size_t n = std::min(now.size(), size - 1);
    if (::strnlen(field, size) == n && std::memcmp(field, now.data(), n) == 0) return false;
    std::memset(field, 0, size);
    std::memcpy(field, now.data(), n);
    return true;
  };
  switch (column) {
    case kColNumber:
      if (cache.number == line + 1) return false;
      cache.number = line + 1;
      return true;
    case kColACode: return take(cache.a, sizeof cache.a, RowA(row));
    case kColHCode: return take(cache.h, sizeof cache.h, RowH(row));
    case kColName: return take(cache.name, sizeof cache.name, text);
    // The number columns 4 to 11 map to values 0 to 7.
    default: return take(cache.values[column - kColAPrice], sizeof cache.values[0], text);
  }
}

COLORREF CPairboardList::TextColor(PairCellCache& cache, int column, int state, const PairCell& cell) {
  const PairColumnColors& colors = m_settings.columns[column];
  if (column == kColNumber) return colors.foreground[state];
  // A changed cell takes the changed colour and age 0. Paints in between reuse the stored colour
  // until AgeCells has brought the age to kSettledAge; then the colour of the value replaces it
  // and the count restarts.
  if (state == kStateChanged || cache.age[column] >= kSettledAge) {
    const int shown = state == kStateChanged ? kStateChanged : cell.valueState;
    cache.age[column] = 0;
    cache.color[column] = colors.foreground[shown];
  }
  return cache.color[column];
}

// ---- Commands ---------------------------------------------------------------------------------------------

int CPairboardList::OnZylProcessor(int code, LPARAM value) {
  switch (code) {
    case kCodeProperties: ActivePropertyPage(this, 1, 0); return 1;
    case kCodeEnter: return 1;
    case kCodeActivated:
      // Pairs first, because Subscribe builds its items from the rows.
      LoadPairs();
      Subscribe();
      return 1;
    case kCodeReloadIfShown:
      if (Shown()) {
        LoadPairs();
        Subscribe();
      }
      return 1;
    case kCodeDropSubscription: Unsubscribe(); return 1;
    default: break;
  }
  if (code >= kOwnStockFirst && code <= kOwnStockLast) return ForwardOwnStock(code);
  // Save codes still go on to the base after SaveNow has run.
  if (code >= kSaveFirst && code <= kSaveLast) SaveNow();
  return CZylSelectList::OnZylProcessor(code, value);
}

BOOL CPairboardList::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    // m_currentRow is the row the right-click chose, not its line, so it stays the same stock when
    // a sort reorders the lines.
    case kCmdChartA: ChartA(m_currentRow); return TRUE;
    case kCmdChartH: ChartH(m_currentRow); return TRUE;
    case kCmdCopy: CopyDataToClipboard(0, m_rowCount - 1); return TRUE;
    case kCodeProperties: ActivePropertyPage(this, 1, 0); return TRUE;
    default: return CZylSelectList::OnCommand(wParam, lParam);
  }
}

void CPairboardList::OpenChart(const std::string& code, const char* market) {
  GetResourceData(kChartModule, kChartCode, reinterpret_cast<WPARAM>(code.c_str()), reinterpret_cast<LPARAM>(market),
                  nullptr, 0, nullptr);
}

void CPairboardList::ChartA(int row) {
  const PairRow* r = GetRow(row);
  if (r) OpenChart(std::string(CodeOf(RowA(*r))), std::string(MarketOf(RowA(*r))).c_str());
}

void CPairboardList::ChartH(int row) {
  const PairRow* r = GetRow(row);
  if (!r) return;
  // In mode 0 Rebuild kept SH rows alone, so the fixed SH agrees with the row's own market.
  if (m_mode == 1)
    OpenChart(std::string(CodeOf(RowH(*r))), kHMarket);
  else
    OpenChart(HCodeInA(*r), kAMarketOfH);
}

const char* CPairboardList::TitleOf(int column) const {
  for (const ZylLISTCTRL_HEAD& head : m_settings.heads)
    if (head.bColumn == column) return head.szTitle;
  return "";
}

void CPairboardList::OnLButtonDblClk(UINT, CPoint point) {
  if (point.y < kDoubleClickTop) return;
  const PairRow* row = GetRow(RowAtLine(LineAt(point)));
  const int column = ColumnIdAt(DisplayColumnAt(point.x));
  if (!row || column < 0) return;
  if (std::strcmp(TitleOf(column), kACodeTitle) == 0) ChartA(RowAtLine(LineAt(point)));
  if (std::strcmp(TitleOf(column), kHCodeTitle) != 0) return;
  // The H side in the row's own A market (mode 0).
  if (m_mode == 1)
    OpenChart(std::string(CodeOf(RowH(*row))), kHMarket);
  else
    OpenChart(HCodeInA(*row), std::string(MarketOf(RowA(*row))).c_str());
}

// ---- Context menu and own stocks --------------------------------------------------------------------------

void CPairboardList::OnRButtonDown(UINT, CPoint point) {
  if (m_rowCount <= 0) return;
  const int line = LineAt(point);
  // A click that hits no row keeps the row chosen before, and the menu then works on that one.
  if (RowAtLine(line) >= 0) {
    m_currentRow = RowAtLine(line);
    SetCursorLine(line, -1, TRUE);
  }
  if (!GetListRect().PtInRect(point)) return;
  const int col = DisplayColumnAt(point.x);
  if (col < 0 || col >= kPairColumnCount) return;
  ShowContextMenu(ColumnIdAt(col), point);
}

void CPairboardList::ShowContextMenu(int column, CPoint point) {
  CMenu aMenu, hMenu, menu;
  aMenu.CreatePopupMenu();
  hMenu.CreatePopupMenu();
  GetResourceData(kIndexModule, kIndexFillMenu, reinterpret_cast<WPARAM>(&aMenu), 1, nullptr, 0, nullptr);
  GetResourceData(kIndexModule, kIndexFillMenu, reinterpret_cast<WPARAM>(&hMenu), 1, nullptr, 1, nullptr);
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kCmdChartA, "转到A股走势图");
  menu.AppendMenu(MF_STRING, kCmdChartH, "转到H股走势图");
  if (const PairRow* row = GetRow(m_currentRow)) {
    // Kept in a member, because ForwardOwnStock needs the side after the menu has returned its
    // command.
    m_hSide = false;
    for (const char* title : kHTitles) m_hSide = m_hSide || std::strcmp(TitleOf(column), title) == 0;
    const std::string name(RowName(*row));
    const std::string text = std::string(kNamePrefix) + "[" + name + "]" + (m_hSide ? kHItemSuffix : kAItemSuffix);
    CMenu& own = m_hSide ? hMenu : aMenu;
    // Detach passes the handle to menu, whose DestroyMenu also destroys its submenus; the wrapper
    // is left empty, so the handle is not destroyed twice.
    menu.AppendMenu(MF_POPUP | MF_ENABLED, reinterpret_cast<UINT_PTR>(own.Detach()), text.c_str());
  }
  menu.AppendMenu(MF_STRING, kCmdCopy, "复制到剪贴板(&C)");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kCodeProperties, "属性(&R)");
  ClientToScreen(&point);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
  menu.DestroyMenu();
  aMenu.DestroyMenu();
  hMenu.DestroyMenu();
}

LONG CPairboardList::ForwardOwnStock(int command) {
  OwnStockRequest request;
  OwnStockItem items[3] = {};
  if (const PairRow* row = GetRow(m_currentRow)) {
    // The H side is named as in Subscribe: with its own market in mode 1, as H and the code in the
    // A market in mode 0.
    const std::string market(m_hSide && m_mode == 1 ? MarketOf(RowH(*row)) : MarketOf(RowA(*row)));
    const std::string code = !m_hSide ? std::string(CodeOf(RowA(*row)))
                                      : (m_mode == 1 ? std::string(CodeOf(RowH(*row))) : HCodeInA(*row));
    const std::string_view name = RowName(*row);
    std::memcpy(items[0].market, market.data(), std::min(market.size(), sizeof items[0].market - 1));
    std::memcpy(items[0].code, code.data(), std::min(code.size(), sizeof items[0].code - 1));
    std::memcpy(items[0].name, name.data(), std::min(name.size(), sizeof items[0].name - 1));
  }
  return GetResourceData(kIndexModule, command, reinterpret_cast<WPARAM>(items), 1, reinterpret_cast<char*>(&request),
                         0, nullptr);
}

// ---- Header -----------------------------------------------------------------------------------------------

int CPairboardList::OnSetListHeadSort(int col) {
  const int column = ColumnIdAt(col);
  if (column >= 0 && col < kPairColumnCount) {
    PairSettings& s = m_settings;
    // Clicks cycle 0, 1, -1, 0. The direction carries over between columns: after largest first on
    // one, a click on another gives smallest first there.
    s.sortDirection = s.sortDirection + 1 > 1 ? -1 : s.sortDirection + 1;
    s.sortColumn = column;
    SortRows();
    Invalidate(FALSE);
    SetDocumentModify(TRUE);
  }
  return 1;
}

int CPairboardList::OnGetListHeadColumeInfo(int col, char* text, int* width, int* kind, int* sortMark) {
  const int column = ColumnIdAt(col);
  if (col >= kPairColumnCount || column < 0) return -1;
  const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
  if (head->bReserved4) return CZylSelectList::OnGetListHeadColumeInfo(col, text, width, kind, sortMark);
  std::snprintf(text, kZylListHeadTextSize, "%s", head->szTitle);
  *width = head->nWidth;
  *kind = 6;
  *sortMark = column == m_settings.sortColumn ? m_settings.sortDirection : 0;
  return static_cast<int>(std::strlen(text));
}

int CPairboardList::OnSetListHeadColumeWidth(int col, int width) {
  if (col < 0 || col >= kPairColumnCount || ColumnIdAt(col) < 0) return 1;
  SetDocumentModify(TRUE);
  CZylSelectList::OnSetListHeadColumeWidth(col, width);
  // The base holds the new width; copying it back lets a save and the next SetHeadDef keep it.
  TakeHeadsFromBase();
  return 1;
}

int CPairboardList::OnSetListColWidthToMaxItemWidth(int col) {
  if (col < 0 || col >= kPairColumnCount || ColumnIdAt(col) < 0) return -1;
  SetDocumentModify(TRUE);
  const int width = CZylSelectList::OnSetListColWidthToMaxItemWidth(col);
  TakeHeadsFromBase();
  return width;
}

int CPairboardList::OnAdjustHeadOrder(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= kPairColumnCount || to >= kPairColumnCount) return 1;
  // Widths changed in the base are taken over first, or SetHeadDef below would undo them. The two
  // columns then trade places; those between them do not shift.
  TakeHeadsFromBase();
  std::swap(m_settings.heads[from], m_settings.heads[to]);
  SetHeadDef(m_settings.heads, kPairColumnCount, kRowSize);
  Invalidate(FALSE);
  return 1;
}

void CPairboardList::TakeHeadsFromBase() {
  // Read by display position, so m_settings.heads ends up in display order.
  for (int col = 0; col < kPairColumnCount; ++col)
    if (const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col))) m_settings.heads[col] = *head;
}

// ---- Settings ---------------------------------------------------------------------------------------------

namespace {

constexpr int kPage = 0;
enum PropertyGroup { kGroupList, kGroupSpecial, kGroupColours, kGroupScrollBar };
constexpr int kLanguageGroup = 7;
constexpr int kLanguageKey = 18979;
constexpr char kPageName[] = "A+H行情";
// In the order of PairCellState, which indexes it.
constexpr const char* kStateTexts[kPairStateCount] = {"上涨", "下跌", "持平", "变化"};

}  // namespace

int CPairboardList::OnSetPropertyInfo() {
  // Clears what an earlier call set up, so the pages are not doubled. The page items below point
  // straight into m_settings, so that struct must stay in place while the pages are in use.
  DeleteAllPropertyPages();
  RegisterPropertyLanguageKeyID(kLanguageGroup, kLanguageKey, kPageName);
  PairSettings& s = m_settings;
  SetPropertyData(kPage, kPageName, -1, -1, -1);
  SetPropertyData(kPage, "列表区", kGroupList, -1, -1);
  SetPropertyData(kPage, "列表", kGroupList, 0, -1);
  CZylResourceTemplate::SetPropertyInfo(this, kPage, kGroupList, 1, &s.fonts, &s.colors, &s.options,
                                        CZylResourceTemplate::kListFonts | CZylResourceTemplate::kListColors |
                                            CZylResourceTemplate::kListOptions);
  SetPropertyData(kPage, "特别说明", kGroupSpecial, -1, -1);
  SetPropertyData(kPage, "前景", kGroupSpecial, 0, -1, kZylPropColor, 0, &s.specialNote, nullptr, nullptr);
  SetPropertyData(kPage, "报价颜色", kGroupColours, -1, -1);
  const ZylPROPERTY_COLSPLITRATE split = {{0.2F, 0.15F, 0.15F, 0.15F, 0.15F, 0.15F}};
  SetPropertyListColSplit(kPage, kGroupColours, &split);
  SetPropertyData(kPage, "项目", kGroupColours, 0, -1);
  const char* headings[] = {"状态", "前景", "自动背景", "背景①", "背景②"};
  for (int c = 0; c < 5; ++c) SetPropertyData(kPage, headings[c], kGroupColours, 0, c);
  // Row 0 holds the headings. The four text columns then take 2 rows each and the eight number
  // columns 4 each, which makes 40 rows.
  int row = 1;
  for (int col = 0; col < kPairColumnCount; ++col)
    if (ColumnIdAt(col) >= 0) row = AddColourRows(ColumnIdAt(col), row);
  SetPropertyData(kPage, "滚动条", kGroupScrollBar, -1, -1);
  CZylResourceTemplate::SetPropertyInfo(this, kPage, kGroupScrollBar, 0, &s.scrollColors);
  return 1;
}

int CPairboardList::AddColourRows(int column, int row) {
  PairColumnColors& c = m_settings.columns[column];
  const bool numbers = column >= kColAPrice;
  // Text columns have no rise or fall, so they start at unchanged, which they label with dashes.
  for (int state = numbers ? kStateRising : kStateUnchanged; state < kPairStateCount; ++state, ++row) {
    const char* stateText = !numbers && state == kStateUnchanged ? "----" : kStateTexts[state];
    SetPropertyData(kPage, TitleOf(column), kGroupColours, row, -1);
    SetPropertyData(kPage, stateText, kGroupColours, row, 0);
    SetPropertyData(kPage, "前景", kGroupColours, row, 1, kZylPropColor, 0, &c.foreground[state], nullptr, nullptr);
    SetPropertyData(kPage, "自动背景", kGroupColours, row, 2, kZylPropCheckCell, 0, &c.autoBackground[state], nullptr,
                    nullptr);
    SetPropertyData(kPage, "背景①", kGroupColours, row, 3, kZylPropColor, 0, &c.background1[state], nullptr, nullptr);
    SetPropertyData(kPage, "背景②", kGroupColours, row, 4, kZylPropColor, 0, &c.background2[state], nullptr, nullptr);
  }
  return row;
}

int CPairboardList::OnChangePropertyItemInfo(int, LPCSTR) {
  ApplySettings();
  return 1;
}

void CPairboardList::SaveNow() {
  // Done even without a folder, so m_settings matches the columns on screen; the file is written
  // when there is a folder.
  TakeHeadsFromBase();
  if (!*GetUserDocumentPath()) return;
  SetDocumentModify(TRUE);
  if (!SaveRegistSaveData()) CZylDataChannelCtrl::ShowSystemMessageInfo(kSettingsNotSavedText);
}

void CPairboardList::ApplySettings() {
  SetListSet(m_settings.fonts, m_settings.colors, m_settings.options);
  SetZylScrollColorSet(m_settings.scrollColors);
  Invalidate(FALSE);
  SaveNow();
}
