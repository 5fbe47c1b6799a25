/*
 * Keeps the data behind a trading session window and does its work with the trade control:
 * connections, request table, shareholder records, status history and pre-set orders. The growing
 * tables are raw arrays owned by the window, enlarged through Append and released in the
 * destructor. Connection ids come first, since the shareholder records are fetched per connection
 * and CloseConnects later takes the logout's account data from them. Loading the pre-set orders
 * sets the key that a save needs, and a save that succeeds drops list and key together.
 */
#include "session/ZylWnd_TreeGroup.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "road/KestroFunView.h"
#include "session/PreOrderFile.h"
#include "win/clock.h"
#include "win/log.h"
#include "win/msgbox.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using namespace kestro;

namespace kestro {

// Date and time come from one reading of the clock, so they belong together even at midnight.
// 09:05:07 gives the time 90507.
LocalStamp LocalStampNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear * 10000 + now.wMonth * 100 + now.wDay, now.wHour * 10000 + now.wMinute * 100 + now.wSecond};
}

int TodayDate() { return LocalStampNow().date; }
int TimeOfDayNow() { return LocalStampNow().time; }

}  // namespace

namespace {

constexpr int kReqItemRoom = 200;
constexpr int kReqItemGrowth = 50;
constexpr int kHolderRoom = 200;
constexpr int kHolderGrowth = 200;
constexpr int kDefHolderRoom = 200;
constexpr int kDefHolderGrowth = 100;
constexpr int kMissingItemValue85 = 0;
constexpr int kMissingItemValue93 = 7;
// The int at byte 28 of every order-form slot starts at 1, but for the first two slots.
constexpr int kFormStateValueOffset = 28;
constexpr int kFormStateValue = 1;
constexpr int kFormStateFirstValues[] = {2, 7};
constexpr int kFunctionNumberSize = 4;
constexpr int kFunctionListSet = 2;
constexpr int kHostPasswordChars = 24;
constexpr char kHostLoginWithoutPassword[] = "H";
// The account part of a shareholder record that the logout request carries, and the part of it that the
// account withdrawal carries.
constexpr int kAccountPartOffset = 4;
constexpr int kAccountPartSize = 145;
constexpr int kWithdrawSize = 4;
// Login answer texts that make the pre-set order key.
constexpr int kLoginKeyOffsets[] = {88, 104, 72};
constexpr int kLoginKeyTextSize = 16;
// The order answer of a pre-set order.
constexpr int kOrderAnswerSize = 87;
constexpr std::size_t kContractChars = 28;
constexpr std::size_t kOrderMessageChars = 30;
constexpr WPARAM kProcessorPreOrderAnswer = 21005;
constexpr int kPreOrderListWndType = 26;
constexpr int kCategoryClearedInt = 44;
constexpr int kCategoryClearedBytes[] = {40, 42};

class SessionLock {
 public:
  // With take false the lock does nothing. The choice is kept in the pointer, so the destructor
  // unlocks exactly what was locked, even if the caller's flag has changed since.
  explicit SessionLock(CCriticalSection& section, bool take = true) : m_section(take ? &section : nullptr) {
    if (m_section) m_section->Lock();
  }
  ~SessionLock() {
    if (m_section) m_section->Unlock();
  }
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

