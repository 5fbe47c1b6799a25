/*
 * Two lists that edit stock combinations from the keyboard: one holds the combinations, the other
 * shows the members of one of them. Both put a text entry above their lines, and its text becomes
 * a combination's name or, at six bytes, a stock code to add. The member list works directly in a
 * buffer handed to it by OnSetSelfCombElem, so its edits land in the caller's memory. After each
 * successful edit Report repaints the list and sends the parent a message with the index
 * concerned, which the parent handles before the edit returns.
 */
#include "ordwin/SelfCombLists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "FormTexts.h"
#include "ordwin/OrdwinRoad.h"
#include "ordwin/ZylWnd_CreateBS.h"
#include "tradectrl/TradeRecords.h"
#include "win/clock.h"
#include "win/textfield.h"

using namespace ordwin;

namespace {

constexpr int kStockCodeLength = 6;

ZylLISTCTRL_HEAD Column(int kind, std::size_t offset, std::size_t size, const char* title, int width) {
  ZylLISTCTRL_HEAD head{};
  head.nKind = kind;
  head.nOffset = static_cast<std::int32_t>(offset);
  head.nSize = static_cast<std::int32_t>(size);
  win::CopyToField(head.szTitle, title);
  head.nWidth = width;
  return head;
}

// Takes at most 63 bytes of the entry, the last place being for the terminator. Before the entry's
// window exists the answer is an empty string.
std::string EntryText(CEdit& entry) {
  if (!entry.GetSafeHwnd()) return {};
  char text[64] = "";
  entry.GetWindowText(text, sizeof text);
  return text;
}

}  // namespace

// The count lies inside a raw record, so it is copied out bytewise rather than read through a
// pointer that might be misaligned. A count below 0 or above kMaxSelfCombElems gives 0, so a
// damaged record counts as empty.
int ordwin::SelfCombElemCount(const BYTE* record) {
  std::int32_t count = 0;
  std::memcpy(&count, record + kSelfCombCountOffset, sizeof count);
  return count >= 0 && count <= kMaxSelfCombElems ? count : 0;
}

// ---- CZylList_SelfCombBase ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CZylList_SelfCombBase, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylList_SelfCombBase, CZylSelectList)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

int CZylList_SelfCombBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  // The margin keeps the list's lines clear of the entry, which lies in the top
  // kSelfCombEntryHeight pixels.
  SetListTopMargin(kSelfCombEntryHeight);
  m_entry.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                 RECT{2, 2, std::max(2, lpCreateStruct->cx - 2), kSelfCombEntryHeight - 2}, this, kEntryId);
  return 0;
}

// Keeps the rectangle of OnCreate, here given as width and height: at cx 200 the entry runs from 2
// to 198, so it is 196 wide. A size message may come before the entry has a window, hence the
// test.
void CZylList_SelfCombBase::OnSize(UINT nType, int cx, int cy) {
  CZylSelectList::OnSize(nType, cx, cy);
  if (m_entry.GetSafeHwnd()) m_entry.MoveWindow(2, 2, std::max(0, cx - 4), kSelfCombEntryHeight - 4);
}

// SendMessage returns only when the parent has handled the code, so callers change their data and
// cursor first and report last.
void CZylList_SelfCombBase::Report(int code, int index) {
  Invalidate();
  if (CWnd* parent = GetParent()) parent->SendMessage(kProcessorMessage, static_cast<WPARAM>(code), index);
}

// ---- CZylList_SelfComb -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylList_SelfComb, CZylList_SelfCombBase)

BEGIN_MESSAGE_MAP(CZylList_SelfComb, CZylList_SelfCombBase)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

// Place of the 股票数 column in the constructor's heads. The two must change together, as
// OnGetListItemInfo supplies the text of this column only.
constexpr int kCombCountColumn = 1;

}  // namespace

CZylList_SelfComb::CZylList_SelfComb() {
  const ZylLISTCTRL_HEAD heads[] = {
      Column(kZylColText, offsetof(tagSelfComb, szName), sizeof(tagSelfComb::szName), "组合名称", 140),
      Column(kZylColProvided, kSelfCombCountOffset, 4, "股票数", 60),
      Column(kZylColNumber, offsetof(tagSelfComb, nDate), sizeof(tagSelfComb::nDate), "建立日期", 75),
  };
  SetHeadDef(heads, static_cast<int>(std::size(heads)), kSelfCombRecordSize);
}

