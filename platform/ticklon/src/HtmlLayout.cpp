#include "ticklon/HtmlLayout.h"

#include <libxml/tree.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "ticklon/HtmlDocument.h"
#include "win/gbk.h"
#include "win/path.h"

namespace ticklon {

namespace {

// Base font heights of the view's five font-size commands, largest first.
constexpr unsigned kFirstSizeCommand = 53000;
constexpr std::array<int, 5> kFontHeightOfSizeCommand = {18, 15, kDefaultPageFontHeight, 10, 9};

// <font size=1..7> as a fraction of the base height (size 3).
struct Fraction {
  int numerator;
  int denominator;
};
constexpr std::array<Fraction, 7> kFontSizeScale = {{{2, 3}, {5, 6}, {1, 1}, {7, 6}, {3, 2}, {2, 1}, {3, 1}}};
constexpr int kDefaultFontSize = 3;
constexpr int kLargestFontHeight = 200;
constexpr int kBoldestWeight = 1000;      // CSS font-weight
constexpr int kLargestColour = 0xFFFFFF;  // a COLORREF written as a number

constexpr int kLineLeading = 2;      // pixels between two lines
constexpr int kCheckBoxSide = 13;
constexpr int kCheckBoxSpacing = 3;  // after a check box
constexpr int kMissingPictureWidth = 64;
constexpr int kMissingPictureHeight = 48;
constexpr int kLargestPictureSide = 4096;

// The file-copy object's fixed panel.
constexpr int kFileCopyWidth = 213;
constexpr int kFileCopyHeight = 44;
constexpr COLORREF kFileCopyBackground = RGB(240, 240, 240);

// Stands for "&nbsp;" between the conversion to GBK and the splitting into words: a control byte that pages
// do not use, drawn as a space.
constexpr char kHardSpace = '\x01';
constexpr std::string_view kUtf8NoBreakSpace = "\xC2\xA0";

struct NamedColour {
  const char* name;
  COLORREF colour;
};
constexpr NamedColour kNamedColours[] = {
    {"black", RGB(0, 0, 0)},         {"white", RGB(255, 255, 255)}, {"red", RGB(255, 0, 0)},
    {"green", RGB(0, 128, 0)},       {"blue", RGB(0, 0, 255)},      {"yellow", RGB(255, 255, 0)},
    {"gray", RGB(128, 128, 128)},    {"grey", RGB(128, 128, 128)},  {"silver", RGB(192, 192, 192)},
    {"maroon", RGB(128, 0, 0)},      {"purple", RGB(128, 0, 128)},  {"fuchsia", RGB(255, 0, 255)},
    {"lime", RGB(0, 255, 0)},        {"olive", RGB(128, 128, 0)},   {"navy", RGB(0, 0, 128)},
    {"teal", RGB(0, 128, 128)},      {"aqua", RGB(0, 255, 255)},    {"orange", RGB(255, 165, 0)},
};

// How an element takes part in the layout.
enum class Role { Inline, Hidden, Block, Paragraph, Cell, LineBreak, Picture, Input, Object };

struct ElementRole {
  const char* name;
  Role role;
};
constexpr ElementRole kElementRoles[] = {
    {"head", Role::Hidden},      {"script", Role::Hidden},     {"style", Role::Hidden},
    {"title", Role::Hidden},     {"noscript", Role::Hidden},   {"iframe", Role::Hidden},
    {"frame", Role::Hidden},     {"select", Role::Hidden},     {"textarea", Role::Hidden},
    {"html", Role::Block},       {"body", Role::Block},        {"div", Role::Block},
    {"form", Role::Block},       {"table", Role::Block},       {"tr", Role::Block},
    {"ul", Role::Block},         {"ol", Role::Block},          {"li", Role::Block},
    {"center", Role::Block},     {"blockquote", Role::Block},  {"p", Role::Paragraph},
    {"h1", Role::Paragraph},     {"h2", Role::Paragraph},      {"h3", Role::Paragraph},
    {"h4", Role::Paragraph},     {"h5", Role::Paragraph},      {"h6", Role::Paragraph},
    {"td", Role::Cell},          {"th", Role::Cell},           {"br", Role::LineBreak},
    {"img", Role::Picture},      {"input", Role::Input},       {"object", Role::Object},
};

bool NameIs(const xmlChar* name, const char* expected) {
  return name && strcasecmp(reinterpret_cast<const char*>(name), expected) == 0;
}

Role RoleOf(const xmlNode* element) {
  for (const ElementRole& entry : kElementRoles)
    if (NameIs(element->name, entry.name)) return entry.role;
  return Role::Inline;
}

const xmlAttr* FindAttribute(const xmlNode* element, const char* name) {
  for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next)
    if (NameIs(attribute->name, name)) return attribute;
  return nullptr;
}

// An attribute's value (UTF-8), empty when it is missing or has none.
std::string AttributeValue(const xmlNode* element, const char* name) {
  const xmlAttr* attribute = FindAttribute(element, name);
  std::string value;
  if (!attribute) return value;
  for (const xmlNode* part = attribute->children; part; part = part->next)
    if (part->content) value += reinterpret_cast<const char*>(part->content);
  return value;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A whole number at the start of text (blanks and a sign allowed before it), held to [lowest, highest]: a page
// may write any number of digits, and a value outside the range counts as the nearest end.
std::optional<int> ParseNumber(std::string_view text, int lowest, int highest) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end == text.data()) return std::nullopt;
  if (error == std::errc::result_out_of_range) return text.front() == '-' ? lowest : highest;
  return static_cast<int>(std::clamp<long long>(value, lowest, highest));
}

