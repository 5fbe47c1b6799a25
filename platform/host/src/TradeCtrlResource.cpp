/*
 * Keeps TCP connections to trading servers and serves numbered calls on them through ResourceData.
 * Send numbers a request, records it as pending and queues its frame; the connection's writer
 * thread sends it, and its reader thread matches the answer to the pending entry, holds it and
 * posts a message to a hidden window. That window's procedure announces the answer to the caller's
 * window, and ReadAnswer then copies it out. One non-recursive mutex, m_mutex, guards the
 * connection map and the connections' shared state, so Find must not be called with it held. Close
 * ends one connection; CloseAll also joins the threads.
 */
#include "host/TradeCtrlResource.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>

#include "TradePasswordForm.h"
#include "host/HostLog.h"
#include "tradectrl/TradeRecords.h"
#include "tradesvc/TradeFrame.h"
#include "vandcore/RecordingResource.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/textfield.h"
#include "win/msgbox.h"
#include "win/window.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace zylhost {

using namespace tradectrl;
using tradesvc::AnswerFrame;
using tradesvc::AnswerSet;
using tradesvc::FrameReader;
using tradesvc::NoticeFrame;
using tradesvc::RequestFrame;
using tradesvc::WipedBytes;

namespace {

constexpr char kName[] = "ZylTradCtrl";
constexpr char kWindowClass[] = "ZylTradCtrlWindow";
// From the reader threads to the control's window: wParam the connection id.
constexpr UINT kAnswerArrived = WM_USER + 0x300;  // lParam MAKELPARAM(account index, request code)
constexpr UINT kNoticeArrived = WM_USER + 0x301;  // lParam the index of the notice in the connection's queue
// The wait for a connect is cut into slices of this length so that closing is looked at between
// them: 10000 / 100 gives at most 100 slices, and a Close during the wait is noticed within about
// one slice.
constexpr int kConnectSliceMs = 100;
constexpr int kConnectLimitMs = 10000;
// The largest record Send takes from a caller, 65536 bytes. WriteFrame has a limit of its own,
// which Transmit sees as an empty frame.
constexpr std::size_t kMostRequestBytes = 64 * 1024;
constexpr int kMostConnectionText = 256;
constexpr std::size_t kMostClientTag = 16;
// The settings' account that a new connection logs in with: kind 'S', 'A' or 'B' (tagReq_Fun1002), the
// account, and the password in its settings-file form (-16).
constexpr char kLoginSection[] = "Login";
constexpr char kLoginKindKey[] = "Kind";
constexpr char kLoginAccountKey[] = "Account";
constexpr char kLoginPasswordKey[] = "Password";
constexpr int kMostSettingText = 512;
constexpr char kMarketAShares = 11;

using AnswerKey = std::pair<int, int>;  // account index, request code
using HeldAnswer = std::shared_ptr<const AnswerFrame>;

// A request sent and not yet answered.
struct PendingRequest {
  // Compared with the key of the answer that comes under the same number; an answer of another
  // account or request code is dropped and the request stays pending.
  AnswerKey key;
  // Null when nobody is to be told, as for the login made from the settings: its answer then
  // changes the connection's state, but no reply message is posted.
  HWND replyWindow = nullptr;
  UINT replyMessage = kAnswerMessage;
  bool givenUp = false;  // nobody waits for its answer any more
};

// An answer on its way from the reader thread to its announcement.
struct ArrivedAnswer {
  // Only what the announcement needs. The answer itself lies in the connection's answers, where
  // the told window reads it by number.
  AnswerKey key;
  HWND replyWindow = nullptr;
  UINT replyMessage = kAnswerMessage;
  bool late = false;
  // The answer has more than one set of records; the registered windows are then told of it as
  // well as the one that asked.
  bool secondSet = false;
};

// Account index in the low word, request code in the high word: account 0 with code 1002 gives
// 1002 * 65536 = 0x03EA0000. Both are cut to 16 bits.
LPARAM PackAnswer(int accountIndex, int requestCode) {
  return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(accountIndex), static_cast<WORD>(requestCode)));
}

// The requests whose loss the user must hear of: orders and transfers, which may have been carried out.
constexpr int kOrdersAndTransfers[] = {kOrder,      kCancel,     kOtherOrder, kLedgerTransfer, kLedgerCollection,
                                       kBankTransfer, kMarginOrder, kMarginRepay, kEtfCreation,  kFundBuy,
                                       kFundRedeem, kFundConvert, kFundBookBuy, kFundBookRedeem};
constexpr char kUnansweredCaption[] = "交易连接已断开";
constexpr char kUnansweredText[] = "委托未获应答，请查询委托确认结果";

bool IsOrderOrTransfer(int requestCode) { return std::ranges::find(kOrdersAndTransfers, requestCode) != std::end(kOrdersAndTransfers); }

std::string Described(int requestCode, int number) {
  return "request " + std::to_string(requestCode) + " (number " + std::to_string(number) + ")";
}

// The low word is a constant 1 and the high word the connection id: connection 3 gives 0x00030001.
WPARAM AnnounceWParam(int connectId) { return static_cast<WPARAM>(MAKELONG(1, static_cast<WORD>(connectId))); }

// A text field into one of the same width: its text up to the first NUL, NUL-padded.  Such fields hold a text
// of their full width without a NUL, so the last byte is the text's too.
template <std::size_t N>
void CopyWholeField(char (&to)[N], const char (&from)[N]) {
  // With N = 4, "ab" copies two bytes and pads two, while "abcd" without a NUL copies all four and
  // pads none. strnlen keeps the scan inside the field in both cases.
  const std::size_t size = strnlen(from, N);
  std::memcpy(to, from, size);
  std::memset(to + size, 0, N - size);
}

// A 1020 answer record as the shareholder record the plug-in reads (code 42).
tagAns_Fun1020_Ext HolderRecord(int connectId, const tagAns_Fun1020& answer) {
  // Zeroed first, so that whatever the lines below don't set goes to the plug-in as zeros and not
  // as stack contents.
  tagAns_Fun1020_Ext record{};
  record.nConnectID = connectId;
  record.cMarket = answer.cMarket;
  CopyWholeField(record.szCustomer, answer.szCustomer);
  win::CopyToField(record.szFundAccount, win::FieldText(answer.szFundAccount));
  record.cAccountKind = answer.cAccountKind;
  record.cBoard = answer.cBoard;
  CopyWholeField(record.szRoute, answer.szRoute);
  CopyWholeField(record.szHolder, answer.szHolder);
  CopyWholeField(record.szCustomerName, answer.szCustomerName);
  return record;
}