 private:
  CCriticalSection* m_section;
};

// Frees an array whose records may carry secrets.
template <typename T>
void WipeAndFree(T*& array, int room) {
  // A plain memset just before the delete could be dropped by the optimizer; explicit_bzero is
  // not.
  if (array) explicit_bzero(array, sizeof(T) * static_cast<std::size_t>(room));
  delete[] array;
  array = nullptr;
}

// Makes room for one more record: a new array of room + growBy records (zeroed), the old one copied and wiped.
template <typename T>
void Grow(T*& array, int& room, int count, int growBy) {
  T* bigger = new T[static_cast<std::size_t>(room + growBy)]();
  // Copied as bytes, so T must be trivially copyable.
  if (array) std::memcpy(bigger, array, sizeof(T) * static_cast<std::size_t>(count));
  WipeAndFree(array, room);
  array = bigger;
  room += growBy;
}

template <typename T>
void Append(T*& array, int& count, int& room, const T& record, int growBy) {
  // The record must not lie in the array itself, because Grow frees the old array before the
  // record is copied. A full request table of 200 grows to 250.
  if (count >= room) Grow(array, room, count, growBy);
  array[count++] = record;
}

bool SameKey(const tagTradeReqItem& a, short accountIndex, int requestCode) {
  return a.nAccountIndex == accountIndex && a.nRequestCode == requestCode;
}

// Works on a copy: the caller's record is left alone and the date and time in it are ignored.
tagTradeStatus Stamped(const tagTradeStatus& status) {
  tagTradeStatus stamped = status;
  const LocalStamp now = LocalStampNow();
  stamped.nDate = now.date;
  stamped.nTime = now.time;
  return stamped;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_TreeGroup, CZylWnd)

CZylWnd_TreeGroup::CZylWnd_TreeGroup() : m_pTradeCtrl(CKestro_TradeCtrl::Find()) {
  m_bReqItemsLock = true;
  m_nReqItemMax = kReqItemRoom;
  m_pReqItems = new tagTradeReqItem[kReqItemRoom]();
  m_nHolderMax = kHolderRoom;
  m_pHolders = new tagAns_Fun1020_Ext[kHolderRoom]();
  m_nDefHolderMax = kDefHolderRoom;
  m_pDefHolders = new tagAns_Fun1020_Ext[kDefHolderRoom]();
  m_pStatusHistory = new tagTradeStatus[kStatusHistoryRoom]();
  for (int slot = 0; slot < kFormStateSlots; ++slot) {
    const int value = slot < std::ssize(kFormStateFirstValues) ? kFormStateFirstValues[slot] : kFormStateValue;
    // Copied as bytes because the slot is raw storage: slot 0 gets 2, slot 1 gets 7 and the later
    // ones get 1.
    std::memcpy(m_arrFormState[slot] + kFormStateValueOffset, &value, sizeof value);
  }
  const LPCSTR usersData = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData);
  win::CopyToField(m_szSysPath, usersData ? usersData : "");
}

CZylWnd_TreeGroup::~CZylWnd_TreeGroup() {
  m_bAlive = 0;
  // Must come before FreePreOrders below, while list and key still exist. Nobody is asked here: a
  // failed save is logged and the orders go with the window.
  SavePreOrders();
  delete[] m_pStatusHistory;
  {
    SessionLock lock(m_csReqItems);
    delete[] m_pReqItems;
    m_pReqItems = nullptr;
    // The lock object above remembers its section, so clearing the flag here doesn't keep it from
    // unlocking.
    m_bReqItemsLock = false;
  }
  // Shareholder records can hold the host password, hence the wipe.
  WipeAndFree(m_pHolders, m_nHolderMax);
  WipeAndFree(m_pDefHolders, m_nDefHolderMax);
  delete[] m_pCategoryBuf;
  WipeAndFree(m_pMultiStockRows, m_nMultiStockRowCount * kMultiStockRowSize);  // rows carry account blocks
  FreePreOrders();
  delete[] m_pNotifyWnds;
  explicit_bzero(m_szHostPassword, sizeof m_szHostPassword);
  explicit_bzero(&m_Connect, sizeof m_Connect);
}

void CZylWnd_TreeGroup::SetHostLogin(LPCSTR password, LPCSTR loginType) {
  // Wiped first, so that a shorter password leaves no tail of the longer one before it. Null texts
  // count as empty.
  explicit_bzero(m_szHostPassword, sizeof m_szHostPassword);
  win::CopyToField(m_szHostPassword, password ? password : "");
  win::CopyToField(m_szHostLoginType, loginType ? loginType : "");
}

void CZylWnd_TreeGroup::AddConnectID(int connectId) {
  SessionLock lock(m_csConnectIDs);
  m_lstConnectID.push_back(connectId);
}

// The first id that isn't negative, or -1 when there is none; negative entries may stand in the
// list and are passed over.
int CZylWnd_TreeGroup::GetConnectID() {
  SessionLock lock(m_csConnectIDs);
  const auto found = std::ranges::find_if(m_lstConnectID, [](int id) { return id >= 0; });
  return found == m_lstConnectID.end() ? -1 : *found;
}

bool CZylWnd_TreeGroup::HasConnectID(int connectId) const {
  return std::ranges::find(m_lstConnectID, connectId) != m_lstConnectID.end();
}