std::optional<COLORREF> ParseHexColour(std::string_view digits) {
  if (digits.size() != 3 && digits.size() != 6) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (digits.size() == 3) {
    const unsigned red = (value >> 8) & 0xF, green = (value >> 4) & 0xF, blue = value & 0xF;
    return RGB(static_cast<int>(red * 17), static_cast<int>(green * 17), static_cast<int>(blue * 17));
  }
  return RGB(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
}

// The file name of a path on either kind of disk: what follows the last "\" or "/".
std::string_view FileNameOfPath(std::string_view path) {
  const auto separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// What the text of an element looks like; inherited by what lies inside it.
struct InlineStyle {
  COLORREF colour = kHtmlTextColour;
  int baseFontHeight = kDefaultPageFontHeight;
  int fontHeight = kDefaultPageFontHeight;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string face;
  const xmlNode* link = nullptr;
};

int FontHeightOfSize(std::string_view sizeText, const InlineStyle& style) {
  const std::string_view trimmed = Trimmed(sizeText);
  const int largest = static_cast<int>(kFontSizeScale.size());
  std::optional<int> size = ParseNumber(trimmed, -largest, largest);
  if (!size) return style.fontHeight;
  if (!trimmed.empty() && (trimmed.front() == '+' || trimmed.front() == '-')) *size += kDefaultFontSize;
  const Fraction scale = kFontSizeScale[static_cast<std::size_t>(std::clamp(*size, 1, largest) - 1)];
  return std::max(1, style.baseFontHeight * scale.numerator / scale.denominator);
}

bool SameIgnoringCase(std::string_view text, std::string_view word) {
  return text.size() == word.size() && strncasecmp(text.data(), word.data(), word.size()) == 0;
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && SameIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

// A CSS font size in pixels: "16px", "16" or "12pt" (96 pixels an inch).
std::optional<int> FontHeightOfCss(std::string_view value) {
  const std::optional<int> size =
      ParseNumber(value.substr(0, value.find_first_not_of("0123456789")), 0, kLargestFontHeight);
  if (!size || *size <= 0) return std::nullopt;
  return std::min(EndsWithIgnoreCase(value, "pt") ? *size * 4 / 3 : *size, kLargestFontHeight);
}

// The parts of an inline "style" attribute the pages use: color, font-size (px or pt), font-weight,
// font-family, text-decoration.
void ApplyStyleAttribute(std::string_view declarations, InlineStyle& style) {
  while (!declarations.empty()) {
    const auto end = declarations.find(';');
    const std::string_view declaration = declarations.substr(0, end);
    declarations = end == std::string_view::npos ? std::string_view() : declarations.substr(end + 1);
    const auto colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view property = Trimmed(declaration.substr(0, colon));
    const std::string_view value = Trimmed(declaration.substr(colon + 1));
    if (SameIgnoringCase(property, "color")) {
      style.colour = ParseHtmlColour(value).value_or(style.colour);
    } else if (SameIgnoringCase(property, "font-size")) {
      style.fontHeight = FontHeightOfCss(value).value_or(style.fontHeight);
    } else if (SameIgnoringCase(property, "font-weight")) {
      style.bold = SameIgnoringCase(value, "bold") || ParseNumber(value, 0, kBoldestWeight).value_or(0) >= 600;
    } else if (SameIgnoringCase(property, "font-family")) {
      style.face = win::Utf8ToGbk(Trimmed(value.substr(0, value.find(','))));
    } else if (SameIgnoringCase(property, "text-decoration")) {
      style.underline = SameIgnoringCase(value, "underline");
    }
  }
}

// The text colours a page's <style> elements give element names ("p") and classes (".mine", "div.mine"): the
// "color" of each "selector, selector { declarations }" rule.  Other selectors (descendants, ids,
// pseudo-classes), other properties and at-rules are skipped.  As in CSS, a rule naming a class wins over one
// naming only an element, and a later rule over an earlier one of the same weight.
class PageColourRules {
 public:
  // The rules of every style element in the tree that node belongs to.
  static PageColourRules OfTree(const xmlNode* node) {
    while (node->parent && node->parent->type == XML_ELEMENT_NODE) node = node->parent;
    PageColourRules rules;
    for (const xmlNode* element = node; element; element = NextInTree(element, node))
      if (element->type == XML_ELEMENT_NODE && NameIs(element->name, "style")) rules.AddSheet(TextOf(element));
    return rules;
  }

  // Whether node is a style element or holds one.
  static bool HasStyleElement(const xmlNode* node) {
    for (const xmlNode* element = node; element; element = NextInTree(element, node))
      if (element->type == XML_ELEMENT_NODE && NameIs(element->name, "style")) return true;
    return false;
  }

  std::optional<COLORREF> ColourOf(const xmlNode* element) const {
    if (rules_.empty()) return std::nullopt;
    const std::string classes = AttributeValue(element, "class");
    std::optional<COLORREF> colour;
    int strongest = -1;
    for (const Rule& rule : rules_) {
      if (rule.Weight() < strongest || !rule.Matches(element, classes)) continue;
      strongest = rule.Weight();
      colour = rule.colour;
    }
    return colour;
  }

 private:
  struct Rule {
    std::string element;    // empty: any element
    std::string className;  // empty: any class
    COLORREF colour;

    int Weight() const { return (className.empty() ? 0 : 2) + (element.empty() ? 0 : 1); }
    bool Matches(const xmlNode* node, std::string_view classes) const {
      if (!element.empty() && !NameIs(node->name, element.c_str())) return false;
      return className.empty() || HasClass(classes, className);
    }
  };

  // Depth first, without recursion: pages may nest deeply.
  static const xmlNode* NextInTree(const xmlNode* node, const xmlNode* top) {
    if (node->children && node->type == XML_ELEMENT_NODE) return node->children;
    for (; node && node != top; node = node->parent)
      if (node->next) return node->next;
    return nullptr;
  }

  static std::string TextOf(const xmlNode* element) {
    std::string text;
    for (const xmlNode* child = element->children; child; child = child->next)
      if (child->content) text += reinterpret_cast<const char*>(child->content);
    return text;
  }

  // Class names match without regard to ASCII case, as in a page without a document type.
  static bool HasClass(std::string_view classes, std::string_view wanted) {
    while (!classes.empty()) {
      const auto start = classes.find_first_not_of(" \t\r\n\f");
      if (start == std::string_view::npos) return false;
      classes.remove_prefix(start);
      const auto end = std::min(classes.find_first_of(" \t\r\n\f"), classes.size());
      if (SameIgnoringCase(classes.substr(0, end), wanted)) return true;
      classes.remove_prefix(end);
    }
    return false;
  }

  void AddSheet(std::string_view css) {
    const std::string sheet = WithoutComments(css);
    std::string_view rest = sheet;
    while (true) {
      const auto open = rest.find('{');
      if (open == std::string_view::npos) return;
      const std::string_view selectors = Trimmed(rest.substr(0, open));
      rest.remove_prefix(open + 1);
      if (!selectors.empty() && selectors.front() == '@') {  // an at-rule's block, nested blocks and all
        rest = AfterBlock(rest);
        continue;
      }
      const auto close = std::min(rest.find('}'), rest.size());
      if (const auto colour = ColourDeclared(rest.substr(0, close))) AddRules(selectors, *colour);
      rest.remove_prefix(std::min(close + 1, rest.size()));
    }
  }

  // The sheet with its "/* ... */" comments and the "<!--", "-->" a style element may be wrapped in made
  // spaces.
  static std::string WithoutComments(std::string_view css) {
    std::string sheet;
    sheet.reserve(css.size());
    for (std::size_t pos = 0; pos < css.size();) {
      const std::string_view rest = css.substr(pos);
      if (rest.starts_with("/*")) {
        pos = std::min(css.find("*/", pos + 2), css.size() - 2) + 2;
      } else if (rest.starts_with("<!--") || rest.starts_with("-->")) {
        pos += rest.starts_with("-->") ? 3 : 4;
      } else {
        sheet += css[pos++];
        continue;
      }
      sheet += ' ';
    }
    return sheet;
  }

  // What follows the block whose opening brace was just read.
  static std::string_view AfterBlock(std::string_view css) {
    int depth = 1;
    for (std::size_t pos = 0; pos < css.size(); ++pos) {
      if (css[pos] == '{') ++depth;
      if (css[pos] == '}' && --depth == 0) return css.substr(pos + 1);
    }
    return {};
  }

  // The last valid "color" of the declarations.
  static std::optional<COLORREF> ColourDeclared(std::string_view declarations) {
    std::optional<COLORREF> colour;
    while (!declarations.empty()) {
      const auto end = std::min(declarations.find(';'), declarations.size());
      const std::string_view declaration = declarations.substr(0, end);
      declarations.remove_prefix(std::min(end + 1, declarations.size()));
      const auto colon = declaration.find(':');
      if (colon == std::string_view::npos || !SameIgnoringCase(Trimmed(declaration.substr(0, colon)), "color"))
        continue;
      if (const auto parsed = ParseHtmlColour(declaration.substr(colon + 1))) colour = parsed;
    }
    return colour;
  }

  void AddRules(std::string_view selectors, COLORREF colour) {
    while (!selectors.empty() && rules_.size() < kLargestRuleCount) {
      const auto comma = std::min(selectors.find(','), selectors.size());
      const std::string_view selector = Trimmed(selectors.substr(0, comma));
      selectors.remove_prefix(std::min(comma + 1, selectors.size()));
      if (!IsSimpleSelector(selector)) continue;
      const auto dot = selector.find('.');
      Rule rule{std::string(selector.substr(0, dot)), {}, colour};
      if (dot != std::string_view::npos) rule.className = std::string(selector.substr(dot + 1));
      rules_.push_back(std::move(rule));
    }
  }

  // "name", ".class" or "name.class".
  static bool IsSimpleSelector(std::string_view selector) {
    const auto dot = selector.find('.');
    const auto isNamePart = [](std::string_view part) {
      return std::all_of(part.begin(), part.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      });
    };
    if (dot == std::string_view::npos) return !selector.empty() && isNamePart(selector);
    const std::string_view className = selector.substr(dot + 1);
    return !className.empty() && isNamePart(selector.substr(0, dot)) && isNamePart(className);
  }

  // Every element is matched against every rule: the pages declare a handful, and the rest of a sheet with
  // more than this is not drawn.
  static constexpr std::size_t kLargestRuleCount = 100;

  std::vector<Rule> rules_;
};

// The style inside an element, from the style around it and the page's colour rules.
InlineStyle StyleInside(const xmlNode* element, const InlineStyle& outer, const PageColourRules& pageRules) {
  InlineStyle style = outer;
  const xmlChar* name = element->name;
  if (NameIs(name, "b") || NameIs(name, "strong") || NameIs(name, "th")) style.bold = true;
  if (NameIs(name, "i") || NameIs(name, "em")) style.italic = true;
  if (NameIs(name, "u")) style.underline = true;
  if (name && (name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '6' && !name[2]) {
    style.bold = true;
    style.fontHeight = FontHeightOfSize(std::to_string(7 - (name[1] - '0')), style);  // h1 is size 6, h6 size 1
  }
  if (NameIs(name, "a") && FindAttribute(element, "href")) {
    style.link = element;
    style.colour = kHtmlLinkColour;
    style.underline = true;
  }
  if (NameIs(name, "font")) {
    if (const auto colour = ParseHtmlColour(AttributeValue(element, "color"))) style.colour = *colour;
    if (FindAttribute(element, "size")) style.fontHeight = FontHeightOfSize(AttributeValue(element, "size"), style);
    if (const std::string face = AttributeValue(element, "face"); !face.empty()) style.face = win::Utf8ToGbk(face);
  }
  if (const auto colour = pageRules.ColourOf(element)) style.colour = *colour;
  if (FindAttribute(element, "style")) ApplyStyleAttribute(AttributeValue(element, "style"), style);
  return style;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// In one pass: a long text full of "from" costs no more than any other.
std::string ReplaceAll(std::string_view text, std::string_view from, char to) {
  std::string replaced;
  replaced.reserve(text.size());
  for (auto found = text.find(from); found != std::string_view::npos; found = text.find(from)) {
    replaced.append(text.substr(0, found)) += to;
    text.remove_prefix(found + from.size());
  }
  return replaced.append(text);
}

// A PARAM of an object element by name (case-insensitive), UTF-8.
std::string ObjectParameter(const xmlNode* object, const char* name) {
  for (const xmlNode* child = object->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && NameIs(child->name, "param") &&
        SameIgnoringCase(AttributeValue(child, "name"), name))
      return AttributeValue(child, "value");
  return {};
}

bool HasFileCopyClassId(const xmlNode* object) {
  return SameIgnoringCase(Trimmed(AttributeValue(object, "classid")), kFileCopyClassId);
}

// The drive ("c:") and the folder and file names of an absolute Windows path, as the file system takes it
// (win/path.h): a leading separator is drive C, empty and "." names are dropped, ".." removes the name before
// it.  Empty for a relative path.
std::vector<std::string> ComponentsOfPath(std::string_view path) {
  std::vector<std::string> components;
  if (path.size() >= 2 && path[1] == ':') {
    components.push_back({static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))), ':'});
    path.remove_prefix(2);
  } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
    components.push_back("c:");
  } else {
    return components;
  }
  while (!path.empty()) {
    const std::size_t end = std::min(path.find_first_of("\\/"), path.size());
    const std::string_view name = path.substr(0, end);
    path.remove_prefix(std::min(end + 1, path.size()));
    if (name == "..") {
      if (components.size() > 1) components.pop_back();
    } else if (!name.empty() && name != ".") {
      components.emplace_back(name);
    }
  }
  return components;
}

}  // namespace

