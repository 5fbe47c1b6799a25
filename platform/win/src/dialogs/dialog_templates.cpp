// Numbered dialog templates and the resource-script statements that build their controls.
#include <cstdio>

#include "dialogs/dialog_internal.h"
#include "ui/numbered_resources.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/listbox.h"
#include "win/static.h"
#include "win/uidriver.h"

namespace win {
namespace {

using DialogTemplates = detail::NumberedResources<DialogTemplate>;

// Created at first use and never deleted, so a registration that runs during static initialisation
// finds it ready, and it still stands while other statics are being destroyed.
DialogTemplates& Templates() {
  static auto* templates = new DialogTemplates;
  return *templates;
}

DialogItem Statement(std::string className, DWORD ownStyle, int id, std::string text, DWORD style, int x, int y, int cx,
                     int cy) {
  // The styles are joined by OR, so a caller can add bits to a statement's own style but cannot
  // take one away.
  return DialogItem{.className = std::move(className), .id = id, .text = std::move(text),
                    .style = WS_CHILD | WS_VISIBLE | ownStyle | style, .x = x, .y = y, .cx = cx, .cy = cy};
}

}  // namespace

void RegisterDialogTemplate(HINSTANCE module, UINT id, DialogTemplate dialogTemplate) {
  Templates().Register(module, id, std::move(dialogTemplate));
}

std::optional<DialogTemplate> FindDialogTemplate(HINSTANCE module, UINT id) { return Templates().Find(module, id); }

// A horizontal dialog unit is a quarter of cx and a vertical one an eighth of cy. With base units
// of 6 x 12, a template of 200 x 100 units measures 300 x 150 pixels.
SIZE DialogBaseUnits(const DialogTemplate& dialogTemplate) {
  const LONG height = detail::FontHeightOfPoints(dialogTemplate.pointSize);
  return SIZE{MeasureText("x", height).cx, FontPixelHeight(height)};
}

namespace detail {

// A miss is reported here with the template's number and module, so a caller only has to give up
// on an empty result.
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE module, UINT id) {
  auto found = FindDialogTemplate(module, id);
  if (!found) {
    char moduleText[32];
    std::snprintf(moduleText, sizeof moduleText, "%p", static_cast<void*>(module));
    UiDriver::Instance().ReportError("dialog template " + std::to_string(id) + " is not registered for module " +
                                     moduleText);
  }
  return found;
}

}  // namespace detail

namespace dlg {

// Passes no style of its own, so the control gets the caller's bits plus WS_CHILD and WS_VISIBLE.
DialogItem Control(std::string className, int id, std::string text, DWORD style, int x, int y, int cx, int cy,
                   DWORD exStyle) {
  DialogItem item = Statement(std::move(className), 0, id, std::move(text), style, x, y, cx, cy);
  item.exStyle = exStyle;
  return item;
}

DialogItem TextStatement::operator()(std::string text, int id, int x, int y, int cx, int cy, DWORD style) const {
  return Statement(className, ownStyle, id, std::move(text), style, x, y, cx, cy);
}

// WS_GROUP makes each text begin a new group, so a label placed after radio buttons also ends
// their group.
const TextStatement LText{WC_STATIC, SS_LEFT | WS_GROUP};
const TextStatement CText{WC_STATIC, SS_CENTER | WS_GROUP};
const TextStatement RText{WC_STATIC, SS_RIGHT | WS_GROUP};
const TextStatement PushButton{WC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP};
const TextStatement DefPushButton{WC_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP};
const TextStatement CheckBox{WC_BUTTON, BS_CHECKBOX | WS_TABSTOP};
const TextStatement AutoCheckBox{WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP};
// The radio statements add neither WS_GROUP nor WS_TABSTOP; the caller passes WS_GROUP in style
// for the button that begins a group.
const TextStatement RadioButton{WC_BUTTON, BS_RADIOBUTTON};
const TextStatement AutoRadioButton{WC_BUTTON, BS_AUTORADIOBUTTON};
const TextStatement GroupBox{WC_BUTTON, BS_GROUPBOX};

DialogItem EditText(int id, int x, int y, int cx, int cy, DWORD style) {
  return Statement(WC_EDIT, ES_LEFT | WS_BORDER | WS_TABSTOP, id, "", style, x, y, cx, cy);
}

DialogItem ComboBox(int id, int x, int y, int cx, int cy, DWORD style, std::vector<std::string> entries) {
  constexpr DWORD kKindBits = CBS_SIMPLE | CBS_DROPDOWN;  // the low two bits: simple, drop-down or drop-down list
  // CBS_SIMPLE is 1 and CBS_DROPDOWN is 2. Adding CBS_SIMPLE to a style that already names
  // CBS_DROPDOWN would give 3, a drop-down list, so it is added only when the caller names no
  // kind.
  const DWORD kind = (style & kKindBits) ? 0 : CBS_SIMPLE;
  DialogItem item = Statement(WC_COMBOBOX, kind | WS_TABSTOP, id, "", style, x, y, cx, cy);
  item.entries = std::move(entries);
  return item;
}

DialogItem ListBox(int id, int x, int y, int cx, int cy, DWORD style, std::vector<std::string> entries) {
  // LBS_NOTIFY lets the parent hear of selection changes and double clicks.
  DialogItem item = Statement(WC_LISTBOX, LBS_NOTIFY | WS_BORDER | WS_TABSTOP, id, "", style, x, y, cx, cy);
  item.entries = std::move(entries);
  return item;
}

}  // namespace dlg
}  // namespace win
