// Layout and painting of an HTML page (a libxml2 HTML tree) with the platform's drawing.
//
// The layout knows block boxes and inline runs, which is what the messaging pages hold:
//  - blocks: body, div, p, form, table rows, list items, headings, center, blockquote; each starts a new line.
//    A paragraph keeps a gap above and below it (adjacent gaps collapse into one); br ends the line.
//  - inline: text, font (color, size, face), b/strong, i/em, u, a (blue and underlined), img, input
//    type=checkbox (a 13 x 13 box, ticked while the element has a "checked" attribute) and the file-copy
//    object (kFileCopyClassId: a fixed-size panel with the file name of its PARAM strFilePath and a bar filled
//    to its progress property, HtmlDocument::ObjectPropertyOf); table cells run inline, a space apart.
//  - nothing shown: head, script, style, title, frames, select and textarea, other objects, comments.
// The page's <style> elements are read for text colours only: "color" in rules whose selectors are an element
// name, a class or both ("p", ".mine", "div.mine"); they apply between the element's own markup (a link's blue,
// font color) and its style attribute.  Nothing else of a style sheet is drawn.
// Text is measured with the platform's fixed metric (win::MeasureText: a GBK double-byte character is two
// single-byte widths), white space collapses as in HTML ("&nbsp;" is kept and never breaks), and lines wrap
// between words and between any two double-byte characters; a word wider than the line is cut between
// characters.  Every box starts inside the page's margins; only a single character or item wider than the
// whole line reaches past the right one.
//
// A layout keeps pointers into the tree it was built from: rebuild it whenever the tree changes (content added
// at the end of the root is laid out alone by LayOutAppended), and never use it after the document is freed.
// Building and painting run on the owner thread of the view.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/gdi.h"
#include "win/gdi_picture.h"
#include "win/geometry.h"

struct _xmlNode;
using xmlNode = _xmlNode;

namespace ticklon {

// The base font height in pixels for a font-size command of the view: 53000 (largest) to 53004 (smallest);
// any other value gives the middle size, the page default.
int FontHeightOfSizeCommand(unsigned command);
inline constexpr int kDefaultPageFontHeight = 12;

// "red", "Blue", "#FF0000", "ff0000", "#f00": the colour as a COLORREF; nullopt for anything else.
std::optional<COLORREF> ParseHtmlColour(std::string_view text);

// Pictures of a page by their src, decoded once and kept while the cache lives.  Sources are "file:///path",
// "file:///NAME" or a plain path; a name without a drive or leading separator lies in the picture folder (a
// Windows path, GBK).  BMP, PNG and JPEG files decode (win::ReadPictureFile, by their content); a file that
// does not decode is remembered as such, one that does not exist yet is looked for again when a layout next
// reaches it (a received picture may be written after its message is shown).  A picture that cannot be shown
// is a framed box with its name.
//
// Pages come from peers, so a src may name any file: only files inside the picture folder or one of the
// readable folders (at any depth, ".." resolved first, ASCII case ignored) of at most kLargestFileBytes are
// read.  Any other src is a missing picture, and its file is not touched.
class HtmlPictureCache {
 public:
  static constexpr std::uintmax_t kLargestFileBytes = 16u << 20;

  explicit HtmlPictureCache(std::string pictureFolder = {}, std::vector<std::string> readableFolders = {});

  // The decoded picture, or null when it cannot be read.  src is UTF-8, as the tree holds it.
  std::shared_ptr<const win::Picture> Find(std::string_view src);
  // The Windows path (GBK) a src names.
  std::string PathOfSource(std::string_view src) const;

 private:
  bool MayRead(std::string_view path) const;

