// A control group: a form of items drawn by the group on a window of their owner, laid out by the owner
// through each item's rectangle.  The item kinds, by style:
//
// - a label (style 0) and a read-only text (kZylCtrlGroupReadOnly) show their text;
// - a choice (kZylCtrlGroupChoice) is bound to an int, the index of its entry; its text holds the entries,
//   each followed by ';';
// - a numeric entry (kZylCtrlGroupNumber) is bound to a double, with decimals, a minimum, a maximum and a
//   step ('+' or '=' adds step / 10^decimals, '-' or '_' takes it away while that leaves at least one step
//   and stays within the minimum; with stepToMinimum a '-' that would pass the minimum gives the minimum;
//   with digitsOnly a typed character above '9', a letter, is dropped);
// - a date (kZylCtrlGroupDate) is bound to an int yyyymmdd (0 shows empty); it is typed as "yyyymmdd" or
//   "yyyy-mm-dd" and must be a day of the calendar;
// - an edit (kZylCtrlGroupEdit) holds its text, at most limit bytes when limit is set; it is bound to nothing:
//   the owner reads and sets the item's text;
// - a password entry (kZylCtrlGroupPassword) keeps what is typed inside the group, at most
//   kZylCtrlGroupPasswordRoom - 1 bytes: it is drawn as one '*' per character, edited in the group's edit as a
//   password edit, read only by GetPasswordText and wiped by WipePassword and when the group goes; it is
//   bound to no member and UpdateData leaves it alone;
// - a button (kZylCtrlGroupButton): a press on it (OnLButtonDown, handed on by the owner), or Enter while it
//   has the focus, is reported to the owner as kZylCtrlGroupCommand with the item's id as wParam.
//
// One item of the group has the focus and is drawn with a focus frame; the item under the mouse
// (OnMouseMove) is drawn hot.  The focused choice, numeric entry, date or edit is edited in a real control that
// the group lays over it, a child of the owner: a drop-down list with control id kZylCtrlGroupChoiceId, whose
// CBN_SELCHANGE reaches the owner as WM_COMMAND, and an edit with control id kZylCtrlGroupEditId, whose
// EN_CHANGE does; the owner tells which item changed by GetFocusItem.  PreTranslateMessage, handed each
// message by the owner, moves the focus (Tab and Enter forward, Shift+Tab back, Down and Up on the items
// other than a choice) and takes the step keys.
//
// UpdateData(TRUE) copies the values into the bound members, UpdateData(FALSE) shows the members.  Numbers
// are read strictly: an entry that is not a plain decimal number with at most the item's decimals, or that
// lies outside its bounds, is refused and its member keeps its value.
//
// The group belongs to its owner, which hands it its mouse messages, its paint and its messages to
// translate; the items belong to the group.  Owner thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "win/combobox.h"
#include "win/edit.h"
#include "win/gdi_classes.h"
#include "win/wnd.h"

// The message a control group sends its owner for a pressed button (WM_USER+24; wParam the item's id).
constexpr UINT kZylCtrlGroupCommand = 0x418;
// The item styles.
constexpr DWORD kZylCtrlGroupLabel = 0;
constexpr DWORD kZylCtrlGroupButton = 0x20000040;
constexpr DWORD kZylCtrlGroupChoice = 0x60000070;
constexpr DWORD kZylCtrlGroupNumber = 0x70000054;
constexpr DWORD kZylCtrlGroupReadOnly = 0x88300000;
constexpr DWORD kZylCtrlGroupDate = 0x60000081;
constexpr DWORD kZylCtrlGroupEdit = 0x68900060;
constexpr DWORD kZylCtrlGroupPassword = 0x48900090;
// Room of a password entry, its NUL included.
constexpr int kZylCtrlGroupPasswordRoom = 24;
// The control ids of the group's edit and drop-down list, as their notifications reach the owner.
constexpr UINT kZylCtrlGroupEditId = 16;
constexpr UINT kZylCtrlGroupChoiceId = 32;

struct ZylCtrlGroup_Item {
  std::string text;  // GBK; a choice's entries, each followed by ';'; an entry's value as typed
  UINT id = 0;
  DWORD style = 0;
  CRect rect;  // in the owner's client coordinates, before the group's offset
  CFont* font = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  bool visible = true;
  bool enabled = true;
  int decimals = 0;
  double minValue = 0;
  double maxValue = 2000000000.0;
  double step = 1;  // in units of the last decimal
  bool stepToMinimum = false;
  bool digitsOnly = false;
  int limit = 0;  // an edit's most bytes, 0 for no limit
  int selection = -1;  // a choice's entry
  void* data = nullptr;  // the bound member: int for a choice or a date, double for a numeric entry
  std::array<char, kZylCtrlGroupPasswordRoom> secret{};  // a password entry's text, NUL-terminated

  bool IsButton() const { return style == kZylCtrlGroupButton; }
  bool IsChoice() const { return style == kZylCtrlGroupChoice; }
  bool IsNumber() const { return style == kZylCtrlGroupNumber; }
  bool IsDate() const { return style == kZylCtrlGroupDate; }
  bool IsEdit() const { return style == kZylCtrlGroupEdit; }
  bool IsPassword() const { return style == kZylCtrlGroupPassword; }
  // Typed into the group's edit as text (a password entry is typed there too, but kept apart).
  bool IsTyped() const { return IsNumber() || IsDate() || IsEdit(); }
  bool IsTextOnly() const { return style == kZylCtrlGroupLabel || style == kZylCtrlGroupReadOnly; }
  bool CanFocus() const { return visible && enabled && (IsButton() || IsChoice() || IsTyped() || IsPassword()); }
  std::vector<std::string> Entries() const;
};

