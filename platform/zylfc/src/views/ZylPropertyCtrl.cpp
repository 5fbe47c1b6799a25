// The property control's sheet: one property page a page of items, made from a dialog template laid out from
// the items, and the data channel's property calls.
#include "zylfc/ZylPropertyCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "win/bitmap.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/propsheet.h"
#include "win/static.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResourceApp.h"
#include "zylfclng/ZylFCLng.h"

namespace {

using zylfc::PropertyItem;
using zylfc::PropertyPages;

// The module the pages' templates are registered under while the sheet is shown.
HINSTANCE PropertyModule() {
  // The address of a static object is unique in the process and the same on each call, so it
  // serves as a key for registering, finding and unregistering the templates.
  static const char tag = 0;
  return reinterpret_cast<HINSTANCE>(const_cast<char*>(&tag));
}

// The colour swatch beside a colour's list: id of the n-th item.
constexpr int kFirstSwatchId = 0x7000;

// Layout, in dialog units.
constexpr int kPageWidth = 420;
constexpr int kMargin = 4;
constexpr int kHeaderHeight = 12;
constexpr int kRowHeight = 14;
constexpr int kControlHeight = 12;
constexpr int kDropHeight = 120;
constexpr int kUnitsPerByte = 4;  // a GBK byte of the page's font
constexpr int kMostEditorWidth = 80;
constexpr int kSwatchWidth = 10;
constexpr int kHelpHeight = 20;
constexpr int kCells = 6;

// A COLORREF keeps red in its low byte, so this is red.
constexpr COLORREF kErrorColor = 0x0000FF;

struct NamedColor {
  const char* name;
  COLORREF color;
};
// The order matters: a colour's index here is also its index in the drop-down list, which
// ShowValue and TakeListChoice both rely on.
constexpr NamedColor kPalette[] = {
    {"黑色", 0x000000}, {"褐红", 0x000080}, {"深绿", 0x008000}, {"橄榄", 0x008080},
    {"藏青", 0x800000}, {"紫色", 0x800080}, {"蓝绿", 0x808000}, {"银色", 0xC0C0C0},
    {"灰色", 0x808080}, {"红色", 0x0000FF}, {"绿色", 0x00FF00}, {"黄色", 0x00FFFF},
    {"蓝色", 0xFF0000}, {"品红", 0xFF00FF}, {"青色", 0xFFFF00}, {"白色", 0xFFFFFF},
};
constexpr const char* kFaces[] = {"宋体", "黑体", "楷体_GB2312", "仿宋_GB2312", "Ms Sans Serif", "Arial", "Tahoma"};

// "#RRGGBB" of a colour outside the palette.
std::string ColorText(COLORREF color) {
  // Room for the sign, six digits and the terminator. Red is the low byte, so 0x102030 reads
  // "#302010".
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(color & 0xFF),
                static_cast<unsigned>((color >> 8) & 0xFF), static_cast<unsigned>((color >> 16) & 0xFF));
  return text;
}

bool InPalette(COLORREF color) {
  return std::ranges::any_of(kPalette, [color](const NamedColor& named) { return named.color == color; });
}

// A caption or help text as the user reads it: the language library's, by its text in the key's group.
std::string Shown(const PropertyPages& pages, const std::string& text) {
  // Group 0 means that no language key is set, and the text is shown as it was given.
  if (text.empty() || pages.GetLanguageGroup() == 0) return text;
  return GetLngText(pages.GetLanguageGroup(), 0, text.c_str()).GetString();
}

// The sheet's caption: "属性" and the name of the key, which the library keeps under the key's id.
std::string SheetCaption(const PropertyPages& pages) {
  if (pages.GetLanguageName().empty()) return "属性";
  return "属性 - " + std::string(GetLngText(pages.GetLanguageGroup(), pages.GetLanguageKeyId(),
                                            pages.GetLanguageName().c_str())
                                     .GetString());
}

// Lays out one page's template from its items.
class PageLayout {
 public:
  PageLayout(const PropertyPages& pages, int page) : m_pages(pages), m_page(page) {}

