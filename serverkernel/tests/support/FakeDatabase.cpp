/*
 * Plays the database for unit tests by looking up each procedure name in maps of rows, failures
 * and hooks. The FakeDatabase, its connector and every session share one State through shared_ptr,
 * so sessions stay usable even if the FakeDatabase goes first. The State's mutex guards all of it,
 * which lets a test change answers or read counters while other threads make calls.
 */
#include "FakeDatabase.h"

#include <limits>

namespace keelbrin::testing {

struct FakeDatabase::State {
  struct Failure {
    std::vector<DbErrorRecord> records;
    bool breaksSession;
  };

  mutable std::mutex mutex;
  std::map<std::string, CDbRowSet> rows;
  std::map<std::string, Failure> failures;
  std::map<std::string, std::function<void()>> hooks;
  std::map<std::string, std::vector<std::vector<DbValue>>> calls;
  // At the largest int no open fails until FailOpensFrom sets a lower number.
  int failOpensFrom = std::numeric_limits<int>::max();
  int openCount = 0;
  int liveSessions = 0;
};

namespace {

using State = FakeDatabase::State;

class FakeSession final : public IDbSession {
 public:
  explicit FakeSession(std::shared_ptr<State> state) : m_state(std::move(state)) {}
  // Closing is counted here, so LiveSessionCount falls only when the owner really destroys the
  // session.
  ~FakeSession() override {
    std::lock_guard lock(m_state->mutex);
    --m_state->liveSessions;
  }

  CDbRowSet CallProcedure(std::string_view procedure, std::span<const DbValue> parameters) override {
    std::function<void()> hook;
    CDbRowSet rows = Call(std::string(procedure), parameters, hook);
    // The hook runs after Call has released the mutex, so it may block or call FakeDatabase
    // methods while other sessions go on. Run under the lock, it would deadlock on the first such
    // call.
    if (hook) hook();
    return rows;
  }

 private:
  CDbRowSet Call(const std::string& name, std::span<const DbValue> parameters, std::function<void()>& hook) {
    std::lock_guard lock(m_state->mutex);
    // A broken session stays broken: ClearFailure doesn't revive it, and only a new session gets
    // answers again. Calls refused here are not recorded.
    if (m_bBroken) throw CDbError({{"no connection to the server"}}, true);
    // Recorded before the failure check, so CallsOf also lists calls that then fail with a
    // configured error.
    m_state->calls[name].emplace_back(parameters.begin(), parameters.end());
    if (const auto failure = m_state->failures.find(name); failure != m_state->failures.end()) {
      m_bBroken = failure->second.breaksSession;
      throw CDbError(failure->second.records, m_bBroken);
    }
    // The hook is copied out, so replacing or removing it meanwhile doesn't affect a call already
    // under way. A failing call has thrown above and runs no hook.
    if (const auto found = m_state->hooks.find(name); found != m_state->hooks.end()) hook = found->second;
    const auto rows = m_state->rows.find(name);
    return rows != m_state->rows.end() ? rows->second : CDbRowSet();
  }

  std::shared_ptr<State> m_state;
  bool m_bBroken = false;
};

class FakeConnector final : public IDbConnector {
 public:
  explicit FakeConnector(std::shared_ptr<State> state) : m_state(std::move(state)) {}

  std::unique_ptr<IDbSession> Open(std::string_view) override {
    std::lock_guard lock(m_state->mutex);
    // Failed attempts count too. After FailOpensFrom(2) on a fresh database the first open makes
    // the count 1 and succeeds; the second makes it 2 and throws, as do later ones until the limit
    // is raised above the count.
    if (++m_state->openCount >= m_state->failOpensFrom) throw CDbError({{"connection refused"}}, true);
    ++m_state->liveSessions;
    return std::make_unique<FakeSession>(m_state);
  }

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace

// The connector is built from m_state, which works because the header declares m_state before
// m_connector.
FakeDatabase::FakeDatabase()
    : m_state(std::make_shared<State>()), m_connector(std::make_shared<FakeConnector>(m_state)) {}

void FakeDatabase::SetRows(const std::string& procedure, CDbRowSet rows) {
  std::lock_guard lock(m_state->mutex);
  m_state->rows[procedure] = std::move(rows);
}

void FakeDatabase::SetFailure(const std::string& procedure, std::vector<DbErrorRecord> records, bool breaksSession) {
  std::lock_guard lock(m_state->mutex);
  m_state->failures[procedure] = {std::move(records), breaksSession};
}

void FakeDatabase::ClearFailure(const std::string& procedure) {
  std::lock_guard lock(m_state->mutex);
  m_state->failures.erase(procedure);
}

void FakeDatabase::SetCallHook(const std::string& procedure, std::function<void()> hook) {
  std::lock_guard lock(m_state->mutex);
  if (hook)
    m_state->hooks[procedure] = std::move(hook);
  else
    m_state->hooks.erase(procedure);
}

void FakeDatabase::FailOpensFrom(int n) {
  std::lock_guard lock(m_state->mutex);
  m_state->failOpensFrom = n;
}

int FakeDatabase::OpenCount() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->openCount;
}

int FakeDatabase::LiveSessionCount() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->liveSessions;
}

std::vector<std::vector<DbValue>> FakeDatabase::CallsOf(const std::string& procedure) const {
  std::lock_guard lock(m_state->mutex);
  const auto calls = m_state->calls.find(procedure);
  return calls != m_state->calls.end() ? calls->second : std::vector<std::vector<DbValue>>();
}

}  // namespace keelbrin::testing