// A null answer becomes an empty text, so callers can test for a missing home with empty().
std::string Home() {
  const char* home = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoClientHome);
  return home ? home : "";
}

// send may take only part of what it is given: if it takes 4096 bytes of a 5000-byte frame, the
// next round sends the other 904. MSG_NOSIGNAL makes a broken connection come back as an error
// here; without it the process would get SIGPIPE, which ends it by default. After false, part of
// the frame may already be on the wire, so nothing more can be sent on that socket.
bool SendAll(int socket, const WipedBytes& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t part = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (part <= 0) return false;
    sent += static_cast<std::size_t>(part);
  }
  return true;
}

std::filesystem::path KeyFile() { return win::MapPathForCreate(Home() + kTradeKeyFile); }

}  // namespace

// One server connection with its two threads. The threads' lambdas and the control's lists share
// ownership of it; the control's reference must outlast the joins, because destroying a
// std::thread that is still joinable ends the program.
struct CZylTradCtrlResource::Connection {
  explicit Connection(int id, const tagTradeConnect& record) : id(id), record(record) {}
  // The descriptor is closed only here, once both threads are done with it. Elsewhere the socket
  // is only shut down: closing it earlier would let the system give the same number to another
  // socket while a thread still used it.
  ~Connection() {
    if (socket >= 0) ::close(socket);
    tradesvc::Wipe(record.szPassword, sizeof record.szPassword);
  }

  const int id;
  tagTradeConnect record;
  WipedBytes login;  // the 1002 record to send once connected; empty when the login was cancelled or sent
  // Atomic because State and Send read it without the lock. The changes after construction are
  // made under the lock, so a test and a change made together there hold.
  std::atomic<int> state{kStateConnecting};
  // Set by Close under the lock. Atomic because the reader and writer threads and ConnectTo also
  // look at it without the lock.
  std::atomic<bool> closing{false};
  // Set once, by the reader thread under the lock, and before the writer thread starts; that is
  // why the writer may use it without the lock. It stays -1 until the connect succeeds.
  int socket = -1;
  std::mutex writeMutex;
  std::thread reader;

  // Under the control's lock.
  std::map<int, PendingRequest> pending;          // by request number
  std::map<int, HeldAnswer> answers;              // by request number, the latest kMostHeldAnswers
  std::map<AnswerKey, HeldAnswer> latestAnswers;  // the latest answer in time, for reads without a number
  std::map<int, ArrivedAnswer> arrived;           // by request number, until announced
  // The number last given out; 0 before the first request. Numbers run from 1, which leaves 0 free
  // to mean "refused" in Transmit and "no number" in Held.
  int lastNumber = 0;
  std::deque<WipedBytes> outgoing;  // request frames for the writer thread
  std::condition_variable outgoingReady;
  std::thread writer;

  // Under the control's lock.
  int NextNumber() {
    // Steps 1, 2, ... kMostRequestNumber and then back to 1, passing over numbers still pending so
    // that an answer can't be matched to the wrong request. It would loop forever with every
    // number pending, so the caller must first check that pending holds fewer than
    // kMostRequestNumber entries, as Transmit does.
    do lastNumber = lastNumber % kMostRequestNumber + 1;
    while (pending.count(lastNumber));
    return lastNumber;
  }

  void Hold(int number, HeldAnswer answer, bool latest) {
    // Must come before the next line, which moves the pointer away. Both maps then share the one
    // answer, so one dropped from answers can still be read here as the latest of its key.
    if (latest) latestAnswers[{static_cast<short>(answer->accountIndex), answer->requestCode}] = answer;
    answers[number] = std::move(answer);
    // Numbers round, so the oldest answer held is the one after the newest.
    while (answers.size() > kMostHeldAnswers) {
      // If the limit were 3 and numbers 7, 8 and 9 were held, a new 10 has nothing above it, so
      // the first entry, 7, goes. A new 2, given out after the numbers wrapped, has 7 next above
      // it, and again 7 goes.
      const auto after = answers.upper_bound(number);
      answers.erase(after != answers.end() ? after : answers.begin());
    }
  }

  // The answer a read names: by its request's number, which must be of the key; without one, the latest.
  HeldAnswer Held(AnswerKey key, int number) const {
    if (!number) {
      const auto latest = latestAnswers.find(key);
      return latest == latestAnswers.end() ? nullptr : latest->second;
    }
    const auto found = answers.find(number);
    if (found == answers.end()) return nullptr;
    const AnswerFrame& answer = *found->second;
    return AnswerKey{static_cast<short>(answer.accountIndex), answer.requestCode} == key ? found->second : nullptr;
  }
  // Filled from the last successful 1020 answer and emptied by Logout. TellUnanswered takes an
  // account index as a position in this list.
  std::vector<tagAns_Fun1020_Ext> holders;
  // Only ever added to: a posted kNoticeArrived carries an index into it, so removing or
  // reordering entries would make messages still in the queue name the wrong notice.
  std::vector<NoticeFrame> notices;
  WipedBytes text;
  std::string clientTag;
};

IMPLEMENT_DYNAMIC(CZylTradCtrlResource, CZylResource)