// Item may be null to ask only whether the entry exists. On a miss just the two value fields are
// set and the rest of the caller's record stays as it was.
bool CZylWnd_TreeGroup::GetRequestItem(short accountIndex, int requestCode, tagTradeReqItem* item) {
  SessionLock lock(m_csReqItems, m_bReqItemsLock);
  for (int i = 0; i < m_nReqItemCount; ++i) {
    if (!SameKey(m_pReqItems[i], accountIndex, requestCode)) continue;
    if (item) *item = m_pReqItems[i];
    return true;
  }
  if (item) {
    item->nValue85 = kMissingItemValue85;
    item->nValue93 = kMissingItemValue93;
  }
  return false;
}

// Replaces the whole entry when the key is known, so the table holds one entry per account index
// and request code. False means that the table has been freed.
bool CZylWnd_TreeGroup::SetRequestItem(const tagTradeReqItem& item) {
  SessionLock lock(m_csReqItems, m_bReqItemsLock);
  if (!m_pReqItems) return false;
  for (int i = 0; i < m_nReqItemCount; ++i) {
    if (SameKey(m_pReqItems[i], item.nAccountIndex, item.nRequestCode)) {
      m_pReqItems[i] = item;
      return true;
    }
  }
  Append(m_pReqItems, m_nReqItemCount, m_nReqItemMax, item, kReqItemGrowth);
  return true;
}

// Asks for the number of records first, then fetches them into a buffer of that size. The result
// is the number of records of all connections, not just of this one. An unknown connection changes
// nothing.
int CZylWnd_TreeGroup::RefreshHolders(int connectId) {
  SessionLock lock(m_csHolders);
  if (!HasConnectID(connectId)) return m_nHolderCount;
  const int counted = m_pTradeCtrl.Holders(connectId, nullptr, 0);
  if (counted >= 1) {
    std::vector<tagAns_Fun1020_Ext> fresh(static_cast<std::size_t>(counted));
    // The number can differ between the two calls, so the second answer is held to the buffer's
    // size.
    const int copied = std::clamp(m_pTradeCtrl.Holders(connectId, fresh.data(), counted), 0, counted);
    // When nothing was fetched, the connection keeps the records it had.
    if (copied > 0) ReplaceHoldersOf(connectId, fresh.data(), copied);
    explicit_bzero(fresh.data(), fresh.size() * sizeof(tagAns_Fun1020_Ext));
  }
  AddDefaultHolders();
  return m_nHolderCount;
}

// Drops the connection's old records and appends the new ones, so they end up behind those of
// other connections, whose order is kept. The caller holds m_csHolders.
void CZylWnd_TreeGroup::ReplaceHoldersOf(int connectId, const tagAns_Fun1020_Ext* records, int count) {
  const auto end = std::remove_if(m_pHolders, m_pHolders + m_nHolderCount,
                                  [connectId](const tagAns_Fun1020_Ext& r) { return r.nConnectID == connectId; });
  const int kept = static_cast<int>(end - m_pHolders);
  // Moving records together leaves old copies behind the kept ones: with 5 records, 2 of them
  // dropped, the last 2 places are wiped.
  explicit_bzero(m_pHolders + kept, sizeof(tagAns_Fun1020_Ext) * static_cast<std::size_t>(m_nHolderCount - kept));
  m_nHolderCount = kept;
  const bool withPassword =
      m_szHostPassword[0] != '\0' && std::strcmp(m_szHostLoginType, kHostLoginWithoutPassword) != 0;
  for (int i = 0; i < count; ++i) {
    Append(m_pHolders, m_nHolderCount, m_nHolderMax, records[i], kHolderGrowth);
    // Written into the stored record, after Append, because Append may have moved the array. At
    // most 24 characters are taken, and no terminator is written.
    if (withPassword)
      std::memcpy(m_pHolders[m_nHolderCount - 1].szPassword, m_szHostPassword,
                  strnlen(m_szHostPassword, kHostPasswordChars));
  }
}

// The first record seen for a pair of board and market becomes its default; an existing default is
// left alone, so a choice made with SetDefaultHolder outlives a refresh. The caller holds
// m_csHolders.
void CZylWnd_TreeGroup::AddDefaultHolders() {
  for (int i = 0; i < m_nHolderCount; ++i) {
    const tagAns_Fun1020_Ext& record = m_pHolders[i];
    const bool known = std::any_of(m_pDefHolders, m_pDefHolders + m_nDefHolderCount, [&](const auto& d) {
      return d.cBoard == record.cBoard && d.cMarket == record.cMarket;
    });
    if (!known) Append(m_pDefHolders, m_nDefHolderCount, m_nDefHolderMax, record, kDefHolderGrowth);
  }
}