// An unnamed combination is numbered from the size of the list: with two held, the new one is 组合3.
// The record starts zeroed, so its member count is 0.
BOOL CZylList_SelfComb::AddComb(LPCSTR name) {
  std::vector<BYTE> record(kSelfCombRecordSize, 0);
  tagSelfComb comb{};
  std::string text = name ? name : "";
  if (text.empty()) text = "组合" + std::to_string(GetItemCount() + 1);
  win::CopyToField(comb.szName, text);
  comb.nDate = TodayDate();
  std::memcpy(record.data(), &comb, sizeof comb);
  const int index = InsertItem(record.data());
  if (index < 0) return FALSE;
  SetCursorLine(GetRecordLine(index));
  Report(kProcessorCombAdded, index);
  return TRUE;
}

BOOL CZylList_SelfComb::DeleteComb(int index) {
  if (!DeleteItem(index)) return FALSE;
  Report(kProcessorCombDeleted, index);
  return TRUE;
}

// Overwrites the name field alone, in place, so the date, count and members stay. A missing record
// or an empty name changes nothing and reports nothing.
BOOL CZylList_SelfComb::RenameComb(int index, LPCSTR name) {
  BYTE* record = GetItemData(index);
  if (!record || !name || !*name) return FALSE;
  char field[sizeof(tagSelfComb::szName)];
  win::CopyToField(field, name);
  std::memcpy(record + offsetof(tagSelfComb, szName), field, sizeof field);
  Report(kProcessorCombRenamed, index);
  return TRUE;
}

// The base fills the cell first and the checked count is then written over it. Columns can be
// shown in another order, so the displayed column is turned into its head number before the
// comparison.
int CZylList_SelfComb::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                         COLORREF* background1, COLORREF* background2, int* icon,
                                         COLORREF* iconColor) {
  const int answer =
      CZylSelectList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2, icon, iconColor);
  const BYTE* record = GetItemData(GetDataBufferRecord(line));
  if (record && GetDisplayColumnHead(col) == kCombCountColumn)
    std::snprintf(text, kZylListCellTextSize, "%d", SelfCombElemCount(record));
  return answer;
}

// The parent gets the record number, not the line, and hears nothing when the cursor stays on its
// line.
void CZylList_SelfComb::OnChangedSelectItem(int oldLine, int newLine) {
  CZylSelectList::OnChangedSelectItem(oldLine, newLine);
  if (oldLine != newLine) Report(kProcessorCombCursor, GetDataBufferRecord(newLine));
}

// Insert and F2 take the entry's text as the name. With an empty entry Insert makes up a numbered
// name, while F2 does nothing.
void CZylList_SelfComb::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  switch (static_cast<int>(nChar)) {
    case VK_INSERT: AddComb(EntryText(m_entry).c_str()); return;
    case VK_DELETE: DeleteComb(GetCursorRecord()); return;
    case VK_F2: RenameComb(GetCursorRecord(), EntryText(m_entry).c_str()); return;
    default: CZylSelectList::OnKeyDown(nChar, nRepCnt, nFlags);
  }
}

// ---- CZylList_SelfCombElem ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylList_SelfCombElem, CZylList_SelfCombBase)

BEGIN_MESSAGE_MAP(CZylList_SelfCombElem, CZylList_SelfCombBase)
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_EN_CHANGE(CZylList_SelfCombBase::kEntryId, &CZylList_SelfCombElem::OnCodeChanged)
END_MESSAGE_MAP()

CZylList_SelfCombElem::CZylList_SelfCombElem() {
  const ZylLISTCTRL_HEAD heads[] = {
      Column(kZylColRowNumber, 0, 4, "序号", 40),
      Column(kZylColText, offsetof(tagSelfCombElem, szCode), sizeof(tagSelfCombElem::szCode), "证券代码", 70),
      Column(kZylColText, offsetof(tagSelfCombElem, szName), sizeof(tagSelfCombElem::szName), "证券名称", 90),
      Column(kZylColNumber, offsetof(tagSelfCombElem, nQuantity), sizeof(tagSelfCombElem::nQuantity), "计划数量", 80),
  };
  SetHeadDef(heads, static_cast<int>(std::size(heads)), sizeof(tagSelfCombElem));
}