CZylTradCtrlResource::CZylTradCtrlResource(HostLog* log)
    : m_log(log), m_workbench(std::make_unique<vandcore::CZylRecordingResource>(kName)) {
  static const WNDCLASS windowClass{0, &CZylTradCtrlResource::WindowProc, kWindowClass};
  RegisterClassA(&windowClass);
  // A window without size that is not shown. It exists so that the reader threads can post to it
  // and the announcements run on the thread that created it.
  m_window = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
  // WindowProc finds the control through this pointer. Messages sent while the window is being
  // created come before it is set and go to the default procedure.
  SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CZylTradCtrlResource::~CZylTradCtrlResource() {
  // First of all, since the reader threads post to m_window and use this object until they are
  // joined.
  CloseAll();
  if (m_window) {
    // Cleared before the window goes, so that messages sent during its destruction no longer reach
    // this object through WindowProc.
    SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
  }
}

void CZylTradCtrlResource::SetDefaultServer(std::string address, int port) {
  m_defaultAddress = std::move(address);
  m_defaultPort = port;
}

int CZylTradCtrlResource::OnCloseUserDocument() {
  CloseAll();
  return 1;
}

void CZylTradCtrlResource::OnZylQorServerSet(CQorNode* loginAnswer, int) {
  // A connection open at a login (one opened with no user's document open) is nobody's to keep.
  CloseAll();
  if (!loginAnswer) return;
  CNodeList services;
  loginAnswer->SelectNodes("Services/Service", &services);
  for (int i = 0; i < services.GetCount(); ++i) {
    const CQorNode* service = services.GetAt(i);
    if (service->GetValue("ServiceType") != kTradeServiceType) continue;
    // The first service of the type wins. A port text that isn't a number becomes 0 through atoi,
    // and Open later refuses it. With no matching service the earlier default stays.
    SetDefaultServer(std::string(service->GetValue("IP")), std::atoi(service->GetValue("Port")));
    return;
  }
}

int CZylTradCtrlResource::OnReleaseResource() {
  CloseAll();
  return 1;
}

// The one entry for the numbered calls. What the arguments mean depends on the code: wParam is a
// connection id for some codes and a pointer or window handle for others, and length counts bytes
// for texts but whole records for kRead and kHolders, and ints for kConnectionCount. id is
// therefore worth something only in the cases that use it.
LONG CZylTradCtrlResource::ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) {
  const int id = static_cast<int>(wParam);
  switch (code) {
    case -10:
    case -12: return m_workbench->ResourceData(code, wParam, lParam, buffer, length, out);
    case kPartners: return 0;
    case kPasswordForm: return PasswordForm(wParam, buffer, length);
    case kSettingsRewritten: return 1;
    case kSettingsPath: return SettingsPath(buffer, length);
    case kPluginTitle: return 1;
    case kLogout: return Logout(id);
    case kReadyForLogin: return ReadyForLogin(id);
    case kConnectionRecord: return ConnectionRecord(id, lParam, buffer, length);
    case kRegisterNotify: return Register(reinterpret_cast<const tagTradeNotifyReg*>(wParam));
    case kUnregisterNotify: return Unregister(reinterpret_cast<HWND>(wParam));
    case kScreenLock: return Find(id) ? 1 : 0;
    case kBeforeBranchQuery: return ForgetBranches(id);
    case kNewConnection: {
      const auto* record = reinterpret_cast<const tagTradeConnect*>(wParam);
      return record ? Open(*record) : -1;
    }
    case kDeleteConnection: {
      // Asked before Close, which takes the id out of the map and returns nothing that tells a
      // known id from an unknown one.
      const bool known = Find(id) != nullptr;
      Close(id);
      return known ? 1 : 0;
    }
    case kSend: return Send(reinterpret_cast<tagTradeSendReq*>(wParam), reinterpret_cast<const void*>(lParam));
    case kRead: return ReadAnswer(reinterpret_cast<const tagTradeReadReq*>(wParam), buffer, length);
    case kConnectionCount: return ConnectionIds(reinterpret_cast<int*>(buffer), length);
    case kLoggedIn: return LoggedIn(id);
    case kDefaultConnection: return OpenDefault();
    case kGiveUp: return GiveUp(id, static_cast<int>(lParam));
    case kConnectionText: return ConnectionText(id, lParam, buffer, length);
    case kClientModules: return 1;
    case kPassOnForeignTraffic: return 1;
    case kClientTag: {
      const std::shared_ptr<Connection> connection = Find(id);
      if (!connection || !buffer) return 0;
      std::lock_guard lock(m_mutex);
      // The plug-in hands the tag as a text without its length.
      const std::size_t bound = length > 0 ? static_cast<std::size_t>(length) : kMostClientTag;
      connection->clientTag = win::FieldText(buffer, bound);
      Note("connection " + std::to_string(id) + " client tag " + connection->clientTag);
      return 1;
    }
    case kState: return State(id);
    case kHolders: return Holders(id, lParam, buffer, length);
    default: return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
  }
}

int CZylTradCtrlResource::DoResourceAppStudioMenu(int reserved, int code) {
  return m_workbench->DoResourceAppStudioMenu(reserved, code);
}

int CZylTradCtrlResource::GetResourceAppStudioMenu(int reserved, LPCSTR caption, CMenu* menu) {
  return m_workbench->GetResourceAppStudioMenu(reserved, caption, menu);
}

// ---- Connections ------------------------------------------------------------------------------------------

std::optional<int> NextConnectionId(int previous, const std::function<bool(int)>& isOpen) {
  constexpr int kLastId = tradectrl::kAnnouncedConnectionMask;
  for (int step = 1; step <= kLastId; ++step) {
    // Starts one past the previous id and wraps: after 5 it tries 6, after kLastId it tries 1, and
    // the last one tried is the previous id itself. A closed connection's id is thus not reused at
    // once, and messages still queued for it find no connection instead of a new one. Id 0 is not
    // given out.
    const int id = (previous + step - 1) % kLastId + 1;
    if (!isOpen(id)) return id;
  }
  return std::nullopt;
}

// Returns the new id, or -1 when refused. The id comes back before the connect has succeeded: the
// reader thread makes the connect, and State tells how it went. Send refuses requests until then.
int CZylTradCtrlResource::Open(const tagTradeConnect& record) {
  const std::string address = win::FieldText(record.szServerAddress);
  if (address.empty() || record.nPort <= 0 || record.nPort > 0xFFFF) {
    Note("new connection refused: no server address or port");
    return -1;
  }
  std::shared_ptr<Connection> connection;
  {
    // Held from choosing the id to entering the connection in the map, so that no other call can
    // take the same id in between.
    std::lock_guard lock(m_mutex);
    const std::optional<int> id = NextConnectionId(m_lastId, [&](int taken) { return m_connections.contains(taken); });
    if (!id) {
      Note("new connection refused: every connection id is open");
      return -1;
    }
    m_lastId = *id;
    connection = std::make_shared<Connection>(*id, record);
    connection->record.bFilled = 1;
    m_connections[connection->id] = connection;
  }
  // Must come before the reader thread starts: Read looks at login without the lock and moves it
  // away. It is done outside the lock because it reads files.
  PrepareLogin(*connection);
  Note("connection " + std::to_string(connection->id) + " to " + address + ":" + std::to_string(record.nPort));
  // The thread gets its own reference to the connection and its own copies of address and port, so
  // a later write to the record doesn't disturb a connect under way.
  connection->reader =
      std::thread([this, connection, address, port = record.nPort] { Read(connection, address, port); });
  return connection->id;
}

LONG CZylTradCtrlResource::OpenDefault() {
  if (m_defaultAddress.empty()) {
    Note("no default trading server");
    return -1;
  }
  tagTradeConnect record{};
  win::CopyToField(record.szServerAddress, m_defaultAddress);
  record.nPort = m_defaultPort;
  return Open(record);
}