void CZylWnd_TreeGroup::SetDefaultHolder(const tagAns_Fun1020_Ext& record) {
  SessionLock lock(m_csHolders);
  bool replaced = false;
  for (int i = 0; i < m_nDefHolderCount; ++i) {
    tagAns_Fun1020_Ext& current = m_pDefHolders[i];
    if (current.cBoard != record.cBoard || current.cMarket != record.cMarket) continue;
    current = record;
    replaced = true;
  }
  if (!replaced) Append(m_pDefHolders, m_nDefHolderCount, m_nDefHolderMax, record, kDefHolderGrowth);
}

// Reads the function list of the login answer twice, first for its length and then for the
// numbers. Answers 1 or 0, with 0 also for no view, no login answer or an empty list.
int CZylWnd_TreeGroup::IsFunctionOpen(int functionNumber) {
  if (!m_pFunView) return 0;
  const int connectId = GetConnectID();
  tagTradeAnsHead head{};
  head.nSize = sizeof head;
  const int count =
      m_pFunView->ReadAnswer(connectId, 0, kLoginCode, kFunctionListSet, &head, kFunctionNumberSize, nullptr, 0);
  if (count <= 0) return 0;
  std::vector<int> numbers(static_cast<std::size_t>(count));
  const int copied = std::clamp(
      m_pFunView->ReadAnswer(connectId, 0, kLoginCode, kFunctionListSet, nullptr, kFunctionNumberSize,
                             numbers.data(), count),
      0, count);
  return std::find(numbers.begin(), numbers.begin() + copied, functionNumber) != numbers.begin() + copied ? 1 : 0;
}

void CZylWnd_TreeGroup::SetStatusInfo(const tagTradeStatus* status) {
  if (!status) return;
  m_Status = Stamped(*status);
  // Leaves room for the new entry: with a limit of 5 and 5 entries, 4 are kept and the oldest
  // falls out.
  const int kept = std::min(m_nStatusHistoryCount, m_nStatusHistoryMax - 1);
  // Source and target overlap, which memcpy doesn't allow. The newest entry stays at index 0.
  std::memmove(m_pStatusHistory + 1, m_pStatusHistory, sizeof(tagTradeStatus) * static_cast<std::size_t>(kept));
  m_pStatusHistory[0] = m_Status;
  m_nStatusHistoryCount = kept + 1;
}

// Copies the handles, so the caller's array may go afterwards. The list passed in must not be the
// window's own, which is freed first. Entry 0 becomes the target of NotifyFunction; a null list or
// a count below 1 leaves no target.
void CZylWnd_TreeGroup::SetNotifyWnds(const HWND* windows, UINT message, int count) {
  delete[] m_pNotifyWnds;
  m_pNotifyWnds = nullptr;
  m_nNotifyWndCount = windows ? std::max(count, 0) : 0;
  if (m_nNotifyWndCount > 0) {
    m_pNotifyWnds = new HWND[static_cast<std::size_t>(m_nNotifyWndCount)];
    std::copy_n(windows, m_nNotifyWndCount, m_pNotifyWnds);
  }
  m_hNotifyWnd = m_nNotifyWndCount > 0 ? m_pNotifyWnds[0] : nullptr;
  m_nNotifyMsg = message;
}

// Seconds from time2 to time1, both hhmmss. 93015 against 92950 gives 1 minute and -35 seconds, so
// 25. The result is negative when time1 is the earlier one; midnight is not bridged.
int CZylWnd_TreeGroup::GetTimeSpan(int time1, int time2) {
  const int hours = time1 / 10000 - time2 / 10000;
  const int minutes = time1 / 100 % 100 - time2 / 100 % 100;
  const int seconds = time1 % 100 - time2 % 100;
  return (hours * 60 + minutes) * 60 + seconds;
}

