/*
 * Lends database connections to threads and takes them back, opening more on demand up to a
 * maximum. A borrower first gets a free pooled connection, then a newly opened one, and otherwise
 * waits until a connection is returned or removed. One lock guards the list, the opened flag and
 * the connection string, and the pool owns the connections, so borrowers hold plain pointers.
 * CPooledConnection ties a loan to a scope.
 */
#include <algorithm>

#include "keelbrin/DataConnectionPool.h"

CDataConnectionPool::CDataConnectionPool() : CDataConnectionPool(keelbrin::MakePostgresConnector()) {}

CDataConnectionPool::CDataConnectionPool(std::shared_ptr<keelbrin::IDbConnector> connector)
    : m_connector(std::move(connector)) {}

CDataConnectionPool::~CDataConnectionPool() { CloseAll(); }

int CDataConnectionPool::Open(const char* initString, int count, int max) {
  const std::string connectionString = initString != nullptr ? initString : "";
  std::lock_guard lock(m_lock);
  m_nMax = max;
  for (int opened = 0; opened < count; ++opened) {
    std::unique_ptr<CDataConnectionEx> connection = OpenConnection(connectionString);
    if (!connection) {
      // Nothing half-open stays behind: a pool that did not open holds no connections.
      m_connections.clear();
      m_bOpened = 0;
      return 0;
    }
    m_connections.push_back(std::move(connection));
  }
  // Stored only once the whole starting set is open, because later connections are opened with
  // this string.
  m_sInitString = connectionString;
  m_bOpened = 1;
  return 1;
}

int CDataConnectionPool::GetDataConnection(CDataConnectionEx*& out, int noWait) {
  std::unique_lock lock(m_lock);
  out = TryBorrow();
  if (out == nullptr && !noWait) {
    // The condition borrows as it tests, so a waiter that wakes to find the connection taken by
    // another thread goes on waiting; out stays null when the time runs out.
    m_borrowers.WaitUntil(lock, kBorrowWaitMs, [&] { return (out = TryBorrow()) != nullptr; });
  }
  return out != nullptr ? 1 : 0;
}

void CDataConnectionPool::CloseDataConnection(CDataConnectionEx* connection) {
  if (connection == nullptr) return;
  std::lock_guard lock(m_lock);
  connection->Close();
  // A broken connection is destroyed here, so the caller's pointer is dead after this call.
  if (connection->GetStatus() & 1) EraseConnection(connection);
  // Needed after an erase too: the list is now shorter, so a waiter may open a new connection in
  // the freed place.
  m_borrowers.NotifyAll();
}

void CDataConnectionPool::RemoveDataConnection(CDataConnectionEx* connection) {
  std::lock_guard lock(m_lock);
  EraseConnection(connection);
  m_borrowers.NotifyAll();
}

int CDataConnectionPool::CloseAll() {
  std::lock_guard lock(m_lock);
  // Borrowed connections are destroyed as well, so no thread may still be using one.
  m_connections.clear();
  m_bOpened = 0;
  return 1;
}

int CDataConnectionPool::IsOpened() const {
  std::lock_guard lock(m_lock);
  return m_bOpened;
}

int CDataConnectionPool::GetConnectionCount() const {
  std::lock_guard lock(m_lock);
  return static_cast<int>(m_connections.size());
}

CDataConnectionEx* CDataConnectionPool::TryBorrow() {
  if (CDataConnectionEx* free = ClaimFreeConnection()) return free;
  return OpenAnotherConnection();
}

CDataConnectionEx* CDataConnectionPool::ClaimFreeConnection() {
  for (const auto& connection : m_connections) {
    if (connection->SetIsUsing()) return connection.get();
  }
  return nullptr;
}

// Opening happens under the pool's lock, so other borrowers wait meanwhile.  A pool that did not open has
// no connection string to open more with.
CDataConnectionEx* CDataConnectionPool::OpenAnotherConnection() {
  // The size counts borrowed connections too: with a maximum of 10 and 10 lent out, nothing is
  // opened and the borrower has to wait.
  if (!m_bOpened || static_cast<int>(m_connections.size()) >= Maximum()) return nullptr;
  std::unique_ptr<CDataConnectionEx> connection = OpenConnection(m_sInitString);
  // Claimed before it joins the list, so it is never listed as free.
  if (!connection || !connection->SetIsUsing()) return nullptr;
  m_connections.push_back(std::move(connection));
  return m_connections.back().get();
}

std::unique_ptr<CDataConnectionEx> CDataConnectionPool::OpenConnection(const std::string& initString) {
  try {
    return std::make_unique<CDataConnectionEx>(m_connector->Open(initString));
  } catch (const keelbrin::CDbError&) {
    return nullptr;
  }
}

void CDataConnectionPool::EraseConnection(CDataConnectionEx* connection) {
  // Matches by address only, so a null or already erased pointer removes nothing.
  std::erase_if(m_connections, [connection](const auto& pooled) { return pooled.get() == connection; });
}

CPooledConnection::CPooledConnection(CDataConnectionPool* pool) : m_pPool(pool) {
  // When no connection could be had, m_pConnection is null, and the destructor's
  // CloseDataConnection returns at once for it.
  if (m_pPool != nullptr) m_pPool->GetDataConnection(m_pConnection, 0);
}

CPooledConnection::~CPooledConnection() {
  if (m_pPool != nullptr) m_pPool->CloseDataConnection(m_pConnection);
}
