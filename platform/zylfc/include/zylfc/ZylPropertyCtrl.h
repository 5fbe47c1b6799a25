// The host's property control: pages of items, each bound to a value its owner keeps, edited in place.
//
// An object of the data channel fills its pages when the host asks (CZylDataChannelCtrl::OnSetPropertyInfo,
// with SetPropertyData) and hears of every edit (OnChangePropertyItemInfo); ActivePropertyPage shows the pages
// as a property sheet.  The control writes the bound value itself, so the owner keeps no copies.
//
// Layout of a page: an item's place is (group, row, column), -1 meaning "not on that level".  (-1, -1, -1) is
// the page's root: its caption is the page's tab.  (g, -1, -1) is the header of group g, a line across the
// page.  Row r of group g is one line of six cells whose widths are the group's column proportions
// (SetPropertyListColSplit; 0.2 each for the first five and none for the sixth unless set, so a grid of six
// cells, such as a table of colours by column and state, sets its own): the item of column -1 takes the first
// cell (its caption, and
// for an editing kind its editor in the second), the item of column c the cell c + 1, reaching over the empty
// cells to its right.  Groups and rows show in the order of their numbers.
//
// Edits: a number is taken when its text is a number of its format (at most the characters, no more
// decimals, within minimum and maximum) and refused otherwise, the value left as it was; a check box writes 1
// or 0, a choice its choice value, a colour, font face or size what is picked.  Nothing else writes the value.
//
// Owner thread: the owner's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "win/gdi_picture.h"
#include "win/types.h"
#include "zylfc/ZylListSet.h"

class CZylDataChannelCtrl;

// Item kinds.
constexpr int kZylPropLabel = 0;       // a caption only
constexpr int kZylPropInteger = 5;     // a whole number (int)
constexpr int kZylPropDecimal = 8;     // a number with decimals (double)
constexpr int kZylPropCheck = 33;      // a check box (int or byte, 1 or 0)
constexpr int kZylPropCheckCell = 34;  // the same, in a cell of a line
constexpr int kZylPropChoice = 35;     // a round button: picking it writes its choice value into an int
constexpr int kZylPropColor = 37;      // a colour (COLORREF or int)
constexpr int kZylPropFontFace = 80;   // a face name (a char array)
constexpr int kZylPropFontSize = 81;   // a font height in pixels (int, 6 to 72)
constexpr int kZylPropBold = 83;       // check boxes of a font
constexpr int kZylPropItalic = 85;

// The colours of an item (SetPropertyData) and of a header (the short SetPropertyData).
constexpr COLORREF kZylPropTextColor = 0;
constexpr COLORREF kZylPropBackColor = 0xFEFEFE;
constexpr COLORREF kZylPropHeaderColor = 0xEAEAEA;

// The number the UI driver knows the property sheet by (a dialog template number no module uses).
constexpr UINT kZylPropertySheetId = 0x4FFE;
// The control ids of the n-th item added (from 0): its editor, and its caption's label.
constexpr int kZylPropFirstEditorId = 0x5000;
constexpr int kZylPropFirstCaptionId = 0x6000;
// The help line under a page's items: the help text of the item being edited, or why an edit was refused.
constexpr int kZylPropHelpId = 0x4FFF;

// The format of a number item.
struct ZylPROPERTY_FORMAT {
  int nMaxChars = 0;  // most characters of the text; 0: any
  int nDecimals = 0;  // most digits after the point
  double dMax = 0;
  double dMin = 0;
};

// The proportions of a line's six cells, parts of the page's width.
struct ZylPROPERTY_COLSPLITRATE {
  float fRate[6] = {0.2F, 0.2F, 0.2F, 0.2F, 0.2F, 0};
};

namespace zylfc {

// The value an item edits: its address and type, taken from the pointer the owner passes.
class PropertyBinding {
 public:
  enum class Type { None, Int, Byte, Double, Color, Text };

