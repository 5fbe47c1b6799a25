/*
 * Shows the accounts of a batch order as a checkable, sortable list and spreads an order over the
 * ticked ones. SetRows takes the rows with the shareholder record index of each, SetAvailable
 * fills in shares and money, Allocate writes quantities and money used back into the rows, and
 * RoundRows hands the result to the send round. m_rows and m_holders run in parallel by record
 * number, while ticks belong to display lines, so IsTicked translates between the two. Column
 * widths outlive the window through m_saved.
 */
#include "windows/ZylList_UserInfo.h"

#include <cstdio>

#include "ordwin/ServerFigures.h"
#include "win/textfield.h"
#include "windows/BatchRules.h"
#include "windows/BatchRun.h"
#include "windows/OrderWndSupport.h"
#include "windows/WindowKeys.h"

namespace {

constexpr char kUserInfoSaveKind[] = "UserInfo";
constexpr int kSavedColumnsId = 1;
constexpr double kLeastMoneyShown = 0.01;
constexpr double kLeastMoneyUsedShown = 0.000005;

// The distance is 32, so adding it to a capital's code gives the small letter: 65 + 32 = 97 for A.
constexpr UINT kLowerCase = 'a' - 'A';

// The list's keys: the virtual key, its processor code, the text the host shows and the last argument of the
// registration (1 for the letters, registered in both cases).
struct ListKey {
  UINT key;
  int code;
  const char* text;
  int flag;
};
constexpr ListKey kListKeys[] = {
    {VK_SPACE, kZylListSelectCode, "选中", 0}, {VK_RETURN, 32180, "确认", 0}, {VK_ESCAPE, 32212, "退出", 0},
    {'A', 32450, "0", 1}, {'D', 32462, "0", 1}, {'T', 32526, "0", 1}, {'H', 32478, "0", 1}, {'S', 32522, "0", 1},
};

// The list's key of a key-down's virtual key (a letter's is its capital in both cases), or null.
const ListKey* FindListKey(WPARAM key) {
  for (const ListKey& listKey : kListKeys)
    if (listKey.key == key) return &listKey;
  // Null tells PreTranslateMessage to leave the key to the base class.
  return nullptr;
}

// Offset and size locate the cell's value inside tagUserInfoRow, so they have to follow that
// struct's layout. The column number is independent of the position in m_heads: the tick column is
// m_heads[0] but has number 8.
void SetUserColumn(ZylLISTCTRL_HEAD& head, int column, char kind, int offset, int size, int decimals, const char* title,
                   int width) {
  head.bColumn = static_cast<BYTE>(column);
  head.nKind = kind;
  head.nOffset = offset;
  head.nSize = size;
  head.nDecimals = decimals;
  win::CopyToField(head.szTitle, kestro::BatchText(title));
  head.nWidth = width;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylList_UserInfo, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylList_UserInfo, CZylSelectList)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

int CZylList_UserInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  SetUserColumn(m_heads[0], 8, kZylColCheck, 0, 0, 0, "选", 24);
  SetUserColumn(m_heads[1], 0, kZylColRowNumber, 0, 1, 0, "序号", 40);
  SetUserColumn(m_heads[2], 1, kZylColText, offsetof(tagUserInfoRow, szFundAccount), 16, 0, "资金账号", 80);
  SetUserColumn(m_heads[3], 2, kZylColDouble, offsetof(tagUserInfoRow, dMoney), 8, 0, "可用资金", 80);
  SetUserColumn(m_heads[4], 3, kZylColText, offsetof(tagUserInfoRow, szHolder), 16, 0, "股东代码", 80);
  SetUserColumn(m_heads[5], 4, kZylColNumber, offsetof(tagUserInfoRow, nHeld), 4, 0, "可用数", 80);
  SetUserColumn(m_heads[6], 5, kZylColNumber, offsetof(tagUserInfoRow, nQuantity), 4, 0, "委托数量", 80);
  SetUserColumn(m_heads[7], 7, kZylColDouble, offsetof(tagUserInfoRow, dMoneyUsed), 8, 2, "使用金额", 80);
  SetUserColumn(m_heads[8], 6, kZylColText, offsetof(tagUserInfoRow, szRemark), 16, 0, "备注", 80);
  RegisterSaveData(kSavedColumnsId, m_saved, kColumns, kestro::kSaveDataKind);
  const bool read = kestro::ReadRegistSaveDataFromFrame(*this, kUserInfoSaveKind);
  // Only the width is taken over, and only when kind, offset and column number all agree with the
  // definition built above. Otherwise the column keeps its default, such as 80 for the fund
  // account.
  for (int i = 0; read && i < kColumns; ++i)
    if (m_saved[i].nKind == m_heads[i].nKind && m_saved[i].nOffset == m_heads[i].nOffset &&
        m_saved[i].bColumn == m_heads[i].bColumn)
      m_heads[i].nWidth = m_saved[i].nWidth;
  for (const ListKey& listKey : kListKeys) {
    const auto code = static_cast<UINT>(listKey.code);
    RegisterAccelerator(listKey.key, kAcceleratorFlags, code, 0, 0, "", listKey.text, listKey.flag);
    if (listKey.flag) RegisterAccelerator(kLowerCase + listKey.key, kAcceleratorFlags, code, 0, 0, "", listKey.text, 1);
  }
  EnableCheck(TRUE);
  EnableSort(TRUE);
  SetHeadDef(m_heads, kColumns, sizeof(tagUserInfoRow));
  SetHeadOrder(m_order);
  return 0;
}