// Takes the connection out of the map, so that Find no longer knows the id, and tells its threads
// to end without waiting for them. An unknown id does nothing.
void CZylTradCtrlResource::Close(int connectId) {
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_connections.find(connectId);
    if (found == m_connections.end()) return;
    connection = found->second;
    m_connections.erase(found);
    connection->closing = true;
    connection->outgoingReady.notify_all();
    // Its writer sends what was queued before the close (the logout of a sign-off), then shuts the socket.
    if (!connection->writer.joinable() && connection->socket >= 0) ::shutdown(connection->socket, SHUT_RDWR);
  }
  // Kept until CloseAll joins the threads. Without this reference the last one could be dropped
  // inside one of the connection's own threads, which would then destroy its own std::thread
  // object.
  m_closed.push_back(std::move(connection));
}

void CZylTradCtrlResource::CloseAll() {
  // The ids are copied first because Close takes the lock itself and removes entries from the map
  // being walked.
  std::vector<int> ids;
  {
    std::lock_guard lock(m_mutex);
    for (const auto& entry : m_connections) ids.push_back(entry.first);
  }
  for (int id : ids) Close(id);
  for (const std::shared_ptr<Connection>& connection : m_closed) {
    {
      // A writer still sending to a server that stopped reading lets go.
      std::lock_guard lock(m_mutex);
      if (connection->socket >= 0) ::shutdown(connection->socket, SHUT_RDWR);
    }
    // Joined without the lock, since both threads take it on their way out. The reader comes first
    // because it is the thread that sets the writer member.
    if (connection->reader.joinable()) connection->reader.join();
    if (connection->writer.joinable()) connection->writer.join();
  }
  m_closed.clear();
}

std::shared_ptr<CZylTradCtrlResource::Connection> CZylTradCtrlResource::Find(int connectId) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_connections.find(connectId);
  return found == m_connections.end() ? nullptr : found->second;
}

namespace {

// A socket connected to address:port within the limit, or -1; gives up early once closing is set.
int ConnectTo(const std::string& address, int port, const std::atomic<bool>& closing) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // IPv4 only, and only the first address found is tried.
  if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return -1;
  // Non-blocking, so that connect returns at once with EINPROGRESS and the wait can be sliced. The
  // socket is made blocking again before it is returned, as recv and SendAll expect to wait.
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int result = socket < 0 ? -1 : ::connect(socket, found->ai_addr, found->ai_addrlen);
  ::freeaddrinfo(found);
  if (socket < 0) return -1;
  if (result != 0 && errno == EINPROGRESS) {
    pollfd wait{socket, POLLOUT, 0};
    for (int waited = 0; waited < kConnectLimitMs && !closing; waited += kConnectSliceMs) {
      if (::poll(&wait, 1, kConnectSliceMs) != 0) break;
    }
    // A socket becomes writable when the connect fails as well as when it succeeds; SO_ERROR tells
    // the two apart. After a timeout POLLOUT isn't set and the result is -1.
    int error = 0;
    socklen_t size = sizeof error;
    result = (wait.revents & POLLOUT) && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0
                 ? 0
                 : -1;
  }
  if (result != 0 || closing) {
    ::close(socket);
    return -1;
  }
  ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) & ~O_NONBLOCK);
  return socket;
}

}  // namespace

// The reader thread's whole life: connect, start the writer, queue the login from the settings,
// then cut the incoming bytes into frames until the socket ends or the stream is broken.
void CZylTradCtrlResource::Read(const std::shared_ptr<Connection>& connection, std::string address, int port) {
  const int socket = ConnectTo(address, port, connection->closing);
  {
    std::lock_guard lock(m_mutex);
    // No notice is posted for a failed connect; callers learn of it from the state. The connection
    // stays in the map until it is closed.
    if (socket < 0) {
      connection->state = kStateCreateFailed;
      return;
    }
    connection->socket = socket;
    // Close may have run after ConnectTo last looked at closing. Then no writer is started, and
    // the socket is shut so that the recv below returns at once. Checking under the lock means
    // Close sees either a writer it can leave the shutting to or none.
    if (connection->closing)
      ::shutdown(socket, SHUT_RDWR);
    else
      connection->writer = std::thread([this, connection] { Write(*connection); });
    // With a login of its own the connection goes on to log in at once.
    connection->state = connection->login.empty() ? kStateConnected : kStateLoggingIn;
  }
  // Outside the lock above, because Transmit takes it. The state is already kStateLoggingIn, so
  // nobody sees the connection as merely connected in between.
  if (!connection->login.empty()) {
    RequestFrame request;
    request.requestCode = kLogin;
    request.record = std::move(connection->login);  // the password goes with the request, wiped after it
    Transmit(*connection, std::move(request), {nullptr, kAnswerMessage});
  }
  FrameReader reader;
  std::uint8_t bytes[4096];
  for (bool reading = true; reading;) {
    // Returns 0 when the server has closed or when Close, CloseAll or the writer has shut the
    // socket, and less than 0 on an error; each ends the loop.
    const ssize_t received = ::recv(socket, bytes, sizeof bytes, 0);
    if (received <= 0) break;
    reader.Append({bytes, static_cast<std::size_t>(received)});
    tradesvc::Frame frame;
    std::string reason;
    // One recv may bring part of a frame or several frames, so Next is asked until it needs more
    // bytes. What is left of a frame stays in the reader for the next recv.
    for (FrameReader::Status status; (status = reader.Next(frame, reason)) != FrameReader::Status::NeedMore;) {
      // A broken stream ends the connection, whereas a dropped frame is only noted and reading
      // goes on with the next one.
      if (status == FrameReader::Status::Broken) {
        Note("connection " + std::to_string(connection->id) + " closed: " + reason);
        reading = false;
        break;
      }
      if (status == FrameReader::Status::Dropped) {
        Note("connection " + std::to_string(connection->id) + " dropped a frame: " + reason);
      } else if (auto* answer = std::get_if<AnswerFrame>(&frame)) {
        Take(*connection, std::move(*answer));
      } else if (auto* notice = std::get_if<NoticeFrame>(&frame)) {
        std::lock_guard lock(m_mutex);
        connection->notices.push_back(*notice);
        PostMessageA(m_window, kNoticeArrived, static_cast<WPARAM>(connection->id),
                     static_cast<LPARAM>(connection->notices.size() - 1));
      } else {
        Note("connection " + std::to_string(connection->id) + " dropped a request frame from the server");
      }
    }
  }
  tradesvc::Wipe(bytes, sizeof bytes);
  // A connection closed on purpose reports nothing. The lines below are for one that ended by
  // itself: it stays in the map as kStateClosed, so its held answers can be read until it is
  // closed.
  if (connection->closing) return;
  ::shutdown(socket, SHUT_RDWR);
  std::lock_guard lock(m_mutex);
  connection->state = kStateClosed;
  // Wakes the writer, which may be waiting for a frame; it sees kStateClosed and ends, leaving
  // queued frames unsent.
  connection->outgoingReady.notify_all();
  connection->notices.push_back({kConnectionClosed, 0});
  PostMessageA(m_window, kNoticeArrived, static_cast<WPARAM>(connection->id),
               static_cast<LPARAM>(connection->notices.size() - 1));
}

