// A pooled database connection, and the failure of a database call.
#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "keelbrin/Database.h"
#include "win/types.h"

class CDataConnectionPool;

class CDataConnectionEx {
 public:
  explicit CDataConnectionEx(std::unique_ptr<keelbrin::IDbSession> session);
  CDataConnectionEx(const CDataConnectionEx&) = delete;
  CDataConnectionEx& operator=(const CDataConnectionEx&) = delete;
  virtual ~CDataConnectionEx();

  // 0: healthy; an odd value marks the connection broken, so that it is dropped when given back.
  void SetStatus(DWORD status) { m_dwStatus.store(status); }
  DWORD GetStatus() const { return m_dwStatus.load(); }

  // Runs a stored procedure (see IDbSession::CallProcedure).  A failure throws COLEDBException; when the
  // failure left the session unusable, the connection is marked broken first.
  keelbrin::CDbRowSet CallProcedure(std::string_view procedure, std::span<const keelbrin::DbValue> parameters);
  keelbrin::CDbRowSet CallProcedure(std::string_view procedure,
                                    std::initializer_list<keelbrin::DbValue> parameters = {});

 protected:
  friend class CDataConnectionPool;
  // Claims the connection for a borrower: 1 when it was healthy and free, and is now in use.
  int SetIsUsing();
  int IsUsing() const { return m_nUseCount.load() > 0; }
  // Gives up the borrower's claim.
  void Close() { m_nUseCount.fetch_sub(1); }

 private:
  std::unique_ptr<keelbrin::IDbSession> m_session;
  std::atomic<LONG> m_nUseCount{0};
  std::atomic<DWORD> m_dwStatus{0};
};

// A failed database call: the database's error records as text, and the connection concerned.
class COLEDBException : public std::exception {
 public:
  COLEDBException() = default;
  COLEDBException(std::span<const keelbrin::DbErrorRecord> records, CDataConnectionEx* connection);

  // "%d: %s\r\n" for each record, numbered from 1; "未指明的错误！" without records.
  static std::string GetDBErrorInfo(std::span<const keelbrin::DbErrorRecord> records);
  std::string GetDBErrorInfo() const { return m_sErrorInfo; }
  CDataConnectionEx* GetConnection() const { return m_pConnection; }
  // The call gave up at a time limit of its session (see keelbrin::DbErrorRecord::timedOut).
  bool IsTimedOut() const { return m_bTimedOut; }
  const char* what() const noexcept override { return m_sErrorInfo.c_str(); }

 private:
  CDataConnectionEx* m_pConnection = nullptr;
  bool m_bTimedOut = false;
  std::string m_sErrorInfo = GetDBErrorInfo({});
};