void CZylWnd_TreeGroup::LoadStockCategories() {
  CZylResource* data = CZylDataChannelCtrl::GetResourceClass(kVandDataName);
  if (!data) {
    m_nCategoryCount = 0;
    return;
  }
  const LONG count = data->ResourceData(kVandDataCategoryRows, 0, 0, nullptr, 0, nullptr);
  // The buffer is kept between calls and replaced only when it is missing or too small.
  // m_nCategoryBufSize leaves out the two extra rows, so the fetch below is never told of them.
  if (count > m_nCategoryBufSize || !m_pCategoryBuf) {
    delete[] m_pCategoryBuf;
    const int rows = std::max<int>(count, 0);
    m_pCategoryBuf = new char[static_cast<std::size_t>(rows + 2) * kCategoryRowSize]();
    m_nCategoryBufSize = rows;
  }
  // Cleared before each fetch, because the block is handed to the call and could still hold values
  // from the last one.
  std::memset(m_StockCategories + kCategoryClearedInt, 0, sizeof(int));
  for (const int at : kCategoryClearedBytes) m_StockCategories[at] = 0;
  const LONG filled = data->ResourceData(kVandDataCategoryRows, 0, reinterpret_cast<LPARAM>(m_StockCategories),
                                         m_pCategoryBuf, m_nCategoryBufSize, nullptr);
  m_nCategoryCount = std::clamp<int>(filled, 0, m_nCategoryBufSize);
}

// The pointer leads into m_pHolders and is good only until that array changes.
const tagAns_Fun1020_Ext* CZylWnd_TreeGroup::FirstHolderOf(int connectId) const {
  const tagAns_Fun1020_Ext* begin = m_pHolders;
  const tagAns_Fun1020_Ext* end = begin + m_nHolderCount;
  const tagAns_Fun1020_Ext* found =
      std::find_if(begin, end, [connectId](const tagAns_Fun1020_Ext& r) { return r.nConnectID == connectId; });
  return found == end ? nullptr : found;
}

bool CZylWnd_TreeGroup::ConfirmCloseWithOtherHandlers() {
  const CString text = GetLngText(kLngGroup, kLngId, "还有其它程序注册委托\n是否关闭连接？");
  const CString caption = GetLngText(kLngGroup, kLngId, "提示");
  // Every answer but "no" goes on, including the 0 of a box that could not be shown.
  return ::MessageBox(GetSafeHwnd(), text, caption, MB_YESNO | MB_ICONQUESTION) != IDNO;
}

// Sends the withdrawal of the accounts first, if the login answer lists the announcing function,
// and then the logout. Both carry data from inside the holder record, starting behind its first 4
// bytes.
void CZylWnd_TreeGroup::LogoutConnection(int connectId, const tagAns_Fun1020_Ext& holder) {
  const char* account = reinterpret_cast<const char*>(&holder) + kAccountPartOffset;
  if (IsFunctionOpen(kAnnounceAccountsCode)) {
    const HWND view = m_pFunView ? m_pFunView->GetSafeHwnd() : nullptr;
    tagTradeSendReq withdraw = MakeSendBlock(connectId, 0, kWithdrawAccountsCode, holder.szRoute, 1, kWithdrawSize,
                                             tradectrl::kAnswerMessage, view);
    m_pTradeCtrl.Send(&withdraw, account);
  }
  tagTradeSendReq logout = MakeSendBlock(connectId, 0, kLogoutCode, holder.szRoute, 1, kAccountPartSize,
                                         tradectrl::kAnswerMessage, nullptr);
  m_pTradeCtrl.Send(&logout, account);
  // Blocks the calling thread to give the requests time before the caller goes on to close the
  // connection. The wait comes once for each connection logged out this way.
  Sleep(kWaitAfterLogoutMs);
}

// Mode is kCloseEach, kCloseAll or a connection id. 1 means that a valid id was handled; 0 that
// there was nothing to close or the user declined.
int CZylWnd_TreeGroup::CloseConnects(int mode, int orderHandlerCount, bool documentClosing) {
  if (m_lstConnectID.empty() || !m_pTradeCtrl.IsPresent()) return 0;
  if (m_pTradeCtrl.ClientModuleCount() >= 2 && !documentClosing && !ConfirmCloseWithOtherHandlers()) return 0;
  int result = 0;
  // Walks a copy, so a change to the member list during the loop does no harm to the iteration.
  const std::list<int> ids = m_lstConnectID;
  for (const int id : ids) {
    if (id < 0) continue;
    result = 1;
    if (const tagAns_Fun1020_Ext* holder = FirstHolderOf(id)) {
      // Copied because the holder array may be replaced while the logout is sent and waited for.
      const tagAns_Fun1020_Ext copy = *holder;
      LogoutConnection(id, copy);
    }
    const bool logout = mode == kCloseEach || mode == kCloseAll || mode == id;
    // With kCloseEach and no order handlers a connection is logged out but kept; with one handler
    // it is deleted as well.
    const bool release = mode == kCloseAll || mode == id || (mode == kCloseEach && orderHandlerCount > 0);
    if (logout) m_pTradeCtrl.Logout(id);
    if (release) m_pTradeCtrl.DeleteConnection(id);
    if (mode == id) break;
  }
  return result;
}

