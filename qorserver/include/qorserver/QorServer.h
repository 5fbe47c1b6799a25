// The platform's server program as far as the workroom's requests need it: the kernel wired as the server
// program wires it (the connection pool, the online users, the version functions and the rights model, loaded),
// connections whose processors are registered with the kernel and whose user is put online at connect, and
// each request run by its handler through InitDeal and Deal, its answer pulled from the processor.
//
// The kernel keeps its settings process-wide (CDealBase's statics), so one CQorServer is started in a process
// at a time.  Serve may be called from any thread, one call per connection at a time.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/OnlineUserMgr.h"
#include "keelbrin/UserRightMgr.h"
#include "keelbrin/VersionMgr.h"
#include "qorserver/RequestOrder.h"

class CQorProcessor;
struct CSvrRequest;
struct tagOnlineUser;

namespace qorserver {

// A client connection: its processor in the kernel's registry and the user it was opened for.  A user may
// hold several connections; he stays online while any of them is open.
struct QorConnection {
  CQorProcessor* processor = nullptr;
  std::string userID;
  std::string digest;  // the password digest its login was proved with; empty when none was given
  // Set when a removal of its user (his deletion or a new password) cut it off and he logged in again: it is
  // served as one not logged in from then on.
  std::atomic<bool> cut{false};
};

// How long one request may wait, in milliseconds, before it is refused with CDealBase::kBusyText: for its turn
// in the server's order, for a lock in the database, for one statement of the database.  A refused request
// has written nothing (each of its statements is one transaction the database rolls back) and may be asked
// again.  The defaults let a request wait for a change that runs alone and for a short write of another
// session, and keep one stuck in the database from holding the server up for long.
struct Deadlines {
  DWORD turn = 10000;
  DWORD lock = 5000;
  DWORD statement = 30000;
};

class CQorServer {
 public:
  // The answer to a change of a user whose other change is under way (it runs alone: RequestOrder::ChangeClaim):
  // this one is not made, the other goes on.
  static constexpr char kChangeUnderWayText[] = "您的上一个修改尚未完成，请等它完成后再试";

  CQorServer();
  CQorServer(const CQorServer&) = delete;
  CQorServer& operator=(const CQorServer&) = delete;
  ~CQorServer();

  // Opens the pool on the database (a libpq connection string of keyword=value pairs, without options: the
  // server sets its sessions' time limits there), loads the version functions and the rights model and hands
  // them to the kernel.  False with the reason in whyNot.
  bool Start(const std::string& connectionString, std::string& whyNot, const Deadlines& deadlines = {});

  // The digest proof was made with when it is the answer to the challenge nonce for userID, keyed by the MD5
  // text of his password as the users table keeps it (qorframes::LoginProof); nullopt otherwise.  A user
  // without a stored password proves nothing.
  std::optional<std::string> Authenticate(std::string_view userID, std::string_view nonce, std::string_view proof);
  // A new connection for userID (whom the caller has authenticated, with provenDigest when given): a processor
  // registered with the kernel, the user put online over it with his groups.  Null for an empty user id or one
  // longer than 12 characters, when the registry refuses it, or when by the time he is put online his account
  // is gone, has no password, or has another password than provenDigest: that is asked in the same step of the
  // online users as his removal ("DelUser", a new password).  Connections of his that a removal cut off stay
  // cut once he is online again.
  std::unique_ptr<QorConnection> Connect(std::string_view userID, std::string_view provenDigest = {});
  // The connection ends: the processor leaves the registry and is destroyed (once the registry lets it go: see
  // DestroyProcessor).  The user goes offline with his last connection; while others stay open, his online
  // record moves to one of them.  A connection that was cut off changes nothing of his login.
  void Disconnect(std::unique_ptr<QorConnection> connection);

  // One request of the connection's user: the operation (object and operation joined by "!", or a bare name)
  // and the request's XML text (GBK).  The answer's XML text, a success or failure answer; an operation no
  // handler takes gets a failure answer.  The handler runs in its turn of the server's RequestOrder, on the
  // user's online record as the turn finds it: a change that may take a right from someone alone, once its
  // checks passed in a turn beside the others (and while it is its user's one change: RequestOrder::ChangeClaim),
  // any other request beside the others; one that does not get its turn within its deadline is refused
  // (CDealBase::kBusyText), and a change whose user has one claimed already too (kChangeUnderWayText).  A change
  // is answered by its write: once that is saved, a reload after it that fails leaves what it could not read
  // granting nothing (an empty part of the rights model, a stale group list), which is read again within the
  // change's turn and, while it stays unread, in the turn of a later request before its handler (one request at
  // a time; the others go on meanwhile).
  std::string Serve(QorConnection& connection, std::string_view operation, const std::string& xml, int id);

  COnlineUserMgr& OnlineUsers() { return m_users; }
  CUserRightMgr& Rights() { return m_rights; }
  const RequestOrder& Order() const { return m_order; }

 private:
  // The caller holds m_mutex.  False when the online users refuse him (Admits); moving says that his record
  // moves to another of his open connections.
  bool PutOnline(const QorConnection& connection, bool moving);
  // Asked by the online users inside the user's step, on the thread of PutOnline (which holds m_mutex).
  bool Admits(const std::string& userID);
  void DestroyProcessor(CQorProcessor* processor);
  // Where a request's handler runs to in its turn: the whole road, or its checks only.
  enum class Road { kDeal, kCheck };
  // Takes a turn of the kind and runs a new handler of the operation in it, on the user's online record as the
  // turn finds it.  False when the request has been answered short of its work: refused at its turn, or (kCheck)
  // by its checks.
  bool RunInTurn(QorConnection& connection, CSvrRequest& request, std::string_view operation, RequestOrder::Kind kind,
                 Road road);
  // A change that runs alone (RunsAlone): its user's claim (refused while another of his is claimed), its checks
  // in a turn beside the others, then the whole road in a turn of its own.
  void RunAlone(QorConnection& connection, CSvrRequest& request, std::string_view operation);
  // The online record's pointer when the user is online (read under the table's lock), else null.
  tagOnlineUser* OnlineRecord(const std::string& userID);
  // Reads again what a failed reload left unread (a part of the rights model, users' group lists), unless
  // another request is reading it again.  The caller holds its turn.
  void TryReadingRightsAgain();

  CDataConnectionPool m_pool;
  COnlineUserMgr m_users;
  CVersionMgr m_versions;
  CUserRightMgr m_rights;
  bool m_bStarted = false;
  DWORD m_turnDeadline = Deadlines{}.turn;
  std::mutex m_mutex;  // guards m_connections and m_admitting
  std::mutex m_readingAgain;  // held by the one request reading again what a failed reload left unread
  std::map<std::string, std::vector<QorConnection*>, std::less<>> m_connections;  // open, not cut, by user
  struct {
    const QorConnection* connection = nullptr;
    bool moving = false;
  } m_admitting;  // the login PutOnline is filing
  RequestOrder m_order;  // every request's turn, over its checks, writes and reloads
  std::mutex m_retiredMutex;  // guards m_retired
  std::vector<CQorProcessor*> m_retired;  // processors of ended connections the registry has not let go yet
};

}  // namespace qorserver