// Runs on the reader thread: matches an answer to its request, brings the connection up to date,
// holds the answer and posts word of it.
void CZylTradCtrlResource::Take(Connection& connection, AnswerFrame&& answer) {
  const int number = static_cast<int>(answer.number);
  std::lock_guard lock(m_mutex);
  const auto pending = connection.pending.find(number);
  // The account index is narrowed to a signed 16-bit value, as Send does with the request's, so
  // that both keys compare alike: 65535 becomes -1.
  const AnswerKey key{static_cast<short>(answer.accountIndex), answer.requestCode};
  if (pending == connection.pending.end() || pending->second.key != key) {
    Note("connection " + std::to_string(connection.id) + " dropped an answer to no request (" +
         Described(answer.requestCode, number) + ")");
    return;
  }
  const PendingRequest request = pending->second;
  connection.pending.erase(pending);
  if (request.givenUp)
    Note("connection " + std::to_string(connection.id) + ": the answer to " + Described(key.second, number) +
         " came late, after its caller had given up waiting");
  const bool succeeded = answer.code == kAnswerSucceeded;
  // A login is made only by a successful answer that holds the login record.
  const bool loggedIn = succeeded && !answer.sets.empty() && answer.sets[0].count > 0;
  // A failed login falls back to kStateConnected, from which Send still takes requests, so another
  // login can be tried.
  if (answer.requestCode == kLogin) {
    connection.state = loggedIn ? kStateLoggedIn : kStateConnected;
  }
  // The list is replaced only when the record size is that of the structure copied below. After
  // any other answer the earlier list stays.
  if (answer.requestCode == kHoldersQuery && succeeded && !answer.sets.empty() &&
      answer.sets[0].recordSize == sizeof(tagAns_Fun1020)) {
    connection.holders.clear();
    for (std::uint32_t i = 0; i < answer.sets[0].count; ++i) {
      tagAns_Fun1020 record;
      std::memcpy(&record, answer.sets[0].records.data() + i * sizeof record, sizeof record);
      connection.holders.push_back(HolderRecord(connection.id, record));
    }
  }
  // Entered before the message is posted, since OnArrived does nothing without this entry, and
  // before Hold, because the next line moves the answer away and its sets could no longer be
  // counted.
  connection.arrived[number] = {key, request.replyWindow, request.replyMessage, request.givenUp,
                                answer.sets.size() > 1};
  // An answer to a request given up can still be read by its number, but doesn't become the latest
  // for its key.
  connection.Hold(number, std::make_shared<const AnswerFrame>(std::move(answer)), !request.givenUp);
  // lParam carries the request number, under which OnArrived finds the entry in arrived.
  PostMessageA(m_window, kAnswerArrived, static_cast<WPARAM>(connection.id), static_cast<LPARAM>(number));
}

// ---- The user-interface thread's side -------------------------------------------------------------------