class CZylCtrlGroup {
 public:
  explicit CZylCtrlGroup(CWnd* owner);
  ~CZylCtrlGroup();
  CZylCtrlGroup(const CZylCtrlGroup&) = delete;
  CZylCtrlGroup& operator=(const CZylCtrlGroup&) = delete;

  // Adds an item showing text with id and style on parent (the group's owner when null).  A numeric entry
  // takes decimals; data binds a choice or a date (int) or a numeric entry (double).  font, when given, draws the text.
  // The arguments the host passes as 0 are ignored.
  ZylCtrlGroup_Item* AddCtrl(LPCSTR text, CWnd* parent, UINT id, int, int, DWORD style, int decimals = 0,
                             void* data = nullptr, int = 0, CFont* font = nullptr, int = 0);
  const std::vector<std::unique_ptr<ZylCtrlGroup_Item>>& Items() const { return m_items; }
  ZylCtrlGroup_Item* FindItem(UINT id) const;

  ZylCtrlGroup_Item* GetFocusItem() const { return m_pFocus; }
  // Gives item (one of the group's, or null) the focus; redraw non-zero also gives its control the keyboard
  // focus and repaints the owner at once.
  void SetFocusItem(ZylCtrlGroup_Item* item, int redraw);
  void KillFocusItem() { SetFocusItem(nullptr, 0); }
  ZylCtrlGroup_Item* GetHotItem() const { return m_pHot; }

  // TRUE: the controls' values into the bound members; FALSE when an entry was refused (the others are
  // taken).  FALSE: the members into the items.
  BOOL UpdateData(BOOL saveAndValidate);
  // The current entry of choice item ("" when none is chosen).
  std::string GetComboText(const ZylCtrlGroup_Item* item) const;
  // Copies what was typed into password entry item into buffer (at most size - 1 bytes and a NUL); answers
  // the bytes copied, 0 for another item.
  int GetPasswordText(const ZylCtrlGroup_Item* item, char* buffer, int size);
  // Forgets what was typed into password entry item (its edit too while it has the focus).
  void WipePassword(ZylCtrlGroup_Item* item);
  // Re-reads the entries or value of item after its text changed (the focused item's control too).
  void RefreshItem(ZylCtrlGroup_Item* item);

  // Focus moves and step keys; TRUE when the message was taken.
  BOOL PreTranslateMessage(MSG* msg);

  // The visible, enabled item at point (owner client coordinates), or null.
  ZylCtrlGroup_Item* ItemAt(CPoint point) const;

  // A press: an item that can have the focus takes it; a button is reported to the owner.  TRUE when an
  // item took the press.
  BOOL OnLButtonDown(UINT nFlags, CPoint point);
  // The item under point becomes the hot one; the owner is invalidated when that changes.
  void OnMouseMove(UINT nFlags, CPoint point);

  // Moves every item by (x, y) when drawn and hit; the focused item's control follows, keeping what is typed.
  void SetCtrlGroupPos(int x, int y);
  // The rectangle around the visible items (owner coordinates, with the offset), for dc's layout.
  CRect CalcCtrlGroupRect(CDC* dc);
  void OnDraw(CDC* dc);

 private:
  CRect Placed(const ZylCtrlGroup_Item& item) const;
  // Where the focused item's control goes (a choice's drop-down list reaches below the item).
  CRect ControlRect(const ZylCtrlGroup_Item& item) const;
  void DrawButton(CDC* dc, const ZylCtrlGroup_Item& item) const;
  void DrawValue(CDC* dc, const ZylCtrlGroup_Item& item) const;
  void DrawText(CDC* dc, const ZylCtrlGroup_Item& item, CRect rect, UINT format) const;
  bool OwnsWindow(HWND hwnd) const;
  bool ControlsReady();
  void TakeFromControl();
  void ShowControlOn(ZylCtrlGroup_Item* item, bool giveFocus);
  void MoveFocus(int direction);
  bool Step(ZylCtrlGroup_Item& item, int direction);
  void Press(const ZylCtrlGroup_Item& item);
  void Repaint(bool now);

  CWnd* m_pOwner;
  std::vector<std::unique_ptr<ZylCtrlGroup_Item>> m_items;
  ZylCtrlGroup_Item* m_pFocus = nullptr;
  ZylCtrlGroup_Item* m_pHot = nullptr;
  CPoint m_offset{0, 0};
  CRect m_rcGroup;
  CEdit m_edit;
  CComboBox m_combo;
};

// Reads text as a number of at most decimals decimals within [minimum, maximum]; false leaves value alone.
bool ZylParseCtrlNumber(const std::string& text, int decimals, double minimum, double maximum, double& value);
// The text a numeric entry shows for value.
std::string ZylFormatCtrlNumber(double value, int decimals);
// Reads text ("yyyymmdd" or "yyyy-mm-dd", blanks around it) as a day of the calendar (years 1900 to 9999)
// into yyyymmdd; false leaves date alone.
bool ZylParseCtrlDate(const std::string& text, int& date);
// The text a date item shows for date: "yyyymmdd", empty for 0.
std::string ZylFormatCtrlDate(int date);
