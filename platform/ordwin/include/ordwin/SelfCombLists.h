// The trading library's lists of the user's own stock combinations: CZylList_SelfComb lists the combinations
// (whole combination records), CZylList_SelfCombElem the member stocks of one combination, read and changed in
// place in the member area of that combination's record.  The lists keep no file; they tell their parent what
// the user changed, and the parent keeps the records (and the member count at +40) and saves them.
//
// The user's edits, each reported to the parent as kProcessorMessage (wParam the code, lParam the record
// index it concerns):
//   combination list  Insert: a new combination (named from the name entry above the lines, "组合<n>" when it
//                     is empty) at the end, 47027;  Delete: the cursor combination removed, 47028;  F2: the
//                     cursor combination takes the name entry's text, 47029;  the cursor moved to another
//                     combination, 47070
//   member list       a stock code of six characters typed into the code entry above the lines: the stock
//                     (its name and board from "ZylVandData") appended, 47030 (a code it does not know, or a
//                     full area, adds nothing);  Delete: the cursor member removed, 47031;  '+' / '-': the
//                     cursor member's planned quantity up or down by kSelfCombQuantityStep (not below 0), 47032
// The member list changes only members it was pointed at (SetListDataPointer or OnSetSelfCombElem); after
// 47030 and 47031 the parent adds or takes one from the member count at +40.  The combination list's records
// move when it adds or removes one, so a member list pointed into them is pointed again after 47027 and 47028.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tradectrl/TradeCtrl.h"
#include "win/edit.h"
#include "zylfc/ZylSelectList.h"

#pragma pack(push, 1)

// The combination's own 40 bytes, at the start of its record.
struct tagSelfComb {
  char szName[32];     // +0, GBK
  std::int32_t nDate;  // +32: the day it was made, yyyymmdd
  char reserved36[4];
};
static_assert(sizeof(tagSelfComb) == 40);
static_assert(offsetof(tagSelfComb, nDate) == 32);

// One member stock of the 10,800-byte member area (300 of them).
struct tagSelfCombElem {
  char szCode[8];          // +0
  char szName[16];         // +8, GBK
  char cBoard;             // +24: tradectrl::Board
  char reserved25[3];
  std::int32_t nQuantity;  // +28: the planned shares
  char reserved32[4];
};
static_assert(sizeof(tagSelfCombElem) == 36);
static_assert(offsetof(tagSelfCombElem, cBoard) == 24 && offsetof(tagSelfCombElem, nQuantity) == 28);

#pragma pack(pop)

namespace ordwin {

// A combination record: the own bytes, the member count, four bytes the lists copy unchanged, the members.
inline constexpr int kSelfCombRecordSize = 10848;
inline constexpr int kSelfCombCountOffset = 40;
inline constexpr int kSelfCombKeptOffset = 44;
inline constexpr int kSelfCombElemOffset = 48;
inline constexpr int kSelfCombElemAreaSize = 10800;
inline constexpr int kMaxSelfCombElems = kSelfCombElemAreaSize / static_cast<int>(sizeof(tagSelfCombElem));
static_assert(kSelfCombElemOffset + kSelfCombElemAreaSize == kSelfCombRecordSize);
static_assert(kMaxSelfCombElems * static_cast<int>(sizeof(tagSelfCombElem)) == kSelfCombElemAreaSize);

inline constexpr int kProcessorCombAdded = 47027;
inline constexpr int kProcessorCombDeleted = 47028;
inline constexpr int kProcessorCombRenamed = 47029;
inline constexpr int kProcessorElemAdded = 47030;
inline constexpr int kProcessorElemRemoved = 47031;
inline constexpr int kProcessorElemChanged = 47032;
inline constexpr int kProcessorCombCursor = 47070;

inline constexpr int kSelfCombQuantityStep = 100;
// Room above the lines for the name or code entry.
inline constexpr int kSelfCombEntryHeight = 24;

// The member count a record holds, within 0 .. kMaxSelfCombElems (a count out of it from a damaged file reads
// as 0).
int SelfCombElemCount(const BYTE* record);

}  // namespace ordwin

// What both lists share: the entry above the lines and the reports to the parent.
class CZylList_SelfCombBase : public CZylSelectList {
  DECLARE_DYNAMIC(CZylList_SelfCombBase)

 public:
  static constexpr UINT kEntryId = 1101;
  CEdit& Entry() { return m_entry; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSize(UINT nType, int cx, int cy);
  void Report(int code, int index);
  DECLARE_MESSAGE_MAP()

  CEdit m_entry;
};

class CZylList_SelfComb : public CZylList_SelfCombBase {
  DECLARE_DYNCREATE(CZylList_SelfComb)

 public:
  CZylList_SelfComb();

  // The account record (241 bytes) of the combinations' owner; the list keeps a copy.
  void SetAccount(const tagAns_Fun1020_Ext& account) { m_account = account; }
  const tagAns_Fun1020_Ext& GetAccount() const { return m_account; }

  // The user's edits (the keys call them); each reports its code.  FALSE when nothing changed.
  BOOL AddComb(LPCSTR name);
  BOOL DeleteComb(int index);
  BOOL RenameComb(int index, LPCSTR name);

  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;
  void OnChangedSelectItem(int oldLine, int newLine) override;

 protected:
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

 private:
  tagAns_Fun1020_Ext m_account{};
};

class CZylList_SelfCombElem : public CZylList_SelfCombBase {
  DECLARE_DYNCREATE(CZylList_SelfCombElem)

 public:
  CZylList_SelfCombElem();

  // Points the list at a member area (record + kSelfCombElemOffset) and its count, clamped to the area; the
  // cursor goes to the first member.  Null: no members.
  void OnSetSelfCombElem(BYTE* members, int count);

  // The user's edits; each reports its code.  FALSE when nothing changed.
  BOOL AddElem(LPCSTR code);
  BOOL DeleteElem(int index);
  BOOL ChangeQuantity(int index, int change);

 protected:
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnCodeChanged();
  DECLARE_MESSAGE_MAP()

 private:
  // The member area the list reads, when the owner handed one.
  tagSelfCombElem* Members();
};