  // Good for one call, since the collected controls are moved out into the template at the end.
  win::DialogTemplate Build() {
    std::vector<const PropertyItem*> items;
    for (const PropertyItem& item : m_pages.Items())
      if (item.page == m_page) items.push_back(&item);
    // Brings the items of a row together, in column order, and puts negative groups first. Items
    // with the same group, row and column keep the order in which they were added.
    std::ranges::stable_sort(items, [](const PropertyItem* a, const PropertyItem* b) {
      return std::tie(a->group, a->row, a->column) < std::tie(b->group, b->row, b->column);
    });
    win::DialogTemplate page;
    int y = kMargin;
    for (std::size_t i = 0; i < items.size();) {
      const PropertyItem& first = *items[i];
      std::size_t end = i;
      while (end < items.size() && items[end]->group == first.group && items[end]->row == first.row) ++end;
      // A negative group holds no controls: the first caption found there names the page, and y
      // doesn't move.
      if (first.group < 0) {
        if (page.caption.empty()) page.caption = Shown(m_pages, first.caption);
      } else if (first.IsHeader()) {
        // Only the first item of a header row is shown, across the full width.
        AddCaption(*items[i], 0, kPageWidth - 2 * kMargin, y, kHeaderHeight);
        y += kHeaderHeight;
      } else {
        LayOutRow({items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(end)},
                  y);
        y += kRowHeight;
      }
      i = end;
    }
    // The help line sits under the last row. One header and two rows end at y = 4 + 12 + 28 = 44,
    // so the help starts at 46 and the page is 64 high.
    m_items.push_back(
        win::dlg::Control("Static", kZylPropHelpId, "", SS_LEFT, kMargin, y + 2, kPageWidth - 2 * kMargin, kHelpHeight - 4));
    page.cx = kPageWidth;
    page.cy = y + kHelpHeight;
    page.items = std::move(m_items);
    return page;
  }

 private:
  // Each item of the row in its cell, reaching to the next item's cell.
  void LayOutRow(const std::vector<const PropertyItem*>& row, int y) {
    const ZylPROPERTY_COLSPLITRATE rates = m_pages.ColumnSplit(m_page, row.front()->group);
    // The six rates share the 412 units between the margins. A first rate of 0.25 takes 103 of
    // them, so cell 1 begins at 107. Fractions of a unit are cut off.
    int edges[kCells + 1] = {kMargin};
    for (int c = 0; c < kCells; ++c)
      edges[c + 1] = edges[c] + static_cast<int>(rates.fRate[c] * static_cast<float>(kPageWidth - 2 * kMargin));
    for (std::size_t i = 0; i < row.size(); ++i) {
      const PropertyItem& item = *row[i];
      // Columns count from -1, cells from 0: column -1 is cell 0 and column 0 is cell 1. Columns
      // past the end land in the last cell.
      const int cell = std::clamp(item.column + 1, 0, kCells - 1);
      // An item reaches to where the next one starts, but is at least one cell wide even if both
      // name the same column. The last item of the row reaches the right margin.
      const int nextCell = i + 1 < row.size() ? std::clamp(row[i + 1]->column + 1, cell + 1, kCells) : kCells;
      // An editor in column -1 leaves cell 0 to its caption and starts at cell 1, so the editors
      // of successive rows line up. Checks and labels carry their own text and need no such split.
      const bool ownCaptionCell = item.column < 0 && !item.IsCheck() && item.kind != kZylPropLabel;
      if (ownCaptionCell) {
        AddCaption(item, edges[0], edges[1] - edges[0], y, kControlHeight);
        AddEditor(item, edges[1], edges[std::max(nextCell, 2)] - edges[1], y);
      } else {
        AddItem(item, edges[cell], edges[nextCell] - edges[cell], y);
      }
    }
  }

