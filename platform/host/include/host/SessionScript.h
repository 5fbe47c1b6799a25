// The session script the runner plays: user actions and server pushes at their times in the session.
//
// A UTF-8 text, one line a step; blank lines and everything from a '#' outside quotes are ignored.  Times
// are written as a number and a unit: 250ms, 2s, 1.5s, 10m.  Texts are "quoted" (\" and \\ inside).  The
// format, line by line (docs/platform-host.md, "The session script", shows it with examples):
//
//   clock manual                          the session runs on the platform's manual clock
//   at <time>                             the lines below happen at this session time (never earlier)
//   wait <time>                           ... this much later than the lines above
//
//   expect dialog <id>[: <step>; ...]     the next dialog with template <id> runs these steps
//   expect messagebox[: <step>; ...]      the next message box runs these steps
//   answer messagebox <button>            the next message box is answered with the button
//   choose <id> | "<text>" | nothing      the next pop-up menu chooses the command (item) or nothing
//   answer open-file "<path>" ...         the next open-file dialog returns the Windows path(s)
//   answer save-file "<path>"             the next save-file dialog returns the Windows path
//   answer file-dialog cancel             the next file dialog is cancelled
//   await <time>                          the script waits, the session going on, until every dialog, message
//                                         box, menu and file dialog expected above has come: for one the
//                                         program brings up by itself, at a time that depends on another
//                                         process (an error when they have not all come within <time>)
//   await answers <time>                  the same, and until the answer to every request the session sent
//                                         to a trading server has come and been handed on
//   await item <window> <item> <time>     the script waits, the session going on, until the window shows the
//                                         item as select finds it (row <n>, "<text>" or a tree path): for
//                                         one that another thread or process brings (an error when it has
//                                         not come within <time>)
//   await window <window> <time>          the same, until the window is there and shown (a window an answer
//                                         brings up)
//   await enabled <window> <time>         the same, until the window is there, shown and enabled (a control
//                                         a worker's end enables again)
//   await page <window> "<text>" <time>   the same, until the page view has no load under way and its page
//                                         holds the text (a page a worker loads)
//
//   click | doubleclick | rightclick <window> [at <x>,<y> | on tab <id> | on item "<text>"]
//                                         at the point, at the middle of the tab of archive <id> of a tab
//                                         host (zylfc/ZylArchivesView.h), or on the item of a tree or list
//                                         control that shows the text (the UI driver's item names: a tree's
//                                         first item in its walk order); the centre of the window by default
//   type <window> "<text>"                typed, the focus given to the window first
//   key <window> <key>                    pressed, likewise
//   command <window> <id>                 WM_COMMAND <id> posted, as a menu choice does
//   push <operation> <file>               a server push: the answer file <file> of the "pushes" folder
//                                         beside the script posted as the answer of the operation's last
//                                         posted request (QorClientResource::Push)
//   serverlist <window> <context> <file>  the server list's answer, the answer file <file> of the "pushes"
//                                         folder, posted to the window with the context (the trading frame
//                                         takes 2 and 3) as the host's server connection answers
//                                         (QorClientResource::PostServerList)
//   resource "<module>" <code> "<text>" "<text>"
//                                         a resource-data call as another module makes it: the module's
//                                         ResourceData with the code, the two texts as wParam and lParam and a
//                                         256-byte text buffer; its result goes into the log.  Either text may be
//                                         file "<file>": the bytes of a file of the files folder
//   select <window> <item>                the item chosen as the dialog step select does (a click on it): a
//                                         list's row <n> or "<text>"; a tree item by "<text>" or by its path,
//                                         "<top>/<child>/...", whose items are expanded on the way; in a
//                                         list of the class library's own (a select list) as its UI driver
//                                         step chooses it
//   drag <window> <item> onto <item> [ctrl]
//                                         the item dragged onto the target item, an item of the same control or
//                                         of another tree or list of the same top-level window, with Ctrl held
//                                         for ctrl; the cursor shown at the drop (arrow or no-drop) is logged
//   picture <window>                      the window is written as a picture now
//   texts [<window>]                      what the window and its shown children show as text (captions, edit
//                                         texts, list and tree rows, page views' bodies) goes into the log, a line
//                                         each; without a window, that of every shown top-level window
//   show view <id>                        the host's dock view <id> is shown and made the active one
//   show window <template id>             the host opens a window of the registered window template
//                                         (zylfc::OpenTemplateWindow), captioned with the template's name
//   show every window                     every dock view and window template the modules registered
//                                         (zylfc::HostRegistrations) is shown or opened, in their order
//   message <window> <number> "<text>"    the message sent to the window with the text (GBK, NUL-terminated)
//                                         as wParam and 0 as lParam, as a module hands a window a path; with
//                                         file "<file>" instead of the text, a file of the "files" folder is
//                                         copied to the user's disk first and its Windows path is the text
//   peer "<address>" "<account>" "<user id>" <event>
//                                         a head command from that peer, pushed by the messaging network to the
//                                         session: online <face> "<status text>" (256), chat "<text>" (11),
//                                         friend (13, asks to be a friend), offline ["<text>"] (257, 258); or
//                                         connect: the peer joins the network and logs what it hears.  A
//                                         connected peer also sends: file "<file>" (the file), package
//                                         "<page.htm>" ["<picture>" ...] (a message package of the page and its
//                                         pictures); and push-package <kind> "<package name>" "<page.htm>"
//                                         ["<picture>" ...] has the network hand the session a package of kind
//                                         8 (chat room), 9 (room) or 11 (department) from the peer.  Files are
//                                         plain file names in the "files" folder beside the script
//
// Steps (of dialogs and message boxes): press <button>; click, doubleclick, rightclick, check, uncheck
// <control> [<item>]; type <control> "<text>"; select <control> <item>; key <key> [in <control>];
// drag <control> <item> onto <item>; wait <time>; run <time> (the dialog goes on by itself, answers of other
// processes arriving in real time, until it ends or that much platform time has passed: no faster than real
// time, however long that takes); picture.  An item is "row <n>" or "<text>".
//
// A window is a top-level window by its caption (a bare word or "quoted"), then the control ids of children
// down its tree: ZylQorHost, "ZylQor"/3001/1 (child 1 of child 3001 of "ZylQor"); "" is the one shown
// top-level window without a caption (a pop-up such as the workbench's notice), an error when several show.
// Buttons: OK, Cancel, Yes,
// No, Abort, Retry, Ignore, Close, Help or an id.
// Keys: Enter, Esc, Tab, Space, Backspace, Delete, Insert, Home, End, PageUp, PageDown, Left, Right, Up, Down,
// F1..F12 or a virtual-key number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "win/uidriver.h"

