// The allocation list of the multi-account batch: one 72-byte row per account of the stock's board (fund
// account, shareholder code, available money, shares held, the allocated quantity and the money it uses), each
// with its tick (the list's check column).  Allocate spreads a total over the ticked rows (BatchRules.h).  The
// rows are the list's owner array, so an allocation shows at the next paint.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstddef>
#include <vector>

#include "windows/BatchRules.h"
#include "windows/BatchRun.h"
#include "zylfc/ZylSelectList.h"

struct tagUserInfoRow {
  char szFundAccount[16];
  char szHolder[16];
  double dMoney;
  double dHeld;
  double dQuantity;
  double dMoneyUsed;
  char reserved64[8];
};
static_assert(sizeof(tagUserInfoRow) == 72);
static_assert(offsetof(tagUserInfoRow, dMoney) == 32 && offsetof(tagUserInfoRow, dMoneyUsed) == 56);

class CZylList_UserInfo : public CZylSelectList {
  DECLARE_DYNCREATE(CZylList_UserInfo)

 public:
  CZylList_UserInfo() = default;

  // The rows of a new stock; every row ticked.
  void SetRows(std::vector<tagUserInfoRow> rows);
  const std::vector<tagUserInfoRow>& Rows() const { return m_rows; }
  // The shares held and available money of every row of the shareholder code (a 16-byte field).
  void SetAvailable(const char* holderCode, double held, double money);
  // Spreads total at price over the ticked rows, with the final pass.
  void Allocate(int strategy, double total, double price);
  // The rows as the send round takes them, ticks included.
  std::vector<kestro::RoundRow> RoundRows() const;
  std::vector<kestro::batch::AllocationRow> AllocationRows() const;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()

 private:
  bool IsTicked(std::size_t record) const;

  ZylLISTCTRL_HEAD m_heads[7]{};
  int m_order[7] = {0, 1, 2, 3, 4, 5, 6};
  std::vector<tagUserInfoRow> m_rows;
};