  void AddItem(const PropertyItem& item, int x, int width, int y) {
    if (item.kind == kZylPropLabel || item.IsCheck()) {
      AddEditor(item, x, width, y);
      return;
    }
    // The width counts bytes, so a two-byte character takes 8 units, and the cap keeps a third of
    // the space for the editor. In 60 units, a caption of 8 bytes takes 34, while one of 20 bytes
    // would need 82 and is held to 40.
    const int captionWidth =
        item.caption.empty()
            ? 0
            : std::min(static_cast<int>(Shown(m_pages, item.caption).size()) * kUnitsPerByte + 2, width * 2 / 3);
    if (captionWidth > 0) AddCaption(item, x, captionWidth, y, kControlHeight);
    AddEditor(item, x + captionWidth, width - captionWidth, y);
  }

  // The control's id is built from the item's number, which lets ItemOfControl get back from a
  // control to its item when colours are asked for.
  void AddCaption(const PropertyItem& item, int x, int width, int y, int height) {
    m_items.push_back(win::dlg::Control("Static", kZylPropFirstCaptionId + item.number, Shown(m_pages, item.caption),
                                        SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, x, y, width, height));
  }

  void AddEditor(const PropertyItem& item, int x, int width, int y) {
    const int id = kZylPropFirstEditorId + item.number;
    // Leaves a gap of 2 and keeps the editor between 8 and 80 units: a width of 60 gives 58, one
    // of 206 gives 80 and one of 5 gives 8.
    const int editorWidth = std::max(std::min(width - 2, kMostEditorWidth), 8);
    switch (item.kind) {
      case kZylPropLabel:
        // A label gets no control with an editor id, so code that looks up an item's editor must
        // be ready for null.
        AddCaption(item, x, width, y, kControlHeight);
        return;
      case kZylPropChoice:
      case kZylPropCheck:
      case kZylPropCheckCell:
      case kZylPropBold:
      case kZylPropItalic: {
        // These are not the automatic button styles: a click changes nothing by itself. OnCommand
        // writes the value and ShowValue then sets the mark, so the button can't differ from the
        // value.
        const DWORD style = (item.kind == kZylPropChoice ? BS_RADIOBUTTON : BS_CHECKBOX) | WS_TABSTOP;
        m_items.push_back(
            win::dlg::Control("Button", id, Shown(m_pages, item.caption), style, x, y, width - 2, kControlHeight));
        return;
      }
      case kZylPropColor: {
        m_items.push_back(win::dlg::Control("Static", kFirstSwatchId + item.number, "", WS_BORDER, x, y + 1,
                                            kSwatchWidth, kControlHeight - 2));
        // For a combo box, the height given here covers the opened list too. There is no sorting
        // style, so the entries keep the palette's order.
        win::DialogItem list = win::dlg::Control("ComboBox", id, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                                                 x + kSwatchWidth + 2, y, editorWidth - kSwatchWidth - 2, kDropHeight);
        for (const NamedColor& named : kPalette) list.entries.push_back(named.name);
        // A colour outside the palette becomes the one entry after the 16 named ones, at index 16,
        // which is just the index ShowValue computes for a colour it doesn't find.
        if (!InPalette(item.Color())) list.entries.push_back(ColorText(item.Color()));
        m_items.push_back(std::move(list));
        return;
      }
      case kZylPropFontFace: {
        win::DialogItem list = win::dlg::Control("ComboBox", id, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, x, y,
                                                 editorWidth, kDropHeight);
        list.entries.assign(std::begin(kFaces), std::end(kFaces));
        // A face that isn't among the standard ones is added, as ShowValue can only select a face
        // that is in the list.
        if (std::ranges::find(list.entries, item.Text()) == list.entries.end()) list.entries.push_back(item.Text());
        m_items.push_back(std::move(list));
        return;
      }
      default:
        m_items.push_back(win::dlg::Control("Edit", id, item.Text(), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, x, y,
                                            editorWidth, kControlHeight));
        return;
    }
  }

  const PropertyPages& m_pages;
  int m_page;
  std::vector<win::DialogItem> m_items;
};