  std::string pictureFolder_;
  std::vector<std::string> readableFolders_;
  std::map<std::string, std::shared_ptr<const win::Picture>, std::less<>> pictures_;
};

struct HtmlLayoutOptions {
  int fontHeight = kDefaultPageFontHeight;
  // Where pictures come from; without a cache every picture is a framed box.
  HtmlPictureCache* pictures = nullptr;
};

enum class HtmlBoxKind { Text, Picture, CheckBox, FileCopy };

// One drawn piece of the page, in page coordinates (0, 0 = the top left of the page, before scrolling).
struct HtmlBox {
  HtmlBoxKind kind = HtmlBoxKind::Text;
  CRect rect;
  // Text: the element holding the text; otherwise the img, input or object element itself.
  const xmlNode* element = nullptr;
  // The anchor the box lies in, or null.
  const xmlNode* link = nullptr;
  // GBK: the text of a run, the name shown in a missing picture's box, the file name of a file copy.
  std::string text;
  COLORREF colour = RGB(0, 0, 0);
  int fontHeight = kDefaultPageFontHeight;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string fontFace;  // GBK; empty for the default face
  // Picture: the decoded pixels, null when missing.
  std::shared_ptr<const win::Picture> picture;
  bool checked = false;  // check box
  int progress = 0;      // file copy, 0..100
  bool ownFile = false;  // file copy offered by this user (it has its own background colour)
  COLORREF background = CLR_NONE;  // file copy panel
};

// What lies under a point of the page.  Both null over empty page space.
struct HtmlHit {
  const xmlNode* element = nullptr;  // the innermost element: a text's element, an img, input or object
  const xmlNode* link = nullptr;     // the anchor around it, or null
};

struct HtmlLayoutResume;

class HtmlLayout {
 public:
  // Page margin on every side, in pixels.
  static constexpr int kMargin = 4;

  HtmlLayout() = default;
  // Lays out the tree under root (an html or body element, or any element) into a page of the given width.
  // A null root gives an empty page.
  static HtmlLayout Build(const xmlNode* root, int width, const HtmlLayoutOptions& options);

  int Width() const { return width_; }
  // The height of the whole page, margins included.
  int Height() const { return height_; }
  const std::vector<HtmlBox>& Boxes() const { return boxes_; }

  HtmlHit HitTest(POINT pagePoint) const;

  // After content was added at the end of the root's children, and nothing else of the tree changed since
  // this layout was made or last extended: lays out the root's last child of then (text may have been merged
  // into it) and what follows it again, with the options the layout was made with, keeping the boxes before
  // it.  The result is the layout Build would give.  False, the layout unchanged, when the added content holds a
  // <style> element (its colours may apply anywhere) or the root has no children of its own (a text or picture
  // root): build the page anew then.
  bool LayOutAppended(const HtmlLayoutOptions& options);

 private:
  friend class HtmlLayoutBuilder;

  int width_ = 0;
  int height_ = 0;
  std::vector<HtmlBox> boxes_;
  std::shared_ptr<const HtmlLayoutResume> resume_;
};

// Colours of the drawing.
inline constexpr COLORREF kHtmlPageBackground = RGB(255, 255, 255);
inline constexpr COLORREF kHtmlTextColour = RGB(0, 0, 0);
inline constexpr COLORREF kHtmlLinkColour = RGB(0, 0, 255);
inline constexpr COLORREF kHtmlFrameColour = RGB(128, 128, 128);
inline constexpr COLORREF kHtmlTickColour = RGB(0, 0, 0);
inline constexpr COLORREF kHtmlProgressColour = RGB(49, 106, 197);

// The progress bar inside a file-copy panel (same coordinates as the panel); its inside is filled from the
// left in proportion to the progress.
RECT FileCopyBarOf(const RECT& panel);

// Paints the page into client (a rectangle of the DC) scrolled down by scrollY pixels: the page background is
// white, and nothing is drawn outside client.  The DC's selected objects and colours stay as they were.
void PaintHtmlLayout(HDC dc, const HtmlLayout& layout, const RECT& client, int scrollY);

}  // namespace ticklon
