// A database of canned row sets for unit tests, with failures on demand.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "keelbrin/Database.h"

namespace keelbrin::testing {

class FakeDatabase {
 public:
  FakeDatabase();

  // What a call of `procedure` returns, whatever its parameters; an unknown procedure returns no rows.
  void SetRows(const std::string& procedure, CDbRowSet rows);
  // Calls of `procedure` fail with these records; breaksSession makes the session unusable from then on.
  void SetFailure(const std::string& procedure, std::vector<DbErrorRecord> records, bool breaksSession);
  // Calls of `procedure` succeed again.
  void ClearFailure(const std::string& procedure);
  // Runs hook on the calling thread at each call of `procedure`, once its rows are taken and before they are
  // returned (a test holds a read there while others go on); null removes it.
  void SetCallHook(const std::string& procedure, std::function<void()> hook);
  // Opening fails from the nth open on (counting from 1).
  void FailOpensFrom(int n);

  int OpenCount() const;
  // Sessions opened and not yet closed.
  int LiveSessionCount() const;
  // The parameters of every call of `procedure`, in order.
  std::vector<std::vector<DbValue>> CallsOf(const std::string& procedure) const;

  std::shared_ptr<IDbConnector> Connector() const { return m_connector; }

  struct State;

 private:
  std::shared_ptr<State> m_state;
  std::shared_ptr<IDbConnector> m_connector;
};

}  // namespace keelbrin::testing
