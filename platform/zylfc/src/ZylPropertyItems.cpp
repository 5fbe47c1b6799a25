/*
 * Models property pages whose items read and write the caller's own variables through bound
 * addresses, and lays out standard items for list and scroll bar settings. PropertyPages::Add
 * checks that a binding's type suits the item's kind, and the item's accessors rely on that when
 * they cast the address. Typed input goes through SetText, which parses and checks limits before
 * it stores anything; check marks and colours are stored directly. The SetPropertyInfo functions
 * feed rows to an owner control and return the next free row, so that calls can be stacked on one
 * page.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylPropertyCtrl.h"

namespace zylfc {
namespace {

constexpr int kSmallestFont = 6;
constexpr int kLargestFont = 72;

using Type = PropertyBinding::Type;

// The types an editing kind may be bound to; None for a label.
bool Accepts(int kind, Type type) {
  // A label shows only its caption, so its binding type does not matter; Add drops the binding.
  switch (kind) {
    case kZylPropLabel:
      return true;
    case kZylPropInteger:
    case kZylPropChoice:
    case kZylPropFontSize:
      return type == Type::Int;
    case kZylPropDecimal:
      return type == Type::Double;
    case kZylPropCheck:
    case kZylPropCheckCell:
    case kZylPropBold:
    case kZylPropItalic:
      return type == Type::Int || type == Type::Byte;
    case kZylPropColor:
      // Int is accepted too because the scroll bar settings keep their colours and their width in
      // one array.
      return type == Type::Color || type == Type::Int;
    case kZylPropFontFace:
      return type == Type::Text;
    default:
      return false;
  }
}

// The limits of a number item: its format's, a font size's own.
ZylPROPERTY_FORMAT LimitsOf(const PropertyItem& item) {
  // A font size ignores the item's own format, so callers need not pass one. The largest value
  // stands before the smallest in this aggregate.
  if (item.kind == kZylPropFontSize) return {2, 0, kLargestFont, kSmallestFont};
  return item.format;
}

// The number a text spells: an optional minus, digits, and at most decimals digits after a point; nothing
// else, not even blanks.
std::optional<double> ParseNumber(std::string_view text, int decimals) {
  std::string_view digits = text.substr(!text.empty() && text.front() == '-' ? 1 : 0);
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  const auto allDigits = [](std::string_view part) {
    return std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
  };
  // The characters are checked by hand because from_chars would also take forms such as "1e5" or
  // "inf". An empty whole part is refused as well, so ".5" fails while "0.5" may pass.
  if (whole.empty() || !allDigits(whole) || !allDigits(fraction)) return std::nullopt;
  // "12." fails for its empty fraction, and "1.25" fails when decimals is 1. With decimals 0 a
  // point cannot pass at all.
  if (point != std::string_view::npos && (fraction.empty() || static_cast<int>(fraction.size()) > decimals))
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for a double is reported through error, so it does not come through as
  // infinity.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Format(const char* format, double value) {
  char text[64];
  // Text beyond 63 characters is cut, since snprintf stops at the buffer's size.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "请输入20到90000之间的数" with the limits in the item's decimals.
std::string RangeError(const ZylPROPERTY_FORMAT& limits) {
  // Two decimals build the pattern "%.2f"; the clamp keeps a wild format value out of the pattern.
  const std::string pattern = "%." + std::to_string(std::clamp(limits.nDecimals, 0, 6)) + "f";
  return "请输入" + Format(pattern.c_str(), limits.dMin) + "到" + Format(pattern.c_str(), limits.dMax) + "之间的数";
}

}  // namespace

std::size_t PropertyBinding::GetSize() const {
  switch (GetType()) {
    case Type::Int:
      return sizeof(int);
    case Type::Byte:
      return sizeof(BYTE);
    case Type::Double:
      return sizeof(double);
    case Type::Color:
      return sizeof(COLORREF);
    case Type::Text:
      // Text is the one type whose size comes from the bound array rather than from the type.
      return m_size;
    case Type::None:
      break;
  }
  return 0;
}

bool PropertyItem::IsNumber() const {
  return kind == kZylPropInteger || kind == kZylPropDecimal || kind == kZylPropFontSize;
}

bool PropertyItem::IsCheck() const {
  // Choice items count as checks because Checked and SetChecked handle them, though they compare
  // with a value instead of zero.
  return kind == kZylPropCheck || kind == kZylPropCheckCell || kind == kZylPropBold || kind == kZylPropItalic ||
         kind == kZylPropChoice;
}

std::string PropertyItem::Text() const {
  void* address = bound.GetAddress();
  switch (bound.GetType()) {
    case Type::Int:
      return std::to_string(*static_cast<int*>(address));
    case Type::Double: {
      const std::string pattern = "%." + std::to_string(std::clamp(format.nDecimals, 0, 6)) + "f";
      return Format(pattern.c_str(), *static_cast<double*>(address));
    }
    case Type::Text: {
      const char* text = static_cast<const char*>(address);
      // Reading stops at the field's size, so a field filled to its last byte without a NUL is
      // still read within bounds.
      return std::string(text, strnlen(text, bound.GetSize()));
    }
    default:
      return {};
  }
}

bool PropertyItem::SetText(std::string_view text, std::string* error) {
  // The contract is that error must not be null, is empty on success, and that a refused text
  // leaves the bound variable unchanged.
  error->clear();
  if (kind == kZylPropFontFace) {
    // The name must leave room for its NUL, so a 28-byte field takes 27 bytes at most.
    if (text.empty() || text.size() >= bound.GetSize() || text.find('\0') != std::string_view::npos) {
      *error = "字体名称无效";
      return false;
    }
    char* face = static_cast<char*>(bound.GetAddress());
    // Clears what a longer old name would leave behind the new one and supplies the NUL. The text
    // must not point into this same field, as it would be wiped before the copy.
    std::memset(face, 0, bound.GetSize());
    std::memcpy(face, text.data(), text.size());
    return true;
  }
  if (!IsNumber()) {
    *error = "此项不能输入文字";
    return false;
  }
  const ZylPROPERTY_FORMAT limits = LimitsOf(*this);
  // An integer binding takes no decimals, whatever its format says.
  const int decimals = bound.GetType() == Type::Double ? limits.nDecimals : 0;
  const std::optional<double> value = ParseNumber(text, decimals);
  // A limit of zero or less means no limit on length. The count covers the minus sign and the
  // point as well as the digits.
  if (!value || (limits.nMaxChars > 0 && static_cast<int>(text.size()) > limits.nMaxChars)) {
    *error = decimals > 0 ? "请输入数字(最多" + std::to_string(decimals) + "位小数)" : "请输入整数";
    return false;
  }
  if (*value < limits.dMin || *value > limits.dMax) {
    *error = RangeError(limits);
    return false;
  }
  if (bound.GetType() == Type::Double) {
    *static_cast<double*>(bound.GetAddress()) = *value;
  } else {
    // The item's limits may be wider than int, and converting a double outside the range of int is
    // undefined, so the type's own range is checked too.
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
      *error = RangeError(limits);
      return false;
    }
    *static_cast<int*>(bound.GetAddress()) = static_cast<int>(*value);
  }
  return true;
}

bool PropertyItem::Checked() const {
  if (bound.GetType() == Type::Byte) return *static_cast<const BYTE*>(bound.GetAddress()) != 0;
  if (bound.GetType() != Type::Int) return false;
  const int value = *static_cast<const int*>(bound.GetAddress());
  // Several choice items can share one int: with choices 0, 1 and 2, the value 1 checks just the
  // second.
  return kind == kZylPropChoice ? value == choice : value != 0;
}

void PropertyItem::SetChecked(bool checked) {
  if (bound.GetType() == Type::Byte) {
    *static_cast<BYTE*>(bound.GetAddress()) = checked ? 1 : 0;
  } else if (bound.GetType() == Type::Int) {
    // Unchecking a choice does nothing, because the int must go on naming some choice; checking a
    // sibling overwrites it.
    if (kind != kZylPropChoice)
      *static_cast<int*>(bound.GetAddress()) = checked ? 1 : 0;
    else if (checked)
      *static_cast<int*>(bound.GetAddress()) = choice;
  }
}

COLORREF PropertyItem::Color() const {
  COLORREF color = 0;
  // The size test lets both colour and int bindings through, and gives 0 for an item without a
  // binding.
  if (bound.GetSize() == sizeof color) std::memcpy(&color, bound.GetAddress(), sizeof color);
  return color;
}

void PropertyItem::SetColor(COLORREF color) {
  // The kind is test enough here, since Add lets a colour item bind only to a colour or an int,
  // both four bytes wide.
  if (kind == kZylPropColor) std::memcpy(bound.GetAddress(), &color, sizeof color);
}

bool PropertyPages::Add(PropertyItem item) {
  if (!Accepts(item.kind, item.bound.GetType())) return false;
  if (item.kind != kZylPropLabel && item.bound.GetType() == Type::None) return false;
  // Reversed limits would leave no number that SetText could accept.
  if (item.IsNumber() && item.format.dMin > item.format.dMax) return false;
  if (item.kind == kZylPropLabel) item.bound = nullptr;
  // The number is the item's index at the time it is added, so numbering starts at 0 again after
  // Clear.
  item.number = static_cast<int>(m_items.size());
  m_items.push_back(std::move(item));
  return true;
}

void PropertyPages::Clear() {
  m_items.clear();
  m_splits.clear();
}

bool PropertyPages::SetColumnSplit(int page, int group, const ZylPROPERTY_COLSPLITRATE& rates) {
  float sum = 0;
  for (const float rate : rates.fRate) {
    // Written as a negated comparison so that NaN is refused along with negative rates.
    if (!(rate >= 0)) return false;
    sum += rate;
  }
  // The margin allows for float rounding in rates meant to add up to 1; 0.5 and 0.6 together are
  // still refused.
  if (sum > 1.0001F) return false;
  auto found = std::ranges::find_if(m_splits, [&](const Split& s) { return s.page == page && s.group == group; });
  if (found == m_splits.end())
    m_splits.push_back({page, group, rates});
  else
    found->rates = rates;
  return true;
}

ZylPROPERTY_COLSPLITRATE PropertyPages::ColumnSplit(int page, int group) const {
  // A pair of page and group without a stored split gets value-initialized rates.
  auto found = std::ranges::find_if(m_splits, [&](const Split& s) { return s.page == page && s.group == group; });
  return found == m_splits.end() ? ZylPROPERTY_COLSPLITRATE{} : found->rates;
}

void PropertyPages::SetLanguageKey(int group, int keyId, std::string name) {
  m_languageGroup = group;
  m_languageKeyId = keyId;
  m_languageName = std::move(name);
}

std::vector<int> PropertyPages::Pages() const {
  std::vector<int> pages;
  for (const PropertyItem& item : m_items) pages.push_back(item.page);
  std::ranges::sort(pages);
  // Only neighbouring duplicates are dropped, hence the sort before it: pages 2, 1, 2 become 1, 2.
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

PropertyItem* PropertyPages::Find(int page, std::string_view caption) {
  // The first match wins when captions repeat on a page. The pointer leads into m_items, so Add or
  // Clear can invalidate it.
  auto found =
      std::ranges::find_if(m_items, [&](const PropertyItem& i) { return i.page == page && i.caption == caption; });
  return found == m_items.end() ? nullptr : &*found;
}

}  // namespace zylfc

// ---- Standard items ---------------------------------------------------------------------------------------

namespace {

constexpr const char* kListFontCaptions[] = {"标题字体", "列头字体", "文字字体", "数字字体"};
constexpr const char* kListColorCaptions[ZylLISTSET_COLOR::kCount] = {
    "标题文字", "背景",     "偶数行",   "文字",     "表头上部", "表头下部", "表头分隔", "表头文字",
    "奇数行",   "网格线",   "排序标记", "选中行",   "光标框",   "外框上部", "外框下部", "勾选标记",
    "光标文字", "光标背景", "进度条",   "进度文字", "进度背景", "进度边框"};
constexpr int kColorsPerRow = 4;
constexpr int kMostLineSpacing = 30;

// Adds the four items of a font on a row captioned caption.
void AddFontRow(CZylDataChannelCtrl& owner, int page, int group, int row, const char* caption, int& height, BYTE& bold,
                BYTE& italic, char (&face)[28]) {
  owner.SetPropertyData(page, caption, group, row, -1);
  owner.SetPropertyData(page, "字体名称", group, row, 0, kZylPropFontFace, 0, face, nullptr, "");
  owner.SetPropertyData(page, "字体大小", group, row, 1, kZylPropFontSize, 0, &height, nullptr, "");
  owner.SetPropertyData(page, "加粗", group, row, 2, kZylPropBold, 0, &bold, nullptr, "");
  owner.SetPropertyData(page, "斜体", group, row, 3, kZylPropItalic, 0, &italic, nullptr, "");
}

}  // namespace

int CZylResourceTemplate::SetPropertyInfo(CZylDataChannelCtrl* owner, int page, int group, int firstRow,
                                          ZylLISTSET_FONT* fonts, ZylLISTSET_COLOR* colors, ZylLISTSET_SET* options,
                                          int kinds) {
  if (!owner) return firstRow;
  // A section that is not asked for, or whose settings are null, takes no row, so the following
  // sections move up.
  int row = firstRow;
  if ((kinds & kListFonts) && fonts) {
    for (int i = 0; i < 4; ++i) {
      ZylLISTFONT_ITEM& font = fonts->font[i];
      AddFontRow(*owner, page, group, row++, kListFontCaptions[i], font.nHeight, font.bBold, font.bItalic, font.szFace);
    }
  }
  if ((kinds & kListColors) && colors) {
    for (int i = 0; i < ZylLISTSET_COLOR::kCount; ++i) {
      if (i % kColorsPerRow == 0) owner->SetPropertyData(page, i == 0 ? "列表颜色" : "", group, row, -1);
      owner->SetPropertyData(page, kListColorCaptions[i], group, row, i % kColorsPerRow, kZylPropColor, 0,
                             &colors->clr[i], nullptr, "");
      // The row advances after its fourth colour or after the last one, so a partly filled row
      // counts too: 22 colours take five full rows and one row of two.
      if (i % kColorsPerRow == kColorsPerRow - 1 || i == ZylLISTSET_COLOR::kCount - 1) ++row;
    }
  }
  if ((kinds & kListOptions) && options) {
    // Static, so that the address handed to the owner stays valid after this call returns.
    static const ZylPROPERTY_FORMAT spacing{2, 0, kMostLineSpacing, 0};
    owner->SetPropertyData(page, "列表选项", group, row, -1);
    owner->SetPropertyData(page, "网格线", group, row, 0, kZylPropCheckCell, 0, &options->bGridLines, nullptr, "");
    owner->SetPropertyData(page, "隔行底色", group, row, 1, kZylPropCheckCell, 0, &options->bStrips, nullptr, "");
    owner->SetPropertyData(page, "行距:", group, row, 2, kZylPropInteger, 0, &options->nLineSpacing, &spacing,
                           "行与行之间的距离(0到30之间)");
    ++row;
  }
  return row;
}

int CZylResourceTemplate::SetPropertyInfo(CZylDataChannelCtrl* owner, int page, int group, int firstRow,
                                          ZylFC_ZylSCROLLCOLORSET* colors) {
  if (!owner || !colors) return firstRow;
  static const ZylPROPERTY_FORMAT width{2, 0, 30, 8};
  struct ScrollItem {
    const char* caption;
    int index;
  };
  static constexpr ScrollItem kColors[] = {{"箭头", ZylFC_ZylSCROLLCOLORSET::kArrow},
                                           {"滑道", ZylFC_ZylSCROLLCOLORSET::kTrack},
                                           {"滑块", ZylFC_ZylSCROLLCOLORSET::kThumb},
                                           {"边框", ZylFC_ZylSCROLLCOLORSET::kFrame}};
  int row = firstRow;
  owner->SetPropertyData(page, "滚动条颜色", group, row, -1);
  for (int i = 0; i < 4; ++i)
    owner->SetPropertyData(page, kColors[i].caption, group, row, i, kZylPropColor, 0, &colors->value[kColors[i].index],
                           nullptr, "");
  ++row;
  owner->SetPropertyData(page, "滚动条宽度:", group, row, -1, kZylPropInteger, 0,
                         &colors->value[ZylFC_ZylSCROLLCOLORSET::kWidth], &width, "滚动条的宽度(8到30之间)");
  // The colours use firstRow and the width uses the row after it, so the caller goes on at
  // firstRow + 2.
  return row + 1;
}