LRESULT CZylTradCtrlResource::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<CZylTradCtrlResource*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (control && message == kAnswerArrived) {
    control->OnArrived(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
  }
  if (control && message == kNoticeArrived) {
    const std::shared_ptr<Connection> connection = control->Find(static_cast<int>(wParam));
    NoticeFrame notice;
    {
      // The notice is copied out and the lock released before OnNotice, which may go on to Find
      // and TellUnanswered; both take the same lock.
      std::lock_guard lock(control->m_mutex);
      if (!connection || static_cast<std::size_t>(lParam) >= connection->notices.size()) return 0;
      notice = connection->notices[static_cast<std::size_t>(lParam)];
    }
    control->OnNotice(connection->id, notice.kind, notice.value);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Turns the posted number into the announcement. The entry is copied and removed under the lock,
// so a number is announced once, and a connection closed in the meantime is passed over.
void CZylTradCtrlResource::OnArrived(int connectId, int number) {
  const std::shared_ptr<Connection> connection = Find(connectId);
  if (!connection) return;
  ArrivedAnswer answer;
  {
    std::lock_guard lock(m_mutex);
    const auto found = connection->arrived.find(number);
    if (found == connection->arrived.end()) return;
    answer = found->second;
    connection->arrived.erase(found);
  }
  const LPARAM what = AnswerAnnouncement(answer.key.first, answer.key.second, number, answer.late, connectId);
  // Posted, not sent, so a slow window holds up nothing here. Only numbers travel; the window
  // fetches the records with ReadAnswer.
  if (answer.replyWindow) PostMessageA(answer.replyWindow, answer.replyMessage, AnnounceWParam(connectId), what);
  if (answer.secondSet && !answer.late)
    for (const Registration& registration : m_registrations)
      PostMessageA(registration.window, registration.answerOneMessage, AnnounceWParam(connectId), what);
}

void CZylTradCtrlResource::OnNotice(int connectId, int kind, int value) {
  const bool foreign = kind == tradesvc::kForeignTrafficNotice;
  Note("connection " + std::to_string(connectId) + " notice " + std::to_string(kind));
  // Comes before the registered windows are told: the message box waits for the user, so they hear
  // of the closing only after it is dismissed. The list of registrations is walked afterwards,
  // because it may change while the box is open.
  if (kind == kConnectionClosed) TellUnanswered(connectId);
  for (const Registration& registration : m_registrations) {
    if (foreign)
      PostMessageA(registration.window, registration.foreignMessage, AnnounceWParam(connectId), PackAnswer(0, value));
    else
      PostMessageA(registration.window, registration.noticeMessage, static_cast<WPARAM>(connectId), kind);
  }
}

// Names the orders and transfers still pending when the server's connection ended. A request
// becomes pending when it is queued, so one whose frame was not yet sent is listed too, as is one
// its caller gave up.
void CZylTradCtrlResource::TellUnanswered(int connectId) {
  const std::shared_ptr<Connection> connection = Find(connectId);
  if (!connection) return;
  std::string lines;
  {
    std::lock_guard lock(m_mutex);
    for (const auto& [number, request] : connection->pending) {
      const auto [accountIndex, requestCode] = request.key;
      if (!IsOrderOrTransfer(requestCode)) continue;
      std::string line = "[" + std::to_string(requestCode) + "] 账户序号 " + std::to_string(accountIndex);
      // The index comes from the caller and may be negative or beyond the list, which is empty
      // before a 1020 answer; the line then goes without the holder's number.
      if (accountIndex >= 0 && static_cast<std::size_t>(accountIndex) < connection->holders.size())
        line += " " + win::FieldText(connection->holders[static_cast<std::size_t>(accountIndex)].szHolder);
      lines += line + " 请求编号 " + std::to_string(number) + "\n";
    }
    // Clears every kind of request, not only those listed, so RequestsInFlight no longer counts
    // them.
    connection->pending.clear();
  }
  if (lines.empty()) return;
  Note("connection " + std::to_string(connectId) + " closed with orders unanswered:\n" + lines);
  const std::string text = std::string(kUnansweredText) + "\n" + lines;
  // Shown after the lock is released; held during the box, it would stop every other connection's
  // threads until the user answered.
  MessageBoxA(nullptr, text.c_str(), kUnansweredCaption, MB_OK | MB_ICONWARNING);
}

LONG CZylTradCtrlResource::Register(const tagTradeNotifyReg* registration) {
  // nSize must match exactly, which keeps out a block built to another layout.
  if (!registration || registration->nSize != sizeof(tagTradeNotifyReg) || !registration->nWindow) return 0;
  const auto orDefault = [](int message, UINT standard) { return message ? static_cast<UINT>(message) : standard; };
  // Removes an earlier registration of the same window, so a window has at most one and gets each
  // notice once.
  Unregister(UlongToHandle(static_cast<DWORD>(registration->nWindow)));
  m_registrations.push_back({UlongToHandle(static_cast<DWORD>(registration->nWindow)),
                             orDefault(registration->nAnswerOneMsg, kAnswerOneMessage),
                             orDefault(registration->nNoticeMsg, kConnectionNoticeMessage),
                             orDefault(registration->nForeignMsg, kForeignTrafficMessage)});
  return 1;
}

LONG CZylTradCtrlResource::Unregister(HWND window) {
  return std::erase_if(m_registrations, [window](const Registration& entry) { return entry.window == window; }) ? 1 : 0;
}

// ---- Requests and answers -------------------------------------------------------------------------------

LONG CZylTradCtrlResource::Send(tagTradeSendReq* block, const void* record) {
  if (!block || block->nSize != sizeof(tagTradeSendReq)) return 0;
  block->nOut = 0;
  const std::shared_ptr<Connection> connection = Find(block->nConnectID);
  // Read without the lock, so the connection may close right after this check; Transmit checks for
  // that again under the lock.
  const int state = connection ? connection->state.load() : kStateNone;
  const std::string what =
      "request " + std::to_string(block->nRequestCode) + " on connection " + std::to_string(block->nConnectID);
  if (state != kStateConnected && state != kStateLoggingIn && state != kStateLoggedIn) {
    Note(what + " refused: " + (connection ? "not connected" : "no such connection"));
    return 0;
  }
  // Without the flag the record pointer and size are ignored and the request goes out with an
  // empty record.
  const bool withRecord = block->nDataFlag != 0;
  if (withRecord &&
      (!record || block->nDataSize < 0 || static_cast<std::size_t>(block->nDataSize) > kMostRequestBytes)) {
    Note(what + " refused: no record or a record of a bad size");
    return 0;
  }
  RequestFrame request;
  request.accountIndex = static_cast<short>(block->nAccountIndex);
  request.requestCode = block->nRequestCode;
  request.route = win::FieldText(block->szRoute);
  if (withRecord) {
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    request.record.assign(bytes, bytes + block->nDataSize);
  }
  const int number = Transmit(*connection, std::move(request),
                              {UlongToHandle(static_cast<DWORD>(block->nReplyWnd)),
                               block->nReplyMsg ? static_cast<UINT>(block->nReplyMsg) : kAnswerMessage});
  block->nOut = static_cast<short>(number);
  return number ? 1 : 0;
}

// Returns the request's number, or 0 when it was refused. Takes the request by value, so its
// record's bytes are gone when this returns.
int CZylTradCtrlResource::Transmit(Connection& connection, RequestFrame request, Reply reply) {
  const std::string what = "request " + std::to_string(request.requestCode) + " on connection " +
                           std::to_string(connection.id);
  // Held from numbering to queueing, so that frames are queued in the order of their numbers and
  // the pending entry is there before an answer can be taken.
  std::lock_guard lock(m_mutex);
  if (connection.state == kStateClosed || connection.pending.size() >= kMostRequestNumber) {
    Note(what + " refused: " + (connection.state == kStateClosed ? "the connection is closed" : "too many in flight"));
    return 0;
  }
  const int number = connection.NextNumber();
  request.number = static_cast<std::uint32_t>(number);
  // Built before the pending entry is made, so a request that is too large leaves nothing behind
  // but a skipped number.
  WipedBytes frame = tradesvc::WriteFrame(request);
  if (frame.empty()) {
    Note(what + " refused: too large");
    return 0;
  }
  connection.pending[number] = {{request.accountIndex, request.requestCode}, reply.window, reply.message, false};
  if (request.requestCode == kLogin) connection.state = kStateLoggingIn;
  connection.outgoing.push_back(std::move(frame));
  connection.outgoingReady.notify_one();
  Note(what + " queued as number " + std::to_string(number));
  return number;
}

// The writer thread: takes one frame at a time under the lock and sends it without the lock, so a
// slow server holds up neither callers nor the reader.
void CZylTradCtrlResource::Write(Connection& connection) {
  // The next frame; nullopt once the connection closed, or is closing with nothing left to send.
  const auto next = [this, &connection]() -> std::optional<WipedBytes> {
    std::unique_lock lock(m_mutex);
    connection.outgoingReady.wait(lock, [&connection] {
      return !connection.outgoing.empty() || connection.closing || connection.state == kStateClosed;
    });
    // While closing, frames still queued are handed out first; once the state is kStateClosed they
    // are left, as the socket no longer works.
    if (connection.outgoing.empty() || connection.state == kStateClosed) return std::nullopt;
    WipedBytes frame = std::move(connection.outgoing.front());
    connection.outgoing.pop_front();
    return frame;
  };
  for (std::optional<WipedBytes> frame; (frame = next());) {
    if (!SendAll(connection.socket, *frame)) {
      // The reader sees the socket shut and closes the connection, naming what was in flight.
      if (!connection.closing) Note("connection " + std::to_string(connection.id) + ": a request could not be sent");
      break;
    }
  }
  ::shutdown(connection.socket, SHUT_RDWR);
}

// Counts requests without an answer and answers not yet announced, over the connections still in
// the map. An answer moves from pending to arrived under one lock, so it is not missed in between.
std::size_t CZylTradCtrlResource::RequestsInFlight() const {
  std::lock_guard lock(m_mutex);
  std::size_t inFlight = 0;
  for (const auto& [id, connection] : m_connections) inFlight += connection->pending.size() + connection->arrived.size();
  return inFlight;
}

LONG CZylTradCtrlResource::GiveUp(int connectId, int number) {
  const std::shared_ptr<Connection> connection = Find(connectId);
  if (!connection) return 0;
  std::lock_guard lock(m_mutex);
  const auto pending = connection->pending.find(number);
  if (pending == connection->pending.end()) return 0;
  // The entry stays, so its number isn't given out again and the answer, when it comes, is known
  // as late and not dropped. Returns 0 for a request already answered or unknown.
  pending->second.givenUp = true;
  return 1;
}

// Copies one set of a held answer and returns the number of records copied, or the number there
// are when buffer is null. The buffer must have room for most * nRecordSize bytes. 0 can mean no
// answer, no such set or an empty set; the head, filled as soon as an answer is found, tells them
// apart.
LONG CZylTradCtrlResource::ReadAnswer(const tagTradeReadReq* block, char* buffer, int most) const {
  if (!block || block->nSize != sizeof(tagTradeReadReq)) return 0;
  const std::shared_ptr<Connection> connection = Find(block->nConnectID);
  if (!connection) return 0;
  std::lock_guard lock(m_mutex);
  const AnswerKey key{static_cast<short>(block->nAccountIndex), block->nRequestCode};
  const HeldAnswer held = connection->Held(key, block->nNumber);
  if (!held) return 0;
  const AnswerFrame& answer = *held;
  if (block->pHead && block->nHeadSize >= static_cast<int>(sizeof(tagTradeAnsHead))) {
    // The code keeps all four bytes it came with (then no NUL): "000 " must not read as "000".
    char* code = block->pHead->szCode;
    std::memset(code, 0, sizeof block->pHead->szCode);
    std::memcpy(code, answer.code.data(), std::min(answer.code.size(), sizeof block->pHead->szCode));
    win::CopyToField(block->pHead->szMessage, answer.message);
  }
  if (block->nSet < 0 || static_cast<std::size_t>(block->nSet) >= answer.sets.size()) return 0;
  const AnswerSet& set = answer.sets[static_cast<std::size_t>(block->nSet)];
  // The count the answer states is held to what its bytes can fill: 5 records of 200 bytes in 500
  // bytes of data give 500 / 200 = 2. A record size of 0 gives none and avoids the division.
  const int count =
      static_cast<int>(std::min<std::size_t>(set.count, set.recordSize ? set.records.size() / set.recordSize : 0));
  if (!buffer) return count;
  if (most <= 0 || block->nRecordSize <= 0) return 0;
  const int copied = std::min(count, most);
  const std::size_t stride = static_cast<std::size_t>(block->nRecordSize);
  // The caller's record size may differ from the server's. With 100-byte records, a stride of 120
  // copies 100 bytes and zeroes 20, and a stride of 80 copies the first 80.
  const std::size_t taken = std::min<std::size_t>(stride, set.recordSize);
  for (int i = 0; i < copied; ++i) {
    char* into = buffer + i * stride;
    std::memcpy(into, set.records.data() + i * set.recordSize, taken);
    std::memset(into + taken, 0, stride - taken);
  }
  return copied;
}

// recordSize must be the exact size of the structure, since the records are copied as one block. A
// null buffer asks for the count; most counts records, not bytes, and a negative one copies none.
LONG CZylTradCtrlResource::Holders(int connectId, LPARAM recordSize, char* buffer, int most) const {
  if (recordSize != sizeof(tagAns_Fun1020_Ext)) return 0;
  const std::shared_ptr<Connection> connection = Find(connectId);
  if (!connection) return 0;
  std::lock_guard lock(m_mutex);
  const int count = static_cast<int>(connection->holders.size());
  if (!buffer) return count;
  const int copied = std::clamp(most, 0, count);
  if (copied > 0)
    std::memcpy(buffer, connection->holders.data(), static_cast<std::size_t>(copied) * sizeof(tagAns_Fun1020_Ext));
  return copied;
}

// Returns the number of open connections even when fewer ids fit, so a caller can ask with null,
// make room and ask again.
LONG CZylTradCtrlResource::ConnectionIds(int* ids, int most) const {
  std::lock_guard lock(m_mutex);
  int written = 0;
  for (const auto& entry : m_connections)
    if (ids && written < most) ids[written++] = entry.first;
  return static_cast<LONG>(m_connections.size());
}

// For one id it answers 1 or 0; for -1 it gives the number of connections that are logged in.
LONG CZylTradCtrlResource::LoggedIn(int connectId) const {
  std::lock_guard lock(m_mutex);
  if (connectId != -1) {
    const auto found = m_connections.find(connectId);
    return found != m_connections.end() && found->second->state == kStateLoggedIn ? 1 : 0;
  }
  return static_cast<LONG>(
      std::ranges::count_if(m_connections, [](const auto& entry) { return entry.second->state == kStateLoggedIn; }));
}

LONG CZylTradCtrlResource::ConnectionRecord(int connectId, LPARAM writeBack, char* buffer, int length) {
  const std::shared_ptr<Connection> connection = Find(connectId);
  if (!connection || !buffer || length < static_cast<int>(sizeof(tagTradeConnect))) return 0;
  std::lock_guard lock(m_mutex);
  // Writing back changes only the stored record. The running connection keeps the address and port
  // it was opened with.
  if (writeBack)
    std::memcpy(&connection->record, buffer, sizeof(tagTradeConnect));
  else
    std::memcpy(buffer, &connection->record, sizeof(tagTradeConnect));
  return 1;
}

LONG CZylTradCtrlResource::ConnectionText(int connectId, LPARAM store, char* buffer, int length) {
  const std::shared_ptr<Connection> connection = Find(connectId);
  if (!connection || !buffer) return 0;
  std::lock_guard lock(m_mutex);
  if (store) {
    const std::size_t bound = length > 0 ? static_cast<std::size_t>(length) : kMostConnectionText;
    connection->text.assign(buffer, buffer + strnlen(buffer, bound));
    return 1;
  }
  if (length <= 0) return 0;
  // One byte is kept for the NUL: with length 4 and a text of 6 characters, 3 are copied and 1 is
  // zeroed.
  const std::size_t copied = std::min(connection->text.size(), static_cast<std::size_t>(length - 1));
  std::memcpy(buffer, connection->text.data(), copied);
  std::memset(buffer + copied, 0, static_cast<std::size_t>(length) - copied);
  return 1;
}

// Changes only what is kept here and sends nothing to the server; a logout request is the caller's
// to send. Pending requests and held answers stay.
LONG CZylTradCtrlResource::Logout(int connectId) {
  const std::shared_ptr<Connection> connection = Find(connectId);
  if (!connection) return 0;
  std::lock_guard lock(m_mutex);
  // Other states are left alone, so a connection that is closed or still connecting isn't made to
  // look usable.
  if (connection->state == kStateLoggedIn || connection->state == kStateLoggingIn) connection->state = kStateConnected;
  connection->holders.clear();
  connection->text.clear();
  return 1;
}

// Logs out and also forgets the held answers, so a read after the next login can't return one from
// the last. Pending requests stay and can still be answered.
LONG CZylTradCtrlResource::ReadyForLogin(int connectId) {
  if (!Logout(connectId)) return 0;
  std::lock_guard lock(m_mutex);
  m_connections[connectId]->answers.clear();
  m_connections[connectId]->latestAnswers.clear();
  return 1;
}

// Drops the held branch answers of account 0 in both places: by key for the latest and by search
// among the numbered ones. A read then finds nothing until a new answer comes.
LONG CZylTradCtrlResource::ForgetBranches(int connectId) {
  const std::shared_ptr<Connection> connection = Find(connectId);
  if (!connection) return 0;
  std::lock_guard lock(m_mutex);
  const AnswerKey branches{0, kBranchQuery};
  connection->latestAnswers.erase(branches);
  std::erase_if(connection->answers, [&branches](const auto& held) {
    return AnswerKey{static_cast<short>(held.second->accountIndex), held.second->requestCode} == branches;
  });
  return 1;
}

LONG CZylTradCtrlResource::State(int connectId) const {
  const std::shared_ptr<Connection> connection = Find(connectId);
  return connection ? connection->state.load() : kStateNone;
}

// ---- Settings --------------------------------------------------------------------------------------------

LONG CZylTradCtrlResource::SettingsPath(char* buffer, int length) const {
  if (!buffer || length <= 0) return 0;
  const std::string home = Home();
  if (home.empty()) {
    // The buffer is made an empty text, so a caller that ignores the 0 doesn't use what was there
    // before.
    buffer[0] = 0;
    return 0;
  }
  win::CopyToField(buffer, static_cast<std::size_t>(length), home + kTradeSettingsFile);
  return 1;
}

// Converts a password in place: with back 0 from plain to its stored form, otherwise from stored
// to plain. Returns 1, or -1 on failure.
LONG CZylTradCtrlResource::PasswordForm(WPARAM back, char* buffer, int length) const {
  if (!buffer || length <= 0) return -1;
  const auto room = static_cast<std::size_t>(length);
  // A view into the caller's buffer, not a copy, so the conversion must be finished before the
  // buffer is written.
  const std::string_view given(buffer, strnlen(buffer, room));
  // On any failure the buffer is emptied: the caller must never take what it handed in for a converted text.
  const auto refuse = [&](const std::string& why) {
    Note(std::string("password form: ") + why);
    tradesvc::Wipe(buffer, room);
    return -1;
  };
  if (Home().empty()) return refuse("no client home for the key file");
  if (!back) {
    const std::optional<std::string> form = SealPassword(given, KeyFile());
    if (!form) return refuse("the key file can't be read or made; the password is not sealed");
    // >= keeps a byte for the NUL: a form of 64 characters doesn't go into a field of 64, which
    // would need 65. A form cut short could not be opened again, so it is refused whole.
    if (form->size() >= room)
      return refuse("the sealed form needs " + std::to_string(form->size() + 1) + " bytes, the field has " +
                    std::to_string(room) + "; the password is not sealed");
    win::CopyToField(buffer, room, *form);
    return 1;
  }
  const std::optional<WipedBytes> password = OpenPassword(given, KeyFile());
  if (!password) return refuse("a stored form does not open under the key; it is dropped");
  if (password->size() >= room) return refuse("an opened password does not fit the field; it is dropped");
  std::memcpy(buffer, password->data(), password->size());
  std::memset(buffer + password->size(), 0, room - password->size());
  return 1;
}

// Builds the login record from the settings and leaves it in connection.login, or leaves that
// empty, in which case the connection stays at kStateConnected and waits for a login sent by the
// caller.
void CZylTradCtrlResource::PrepareLogin(Connection& connection) const {
  char path[MAX_PATH] = {};
  char account[kMostSettingText] = {};
  char kind[kMostSettingText] = {};
  char form[kMostSettingText] = {};
  if (SettingsPath(path, sizeof path)) {
    GetPrivateProfileStringA(kLoginSection, kLoginAccountKey, "", account, sizeof account, path);
    GetPrivateProfileStringA(kLoginSection, kLoginKindKey, "B", kind, sizeof kind, path);
    GetPrivateProfileStringA(kLoginSection, kLoginPasswordKey, "", form, sizeof form, path);
  }
  const std::optional<WipedBytes> password = OpenPassword(win::FieldText(form), KeyFile());
  tagReq_Fun1002 login{};
  // Account and password must each be shorter than their field, so that the zeroed record keeps a
  // NUL after them. kind[0] is tested before strchr because strchr also finds the closing NUL of
  // "SAB" and would let an empty kind pass. Only the first letter of the kind counts.
  const bool named = account[0] && password && !password->empty() &&
                     win::FieldText(account).size() < sizeof login.szAccount &&
                     password->size() < sizeof login.szPassword && kind[0] && std::strchr("SAB", kind[0]);
  if (!named) {
    Note("login of connection " + std::to_string(connection.id) + " cancelled: the settings name no account");
    return;
  }
  login.cLoginKind = kind[0];
  login.cMarket = kMarketAShares;
  win::CopyToField(login.szAccount, account);
  std::memcpy(login.szPassword, password->data(), password->size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&login);
  connection.login.assign(bytes, bytes + sizeof login);
  // The record on the stack holds the plain password; the copy in connection.login is now the one
  // that is used.
  tradesvc::Wipe(&login, sizeof login);
}

// Doesn't take m_mutex, so it may be called with the lock held, as Transmit and Take do. It is
// also called from the reader and writer threads. Without a log the text is dropped.
void CZylTradCtrlResource::Note(std::string_view text) const {
  if (m_log) m_log->Add(HostEvent::Kind::Request, kName, text);
}

}  // namespace zylhost