namespace zylhost {

// A window as a script names it.
struct WindowPath {
  std::string caption;      // GBK
  std::vector<int> controls;  // control ids, each of a child of the window before

  // As a script writes it (UTF-8): ZylQorHost/3001/1.
  std::string Describe() const;
};

// Things the UI driver is told to expect (win/uidriver.h), queued at their line's time.
struct DialogExpectation {
  UINT templateId;
  std::vector<win::UiStep> steps;
};
struct MessageBoxExpectation {
  std::vector<win::UiStep> steps;
};
struct MenuExpectation {
  win::MenuChoice choice;
};
// The script waits until the expectations queued above are met, and with answers until every request the
// session sent to the trading servers is answered, at most limitMs of session time.
struct ExpectationsAwait {
  std::uint64_t limitMs;
  bool answers = false;
};
// The script waits until the window shows the item (found as WindowSelect finds it), at most limitMs of
// session time; the window itself may come meanwhile too.
struct ItemAwait {
  WindowPath window;
  win::UiItem item;
  std::uint64_t limitMs;
};
// The script waits until the window has come to a state, at most limitMs of session time: shown; shown and
// enabled; or, for a page view, no load under way and its page's source holding text.
struct WindowAwait {
  enum class State { Shown, Enabled, PageLoaded };
  WindowPath window;
  State state;
  std::string text;  // PageLoaded: GBK
  std::uint64_t limitMs;
};
struct FileDialogExpectation {
  enum class Answer { Open, Save, Cancel };
  Answer answer;
  std::vector<std::string> windowsPaths;  // GBK
};

// What a user does to a window outside any dialog.
struct WindowClick {
  enum class Button { Left, Double, Right };
  Button button;
  WindowPath window;
  std::optional<POINT> at{};  // client coordinates; the centre of the client area when absent
  std::optional<int> tab{};   // instead of at: the archive id whose tab is clicked
  std::optional<std::string> item{};  // instead of at: the text (GBK) of the control's item that is clicked
};
struct WindowTyping {
  WindowPath window;
  std::string text;  // GBK
};
struct WindowKey {
  WindowPath window;
  int virtualKey;
  unsigned modifiers = 0;  // win::KeyModifier bits held around the key
};
// Files of the script's files folder, copied to the user's disk and dropped on the window's centre.
struct WindowDrop {
  WindowPath window;
  std::vector<std::string> files;  // plain file names, UTF-8
};
struct WindowCommand {
  WindowPath window;
  UINT commandId;
};
// A menu of the host's menu bar opened as a click on its caption does (zylfc::ShowMainMenu); a menu
// expectation above chooses from it.
struct MainMenuOpen {
  std::string caption;  // GBK
};
// WM_CLOSE posted to the window, as its close box does.
struct WindowClose {
  WindowPath window;
};
// A page's script calls a method of the page view's external object (CTicklonHtmlViewCtrl::CallExternal).
struct PageCall {
  WindowPath window;
  std::string method;             // GBK
  std::vector<std::string> args;  // GBK
};
struct WindowPicture {
  WindowPath window;
  std::optional<int> topRows;  // only the top band of this height (a header strip)
};
// What a window shows as text written into the log; every shown top-level window's without one.
struct WindowTexts {
  std::optional<WindowPath> window;
};
struct ViewShow {
  int viewId;
};
struct TemplateWindowShow {
  int templateId;
};
struct EveryWindowShow {};
struct WindowMessage {
  WindowPath window;
  UINT message;
  std::string text;     // GBK; its address is the message's wParam
  std::string userFile;  // or: a plain file name (UTF-8) in the files folder, whose copy's path is sent
};
// The messaging network holds every file transfer after each chunk (or lets them run again): a transfer can
// be pictured midway, and is still running when the session signs off.
struct TransferHold {
  bool held;
};
// The user signs off: the host closes the user's document and every module signs off, so what a module shows
// while it signs off (a dialog) is played by the lines above.
struct SignOff {};
// A user logs in: the host opens his document with the login answer of the file, as after a signoff the next
// user of the workbench does.
struct UserLogIn {
  std::string answerFile;  // a plain file name (UTF-8) in the script's pushes folder
};

// A resource-data call of another module (CZylDataChannelCtrl::GetResourceData).
struct ResourceDataCall {
  std::string module;  // GBK
  int code;
  std::string wParamText;  // GBK; its address is wParam
  std::string lParamText;  // GBK; its address is lParam
  std::string wParamFile;  // or: a plain file name (UTF-8) in the files folder, whose bytes' address is wParam
  std::string lParamFile;  // the same for lParam
};
// An item of a tree or list chosen as the dialog step "select" does.
struct WindowSelect {
  WindowPath window;
  win::UiItem item;  // a tree item's text may be its path, "<top>/<child>"
};
// An item dragged onto another item of the control or of another tree or list of the same top-level window.
struct WindowDrag {
  WindowPath window;
  win::UiItem item;
  win::UiItem target;
  bool ctrl = false;  // Ctrl held through the drag
};

// A server push: the answer file delivered as the answer of the operation's last posted request.
struct ServerPush {
  std::string operation;   // GBK
  std::string answerFile;  // a plain file name (UTF-8) in the script's pushes folder
};

// The server list's answer posted to a window with a context.
struct ServerListAnswer {
  WindowPath window;
  DWORD context;
  std::string answerFile;  // a plain file name (UTF-8) in the script's pushes folder
};

// A head command of a peer, pushed by the messaging network to the session under test; the peer joining
// the network as a session that logs what it hears; a file or a message package the connected peer sends the
// session; or a package the network hands the session from the peer.
struct PeerEvent {
  enum class Kind {
    Connect, Online, Chat, FriendRequest, Offline, SendFile, AskFile, SendPackage, PushPackage, Typing, Screen
  };
  Kind kind;
  std::string netAddress;  // the peer's, GBK
  std::string account;     // GBK
  std::string userId;      // GBK
  int face = 0;            // Online
  int typed = 0;           // Typing: the characters typed so far
  int screenCommand = 0;   // Screen: 25 accepts the user's screen, 26 stops viewing it, 30 refuses it
  std::string text;        // GBK: the status text, the chat text or the offline text (may be empty)
  int packageKind = 0;     // PushPackage: the file event's kind, 8, 9 or 11
  std::string packageName;  // PushPackage: the package's file name as the event names it, GBK
  // SendFile: the file; AskFile: the file the user dropped (in the user's folder); SendPackage, PushPackage: the
  // page, then its pictures.  Plain file names (UTF-8) in the files folder beside the script.
  std::vector<std::string> files;
};

using ScriptAction = std::variant<DialogExpectation, MessageBoxExpectation, MenuExpectation, FileDialogExpectation,
                                  ExpectationsAwait, ItemAwait, WindowAwait,
                                  WindowClick, WindowTyping, WindowKey, WindowDrop, WindowCommand, MainMenuOpen,
                                  WindowClose,
                                  WindowPicture, WindowTexts,
                                  PageCall, ViewShow, TemplateWindowShow, EveryWindowShow, WindowMessage, TransferHold, SignOff,
                                  UserLogIn,
                                  ServerPush, ServerListAnswer, PeerEvent, ResourceDataCall, WindowSelect,
                                  WindowDrag>;

struct ScriptLine {
  int number;            // in the file, from 1
  std::uint64_t atMs;    // session time
  std::string source;    // the line as written, for the log
  ScriptAction action;
};

struct SessionScript {
  std::string name;  // what errors call the script: its file name
  bool manualClock = false;
  std::vector<ScriptLine> lines;  // in session time order
  std::uint64_t endMs = 0;        // the time the last "at" or "wait" reached
};

// The longest time a script may name, so that session times stay far from overflowing.
constexpr std::uint64_t kLongestScriptTimeMs = 7ull * 24 * 3600 * 1000;

// The script in utf8Text, or nullopt with "<name>:<line>: <what is wrong>" in error.
std::optional<SessionScript> ParseSessionScript(std::string_view utf8Text, std::string_view name, std::string& error);

}  // namespace zylhost