// A page of the sheet: its controls show the bound values and write them as the user edits.
class CZylPropertyPage : public CPropertyPage {
 public:
  // The owner's resource module is kept because the sheet runs under the templates' module, while
  // the owner's handler is to be called under its own.
  CZylPropertyPage(UINT templateId, CZylDataChannelCtrl& owner, HINSTANCE ownerResources)
      : CPropertyPage(templateId), m_owner(owner), m_ownerResources(ownerResources) {}

  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    for (PropertyItem& item : Items()) {
      CWnd* editor = GetDlgItem(kZylPropFirstEditorId + item.number);
      // Labels have no editor, and the items of other pages have none in this dialog.
      if (!editor) continue;
      const int most = item.kind == kZylPropFontSize ? 2 : item.format.nMaxChars;
      // A limit of 0 would mean the edit control's own maximum, so the message is sent only for a
      // real limit.
      if (item.IsNumber() && most > 0) editor->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(most));
      ShowValue(item);
    }
    return TRUE;
  }

  // Numbers typed and not yet taken are taken (or refused) before the page goes.
  BOOL OnKillActive() override {
    for (PropertyItem& item : Items())
      if (item.IsNumber() && GetDlgItem(kZylPropFirstEditorId + item.number)) TakeText(item);
    // The page may go even after a refusal, since TakeText has by then put the old value back in
    // the box.
    return TRUE;
  }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // An editor's id gives the item's place in the list, so an item's number must equal its index
    // in Items(). Ids outside that range go to the base class.
    const int index = LOWORD(wParam) - kZylPropFirstEditorId;
    const UINT code = HIWORD(wParam);
    std::vector<PropertyItem>& items = Items();
    if (index < 0 || index >= static_cast<int>(items.size())) return CPropertyPage::OnCommand(wParam, lParam);
    PropertyItem& item = items[static_cast<std::size_t>(index)];
    // A refusal stays on the help line until the next edit is taken.
    if (code == EN_SETFOCUS && !m_bHelpError) ShowHelp(Shown(Pages(), item.help), false);
    // Sent by edit controls only. A combo box reports the loss of focus under a different code, so
    // its text isn't taken here.
    if (code == EN_KILLFOCUS) TakeText(item);
    if (code == BN_CLICKED && item.IsCheck()) {
      // Clicking a choice always selects it, whereas a check box or a bold or italic box flips.
      item.SetChecked(item.kind == kZylPropChoice || !item.Checked());
      Changed(item);
    }
    if (code == CBN_SELCHANGE) TakeListChoice(item);
    return TRUE;
  }

  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_DLG) return Brush(kZylPropBackColor);
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    if (id == kZylPropHelpId) {
      pDC->SetTextColor(m_bHelpError ? kErrorColor : kZylPropTextColor);
      pDC->SetBkColor(kZylPropBackColor);
      return Brush(kZylPropBackColor);
    }
    const PropertyItem* item = ItemOfControl(id);
    // Captions, checks and swatches take their item's colours. Edit boxes and drop-down lists ask
    // with other codes and keep the default look.
    if (!item || (nCtlColor != CTLCOLOR_STATIC && nCtlColor != CTLCOLOR_BTN))
      return CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
    // A swatch is an empty static control, so its background brush is all that shows. The test
    // depends on the editor and caption ids lying below the swatch ids.
    if (id >= kFirstSwatchId) return Brush(item->Color());
    pDC->SetTextColor(item->textColor);
    pDC->SetBkColor(item->backColor);
    return Brush(item->backColor);
  }

  DECLARE_MESSAGE_MAP()

 private:
  PropertyPages& Pages() { return m_owner.GetPropertyPages(); }
  std::vector<PropertyItem>& Items() { return Pages().Items(); }

  // The item of an editor, caption or swatch.
  const PropertyItem* ItemOfControl(int id) {
    // Each kind of control has a range of at most 0x1000 ids from its first one, and the offset in
    // it is the item's number. For example, 0x7003 is the swatch of item 3.
    for (const int first : {kZylPropFirstEditorId, kZylPropFirstCaptionId, kFirstSwatchId}) {
      const int index = id - first;
      if (index >= 0 && index < static_cast<int>(Items().size()) && index < 0x1000)
        return &Items()[static_cast<std::size_t>(index)];
    }
    return nullptr;
  }

  // The system paints with the brush after the handler has returned, so it can't be a local. One
  // brush for each colour is kept until the page object goes.
  HBRUSH Brush(COLORREF color) {
    std::unique_ptr<CBrush>& brush = m_brushes[color];
    if (!brush) brush = std::make_unique<CBrush>(color);
    return *brush;
  }

  // Sets the control from the value, never the reverse. The button and list messages used here
  // don't send the click and selection notices that OnCommand acts on, so showing a value doesn't
  // count as an edit. Needs an editor on this page, which callers check or already know.
  void ShowValue(const PropertyItem& item) {
    CWnd* editor = GetDlgItem(kZylPropFirstEditorId + item.number);
    if (item.IsCheck()) {
      editor->SendMessage(BM_SETCHECK, item.Checked() ? BST_CHECKED : BST_UNCHECKED);
    } else if (item.kind == kZylPropColor) {
      // When the colour isn't found, the search stops at the palette's end and gives 16, the index
      // of the extra entry.
      const int named = static_cast<int>(std::ranges::find(kPalette, item.Color(), &NamedColor::color) - kPalette);
      editor->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(named));
      if (CWnd* swatch = GetDlgItem(kFirstSwatchId + item.number)) swatch->Invalidate();
    } else if (item.kind == kZylPropFontFace) {
      editor->SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item.Text().c_str()));
    } else if (item.IsNumber()) {
      editor->SetWindowText(item.Text().c_str());
    }
  }

  void TakeText(PropertyItem& item) {
    CWnd* editor = GetDlgItem(kZylPropFirstEditorId + item.number);
    // The extra byte is for the terminator that GetWindowText writes. The resize then cuts the
    // string to the characters copied.
    std::string typed(static_cast<std::size_t>(editor->GetWindowTextLength()) + 1, '\0');
    typed.resize(static_cast<std::size_t>(editor->GetWindowText(typed.data(), static_cast<int>(typed.size()))));
    // Passing through a box without a change doesn't call the owner. It also leaves a refusal on
    // the help line, because the box has had its old text back since then.
    if (typed == item.Text()) return;
    std::string error;
    if (!item.SetText(typed, &error)) {
      // On a refusal the box returns to the item's value, and the help line names the item along
      // with the reason.
      ShowValue(item);
      ShowHelp(Shown(Pages(), item.caption) + " " + error, true);
      return;
    }
    Changed(item);
  }

  void TakeListChoice(PropertyItem& item) {
    CWnd* editor = GetDlgItem(kZylPropFirstEditorId + item.number);
    const int chosen = static_cast<int>(editor->SendMessage(CB_GETCURSEL));
    // CB_GETCURSEL gives -1 when nothing is selected.
    if (chosen < 0) return;
    if (item.kind == kZylPropColor) {
      if (chosen >= static_cast<int>(std::size(kPalette))) return;  // the colour it had
      item.SetColor(kPalette[chosen].color);
    } else {
      char face[64] = {};
      // CB_GETLBTEXT takes no buffer size, so the length is asked first. The buffer holds 63 bytes
      // and the terminator.
      if (editor->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen)) >= static_cast<LRESULT>(sizeof face))
        return;
      editor->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(face));
      std::string error;
      if (!item.SetText(face, &error)) {
        ShowValue(item);
        ShowHelp(error, true);
        return;
      }
    }
    Changed(item);
  }

  // The value was written: every control of the same value shows it (choices), and the owner hears of it.
  void Changed(const PropertyItem& item) {
    // Choices of one group share an address, so selecting one must also clear the mark of the one
    // before. Items without an editor on this page are passed over.
    for (const PropertyItem& other : Items())
      if (other.bound.GetAddress() == item.bound.GetAddress() && GetDlgItem(kZylPropFirstEditorId + other.number))
        ShowValue(other);
    // Also ends the error state, so the help line follows the focus again.
    ShowHelp(Shown(Pages(), item.help), false);
    // The sheet runs under the templates' module. The owner's handler may load resources of its
    // own, so its module is current for the call.
    CZylResourceApp ownerResources(m_ownerResources);
    m_owner.OnChangePropertyItemInfo(item.page, item.caption.c_str());
  }

  void ShowHelp(const std::string& text, bool error) {
    // Set before the text, as the repaint that follows picks its colour by this flag.
    m_bHelpError = error;
    if (CWnd* help = GetDlgItem(kZylPropHelpId)) help->SetWindowText(text.c_str());
  }

  CZylDataChannelCtrl& m_owner;
  HINSTANCE m_ownerResources;
  bool m_bHelpError = false;
  std::map<COLORREF, std::unique_ptr<CBrush>> m_brushes;
};

