// The UI driver: the user in front of every modal thing the program shows.
//
// There is no screen and nobody at one, so every modal dialog, message box, pop-up menu and file dialog goes
// through the driver.  Tests and the runner script it with expectations queued in order:
//
//   driver.ExpectMenu(ui::MenuCommand(42987));
//   driver.ExpectDialog(3101, {ui::Check(3105, UiItem::Row(2)), ui::Type(3169, "abc"), ui::Press(IDOK)});
//   driver.ExpectMessageBox(IDYES);
//   driver.ExpectOpenFile({"C:\\pictures\\face.bmp"});
//
// Matching: a modal thing takes the expectation at the front of the queue when it is of its kind (a dialog:
// also of its template number; a file dialog: open or save); otherwise it runs unscripted and the queue stays
// as it is.  Unscripted, the driver answers as a user who backs out: a dialog is cancelled (IDCANCEL), a
// message box gets its default button, a pop-up menu no command, a file dialog is cancelled.
//
// Steps run inside the modal loop of their dialog or message box (win/modal.h), one at a time; after each step
// the loop handles every message that is ready, so the notifications of a click, a posted command and a timer
// made due by a Wait have all run before the next step.  When the steps are done and the thing is still open,
// the driver cancels it as above.  A step that cannot be carried out (no control with its id, a disabled or
// hidden control, no such item) is an error: the rest of the script is dropped and the thing cancelled.
//
// Records: every modal thing, each when it is shown, and every host notice, with its texts and (once it has
// ended) its answer.  Errors: a script that cannot be carried out, expectations never met (Finish), resources
// that are not registered, ...; each names what it concerns.  Tests assert there are none; the runner prints
// them and fails.  Every error also goes to the platform log.
//
// Pictures: an observer receives a picture of every modal window and pop-up menu when it is shown (a dialog
// once initialised), and whenever a script asks for one.
//
// Threads: scripts are queued, records and errors read from any thread; modal things run on the thread of
// their window, and the observer is called there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/gdi_picture.h"
#include "win/window.h"

namespace win {

// An item of a control that a step names: by position (rows, entries, tabs: index from 0) or by the text it
// shows (tree items: the first one in the tree's walk order that shows it).
struct UiItem {
  int index = -1;
  std::string text;

  static UiItem Row(int index) { return {index, {}}; }
  static UiItem Named(std::string text) { return {-1, std::move(text)}; }
  bool IsNone() const { return index < 0 && text.empty(); }
  // "row 2", "\"Bob\"" (in UTF-8): for error texts.
  std::string Describe() const;
};

// One thing a script does while a dialog or message box is up.  `control` is a control id; 0 stands for the
// modal window itself (for a key: the window with the focus in it).
struct UiStep {
  enum class Action {
    Click,        // a button, or an item of a control
    DoubleClick,  // an item (or the control)
    RightClick,   // an item (or the control)
    Check,        // a check box, or an item's check box (a list view row, a check list box entry)
    Uncheck,
    Type,         // replaces the control's text as typing over all of it does
    Select,       // an entry of a combo box or list, a tab
    Key,          // a key press (down and up) on the focus window
    Drag,         // an item onto another item of the same control
    Wait,         // lets `milliseconds` of platform time pass with the loop running
    WaitUntil,    // runs the loop until `condition` holds, at most `milliseconds` of real time
    Call,         // runs `call` inside the loop (tests: look at the state mid-dialog)
    Picture,      // hands the observer a picture of the modal window as it is now
  };

  Action action = Action::Click;
  int control = 0;
  UiItem item;
  UiItem target;                     // Drag: the item dropped on
  std::string text;                  // Type
  int key = 0;                       // Key: a virtual-key code
  DWORD milliseconds = 0;            // Wait: of platform time; WaitUntil: the most of real time
  std::function<bool()> condition;   // WaitUntil
  std::function<void()> call;        // Call

  // "press 1", "type into 3169", "check row 2 of 1005": for error texts and the runner's log.
  std::string Describe() const;
};

constexpr long long kWaitUntilLimitMs = 10000;

// Step makers.
namespace ui {
UiStep Press(int buttonId);
UiStep Click(int control, UiItem item = {});
UiStep DoubleClick(int control, UiItem item = {});
UiStep RightClick(int control, UiItem item = {});
UiStep Check(int control, UiItem item = {});
UiStep Uncheck(int control, UiItem item = {});
UiStep Type(int control, std::string gbkText);
UiStep Select(int control, UiItem item);
UiStep Key(int virtualKey, int control = 0);
UiStep Drag(int control, UiItem from, UiItem to);
UiStep Wait(DWORD milliseconds);
// realLimitMs INFINITE: a condition that comes true by itself, however slowly the machine runs.
UiStep WaitUntil(std::function<bool()> condition, DWORD realLimitMs = kWaitUntilLimitMs);
UiStep Call(std::function<void()> call);
UiStep Picture();
}  // namespace ui

// Implemented by a window that carries out scripted actions on itself: a control with items (where a user
// clicks for row 3, how a combo box entry is chosen), or a modal window whose buttons are not child windows
// (the message box).  The driver finds it as the window's control object (win::ControlOf) or its class-library
// object (CWnd::FromHandlePermanent), and calls it on the window's thread.
//
// A target acts as the user would: it gives the input a user's action makes (win/input.h: a click at the item's
// rectangle, a check box's click, typed text) or sends the messages a user's choice causes, so the window's
// parent hears the usual notifications.
// Returns false with the reason in *error when it cannot (no such item, an action that means nothing here):
// the step has failed.  Actions a target does not take it leaves to the driver's plain handling by returning
// false with an empty *error.
class UserActionTarget {
 public:
  virtual bool PerformUserAction(const UiStep& step, std::string* error) = 0;

