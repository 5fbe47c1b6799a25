// What the information-rights and operation-rights dialogs share: the rights word's flags as titles, wire
// elements and bits; the row record each holder list row owns; and the two lists' behaviour, a list of
// holders (or operation objects) whose selected row's rights show as the check boxes of a check list.
//
// A row's word carries its flags and two marks: kNewRow while the row is not yet on the server, kChangedRow
// once the check boxes stored into it differed from it (kept from then on).  Leaving a row for another stores
// the check boxes into it; OK stores the marked row and sends every new or changed row.
//
// User-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "core/ResourceIds.h"
#include "win/cstring.h"
#include "win/listview.h"
#include "zylfc/QorNode.h"

namespace atelion {

struct RightFlag {
  const char* title;    // the check list's row
  const char* element;  // the flag's element on the wire
  DWORD bit;            // its bit of the rights word
};

constexpr DWORD kNewRow = 0x40000000;
constexpr DWORD kChangedRow = 0x80000000;
constexpr DWORD kRowMarks = kNewRow | kChangedRow;
constexpr std::size_t kIdFieldSize = 16;  // 15 bytes of text and the NUL

// The row record a list row owns (its item data), freed when the row is deleted.
struct RightRowItem {
  virtual ~RightRowItem() = default;
  int nRightID = 0;  // the server's RightID; 0 for a new row
  int bIsUser = 0;
  char szHolderID[kIdFieldSize] = {};  // the user's or group's id, cut at a character boundary
  DWORD dwRights = 0;
};

// The flags set in a row of an answer: each element whose text is "Tr".
DWORD FlagsOf(const CQorNode& row, std::span<const RightFlag> flags);
// Appends an element per flag, "Tr" or "Fa" from the word, in the table's order.
void AddFlags(CQorNode& parent, std::span<const RightFlag> flags, DWORD word);
// A decimal RightID; 0 for a text that is not a whole number.
int RightIdOf(const CString& text);
// The word a row gets when the check boxes show checked (the flags of the check list): a new row keeps its
// mark; otherwise a word whose flags differ gets kChangedRow, an equal one stays.  keptBits are flags the
// check list does not show: they keep the word's value.
DWORD StoredWord(DWORD word, DWORD checked, DWORD keptBits);
// "用户" or "组".
LPCSTR HolderKind(bool isUser);
// A holder's row text: "<shown>(用户代码: <id>)" or "<shown>(组代码: <id>)".
CString HolderText(const CString& shown, bool isUser, const CString& id);

class RightsRows {
 public:
  // shown: the check list's rows in order; keptBits: flags of the word the check list leaves alone.
  RightsRows(CListCtrl& rows, CListCtrl& checks, std::span<const RightFlag> shown, DWORD keptBits = 0);

  // Changes the flags the check list shows (before FillCheckList).
  void SetShown(std::span<const RightFlag> shown, DWORD keptBits) {
    m_shown = shown;
    m_keptBits = keptBits;
  }
  // Gives the check list its check boxes and a row per shown flag.
  void FillCheckList();
  // Appends a row showing text and image that owns item; its index.
  int Append(const CString& text, int image, std::unique_ptr<RightRowItem> item);
  // Makes the row the selection mark and selects it (which shows its rights).
  void Select(int row);
  // The list told a change of a row: a row newly selected stores the check boxes into the current one (when
  // it is another) and shows its own.
  void OnItemChanged(const NMLISTVIEW& change);
  // The list deletes a row: its record goes.
  static void OnDeleteItem(const NMLISTVIEW& change);
  // Removes the row, then shows the row now at its index, the previous one when it was the last, or none.
  void Remove(int row);

  int Count() const { return m_rows.GetItemCount(); }
  int Marked() const { return m_rows.GetSelectionMark(); }
  RightRowItem* ItemAt(int row) const;
  // Whether a row's holder has the id.
  bool HasHolder(const CString& holderId) const;

  // OK: stores the check boxes into the marked row, then sends each new row (inserting) and each changed one
  // in list order; a failure shows "%s信息权限失败:\n%s" and the next row is sent all the same.
  void SendChanges(const std::function<bool(const RightRowItem& item, bool inserting, CString* error)>& send);

 private:
  void StoreChecks(int row);
  void ShowChecks(int row);

  CListCtrl& m_rows;
  CListCtrl& m_checks;
  std::span<const RightFlag> m_shown;
  DWORD m_keptBits;
  int m_nCurrentRow = -1;
};

}  // namespace atelion