BEGIN_MESSAGE_MAP(CZylPropertyPage, CPropertyPage)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// The sheet, known to the UI driver by its own number.
class CZylPropertySheet : public CPropertySheet {
 public:
  CZylPropertySheet(LPCSTR caption, CWnd* parent, UINT firstPage) : CPropertySheet(caption, parent, firstPage) {
    m_nIDTemplate = kZylPropertySheetId;
  }
};

// The bytes of every bound value, to put back on Cancel.
std::vector<std::vector<BYTE>> Snapshot(const PropertyPages& pages) {
  // One entry for each item, in the order of Items(), which is how PutBack matches them. An
  // address shared by several items is saved once for each.
  std::vector<std::vector<BYTE>> values;
  for (const PropertyItem& item : pages.Items()) {
    const auto* bytes = static_cast<const BYTE*>(item.bound.GetAddress());
    values.emplace_back(bytes, bytes + item.bound.GetSize());
  }
  return values;
}

// Writes back only what differs and tells the owner of each such value. If three choices share one
// changed value, the first restores it and the other two then compare equal, so the owner hears
// once.
void PutBack(CZylDataChannelCtrl& owner, const std::vector<std::vector<BYTE>>& values) {
  PropertyPages& pages = owner.GetPropertyPages();
  // The list is read anew on each pass and both lengths are checked, because the owner's handler
  // runs inside the loop and could change the items.
  for (std::size_t i = 0; i < values.size() && i < pages.Items().size(); ++i) {
    const PropertyItem& item = pages.Items()[i];
    if (values[i].empty() || std::memcmp(item.bound.GetAddress(), values[i].data(), values[i].size()) == 0) continue;
    std::memcpy(item.bound.GetAddress(), values[i].data(), values[i].size());
    owner.OnChangePropertyItemInfo(item.page, item.caption.c_str());
  }
}

}  // namespace

