#include "windows/ZylList_UserInfo.h"

#include <cstring>

#include "win/textfield.h"
#include "windows/BatchRules.h"

namespace {

void SetColumn(ZylLISTCTRL_HEAD& head, char kind, int offset, int size, int decimals, const char* title, int width) {
  head.nKind = kind;
  head.nOffset = offset;
  head.nSize = size;
  head.nDecimals = decimals;
  win::CopyToField(head.szTitle, title);
  head.nWidth = width;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylList_UserInfo, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylList_UserInfo, CZylSelectList)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylList_UserInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  SetColumn(m_heads[0], kZylColCheck, 0, 0, 0, "选", 24);
  SetColumn(m_heads[1], kZylColText, offsetof(tagUserInfoRow, szFundAccount), 16, 0, "资金账号", 100);
  SetColumn(m_heads[2], kZylColText, offsetof(tagUserInfoRow, szHolder), 16, 0, "股东代码", 100);
  SetColumn(m_heads[3], kZylColDouble, offsetof(tagUserInfoRow, dMoney), 8, 2, "可用资金", 100);
  SetColumn(m_heads[4], kZylColDouble, offsetof(tagUserInfoRow, dHeld), 8, 0, "持股数量", 80);
  SetColumn(m_heads[5], kZylColDouble, offsetof(tagUserInfoRow, dQuantity), 8, 0, "委托数量", 80);
  SetColumn(m_heads[6], kZylColDouble, offsetof(tagUserInfoRow, dMoneyUsed), 8, 2, "占用资金", 100);
  EnableCheck(TRUE);
  SetHeadDef(m_heads, 7, sizeof(tagUserInfoRow));
  SetHeadOrder(m_order);
  return 0;
}

void CZylList_UserInfo::SetRows(std::vector<tagUserInfoRow> rows) {
  m_rows = std::move(rows);
  SetListDataPointer(m_rows.empty() ? nullptr : m_rows.data(), static_cast<int>(m_rows.size()));
  for (int line = 0; line < static_cast<int>(m_rows.size()); ++line) SetCheck(line, TRUE);
  if (GetSafeHwnd()) Invalidate();
}

void CZylList_UserInfo::SetAvailable(const char* holderCode, double held, double money) {
  for (tagUserInfoRow& row : m_rows) {
    if (std::strncmp(row.szHolder, holderCode, sizeof row.szHolder) != 0) continue;
    row.dHeld = held;
    row.dMoney = money;
  }
  if (GetSafeHwnd()) Invalidate();
}

bool CZylList_UserInfo::IsTicked(std::size_t record) const {
  for (int line = 0; line < static_cast<int>(m_rows.size()); ++line)
    if (GetDataBufferRecord(line) == static_cast<int>(record)) return GetCheck(line) != FALSE;
  return false;
}

std::vector<kestro::batch::AllocationRow> CZylList_UserInfo::AllocationRows() const {
  std::vector<kestro::batch::AllocationRow> rows;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const tagUserInfoRow& row = m_rows[i];
    rows.push_back({IsTicked(i), row.dMoney, static_cast<std::int64_t>(row.dHeld),
                    static_cast<std::int64_t>(row.dQuantity), row.dMoneyUsed});
  }
  return rows;
}

void CZylList_UserInfo::Allocate(int strategy, double total, double price) {
  std::vector<kestro::batch::AllocationRow> rows = AllocationRows();
  kestro::batch::Allocate(strategy, total, price, rows);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    m_rows[i].dQuantity = static_cast<double>(rows[i].quantity);
    m_rows[i].dMoneyUsed = rows[i].moneyUsed;
  }
  if (GetSafeHwnd()) Invalidate();
}

std::vector<kestro::RoundRow> CZylList_UserInfo::RoundRows() const {
  std::vector<kestro::RoundRow> rows;
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    rows.push_back({m_rows[i].szHolder, IsTicked(i), static_cast<std::int64_t>(m_rows[i].dQuantity)});
  return rows;
}