// ---- Pre-set orders ----

CString CZylWnd_TreeGroup::PreOrderFilePath() const {
  return CString(PreOrderFileName(CZylDataChannelCtrl::GetUserDocumentPath(), m_strPreOrderKey.GetString()).c_str());
}

// Leaves the key in place, so a caller that has finished with the account must empty it too.
void CZylWnd_TreeGroup::FreePreOrders() {
  delete[] m_pPreOrders;
  m_pPreOrders = nullptr;
  m_nPreOrderCount = 0;
  m_nPreOrderMax = 0;
}

// Answers 1 only when orders were loaded. The key stays set even if the day has no file yet, since
// WritePreOrders needs it to create one.
int CZylWnd_TreeGroup::LoadPreOrders(const char* loginRecord) {
  FreePreOrders();
  m_strPreOrderKey.Empty();
  if (!loginRecord) return 0;
  std::string texts[3];
  // The order of the three offsets decides the key and with it the file name; changing it would
  // lose sight of files already saved.
  for (int i = 0; i < 3; ++i) texts[i] = win::FieldText(loginRecord + kLoginKeyOffsets[i], kLoginKeyTextSize);
  m_strPreOrderKey = PreOrderFileKey(texts[0], texts[1], texts[2]).c_str();
  if (m_strPreOrderKey.IsEmpty() || !*CZylDataChannelCtrl::GetUserDocumentPath()) return 0;
  const std::vector<tagPreShotOrder> records =
      ReadPreOrderFile(PreOrderFilePath().GetString(), m_strPreOrderKey.GetString(), TodayDate());
  if (records.empty()) return 0;
  // Three loaded orders get room for 103.
  m_nPreOrderMax = static_cast<int>(records.size()) + kPreOrderSpareRoom;
  m_pPreOrders = new tagPreShotOrder[static_cast<std::size_t>(m_nPreOrderMax)]();
  std::copy(records.begin(), records.end(), m_pPreOrders);
  m_nPreOrderCount = static_cast<int>(records.size());
  // The owner in the file is a window of an earlier run. RecordPreOrderAnswer compares owners, so
  // each order must carry this window's handle.
  const int owner = static_cast<int>(HandleToUlong(GetSafeHwnd()));
  for (int i = 0; i < m_nPreOrderCount; ++i) m_pPreOrders[i].nOwner = owner;
  return 1;
}

// 1 is saved, -1 means there was no key to save under, and 0 is a failure. Only a failure keeps
// list and key, so that the caller can try again.
int CZylWnd_TreeGroup::SavePreOrders() {
  const int result = WritePreOrders();
  if (result == 0) return result;
  FreePreOrders();
  m_strPreOrderKey.Empty();
  return result;
}

int CZylWnd_TreeGroup::WritePreOrders() {
  if (m_strPreOrderKey.IsEmpty()) return -1;
  std::string failure = "no user document folder";
  if (*CZylDataChannelCtrl::GetUserDocumentPath()) {
    // An empty list is written too, as a bare header, so that orders removed today don't come back
    // from an older file.
    if (WritePreOrderFile(PreOrderFilePath().GetString(), m_strPreOrderKey.GetString(), TodayDate(), m_pPreOrders,
                          m_nPreOrderCount))
      return 1;
    // Taken at once, because later calls could change errno.
    failure = std::strerror(errno);
  }
  win::Log(win::LogLevel::Error, "kestro: " + std::to_string(m_nPreOrderCount) +
                                     " pre-set orders could not be saved to " + PreOrderFilePath().GetString() +
                                     ": " + failure);
  return 0;
}

// Here only an explicit "yes" gives the orders up; a box that fails to appear counts as "no".
bool CZylWnd_TreeGroup::GoOnWithUnsavedPreOrders() { return AskAboutUnsavedPreOrders() == IDYES; }