// Runs the sheet and returns the dialog's result, or -1 without showing it when there is no owner,
// show is 0, a sheet is already up or the owner has no pages.
INT_PTR CZylDataChannelCtrl::ActivePropertyPage(CZylDataChannelCtrl* owner, int show, int page, int) {
  // One sheet at a time: a second would rebuild the pages the first one edits.
  static bool sheetShown = false;
  if (!owner || !show || sheetShown) return -1;
  sheetShown = true;
  // Clears the flag on every way out from here, including the early return for an empty sheet.
  struct SheetClosing {
    ~SheetClosing() { sheetShown = false; }
  } closing;
  // The owner describes its items in this call, so it must come before the page numbers are read.
  owner->OnSetPropertyInfo();
  PropertyPages& pages = owner->GetPropertyPages();
  const std::vector<int> numbers = pages.Pages();
  if (numbers.empty()) return -1;
  // Read before the templates' module becomes current below; later it would give that one instead.
  const HINSTANCE ownerResources = AfxGetResourceHandle();
  // Declared ahead of the sheet, which holds plain pointers to the pages and so must be destroyed
  // first.
  std::vector<std::unique_ptr<CZylPropertyPage>> sheetPages;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Template ids run from 1 without gaps, whatever the page numbers are. Pages 2 and 5 get
    // templates 1 and 2, and asking for page 5 opens the sheet at index 1. An unknown page opens
    // the first.
    const UINT templateId = static_cast<UINT>(i + 1);
    win::RegisterDialogTemplate(PropertyModule(), templateId, PageLayout(pages, numbers[i]).Build());
    sheetPages.push_back(std::make_unique<CZylPropertyPage>(templateId, *owner, ownerResources));
  }
  const std::string caption = SheetCaption(pages);
  const auto first = std::ranges::find(numbers, page);
  CZylResourceApp resources(PropertyModule());
  CZylPropertySheet sheet(caption.c_str(), owner->GetChannelWnd(),
                          static_cast<UINT>(first == numbers.end() ? 0 : first - numbers.begin()));
  for (const auto& sheetPage : sheetPages) sheet.AddPage(sheetPage.get());
  // Edits write straight into the bound values, so they are saved before the sheet opens.
  const std::vector<std::vector<BYTE>> before = Snapshot(pages);
  const INT_PTR result = sheet.DoModal();
  // Any result but OK restores the values, a sheet that failed to open included. The owner's
  // module is made current first, since PutBack calls the owner.
  if (result != IDOK) {
    CZylResourceApp back(ownerResources);
    PutBack(*owner, before);
  }
  win::UnregisterResources(PropertyModule());
  return result;
}

