/*
 * Runs stored procedures over one database session and turns each CDbError of the session into a
 * COLEDBException that carries the numbered error text and a timed-out flag. The object also keeps
 * a status, where 1 marks a broken session, and a use count through which a borrower claims it.
 */
#include "keelbrin/DataConnection.h"

#include <algorithm>

CDataConnectionEx::CDataConnectionEx(std::unique_ptr<keelbrin::IDbSession> session) : m_session(std::move(session)) {}

CDataConnectionEx::~CDataConnectionEx() = default;

keelbrin::CDbRowSet CDataConnectionEx::CallProcedure(std::string_view procedure,
                                                     std::span<const keelbrin::DbValue> parameters) {
  try {
    return m_session->CallProcedure(procedure, parameters);
  } catch (const keelbrin::CDbError& error) {
    // Set before the throw, so the mark is on the connection by the time a borrower handles the
    // exception and gives it back.
    if (error.IsSessionBroken()) SetStatus(1);
    throw COLEDBException(error.Records(), this);
  }
}

keelbrin::CDbRowSet CDataConnectionEx::CallProcedure(std::string_view procedure,
                                                     std::initializer_list<keelbrin::DbValue> parameters) {
  return CallProcedure(procedure, std::span<const keelbrin::DbValue>(parameters.begin(), parameters.size()));
}

int CDataConnectionEx::SetIsUsing() {
  if (GetStatus() != 0) return 0;
  LONG expected = 0;
  // Only the step from 0 to 1 succeeds, so of two threads that claim at once exactly one gets 1.
  return m_nUseCount.compare_exchange_strong(expected, 1) ? 1 : 0;
}

COLEDBException::COLEDBException(std::span<const keelbrin::DbErrorRecord> records, CDataConnectionEx* connection)
    : m_pConnection(connection),
      m_bTimedOut(std::any_of(records.begin(), records.end(), [](const auto& record) { return record.timedOut; })),
      m_sErrorInfo(GetDBErrorInfo(records)) {}

std::string COLEDBException::GetDBErrorInfo(std::span<const keelbrin::DbErrorRecord> records) {
  if (records.empty()) return "未指明的错误！";
  std::string text;
  for (std::size_t n = 0; n < records.size(); ++n) {
    text += std::to_string(n + 1) + ": " + records[n].description + "\r\n";
  }
  return text;
}
