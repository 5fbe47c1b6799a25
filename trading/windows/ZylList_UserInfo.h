// The allocation list of the multi-account batch: one 72-byte row per account of the stock's board (fund
// account, shareholder code, the allocated quantity, shares held, available money and the money the quantity
// uses), each with its tick (the list's check column).  Allocate spreads a total over the ticked rows
// (BatchRules.h).  The rows are the list's owner array, so an allocation shows at the next paint.  Column
// titles are language texts; the money cells stay empty for nothing (at most 0.01 available, 0.000005 used).
//
// Keys (registered with the host as the list's accelerators, flag 0x8000): Space (32188) flips the cursor
// line's tick; Enter (32180), Esc (32212) and the letters A, D, T, H and S (32450, 32462, 32526, 32478,
// 32522; both cases registered) go to the window holding the list, whose Esc leads back.  A key-down of these
// keys on the list becomes its code and goes no further, as the host's accelerators do.
//
// Saved data ("Kestro.UserInfo.Set", id 1): the column definitions with their widths, read when the list is
// made (a saved definition of another kind or place is left out) and written when it goes.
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
  int nQuantity;       // +32: allocated
  int nHeld;           // +36: shares held (the available amount's answer)
  double dMoney;       // +40: available money (the same)
  double dMoneyUsed;   // +48: quantity x price
  char szRemark[16];   // +56
};
static_assert(sizeof(tagUserInfoRow) == 72);
static_assert(offsetof(tagUserInfoRow, nQuantity) == 32 && offsetof(tagUserInfoRow, nHeld) == 36);
static_assert(offsetof(tagUserInfoRow, dMoney) == 40 && offsetof(tagUserInfoRow, dMoneyUsed) == 48);

class CZylList_UserInfo : public CZylSelectList {
  DECLARE_DYNCREATE(CZylList_UserInfo)

 public:
  CZylList_UserInfo() = default;

  // The rows of a new stock, each with the index of the session's shareholder record it stands for; every row
  // ticked.
  void SetRows(std::vector<tagUserInfoRow> rows, std::vector<int> holders);
  const std::vector<tagUserInfoRow>& Rows() const { return m_rows; }
  // The shares held and available money of the row of the session's shareholder record holder.
  void SetAvailable(int holder, int held, double money);
  // Spreads total at price over the ticked rows, with the final pass.
  void Allocate(int strategy, double total, double price);
  // The rows as the send round takes them, ticks included.
  std::vector<kestro::RoundRow> RoundRows() const;
  std::vector<kestro::batch::AllocationRow> AllocationRows() const;

  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool IsTicked(std::size_t record) const;

  static constexpr int kColumns = 9;
  ZylLISTCTRL_HEAD m_heads[kColumns]{};
  ZylLISTCTRL_HEAD m_saved[kColumns]{};
  int m_order[kColumns] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<tagUserInfoRow> m_rows;
  std::vector<int> m_holders;  // the session's record of each row
};