int FontHeightOfSizeCommand(unsigned command) {
  if (command < kFirstSizeCommand || command - kFirstSizeCommand >= kFontHeightOfSizeCommand.size())
    return kDefaultPageFontHeight;
  return kFontHeightOfSizeCommand[command - kFirstSizeCommand];
}

std::optional<COLORREF> ParseHtmlColour(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return std::nullopt;
  for (const NamedColour& named : kNamedColours)
    if (SameIgnoringCase(text, named.name)) return named.colour;
  if (text.front() == '#') text.remove_prefix(1);
  return ParseHexColour(text);
}

// ---- pictures ----

HtmlPictureCache::HtmlPictureCache(std::string pictureFolder, std::vector<std::string> readableFolders)
    : pictureFolder_(std::move(pictureFolder)), readableFolders_(std::move(readableFolders)) {}

std::string HtmlPictureCache::PathOfSource(std::string_view src) const {
  std::string path = win::Utf8ToGbk(Trimmed(src));
  for (const std::string_view scheme : {"file:///", "file://"}) {
    if (SameIgnoringCase(std::string_view(path).substr(0, scheme.size()), scheme)) {
      path.erase(0, scheme.size());
      break;
    }
  }
  std::replace(path.begin(), path.end(), '/', '\\');
  const bool absolute = (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
  if (absolute || pictureFolder_.empty()) return path;
  std::string folder = pictureFolder_;
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + path;
}

std::shared_ptr<const win::Picture> HtmlPictureCache::Find(std::string_view src) {
  if (const auto known = pictures_.find(src); known != pictures_.end()) return known->second;
  const std::string path = PathOfSource(src);
  if (!MayRead(path) || ::GetFileAttributesA(path.c_str()) != FILE_ATTRIBUTE_NORMAL) return nullptr;
  std::shared_ptr<const win::Picture> picture;
  std::error_code error;
  if (std::filesystem::file_size(win::MapPath(path), error) <= kLargestFileBytes && !error) {
    if (auto pixels = win::ReadPictureFile(path)) picture = std::make_shared<const win::Picture>(std::move(*pixels));
  }
  pictures_.emplace(std::string(src), picture);
  return picture;
}

bool HtmlPictureCache::MayRead(std::string_view path) const {
  const std::vector<std::string> components = ComponentsOfPath(path);
  if (components.empty()) return false;
  const auto inside = [&components](std::string_view folder) {
    const std::vector<std::string> folderComponents = ComponentsOfPath(folder);
    return !folderComponents.empty() && folderComponents.size() < components.size() &&
           std::equal(folderComponents.begin(), folderComponents.end(), components.begin(), win::GbkEqualsIgnoreCase);
  };
  return inside(pictureFolder_) || std::any_of(readableFolders_.begin(), readableFolders_.end(), inside);
}

// ---- layout ----

// Where the laying out of the root's last child began, kept with a layout so that content added after that child
// is laid out without the rest of the page (HtmlLayout::LayOutAppended): the builder's state at that moment.
struct HtmlLayoutResume {
  const xmlNode* root = nullptr;
  const xmlNode* child = nullptr;  // the root's last child then; null when the root had none
  InlineStyle style;               // inside the root
  PageColourRules pageRules;
  std::size_t boxCount = 0;  // boxes placed before the child
  std::vector<HtmlBox> line;
  int x = 0;
  int y = 0;
  int lineHeight = 0;
  int pendingGap = 0;
  bool spacePending = false;
  bool contentPlaced = false;
};

// Places the boxes of one page, line by line.  Boxes of the line being filled get their x at once and their
// y when the line ends, since the line's height is known only then; items sit on the line's bottom.
class HtmlLayoutBuilder {
 public:
  HtmlLayoutBuilder(int width, const HtmlLayoutOptions& options)
      : options_(options),
        left_(HtmlLayout::kMargin),
        right_(std::max(width - HtmlLayout::kMargin, HtmlLayout::kMargin + 1)),
        x_(left_),
        y_(HtmlLayout::kMargin) {
    layout_.width_ = width;
  }

  void LayOutRoot(const xmlNode* root) {
    root_ = root;
    pageRules_ = PageColourRules::OfTree(root);
    InlineStyle style;
    style.baseFontHeight = style.fontHeight = std::max(1, options_.fontHeight);
    LayOutNode(root, style);
  }

  // Takes up layout where its resume point left off and lays out the root's children from there on.
  void Resume(HtmlLayout layout) {
    const std::shared_ptr<const HtmlLayoutResume> resume = std::move(layout.resume_);
    layout_ = std::move(layout);
    layout_.boxes_.erase(layout_.boxes_.begin() + static_cast<std::ptrdiff_t>(resume->boxCount), layout_.boxes_.end());
    root_ = resume->root;
    pageRules_ = resume->pageRules;
    line_ = resume->line;
    x_ = resume->x;
    y_ = resume->y;
    lineHeight_ = resume->lineHeight;
    pendingGap_ = resume->pendingGap;
    spacePending_ = resume->spacePending;
    contentPlaced_ = resume->contentPlaced;
    LayOutChildren(root_, resume->child ? resume->child : root_->children, resume->style);
    CloseContainer(RoleOf(root_), resume->style);
  }

  HtmlLayout Finish() {
    EndLine();
    layout_.height_ = y_ + HtmlLayout::kMargin;
    return std::move(layout_);
  }

 private:
  void LayOutChildren(const xmlNode* parent, const xmlNode* first, const InlineStyle& style) {
    if (parent == root_ && !first) SaveResumePoint(nullptr, style);
    for (const xmlNode* child = first; child; child = child->next) {
      if (parent == root_ && !child->next) SaveResumePoint(child, style);
      LayOutNode(child, style);
    }
  }

  void SaveResumePoint(const xmlNode* child, const InlineStyle& style) {
    layout_.resume_ = std::make_shared<const HtmlLayoutResume>(
        HtmlLayoutResume{root_, child, style, pageRules_, layout_.boxes_.size(), line_, x_, y_, lineHeight_,
                         pendingGap_, spacePending_, contentPlaced_});
  }

  void LayOutNode(const xmlNode* node, const InlineStyle& style) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content) AddText(reinterpret_cast<const char*>(node->content), node->parent, style);
      return;
    }
    if (node->type != XML_ELEMENT_NODE) return;
    const InlineStyle inside = StyleInside(node, style, pageRules_);
    const Role role = RoleOf(node);
    switch (role) {
      case Role::Hidden:
        return;
      case Role::Inline:
      case Role::Block:
      case Role::Paragraph:
      case Role::Cell:
        OpenContainer(role, inside);
        LayOutChildren(node, node->children, inside);
        return CloseContainer(role, inside);
      case Role::LineBreak:
        return LineBreak(inside);
      case Role::Picture:
        return AddPicture(node, inside);
      case Role::Input:
        if (SameIgnoringCase(AttributeValue(node, "type"), "checkbox")) AddCheckBox(node, inside);
        return;
      case Role::Object:
        if (HasFileCopyClassId(node)) AddFileCopy(node, inside);
        return;
    }
  }

  // What an element holding content does before and after it: a block starts and ends lines (a paragraph
  // with a gap), a table cell is a space away from what follows.
  void OpenContainer(Role role, const InlineStyle& inside) {
    if (const auto gap = BlockGapOf(role, inside)) BlockBoundary(*gap);
  }

  void CloseContainer(Role role, const InlineStyle& inside) {
    if (const auto gap = BlockGapOf(role, inside)) BlockBoundary(*gap);
    if (role == Role::Cell) spacePending_ = true;
  }

  static std::optional<int> BlockGapOf(Role role, const InlineStyle& inside) {
    switch (role) {
      case Role::Block:
        return 0;
      case Role::Paragraph:
        return inside.fontHeight / 2;
      default:
        return std::nullopt;
    }
  }

  // ---- text ----

  void AddText(std::string_view utf8, const xmlNode* element, const InlineStyle& style) {
    const std::string gbk = win::Utf8ToGbk(ReplaceAll(utf8, kUtf8NoBreakSpace, kHardSpace));
    std::size_t pos = 0;
    while (pos < gbk.size()) {
      if (IsSpace(gbk[pos])) {
        spacePending_ = true;
        ++pos;
        continue;
      }
      const std::size_t length = WordLength(gbk, pos);
      AddWord(gbk.substr(pos, length), element, style);
      pos += length;
    }
  }

  // A word is a run of single-byte characters that are not white space, or one double-byte character:
  // lines may break before and after any double-byte character.
  static std::size_t WordLength(std::string_view text, std::size_t pos) {
    if (win::IsGbkLeadByte(text[pos])) return win::GbkCharLength(text, pos);
    std::size_t end = pos;
    while (end < text.size() && !IsSpace(text[end]) && !win::IsGbkLeadByte(text[end])) ++end;
    return end - pos;
  }

  static int TextWidth(std::string_view gbk, const InlineStyle& style) {
    return win::MeasureText(gbk, -style.fontHeight).cx;
  }

  void AddWord(std::string word, const xmlNode* element, const InlineStyle& style) {
    std::replace(word.begin(), word.end(), kHardSpace, ' ');
    const std::string space = TakePendingSpace();
    const int width = TextWidth(word, style);
    if (x_ + TextWidth(space, style) + width <= right_) return PlaceText(space + word, element, style);
    if (width <= right_ - left_) {
      EndLine();
      return PlaceText(word, element, style);
    }
    // Wider than a whole line: cut between characters, filling each line.
    if (x_ + TextWidth(space, style) >= right_) EndLine();
    const std::string text = LineEmpty() ? word : space + word;
    for (std::size_t from = 0; from < text.size();) {
      if (from > 0) EndLine();
      const std::size_t fitting = BytesThatFit(std::string_view(text).substr(from), right_ - x_, style);
      PlaceText(text.substr(from, fitting), element, style);
      from += fitting;
    }
  }

  // The longest run of whole characters at the start of text that fits in width pixels; at least one
  // character, so that every line takes something.
  static std::size_t BytesThatFit(std::string_view text, int width, const InlineStyle& style) {
    std::size_t end = 0;
    for (int used = 0; end < text.size();) {
      const std::size_t length = win::GbkCharLength(text, end);
      used += TextWidth(text.substr(end, length), style);
      if (end > 0 && used > width) break;
      end += length;
    }
    return end;
  }

  // The collapsed white space before the next item: nothing at the start of a line.
  std::string TakePendingSpace() {
    const bool wanted = spacePending_ && !LineEmpty();
    spacePending_ = false;
    return wanted ? " " : "";
  }

  // Text joins the run before it when it continues it in the same element and style.
  void PlaceText(const std::string& text, const xmlNode* element, const InlineStyle& style) {
    const int width = TextWidth(text, style);
    if (!line_.empty()) {
      HtmlBox& last = line_.back();
      if (last.kind == HtmlBoxKind::Text && last.element == element && last.rect.right == x_ &&
          SameLook(last, style)) {
        last.text += text;
        last.rect.right += width;
        x_ += width;
        return;
      }
    }
    HtmlBox box = BoxOf(HtmlBoxKind::Text, element, style);
    box.text = text;
    box.colour = style.colour;
    box.fontHeight = style.fontHeight;
    box.bold = style.bold;
    box.italic = style.italic;
    box.underline = style.underline;
    box.fontFace = style.face;
    PlaceItem(std::move(box), width, style.fontHeight);
  }

  static bool SameLook(const HtmlBox& box, const InlineStyle& style) {
    return box.link == style.link && box.colour == style.colour && box.fontHeight == style.fontHeight &&
           box.bold == style.bold && box.italic == style.italic && box.underline == style.underline &&
           box.fontFace == style.face;
  }

  // ---- atomic items ----

  void AddPicture(const xmlNode* image, const InlineStyle& style) {
    HtmlBox box = BoxOf(HtmlBoxKind::Picture, image, style);
    const std::string src = AttributeValue(image, "src");
    if (options_.pictures && !src.empty()) box.picture = options_.pictures->Find(src);
    SIZE size = box.picture ? SIZE{box.picture->Width(), box.picture->Height()}
                            : SIZE{kMissingPictureWidth, kMissingPictureHeight};
    const auto sideOf = [image](const char* name) {
      return ParseNumber(AttributeValue(image, name), 0, kLargestPictureSide);
    };
    if (const auto width = sideOf("width"); width && *width > 0) size.cx = *width;
    if (const auto height = sideOf("height"); height && *height > 0) size.cy = *height;
    if (size.cx > right_ - left_) {  // scaled down to the line, keeping its shape
      size.cy = std::max<LONG>(1, static_cast<LONG>(static_cast<long long>(size.cy) * (right_ - left_) / size.cx));
      size.cx = right_ - left_;
    }
    if (!box.picture) {
      const std::string alt = AttributeValue(image, "alt");
      box.text = win::Utf8ToGbk(alt.empty() ? std::string(FileNameOfPath(src)) : alt);
    }
    PlaceAtom(std::move(box), size.cx, size.cy, style);
  }

  void AddCheckBox(const xmlNode* input, const InlineStyle& style) {
    HtmlBox box = BoxOf(HtmlBoxKind::CheckBox, input, style);
    box.checked = FindAttribute(input, "checked") != nullptr;
    PlaceAtom(std::move(box), kCheckBoxSide, kCheckBoxSide, style);
    if (x_ < right_) x_ = std::min(x_ + kCheckBoxSpacing, right_);
  }

  void AddFileCopy(const xmlNode* object, const InlineStyle& style) {
    HtmlBox box = BoxOf(HtmlBoxKind::FileCopy, object, style);
    box.text = win::Utf8ToGbk(FileNameOfPath(ObjectParameter(object, "strFilePath")));
    box.ownFile = Trimmed(ObjectParameter(object, "nType")) == "0";
    box.background = kFileCopyBackground;
    const auto colour = ParseNumber(ObjectParameter(object, "MyBackColor"), -1, kLargestColour);
    if (colour && *colour >= 0) box.background = static_cast<COLORREF>(*colour);
    box.progress = std::clamp(HtmlDocument::ObjectPropertyOf(object, kFileCopyProgress).value_or(0), 0, 100);
    PlaceAtom(std::move(box), std::min(kFileCopyWidth, right_ - left_), kFileCopyHeight, style);
  }

  // An item that never breaks: on this line when it fits, else on the next.
  void PlaceAtom(HtmlBox box, int width, int height, const InlineStyle& style) {
    const std::string space = TakePendingSpace();
    const int spaceWidth = TextWidth(space, style);
    if (x_ + spaceWidth + width > right_ && !LineEmpty()) EndLine();
    else x_ += spaceWidth;
    PlaceItem(std::move(box), width, height);
  }

  HtmlBox BoxOf(HtmlBoxKind kind, const xmlNode* element, const InlineStyle& style) const {
    HtmlBox box;
    box.kind = kind;
    box.element = element;
    box.link = style.link;
    return box;
  }

  // ---- lines and blocks ----

  bool LineEmpty() const { return line_.empty(); }

  void PlaceItem(HtmlBox box, int width, int height) {
    box.rect = CRect(x_, 0, x_ + width, height);  // rows are set when the line ends
    x_ += width;
    lineHeight_ = std::max(lineHeight_, height);
    line_.push_back(std::move(box));
  }

  // Puts the boxes of the current line on their row.
  void EndLine() {
    spacePending_ = false;
    if (line_.empty()) return;
    StartRow();
    for (HtmlBox& box : line_) {
      const int height = box.rect.Height();
      box.rect.top = y_ + lineHeight_ - height;
      box.rect.bottom = box.rect.top + height;
      layout_.boxes_.push_back(std::move(box));
    }
    line_.clear();
    FinishRow(lineHeight_);
  }

  void LineBreak(const InlineStyle& style) {
    if (!line_.empty()) return EndLine();
    StartRow();
    FinishRow(style.fontHeight);
  }

  void StartRow() {
    if (contentPlaced_) y_ += pendingGap_;
    pendingGap_ = 0;
  }

  void FinishRow(int height) {
    y_ += height + kLineLeading;
    x_ = left_;
    lineHeight_ = 0;
    contentPlaced_ = true;
  }

  void BlockBoundary(int gap) {
    EndLine();
    pendingGap_ = std::max(pendingGap_, gap);
  }

  const HtmlLayoutOptions& options_;
  const xmlNode* root_ = nullptr;
  PageColourRules pageRules_;
  const int left_;
  const int right_;
  HtmlLayout layout_;
  std::vector<HtmlBox> line_;
  int x_;
  int y_;
  int lineHeight_ = 0;
  int pendingGap_ = 0;
  bool spacePending_ = false;
  bool contentPlaced_ = false;
};

HtmlLayout HtmlLayout::Build(const xmlNode* root, int width, const HtmlLayoutOptions& options) {
  HtmlLayoutBuilder builder(width, options);
  if (root) builder.LayOutRoot(root);
  return builder.Finish();
}

bool HtmlLayout::LayOutAppended(const HtmlLayoutOptions& options) {
  if (!resume_) return false;
  const xmlNode* added = resume_->child ? resume_->child->next : resume_->root->children;
  for (const xmlNode* node = added; node; node = node->next)
    if (PageColourRules::HasStyleElement(node)) return false;
  HtmlLayoutBuilder builder(width_, options);
  builder.Resume(std::move(*this));
  *this = builder.Finish();
  return true;
}

HtmlHit HtmlLayout::HitTest(POINT pagePoint) const {
  for (const HtmlBox& box : boxes_)
    if (box.rect.PtInRect(pagePoint)) return {box.element, box.link};
  return {};
}

}  // namespace ticklon