// The buffer stays the caller's and must have room for kMaxSelfCombElems records, since AddElem
// writes behind the last member. With a null buffer the list is empty and the editing methods
// refuse.
void CZylList_SelfCombElem::OnSetSelfCombElem(BYTE* members, int count) {
  SetListDataPointer(members, members ? std::clamp(count, 0, kMaxSelfCombElems) : 0);
  Invalidate();
}

tagSelfCombElem* CZylList_SelfCombElem::Members() {
  return reinterpret_cast<tagSelfCombElem*>(GetOwnerDataPointer());
}

// Looks the code up before touching the buffer, so a failed lookup leaves the list as it was.
BOOL CZylList_SelfCombElem::AddElem(LPCSTR code) {
  tagSelfCombElem* members = Members();
  const int count = GetItemCount();
  if (!members || !code || count >= kMaxSelfCombElems) return FALSE;
  VandQuote quote{};
  if (CZylDataChannelCtrl::GetResourceData("ZylVandData", CZylWnd_CreateBS::kVandDataQuote,
                                           reinterpret_cast<WPARAM>(code), 0, reinterpret_cast<char*>(&quote),
                                           sizeof quote, nullptr) < 0)
    return FALSE;
  tagSelfCombElem& member = members[count];
  member = tagSelfCombElem{};
  std::memcpy(member.szCode, quote.szCode, sizeof member.szCode);
  std::memcpy(member.szName, quote.szName, sizeof member.szName);
  member.cBoard = static_cast<char>(tradectrl::QuoteBoard(quote));
  // The new length is set before the cursor goes to the new record. The count stored in the
  // combination's own record is not written here; the message below tells the parent of the
  // change.
  SetListDataPointer(members, count + 1);
  SetCursorLine(GetRecordLine(count));
  Report(kProcessorElemAdded, count);
  return TRUE;
}

BOOL CZylList_SelfCombElem::DeleteElem(int index) {
  tagSelfCombElem* members = Members();
  const int count = GetItemCount();
  if (!members || index < 0 || index >= count) return FALSE;
  // Closes the gap: with five members and index 1, three records move from slots 2-4 to 1-3, and
  // slot 4 is then blanked.
  std::memmove(members + index, members + index + 1, sizeof(tagSelfCombElem) * static_cast<std::size_t>(count - index - 1));
  members[count - 1] = tagSelfCombElem{};
  SetListDataPointer(members, count - 1);
  // Keeps the place, or steps back when the last member went: of five, deleting index 4 gives 3.
  // Deleting the only member gives -1.
  SetCursorLine(std::min(index, count - 2));
  Report(kProcessorElemRemoved, index);
  return TRUE;
}

BOOL CZylList_SelfCombElem::ChangeQuantity(int index, int change) {
  tagSelfCombElem* members = Members();
  if (!members || index < 0 || index >= GetItemCount()) return FALSE;
  std::int32_t& quantity = members[index].nQuantity;
  // The sum is made in 64 bits so that it cannot overflow before the clamp: 2147483600 plus 100
  // ends at 2147483647, and 50 minus 100 at 0. An unchanged quantity returns FALSE and sends no
  // message.
  const std::int64_t wanted = std::clamp<std::int64_t>(std::int64_t{quantity} + change, 0, INT32_MAX);
  if (wanted == quantity) return FALSE;
  quantity = static_cast<std::int32_t>(wanted);
  Report(kProcessorElemChanged, index);
  return TRUE;
}

void CZylList_SelfCombElem::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (static_cast<int>(nChar) == VK_DELETE) {
    DeleteElem(GetCursorRecord());
    return;
  }
  CZylSelectList::OnKeyDown(nChar, nRepCnt, nFlags);
}

// On common keyboards '=' and '_' share their keys with '+' and '-', so Shift makes no difference.
void CZylList_SelfCombElem::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == '+' || nChar == '=') {
    ChangeQuantity(GetCursorRecord(), kSelfCombQuantityStep);
  } else if (nChar == '-' || nChar == '_') {
    ChangeQuantity(GetCursorRecord(), -kSelfCombQuantityStep);
  } else {
    CZylSelectList::OnChar(nChar, nRepCnt, nFlags);
  }
}

// Runs on each change of the entry and acts at exactly six bytes. A code that cannot be added
// stays in the entry to be corrected. Clearing the entry raises the change message again, and the
// length test ends that second call.
void CZylList_SelfCombElem::OnCodeChanged() {
  const std::string code = EntryText(m_entry);
  if (code.size() != kStockCodeLength) return;
  if (AddElem(code.c_str())) m_entry.SetWindowText("");
}
