// The platform's server program as far as the workroom's requests need it: the kernel wired as the server
// program wires it (the connection pool, the online users, the version functions and the rights model, loaded),
// connections whose processors are registered with the kernel and whose user is put online at connect, and
// each request run by its handler through InitDeal and Deal, its answer pulled from the processor.
//
// The kernel keeps its settings process-wide (CDealBase's statics), so one CQorServer is started in a process
// at a time.  Serve may be called from any thread, one call per connection at a time.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/OnlineUserMgr.h"
#include "keelbrin/UserRightMgr.h"
#include "keelbrin/VersionMgr.h"

class CQorProcessor;

namespace qorserver {

// A client connection: its processor in the kernel's registry and the user it was opened for.  A user may
// hold several connections; he stays online while any of them is open.
struct QorConnection {
  CQorProcessor* processor = nullptr;
  std::string userID;
};

class CQorServer {
 public:
  CQorServer();
  CQorServer(const CQorServer&) = delete;
  CQorServer& operator=(const CQorServer&) = delete;
  ~CQorServer();

  // Opens the pool on the database (a libpq connection string), loads the version functions and the rights
  // model and hands them to the kernel.  False with the reason in whyNot.
  bool Start(const std::string& connectionString, std::string& whyNot);

  // Whether proof is the answer to the challenge nonce for userID, keyed by the MD5 text of his password as the
  // users table keeps it (qorframes::LoginProof).  A user without a stored password proves nothing.
  bool Authenticate(std::string_view userID, std::string_view nonce, std::string_view proof);
  // A new connection for userID (whom the caller has authenticated): a processor registered with the kernel,
  // the user put online over it with his groups.  Null for an empty user id or one longer than 12 characters,
  // when the registry refuses it, or when his account is gone (or has no password) by the time he is put
  // online: that is asked in the same step of the online users as his removal ("DelUser").
  std::unique_ptr<QorConnection> Connect(std::string_view userID);
  // The connection ends: the processor leaves the registry (waiting as long as it takes) and is destroyed.  The user goes offline with his
  // last connection; while others stay open, his online record moves to one of them.
  void Disconnect(std::unique_ptr<QorConnection> connection);

  // One request of the connection's user: the operation (object and operation joined by "!", or a bare name)
  // and the request's XML text (GBK).  The answer's XML text, a success or failure answer; an operation no
  // handler takes gets a failure answer.
  std::string Serve(QorConnection& connection, std::string_view operation, const std::string& xml, int id);

  COnlineUserMgr& OnlineUsers() { return m_users; }
  CUserRightMgr& Rights() { return m_rights; }

 private:
  // The caller holds m_mutex.  False when the online users refuse him.
  bool PutOnline(const std::string& userID, CQorProcessor* processor);
  static void DestroyProcessor(CQorProcessor* processor);

  CDataConnectionPool m_pool;
  COnlineUserMgr m_users;
  CVersionMgr m_versions;
  CUserRightMgr m_rights;
  bool m_bStarted = false;
  std::mutex m_mutex;  // guards m_processors
  std::map<std::string, std::vector<CQorProcessor*>, std::less<>> m_processors;  // open connections by user
};

}  // namespace qorserver