int CZylDataChannelCtrl::OnSetPropertyInfo() { return 1; }

int CZylDataChannelCtrl::OnChangePropertyItemInfo(int, LPCSTR) { return 1; }

// Made on first use, so callers needn't check for null. The same object then serves the pages,
// their language key and the column widths.
zylfc::PropertyPages& CZylDataChannelCtrl::GetPropertyPages() {
  if (!m_properties) m_properties = std::make_unique<zylfc::PropertyPages>();
  return *m_properties;
}

void CZylDataChannelCtrl::DeleteAllPropertyPages() { GetPropertyPages().Clear(); }

// A null name counts as empty, and an empty name leaves the sheet's caption without the key's
// part.
void CZylDataChannelCtrl::RegisterPropertyLanguageKeyID(int group, int keyId, LPCSTR name) {
  GetPropertyPages().SetLanguageKey(group, keyId, name ? name : "");
}

// Null texts become empty and a null format keeps the item's default one. The value is edited and
// restored in place through its address, so the bound variable must live as long as a sheet can
// show it.
BOOL CZylDataChannelCtrl::SetPropertyData(int page, LPCSTR caption, int group, int row, int column, int kind,
                                          int choice, zylfc::PropertyBinding bound, const ZylPROPERTY_FORMAT* format,
                                          LPCSTR help, COLORREF textColor, COLORREF backColor) {
  PropertyItem item;
  item.page = page;
  item.group = group;
  item.row = row;
  item.column = column;
  item.kind = kind;
  item.choice = choice;
  item.caption = caption ? caption : "";
  item.help = help ? help : "";
  item.bound = bound;
  if (format) item.format = *format;
  item.textColor = textColor;
  item.backColor = backColor;
  return GetPropertyPages().Add(std::move(item));
}

// Adds a plain label, with no value bound and the header's background colour.
BOOL CZylDataChannelCtrl::SetPropertyData(int page, LPCSTR caption, int group, int row, int column) {
  return SetPropertyData(page, caption, group, row, column, kZylPropLabel, 0, nullptr, nullptr, "", kZylPropTextColor,
                         kZylPropHeaderColor);
}

// Null rates are refused with FALSE, and the page's layout is left as it was.
BOOL CZylDataChannelCtrl::SetPropertyListColSplit(int page, int group, const ZylPROPERTY_COLSPLITRATE* rates) {
  return rates && GetPropertyPages().SetColumnSplit(page, group, *rates);
}