  PropertyBinding() = default;
  PropertyBinding(std::nullptr_t) {}
  PropertyBinding(int* value) : m_type(Type::Int), m_address(value) {}
  PropertyBinding(BYTE* value) : m_type(Type::Byte), m_address(value) {}
  PropertyBinding(double* value) : m_type(Type::Double), m_address(value) {}
  PropertyBinding(COLORREF* value) : m_type(Type::Color), m_address(value) {}
  // A NUL-terminated text of at most N - 1 bytes.
  template <std::size_t N>
  PropertyBinding(char (&text)[N]) : m_type(Type::Text), m_address(text), m_size(N) {}

  Type GetType() const { return m_address ? m_type : Type::None; }
  void* GetAddress() const { return m_address; }
  // The bytes of the value.
  std::size_t GetSize() const;

 private:
  Type m_type = Type::None;
  void* m_address = nullptr;
  std::size_t m_size = 0;
};

struct PropertyItem {
  int page = 0;
  int group = -1;
  int row = -1;
  int column = -1;
  int kind = kZylPropLabel;
  int choice = 0;
  std::string caption;  // GBK, as registered (before the language library)
  std::string help;
  PropertyBinding bound;
  ZylPROPERTY_FORMAT format;
  COLORREF textColor = kZylPropTextColor;
  COLORREF backColor = kZylPropBackColor;
  int number = 0;  // in the order added: control ids kZylPropFirstEditorId + number, ...

  bool IsHeader() const { return row < 0; }
  bool IsNumber() const;
  bool IsCheck() const;  // check boxes and choices

  // The number, face or size as the editor shows it.
  std::string Text() const;
  // Takes a typed number, face or size.  false, with the value unchanged and the reason in *error (GBK), when
  // the text is no number of the item's format or outside its limits.
  bool SetText(std::string_view text, std::string* error);
  // A check box ticked, or a choice picked (its value written into the int).
  bool Checked() const;
  void SetChecked(bool checked);
  COLORREF Color() const;
  void SetColor(COLORREF color);
};

// The items of an owner's pages.
class PropertyPages {
 public:
  // Adds an item; false, with nothing added, when the kind is unknown, or an editing kind has no value of its
  // type (Int for numbers, choices and sizes; Int or Byte for check boxes; Double for decimals; Color or Int for
  // colours; Text for faces), or a number's minimum is above its maximum.
  bool Add(PropertyItem item);
  void Clear();
  bool SetColumnSplit(int page, int group, const ZylPROPERTY_COLSPLITRATE& rates);
  ZylPROPERTY_COLSPLITRATE ColumnSplit(int page, int group) const;
  void SetLanguageKey(int group, int keyId, std::string name);
  int GetLanguageGroup() const { return m_languageGroup; }
  int GetLanguageKeyId() const { return m_languageKeyId; }
  const std::string& GetLanguageName() const { return m_languageName; }

  const std::vector<PropertyItem>& Items() const { return m_items; }
  std::vector<PropertyItem>& Items() { return m_items; }
  // The page numbers in order.
  std::vector<int> Pages() const;
  // The first item of the page with that caption (as registered), or null.
  PropertyItem* Find(int page, std::string_view caption);

 private:
  struct Split {
    int page;
    int group;
    ZylPROPERTY_COLSPLITRATE rates;
  };

  std::vector<PropertyItem> m_items;
  std::vector<Split> m_splits;
  int m_languageGroup = 0;
  int m_languageKeyId = 0;
  std::string m_languageName;
};

}  // namespace zylfc

// The platform's standard items for the appearance of lists and of scroll bars.
class CZylResourceTemplate {
 public:
  // Kinds of list items (or-ed).
  static constexpr int kListFonts = 1;
  static constexpr int kListColors = 2;
  static constexpr int kListOptions = 4;

  // Adds to owner's page the items of the kinds for the list's fonts, colours and options, in group group
  // from row firstRow on.  The next free row.
  static int SetPropertyInfo(CZylDataChannelCtrl* owner, int page, int group, int firstRow, ZylLISTSET_FONT* fonts,
                             ZylLISTSET_COLOR* colors, ZylLISTSET_SET* options, int kinds);
  // Adds to owner's page the scroll bar's colours and width, in group group from row firstRow on.  The next
  // free row.
  static int SetPropertyInfo(CZylDataChannelCtrl* owner, int page, int group, int firstRow,
                             ZylFC_ZylSCROLLCOLORSET* colors);
};