int CZylWnd_TreeGroup::AskAboutUnsavedPreOrders() {
  const CString text = GetLngText(kLngGroup, kLngId, "预埋单保存失败，继续将丢失未保存的预埋单。\n是否继续？");
  const CString caption = GetLngText(kLngGroup, kLngId, "提示");
  // The second button, "no", is the default, so a hasty Enter doesn't discard orders.
  return ::MessageBox(GetSafeHwnd(), text, caption, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
}

// Only an explicit "no" tries again: a box that could not be shown, or was ended by the program's quit, answers
// 0 and must not hold the log-off in a loop.
void CZylWnd_TreeGroup::SavePreOrdersBeforeTheUserLeaves() {
  while (SavePreOrders() == 0) {
    if (AskAboutUnsavedPreOrders() != IDNO) {
      FreePreOrders();
      m_strPreOrderKey.Empty();
      return;
    }
  }
}

// Each out pointer may be null. Orders being sent, and unsent ones whose time has passed, count
// only in the total. Next is the number of seconds to the nearest waiting order, or -1 without
// one.
void CZylWnd_TreeGroup::GetPreOrderInfo(int* total, int* sent, int* inactive, int* waiting, int* next) const {
  int sentCount = 0, inactiveCount = 0, waitingCount = 0, nearest = -1;
  // Read once, so that all orders are measured against the same moment.
  const int now = TimeOfDayNow();
  for (int i = 0; i < m_nPreOrderCount; ++i) {
    const tagPreShotOrder& order = m_pPreOrders[i];
    if (order.nStatus != kPreOrderActive) {
      ++inactiveCount;
    } else if (order.nSendState == kPreOrderSent) {
      ++sentCount;
    } else if (order.nSendState == kPreOrderNotSent && order.nSendTime >= now) {
      ++waitingCount;
      const int seconds = GetTimeSpan(order.nSendTime, now);
      // At 93000, orders for 94000 and 93010 are 600 and 10 seconds away, and 10 is kept.
      if (nearest < 0 || seconds < nearest) nearest = seconds;
    }
  }
  if (total) *total = m_nPreOrderCount;
  if (sent) *sent = sentCount;
  if (inactive) *inactive = inactiveCount;
  if (waiting) *waiting = waitingCount;
  if (next) *next = nearest;
}

// Finds the order in flight in the list, marks it sent and stores the answer's code and text in
// it. False when there is no view or no matching order.
bool CZylWnd_TreeGroup::RecordPreOrderAnswer(int connectId, short number) {
  const tagPreShotOrder& inFlight = m_PreOrderInFlight;
  tagPreShotOrder* const end = m_pPreOrders + m_nPreOrderCount;
  tagPreShotOrder* order = std::find_if(m_pPreOrders, end, [&](const tagPreShotOrder& o) {
    // Only an order still being sent matches, so an answer that comes a second time finds nothing.
    return o.nIdentifier == inFlight.nIdentifier && o.nOwner == inFlight.nOwner &&
           win::FieldText(o.szStockCode) == win::FieldText(inFlight.szStockCode) && o.nSendState == kPreOrderSending;
  });
  if (!m_pFunView || order == end) return false;
  // Sent means answered, not accepted: a refused order gets this state too, and its code and
  // result text tell the difference.
  order->nSendState = kPreOrderSent;
  tagTradeAnsHead head{};
  head.nSize = sizeof head;
  char answer[kOrderAnswerSize]{};
  const int read = m_pFunView->ReadAnswer(connectId, 0, kOrderCode, 0, &head, kOrderAnswerSize, answer, 1, number);
  win::CopyToField(order->szAnswerCode, win::FieldText(head.szCode));
  // Success needs both an answer record and the success code, because the contract number is read
  // from that record.
  if (read > 0 && win::FieldText(head.szCode) == tradectrl::kAnswerSucceeded) {
    const std::string contract = win::FieldText(answer, kContractChars);
    const CString format = GetLngText(kLngGroup, kLngId, "委托成功，合同号:%s");
    win::CopyToField(order->szResult, FillPlaceholder(format.GetString(), "%s", contract));
  } else {
    const std::string message = win::FieldText(head.szMessage);
    // Cut between characters, so that a multi-byte character at the limit isn't split.
    win::CopyToField(order->szResult, win::CutAtCharBoundary(message, kOrderMessageChars));
  }
  // The view is told only while this session is the current one and has the pre-set order list
  // open.
  if (m_pFunView->m_pCurSession == this && m_nNextWndType == kPreOrderListWndType)
    m_pFunView->PostProcessor(kProcessorPreOrderAnswer, 0);
  return true;
}