 protected:
  ~UserActionTarget() = default;
};

enum class UiKind { Dialog, MessageBox, Menu, OpenFile, SaveFile, Notice };
const char* UiKindName(UiKind kind);

// A menu item as it was shown.
struct MenuItemShown {
  std::string text{};  // as given: '&' marks and a '\t' before the shortcut text included
  UINT id = 0;       // 0 for separators and sub-menus
  bool separator = false;
  bool checked = false;
  bool radio = false;
  bool grayed = false;  // MF_GRAYED or MF_DISABLED
  bool image = false;   // has an item image
  bool popup = false;
  std::vector<MenuItemShown> items{};  // a sub-menu's items
};

struct UiRecord {
  UiKind kind = UiKind::Dialog;
  UINT id = 0;          // a dialog's template number
  std::string caption{};  // window caption, message box caption, file dialog title, notice caption
  std::string text{};     // message box and notice text; a file dialog's initial file name
  UINT type = 0;        // MB_ flags, TPM_ flags, OFN_ flags
  std::vector<std::string> options{};  // message box: the buttons' texts; file dialog: filter names and patterns
  std::vector<MenuItemShown> items{};  // pop-up menu
  bool scripted = false;             // an expectation answered it; false: the unscripted answer
  bool ended = false;
  INT_PTR answer = 0;      // dialog result, message box button id, menu command (0: none), file dialog TRUE/FALSE
  std::string answerText{};  // the chosen menu item's text, the file(s) a file dialog returned
};

class UiObserver {
 public:
  virtual ~UiObserver() = default;
  virtual void OnPicture(UiKind kind, UINT id, const std::string& caption, const Picture& picture) = 0;
};

// What a pop-up menu expectation chooses: a command by id, an item by its text (compared as shown, '&' marks
// and the shortcut text left out, or exactly), or nothing (the menu is dismissed).
struct MenuChoice {
  UINT id = 0;
  std::string text;
};
namespace ui {
inline MenuChoice MenuCommand(UINT id) { return {id, {}}; }
inline MenuChoice MenuItem(std::string text) { return {0, std::move(text)}; }
inline MenuChoice MenuDismissed() { return {}; }
}  // namespace ui

class UiDriver {
 public:
  // The driver of the process.
  static UiDriver& Instance();

  // Scripting.
  void ExpectDialog(UINT templateId, std::vector<UiStep> steps);
  void ExpectMessageBox(std::vector<UiStep> steps);
  void ExpectMessageBox(int buttonId) { ExpectMessageBox({ui::Press(buttonId)}); }
  void ExpectMenu(MenuChoice choice);
  // The next open-file dialog returns these Windows paths (several with OFN_ALLOWMULTISELECT), the next
  // save-file dialog returns this path; or the next file dialog of either kind is cancelled.
  void ExpectOpenFile(std::vector<std::string> windowsPaths);
  void ExpectSaveFile(std::string windowsPath);
  void ExpectFileDialogCancel();

  // Empties the script, the records and the errors (a test's start).
  void Reset();
  // Ends a script: every expectation still queued becomes an error.  Returns all errors.
  std::vector<std::string> Finish();
  // How many expectations are queued, not yet met.
  std::size_t ExpectationsQueued() const;
  std::vector<UiRecord> Records() const;
  std::vector<UiRecord> Records(UiKind kind) const;
  std::vector<std::string> Errors() const;

  // The observer of pictures (not owned; null for none).
  void SetObserver(UiObserver* observer);

  // For the platform's modal code.
  // A dialog is up: initialised and visible, its modal loop (win/modal.h) made but not yet run.  Records it,
  // gives it the next expectation if that is for its template, and hands its picture to the observer.
  void OnModalShown(HWND hwnd, UINT templateId);
  // A host notice (a message for the user that needs no answer).
  void RecordNotice(std::string caption, std::string text);
  // An error of the user interface: recorded and logged.
  void ReportError(std::string text);

  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

 private:
  UiDriver() = default;
};

}  // namespace win