void CZylList_UserInfo::OnDestroy() {
  // The live definitions are copied first because the save writes what m_saved holds. A column
  // without a live definition keeps its earlier entry.
  for (int i = 0; i < kColumns; ++i)
    if (const ZylLISTCTRL_HEAD* live = GetHeadDef(i)) m_saved[i] = *live;
  kestro::SaveRegistSaveDataToFrame(*this, kUserInfoSaveKind);
  CZylSelectList::OnDestroy();
}

BOOL CZylList_UserInfo::PreTranslateMessage(MSG* pMsg) {
  const ListKey* listKey = pMsg->message == WM_KEYDOWN ? FindListKey(pMsg->wParam) : nullptr;
  if (!listKey) return CZylSelectList::PreTranslateMessage(pMsg);
  OnZylProcessor(listKey->code, 0);
  return TRUE;
}

void CZylList_UserInfo::SetRows(std::vector<tagUserInfoRow> rows, std::vector<int> holders) {
  m_rows = std::move(rows);
  m_holders = std::move(holders);
  // Keeps both vectors the same length, since the other methods index m_holders by row number:
  // three rows with two holders get -1 for the third, and surplus holders are dropped.
  m_holders.resize(m_rows.size(), -1);
  // The list works on the vector's own memory, so the pointer is set again whenever the rows are
  // replaced. Code that resized m_rows elsewhere would leave the list with a stale address.
  SetListDataPointer(m_rows.empty() ? nullptr : m_rows.data(), static_cast<int>(m_rows.size()));
  for (int line = 0; line < static_cast<int>(m_rows.size()); ++line) SetCheck(line, TRUE);
  if (GetSafeHwnd()) Invalidate();
}

int CZylList_UserInfo::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                         COLORREF* background1, COLORREF* background2, int* icon, COLORREF* iconColor) {
  const int answer =
      CZylSelectList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2, icon, iconColor);
  // col and line are display positions; both are translated here, because after a sort the line no
  // longer equals the record number.
  const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
  const auto* row = reinterpret_cast<const tagUserInfoRow*>(GetItemData(GetDataBufferRecord(line)));
  if (!head || !row) return answer;
  if (head->nOffset == static_cast<int>(offsetof(tagUserInfoRow, dMoney)) && head->nKind == kZylColDouble) {
    // A known amount of 0.01 or less leaves the cell empty and 0.02 shows as 0.02; a figure that
    // is not known is left to FigureText.
    const std::optional<double> money = ordwin::KnownFigure(row->dMoney);  // the server's figure
    const std::string shown = money && *money <= kLeastMoneyShown ? "" : ordwin::FigureText("%.2f", money);
    win::CopyToField(text, kZylListCellTextSize, shown.c_str());
  }
  // With the empty format the extra argument is ignored. So 0 gives an empty cell, 0.004 gives
  // 0.00 and 1234.5 gives 1234.50.
  if (head->nOffset == static_cast<int>(offsetof(tagUserInfoRow, dMoneyUsed)))
    std::snprintf(text, kZylListCellTextSize, row->dMoneyUsed > kLeastMoneyUsedShown ? "%.2f" : "", row->dMoneyUsed);
  return answer;
}

void CZylList_UserInfo::SetAvailable(int holder, int held, double money) {
  // The loop does not stop at the first match, so rows sharing a record index all take the
  // figures.
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (m_holders[i] != holder) continue;
    m_rows[i].nHeld = held;
    m_rows[i].dMoney = money;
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
  // Unticked rows are included too, so index i here is index i in m_rows, which Allocate relies on
  // when it copies the results back.
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const tagUserInfoRow& row = m_rows[i];
    rows.push_back({IsTicked(i), row.dMoney, row.nHeld, row.nQuantity, row.dMoneyUsed});
  }
  return rows;
}

void CZylList_UserInfo::Allocate(int strategy, double total, double price) {
  std::vector<kestro::batch::AllocationRow> rows = AllocationRows();
  // Works on a copy, of which only quantity and money used return to m_rows. The vector keeps its
  // size and address, so a repaint is enough.
  kestro::batch::Allocate(strategy, total, price, rows);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    m_rows[i].nQuantity = static_cast<int>(rows[i].quantity);
    m_rows[i].dMoneyUsed = rows[i].moneyUsed;
  }
  if (GetSafeHwnd()) Invalidate();
}

std::vector<kestro::RoundRow> CZylList_UserInfo::RoundRows() const {
  std::vector<kestro::RoundRow> rows;
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    rows.push_back({m_holders[i], m_rows[i].szHolder, IsTicked(i), m_rows[i].nQuantity});
  return rows;
}
