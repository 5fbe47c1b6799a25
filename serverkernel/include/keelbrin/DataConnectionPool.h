// The pool of database connections: borrowed by a request handler for one request and given back; a
// connection found broken is dropped when it is given back, and the pool opens a fresh one on a later demand.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "keelbrin/ClockWaiters.h"
#include "keelbrin/DataConnection.h"
#include "keelbrin/Database.h"
#include "win/types.h"

class CDataConnectionPool {
 public:
  // Total wait of a borrower for a free connection.
  static constexpr DWORD kBorrowWaitMs = 9000;
  // The most connections a pool opens when its maximum is below 0.
  static constexpr int kDefaultMaximum = 150;

  // A pool of PostgreSQL connections.
  CDataConnectionPool();
  explicit CDataConnectionPool(std::shared_ptr<keelbrin::IDbConnector> connector);
  CDataConnectionPool(const CDataConnectionPool&) = delete;
  CDataConnectionPool& operator=(const CDataConnectionPool&) = delete;
  virtual ~CDataConnectionPool();

  // Opens count connections with the connection string and keeps max as the most the pool will open
  // (below 0: kDefaultMaximum).  1 on success; 0 when a connection could not be opened, and then the pool
  // holds no connections.
  int Open(const char* initString, int count, int max);
  // Borrows a connection: a free one, else a new one while the pool is below its maximum, else (noWait 0)
  // the first one given back within kBorrowWaitMs.  1 with the connection in out, 0 with null.
  int GetDataConnection(CDataConnectionEx*& out, int noWait);
  // Gives a borrowed connection back; a connection marked broken is closed and leaves the pool.
  void CloseDataConnection(CDataConnectionEx* connection);
  // Closes a connection and takes it out of the pool, whether it is in use or not.
  void RemoveDataConnection(CDataConnectionEx* connection);
  // Closes every connection.  Returns 1.
  int CloseAll();
  int IsOpened() const;
  int GetConnectionCount() const;

 private:
  // Under m_lock: a free connection claimed, else a new one while below the maximum, else null.
  CDataConnectionEx* TryBorrow();
  CDataConnectionEx* ClaimFreeConnection();
  CDataConnectionEx* OpenAnotherConnection();
  std::unique_ptr<CDataConnectionEx> OpenConnection(const std::string& initString);
  void EraseConnection(CDataConnectionEx* connection);
  int Maximum() const { return m_nMax < 0 ? kDefaultMaximum : m_nMax; }

  std::shared_ptr<keelbrin::IDbConnector> m_connector;
  mutable std::mutex m_lock;  // guards everything below
  std::vector<std::unique_ptr<CDataConnectionEx>> m_connections;
  int m_nMax = -1;
  std::string m_sInitString;
  int m_bOpened = 0;
  keelbrin::CClockWaiters m_borrowers;
};

// A connection borrowed from a pool for one scope, given back when the scope ends.
class CPooledConnection {
 public:
  // Borrows with the pool's wait; check with operator bool.  A null pool gives no connection.
  explicit CPooledConnection(CDataConnectionPool* pool);
  CPooledConnection(const CPooledConnection&) = delete;
  CPooledConnection& operator=(const CPooledConnection&) = delete;
  ~CPooledConnection();

  explicit operator bool() const { return m_pConnection != nullptr; }
  CDataConnectionEx* Get() const { return m_pConnection; }
  CDataConnectionEx* operator->() const { return m_pConnection; }

 private:
  CDataConnectionPool* m_pPool;
  CDataConnectionEx* m_pConnection = nullptr;
};
