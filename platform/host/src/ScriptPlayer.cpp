/*
 * Plays a parsed session script against the running program, from inside that program's own
 * message loop. Play sets a timer for the next line; the timer message leads through OnLineTimer
 * and PlayDueLines to PlayLine, which hands the line's action to LinePlayer or, for the await
 * lines, to a nested loop in PlayUntil. An empty answer means the line was played; another text is
 * kept as an error, and the script goes on. Both loops either sleep until a message comes or, on
 * the manual clock, move session time on in small steps. Finish, called after Play, joins the
 * lines' errors with the UI driver's.
 */
#include "host/ScriptPlayer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "ScriptItems.h"
#include "WindowText.h"
#include "host/Fixtures.h"
#include "host/HostLog.h"
#include "host/PictureIndex.h"
#include "host/ScriptPeers.h"
#include "host/QorClientResource.h"
#include "ticklon/TicklonHtmlViewCtrl.h"
#include "ticklonnet/KivNetServer.h"
#include "ticklonnet/KivNetwork.h"
#include "win/clock.h"
#include "win/control.h"
#include "win/dropfiles.h"
#include "win/gbk.h"
#include "win/input.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylArchivesView.h"
#include "zylfc/ZylMainMenuBar.h"

namespace zylhost {
namespace {

constexpr char kPlayerWindowClass[] = "ZylQorScriptPlayer";
constexpr UINT_PTR kLineTimer = 1;
// WindowProc does nothing of its own for this timer: its message is there to end a WaitMessage, so
// that PlayUntil looks at its deadline again.
constexpr UINT_PTR kAwaitTimer = 2;
constexpr UINT WM_STOP_REQUEST = WM_APP + 1;

// The shown top-level window without a caption, when exactly one shows; null otherwise.
HWND UntitledWindow() {
  // Counts the matches instead of stopping at the first: an empty caption names no particular
  // window, so two candidates are refused rather than one picked by z-order.
  struct Search {
    HWND found;
    int count;
  } search{nullptr, 0};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* untitled = reinterpret_cast<Search*>(context);
        // The visibility test also leaves out the player's own window, which has an empty caption
        // but is made without WS_VISIBLE.
        if (IsWindowVisible(window) && WindowText(window).empty()) {
          untitled->found = window;
          ++untitled->count;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count == 1 ? search.found : nullptr;
}

// Every shown top-level window, in z-order.
std::vector<HWND> ShownTopLevelWindows() {
  std::vector<HWND> shown;
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// The first top-level window in z-order with exactly this caption; null when there is none.
HWND TopLevelWindow(const std::string& caption) {
  if (caption.empty()) return UntitledWindow();
  struct Search {
    const std::string* caption;
    HWND found;
  } search{&caption, nullptr};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(context);
        // Captions are compared as GBK bytes and in full. Unlike the search without a caption,
        // this one does not ask for visibility, so a hidden window can match.
        if (WindowText(window) != *wanted->caption) return TRUE;
        wanted->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The window a script names, by its caption and the ids of children down its tree; null with the reason when
// there is none.
HWND FindScriptWindow(const WindowPath& path, std::string& reason) {
  HWND window = TopLevelWindow(path.caption);
  if (!window) {
    reason = path.caption.empty() ? "there is not exactly one shown window without a caption"
                                  : "there is no window captioned \"" + win::GbkToUtf8(path.caption) + "\"";
    return nullptr;
  }
  // Follows the walk one step behind, so the reason names the parent that lacks the child: for
  // controls 5 and 7, where 5 exists and 7 doesn't, it describes the path down to 5 and says that
  // has no control 7.
  WindowPath reached{path.caption, {}};
  for (const int id : path.controls) {
    window = GetDlgItem(window, id);
    if (!window) {
      reason = reached.Describe() + " has no control " + std::to_string(id);
      return nullptr;
    }
    reached.controls.push_back(id);
  }
  return window;
}

// A client rectangle starts at 0,0, so right and bottom are its width and height: 200 by 101 gives
// the point 100,50.
POINT ClientCentre(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right / 2, client.bottom / 2};
}

// Where a click on the window lands (client coordinates); nullopt with the reason when it can't.
std::optional<POINT> ClickPoint(HWND window, const WindowClick& click, std::string& reason) {
  // A point given in the script wins over a tab, and a tab over the centre of the window.
  if (click.at) return click.at;
  if (!click.tab) return ClientCentre(window);
  // FromHandlePermanent finds just the windows that have a lasting CWnd object. For others it
  // gives null, which the cast passes on, so they are reported as no tab host.
  const auto* tabHost = dynamic_cast<const CZylArchivesView*>(CWnd::FromHandlePermanent(window));
  RECT tab{};
  if (!tabHost) {
    reason = click.window.Describe() + " is no tab host";
  } else if (!tabHost->GetArchivesTabRect(*click.tab, &tab)) {
    reason = click.window.Describe() + " has no tab " + std::to_string(*click.tab);
  } else {
    return POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
  }
  return std::nullopt;
}

// A click on the item of a tree or list control that shows the text, as the UI driver clicks it in a dialog;
// empty when done, else the reason.
// The window's own handler of the UI driver's steps (a control of the class library's), or null.
win::UserActionTarget* ActionTargetOf(HWND window) {
  // Asks the control object behind the handle first and the CWnd second. A cast of null gives
  // null, so a window with neither needs no test of its own.
  auto* target = dynamic_cast<win::UserActionTarget*>(win::ControlOf(window));
  return target ? target : dynamic_cast<win::UserActionTarget*>(CWnd::FromHandlePermanent(window));
}

// Done as a driver step on the named item, not at a point, so no coordinates of the item are
// needed here.
std::string ClickItem(HWND window, const WindowClick& click) {
  win::UserActionTarget* target = ActionTargetOf(window);
  if (!target) return click.window.Describe() + " is no control with items";
  const win::UiItem item = win::UiItem::Named(*click.item);
  const win::UiStep step = click.button == WindowClick::Button::Left     ? win::ui::Click(0, item)
                           : click.button == WindowClick::Button::Double ? win::ui::DoubleClick(0, item)
                                                                         : win::ui::RightClick(0, item);
  std::string error;
  if (target->PerformUserAction(step, &error)) return {};
  // A step that fails without a text of its own is reported as a missing item; otherwise the
  // control's text is passed on.
  if (error.empty()) return click.window.Describe() + " has no item \"" + win::GbkToUtf8(*click.item) + "\"";
  return click.window.Describe() + ": " + error;
}

// What playing a line does.  Each call answers an empty text when the line was played, else the reason.
class LinePlayer {
 public:
  // Holds references, not copies. PlayLine makes a temporary for each line it visits, so the
  // player's context and peers outlive it.
  LinePlayer(const ScriptPlayer::Context& context, ScriptPeers& peers) : m_context(context), m_peers(peers) {}

  // Expectation lines answer empty at once, as they just tell the driver what to do when the
  // dialog comes. One that is never met shows up later, in an await line or in Finish.
  std::string operator()(const DialogExpectation& expectation) const {
    win::UiDriver::Instance().ExpectDialog(expectation.templateId, expectation.steps);
    return {};
  }
  // std::visit needs a call for each kind of action, so the await lines have one here although
  // PlayLine takes them out before it visits.
  std::string operator()(const ExpectationsAwait&) const { return {}; }  // the player's own (AwaitExpectations)
  std::string operator()(const ItemAwait&) const { return {}; }           // the player's own (AwaitItem)
  std::string operator()(const WindowAwait&) const { return {}; }         // the player's own (AwaitWindow)
  std::string operator()(const MessageBoxExpectation& expectation) const {
    win::UiDriver::Instance().ExpectMessageBox(expectation.steps);
    return {};
  }
  std::string operator()(const MenuExpectation& expectation) const {
    win::UiDriver::Instance().ExpectMenu(expectation.choice);
    return {};
  }
  std::string operator()(const FileDialogExpectation& expectation) const {
    win::UiDriver& driver = win::UiDriver::Instance();
    switch (expectation.answer) {
      case FileDialogExpectation::Answer::Open: driver.ExpectOpenFile(expectation.windowsPaths); break;
      // Saving takes one path, the first, so the line must carry at least one.
      case FileDialogExpectation::Answer::Save: driver.ExpectSaveFile(expectation.windowsPaths.front()); break;
      case FileDialogExpectation::Answer::Cancel: driver.ExpectFileDialogCancel(); break;
    }
    return {};
  }

  std::string operator()(const WindowClick& click) const {
    std::string reason;
    HWND window = FindScriptWindow(click.window, reason);
    if (window && click.item) return ClickItem(window, click);
    // One test of the point covers both failures: without a window no point is worked out, and
    // reason still holds what FindScriptWindow wrote.
    const std::optional<POINT> point = window ? ClickPoint(window, click, reason) : std::nullopt;
    if (!point) return reason;
    // A double click is a left click with a flag, so it falls to Left here and is told apart in
    // the call to ClickAt.
    const win::MouseButton button =
        click.button == WindowClick::Button::Right ? win::MouseButton::Right : win::MouseButton::Left;
    if (win::ClickAt(window, *point, button, click.button == WindowClick::Button::Double)) return {};
    return "the input reached no window at " + click.window.Describe();
  }
  std::string operator()(const WindowTyping& typing) const {
    return OnWindow(typing.window, [&](HWND window) { return win::TypeText(window, typing.text); });
  }
  std::string operator()(const WindowKey& key) const {
    return OnWindow(key.window, [&](HWND window) { return win::PressKey(window, key.virtualKey, key.modifiers); });
  }
  std::string operator()(const WindowDrop& drop) const {
    std::vector<std::string> paths;
    // The files are copied before the window is looked up; the first that can't be copied ends the
    // line, and nothing is dropped.
    for (const std::string& file : drop.files) {
      std::string reason;
      const std::optional<std::string> path = m_peers.CopyForUser(file, reason);
      if (!path) return reason;
      paths.push_back(*path);
    }
    return OnWindow(drop.window, [&](HWND window) {
      RECT client{};
      GetClientRect(window, &client);
      return win::DropFiles(window, paths, POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2});
    });
  }
  std::string operator()(const WindowCommand& command) const {
    return OnWindow(command.window, [&](HWND window) {
      // Posted, not sent, so the line is done before the handler runs, and a dialog that the
      // command opens does not hold up this call. A zero notification code and a null lParam are
      // the form of a menu choice.
      return PostMessageA(window, WM_COMMAND, MAKEWPARAM(command.commandId, 0), 0) != FALSE;
    });
  }
  std::string operator()(const MainMenuOpen& open) const {
    if (!zylfc::MainMenu(open.caption)) return "the menu bar has no menu \"" + win::GbkToUtf8(open.caption) + "\"";
    zylfc::ShowMainMenu(open.caption);
    return {};
  }
  std::string operator()(const WindowClose& close) const {
    // Posted for the same reason as a command: closing may bring up a question, which then runs
    // from the message loop and not within this call.
    return OnWindow(close.window, [](HWND window) { return PostMessageA(window, WM_CLOSE, 0, 0) != FALSE; });
  }
  std::string operator()(const PageCall& call) const {
    std::string reason;
    HWND window = FindScriptWindow(call.window, reason);
    if (!window) return reason;
    auto* page = dynamic_cast<CTicklonHtmlViewCtrl*>(CWnd::FromHandlePermanent(window));
    if (!page) return call.window.Describe() + " is no page view";
    std::vector<CString> args(call.args.begin(), call.args.end());
    // The flag tells a missing method from one that answers an empty text.
    BOOL found = FALSE;
    const CString answer = page->CallExternal(call.method.c_str(), args, &found);
    if (!found) return "the page view has no method " + call.method;
    if (m_context.log) m_context.log->Add(HostEvent::Kind::Session, "page", call.method + " answers \"" + answer.GetString() + "\"");
    return {};
  }
  std::string operator()(const WindowPicture& picture) const {
    if (!m_context.pictures) return "this session writes no pictures";
    std::string reason;
    HWND window = FindScriptWindow(picture.window, reason);
    if (!window) return reason;
    if (m_context.pictures->AddWindow(window, picture.topRows)) return {};
    return "the picture of " + picture.window.Describe() + " could not be written";
  }

  std::string operator()(const WindowTexts& texts) const {
    if (!texts.window) {
      for (HWND window : ShownTopLevelWindows()) NoteTexts(window, "\"" + WindowText(window) + "\"");
      return {};
    }
    std::string reason;
    HWND window = FindScriptWindow(*texts.window, reason);
    if (!window) return reason;
    // Describe gives UTF-8 while the log lines are GBK, hence the conversion; a caption from
    // WindowText is GBK already.
    NoteTexts(window, win::Utf8ToGbk(texts.window->Describe()));
    return {};
  }
  // Each text the window shows, a line of the log after the window's name (GBK).
  void NoteTexts(HWND window, const std::string& name) const {
    for (const std::string& text : ShownTexts(window)) Note("texts", name + ": " + text);
  }

  std::string operator()(const ViewShow& show) const {
    if (!CZylDataChannelCtrl::ActiveZylView(show.viewId)) return "there is no view " + std::to_string(show.viewId);
    CWnd* view = CZylDataChannelCtrl::GetZylView(show.viewId);
    // A view that is active but hidden still counts as played. The log line says which it was, and
    // without a view object nothing is noted.
    if (m_context.log && view)
      m_context.log->Add(HostEvent::Kind::Session, "view " + std::to_string(show.viewId),
                         std::string(view->IsWindowVisible() ? "shown" : "active but hidden") + ", \"" +
                             WindowText(view->GetSafeHwnd()) + "\"");
    return {};
  }

  std::string operator()(const TemplateWindowShow& show) const {
    if (zylfc::OpenTemplateWindow(show.templateId)) return {};
    return "no window of template " + std::to_string(show.templateId) + " could be opened";
  }

  // Drawn from the registrations, so a window a module registers later is opened too.
  std::string operator()(const EveryWindowShow&) const {
    // A failure does not end the round: the reasons are gathered with "; " between them, so two
    // failures may read "there is no view 3; no window of template 9 could be opened".
    std::string failed;
    for (const zylfc::HostRegistration& registration : zylfc::HostRegistrations()) {
      std::string reason;
      if (registration.kind == zylfc::HostRegistration::Kind::DockView) reason = (*this)(ViewShow{registration.id});
      if (registration.kind == zylfc::HostRegistration::Kind::WndTemplate)
        reason = (*this)(TemplateWindowShow{registration.id});
      if (!reason.empty()) failed += (failed.empty() ? "" : "; ") + reason;
    }
    return failed;
  }
  std::string operator()(const WindowMessage& message) const {
    std::string text = message.text;
    // A user file replaces the line's text with the Windows path of the copy.
    if (!message.userFile.empty()) {
      std::string reason;
      const std::optional<std::string> path = m_peers.CopyForUser(message.userFile, reason);
      if (!path) return reason;
      text = *path;
    }
    return OnWindow(message.window, [&](HWND window) {
      // Sent, not posted: wParam points into the local string, which is gone once this call
      // returns, so the handler must have finished by then.
      SendMessageA(window, message.message, reinterpret_cast<WPARAM>(text.c_str()), 0);
      return true;
    });
  }

  std::string operator()(const ResourceDataCall& call) const {
    std::string reason;
    const std::optional<std::string> wParam = ArgumentBytes(call.wParamText, call.wParamFile, reason);
    // The second argument is read only when the first was, so reason keeps the first failure and
    // the one test of lParam below covers both.
    const std::optional<std::string> lParam = wParam ? ArgumentBytes(call.lParamText, call.lParamFile, reason)
                                                     : std::nullopt;
    if (!lParam) return reason;
    char buffer[256] = {};
    const LONG result = CZylDataChannelCtrl::GetResourceData(
        call.module.c_str(), call.code, reinterpret_cast<WPARAM>(wParam->c_str()),
        reinterpret_cast<LPARAM>(lParam->c_str()), buffer, sizeof buffer, nullptr);
    // A negative result is logged, not reported as an error of the line. The buffer is quoted only
    // then, and only if something was written to it, which is why it starts zeroed.
    Note("resource", call.module + " " + std::to_string(call.code) + " -> " + std::to_string(result) +
                         (result < 0 && buffer[0] ? std::string(": ") + buffer : std::string()));
    return {};
  }
  // A resource-data argument: its text, or the bytes of its file.
  std::optional<std::string> ArgumentBytes(const std::string& text, const std::string& file, std::string& reason) const {
    // An empty file name means the argument is given as text.
    return file.empty() ? std::optional<std::string>(text) : m_peers.FileBytes(file, reason);
  }
  std::string operator()(const WindowSelect& select) const {
    std::string reason;
    HWND window = FindScriptWindow(select.window, reason);
    if (!window) return reason;
    // SelectItem is tried first, and the window's own action handler only after it fails. If that
    // handler fails too, its text is reported when it has one, else the text of SelectItem.
    const std::string error = SelectItem(window, select.item);
    // A list of the class library's own (a select list) chooses its item as the dialog step does.
    win::UserActionTarget* target = error.empty() ? nullptr : ActionTargetOf(window);
    std::string targetError;
    if (target && target->PerformUserAction(win::ui::Click(0, select.item), &targetError)) return {};
    return targetError.empty() ? error : select.window.Describe() + ": " + targetError;
  }
  std::string operator()(const WindowDrag& drag) const {
    std::string reason;
    HWND window = FindScriptWindow(drag.window, reason);
    if (!window) return reason;
    const DragOutcome outcome = DragItem(window, drag.item, drag.target, drag.ctrl);
    // A drag that was carried out is logged with the cursor it ended on, so the log shows how the
    // target took it; a failed one is reported through the outcome's error alone.
    if (outcome.error.empty())
      Note("drag", ItemName(drag.item) + " onto " + ItemName(drag.target) + (drag.ctrl ? " with Ctrl" : "") +
                       ", dropped with the " + outcome.cursor + " cursor");
    return outcome.error;
  }

  std::string operator()(const TransferHold& hold) const {
    // The messaging network comes first and the messaging server second; a session with neither
    // can't hold transfers.
    if (CKivNetwork* network = CKivNetwork::GetCurrent())
      network->HoldTransfers(hold.held);
    else if (kivnet::MessagingServer())
      kivnet::HoldServerTransfers(hold.held);
    else
      return "this session has no messaging network";
    return {};
  }

  std::string operator()(const SignOff&) const {
    // The context's functions may be unset, and calling an empty std::function throws, so it is
    // tested first; the login line does the same.
    if (!m_context.signOff) return "this session has no user document to close";
    m_context.signOff();
    return {};
  }

  std::string operator()(const UserLogIn& login) const {
    if (!m_context.logIn) return "this session has no login";
    return m_context.logIn(m_context.pushFolder / login.answerFile);
  }

  std::string operator()(const ServerPush& push) const {
    if (!m_context.server) return "this session has no server connection to push from";
    std::string reason;
    std::optional<QorAnswer> answer = ReadAnswerFile(push.answerFile, reason);
    if (!answer) return reason;
    if (m_context.server->Push(push.operation, std::move(*answer), reason)) return {};
    // The server's reason is GBK and needs converting, while the one from ReadAnswerFile above is
    // UTF-8 already.
    return win::GbkToUtf8(reason);
  }
  std::string operator()(const ServerListAnswer& list) const {
    if (!m_context.server) return "this session has no server connection to answer from";
    std::string reason;
    HWND window = FindScriptWindow(list.window, reason);
    if (!window) return reason;
    std::optional<QorAnswer> answer = ReadAnswerFile(list.answerFile, reason);
    if (!answer) return reason;
    if (m_context.server->PostServerList(window, list.context, std::move(*answer), reason)) return {};
    return win::GbkToUtf8(reason);
  }
  // The answer file of the pushes folder: its tree, or a failure with the text of a <Failure> root; nullopt with
  // the reason (UTF-8) when it can't be read.
  std::optional<QorAnswer> ReadAnswerFile(const std::string& name, std::string& reason) const {
    const std::filesystem::path file = m_context.pushFolder / name;
    std::unique_ptr<CQorNode> tree = ReadXmlFixture(file, reason);
    if (!tree) {
      // Reads reason while replacing it: the GBK text left by ReadXmlFixture becomes the tail of
      // the new UTF-8 one.
      reason = "the answer file " + file.string() + ": " + win::GbkToUtf8(reason);
      return std::nullopt;
    }
    if (tree->GetName() == "Failure") return QorAnswer{std::string(tree->GetValue())};
    return QorAnswer{std::move(tree)};
  }

  std::string operator()(const PeerEvent& peer) const { return m_peers.Play(peer, m_context.sessionAddress); }

 private:
  // A line of the session's log (GBK).
  void Note(const std::string& where, const std::string& text) const {
    if (m_context.log) m_context.log->Add(HostEvent::Kind::Session, where, text);
  }

  // For lines that need just the window: input gets its handle and answers whether the step
  // reached it. A missing window and a refused step give different reasons.
  template <class Input>
  static std::string OnWindow(const WindowPath& path, Input input) {
    std::string reason;
    HWND window = FindScriptWindow(path, reason);
    if (!window) return reason;
    return input(window) ? "" : "the input reached no window at " + path.Describe();
  }

  const ScriptPlayer::Context& m_context;
  ScriptPeers& m_peers;
};

}  // namespace

// The player's window hears its timer and the stop request; it has no caption, so no script line finds it.
HWND ScriptPlayer::MakeWindow() {
  static const WNDCLASS windowClass{0, &ScriptPlayer::WindowProc, kPlayerWindowClass};
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, kPlayerWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
  // Messages sent while the window is being created arrive before this pointer is set, so
  // WindowProc tests it for null.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return window;
}

LRESULT ScriptPlayer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* player = reinterpret_cast<ScriptPlayer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (player && message == WM_TIMER && wParam == kLineTimer) {
    player->OnLineTimer();
    return 0;
  }
  if (player && message == WM_STOP_REQUEST) {
    // Quits just once: a second request finds m_stopped set by NoteStop below and leaves no
    // further WM_QUIT in the queue. The test must therefore come before NoteStop.
    if (!player->m_stopped) PostQuitMessage(0);  // ends every dialog still up, then the session's loop
    player->NoteStop();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The peers are built from m_context, as the parameter has been moved from by then; m_context must
// stay declared ahead of m_peers.
ScriptPlayer::ScriptPlayer(SessionScript script, Context context, SessionTime sessionTime)
    : m_script(std::move(script)), m_context(std::move(context)), m_sessionTime(sessionTime),
      m_peers(std::make_unique<ScriptPeers>(m_context.log, m_context.peerFileFolder)), m_window(MakeWindow()) {}

// The window holds a bare pointer to the player, so it must go before the player does, and on the
// thread that made it.
ScriptPlayer::~ScriptPlayer() { DestroyWindow(m_window); }

void ScriptPlayer::Play(std::uint64_t sessionMs) {
  // The later end wins: a session of 5000 ms with a script that ends at 8000 runs to 8000.
  m_endMs = std::max(sessionMs, m_script.endMs);
  // Pacing counts from here, so the time between construction and Play earns no credit.
  m_paced = std::chrono::steady_clock::now();
  ScheduleNext();
  // Messages are handled before the flags are read, because it is the handlers that set m_over and
  // m_stopped.
  while (HandleReadyMessages() && !m_over && !m_stopped) {
    if (win::CurrentClock().IsManual())
      MoveManualClockOn(NextDueMs());
    else
      WaitMessage();
  }
  KillTimer(m_window, kLineTimer);
}

void ScriptPlayer::RequestStop() { PostMessageA(m_window, WM_STOP_REQUEST, 0, 0); }

std::vector<std::string> ScriptPlayer::Finish() {
  win::UiDriver& driver = win::UiDriver::Instance();
  std::vector<std::string> errors = m_errors;
  // After a stop the driver's errors are cut to the number noted when the stop came, so what the
  // closing dialogs add is dropped: 2 at the stop and 5 now leaves 2. The min keeps resize from
  // padding a shorter list with empty errors.
  std::vector<std::string> driverErrors = m_stopped ? driver.Errors() : driver.Finish();
  if (m_stopped) driverErrors.resize(std::min(driverErrors.size(), m_driverErrorsAtStop));
  errors.insert(errors.end(), driverErrors.begin(), driverErrors.end());
  return errors;
}

void ScriptPlayer::NoteStop() {
  // Reached from both the stop request and the WM_QUIT it posts. The first call counts; a later
  // one would raise the noted number of driver errors.
  if (m_stopped) return;
  m_driverErrorsAtStop = win::UiDriver::Instance().Errors().size();
  m_stopped = true;
}

void ScriptPlayer::OnLineTimer() {
  // A window timer repeats until it is killed. ScheduleNext sets it anew for the next line, after
  // the due ones have been played.
  KillTimer(m_window, kLineTimer);
  if (m_playing) return;  // a line is still being played; it schedules the next one when it is done
  PlayDueLines();
  ScheduleNext();
}

void ScriptPlayer::PlayDueLines() {
  m_playing = true;
  // The time is read again in each round, so time spent inside a line counts. With lines at 100,
  // 100 and 250 and the clock at 120, the first two are played; if the second awaits something
  // until 300, the third follows at once.
  while (!m_stopped && m_next < m_script.lines.size() && m_script.lines[m_next].atMs <= m_sessionTime.Ms()) {
    // m_next moves on before the line is played, so it already points past a line that is still
    // waiting in a nested loop.
    PlayLine(m_script.lines[m_next++]);
    // Lets what the line posted, such as a command or a close, take effect before the next line
    // looks at the windows.
    win::PumpMessages();
  }
  m_playing = false;
}

void ScriptPlayer::PlayLine(const ScriptLine& line) {
  const std::string where = m_script.name + ":" + std::to_string(line.number);
  // Logged before it is played, so the line stands in the log ahead of what it causes.
  if (m_context.log) m_context.log->Add(HostEvent::Kind::Session, where, win::Utf8ToGbk(line.source));
  const auto* await = std::get_if<ExpectationsAwait>(&line.action);
  const auto* itemAwait = std::get_if<ItemAwait>(&line.action);
  const auto* windowAwait = std::get_if<WindowAwait>(&line.action);
  // A session may supply its own way to play peer lines; other kinds of line never go there.
  const bool playedElsewhere = m_context.playPeerLine && std::holds_alternative<PeerEvent>(line.action);
  const std::string error = await             ? AwaitExpectations(*await)
                            : itemAwait       ? AwaitItem(*itemAwait)
                            : windowAwait     ? AwaitWindow(*windowAwait)
                            : playedElsewhere ? m_context.playPeerLine(line)
                                              : std::visit(LinePlayer(m_context, *m_peers), line.action);
  if (error.empty()) return;
  m_errors.push_back(where + ": " + error);
  if (m_context.log) m_context.log->Add(HostEvent::Kind::Session, where, win::Utf8ToGbk(error));
}

std::string ScriptPlayer::AwaitExpectations(const ExpectationsAwait& await) {
  // Tested up front because requestsInFlight is called below, and an empty function would throw.
  if (await.answers && !m_context.requestsInFlight) return "this session sends no requests to await answers of";
  const win::UiDriver& driver = win::UiDriver::Instance();
  const auto missing = [&] {
    return driver.ExpectationsQueued() + (await.answers ? m_context.requestsInFlight() : 0);
  };
  // A wait cut short by a stop counts as played, since the script did not fail it.
  if (PlayUntil([&] { return missing() == 0; }, await.limitMs) || m_stopped) return {};
  const std::string answers = await.answers ? " or answer(s)" : "";
  // Counted again after the wait, so the number is what is still open: 2 queued expectations and 1
  // request in flight give "3 expected thing(s) or answer(s)".
  return std::to_string(missing()) + " expected thing(s)" + answers + " did not come within " +
         std::to_string(await.limitMs) + " ms";
}

std::string ScriptPlayer::AwaitItem(const ItemAwait& await) {
  std::string noWindow;  // why the window was not found, when it was not
  const auto shown = [&] {
    // Cleared before each look, so an early "no window" does not cling to an error about an item
    // missing from a window found since. The window is looked up anew each time, as it may come up
    // during the wait.
    noWindow.clear();
    HWND window = FindScriptWindow(await.window, noWindow);
    return window && ShowsItem(window, await.item);
  };
  if (PlayUntil(shown, await.limitMs) || m_stopped) return {};
  return "the item " + await.item.Describe() + " of " + await.window.Describe() + " did not come within " +
         std::to_string(await.limitMs) + " ms" + (noWindow.empty() ? "" : " (" + noWindow + ")");
}

namespace {

// Whether the window is in the state a WindowAwait line waits for.
bool InAwaitedState(HWND window, const WindowAwait& await) {
  // Being visible is part of each state, so a hidden window satisfies none of them.
  if (!IsWindowVisible(window)) return false;
  switch (await.state) {
    case WindowAwait::State::Shown: return true;
    case WindowAwait::State::Enabled: return IsWindowEnabled(window) != FALSE;
    case WindowAwait::State::PageLoaded: {
      const auto* page = dynamic_cast<CTicklonHtmlViewCtrl*>(CWnd::FromHandlePermanent(window));
      // The source is searched only when loading is over. Find gives a position, so 0 is a match
      // at the very start and a negative value is none.
      return page && !page->IsLoading() && page->GetDocumentSource().Find(await.text.c_str()) >= 0;
    }
  }
  return false;
}

// What an await line's window did not come to, for its error.
std::string AwaitedState(const WindowAwait& await) {
  switch (await.state) {
    case WindowAwait::State::Shown: return "shown";
    case WindowAwait::State::Enabled: return "shown and enabled";
    case WindowAwait::State::PageLoaded: return "showing a loaded page that holds \"" + win::GbkToUtf8(await.text) + "\"";
  }
  return {};
}

}  // namespace

std::string ScriptPlayer::AwaitWindow(const WindowAwait& await) {
  std::string noWindow;  // why the window was not found, when it was not
  const auto reached = [&] {
    noWindow.clear();
    HWND window = FindScriptWindow(await.window, noWindow);
    return window && InAwaitedState(window, await);
  };
  if (PlayUntil(reached, await.limitMs) || m_stopped) return {};
  // The bracket is added only when the last look found no window; a window in the wrong state is
  // described by AwaitedState alone.
  return await.window.Describe() + " was not " + AwaitedState(await) + " within " + std::to_string(await.limitMs) +
         " ms" + (noWindow.empty() ? "" : " (" + noWindow + ")");
}

bool ScriptPlayer::PlayUntil(const std::function<bool()>& done, std::uint64_t limitMs) {
  // The limit is in session time, not real time: a wait of 500 ms begun at 4000 ends at 4500 on
  // either clock.
  const std::uint64_t deadline = m_sessionTime.Ms() + limitMs;
  SetTimer(m_window, kAwaitTimer, static_cast<UINT>(limitMs), nullptr);  // wakes a real-clock wait
  // The condition comes first, so one already met returns without handling a message. Messages are
  // handled before the stop and the deadline are looked at.
  while (!done() && HandleReadyMessages() && !m_stopped && m_sessionTime.Ms() < deadline) {
    if (win::CurrentClock().IsManual())
      MoveManualClockOn(deadline, kAwaitSpeedup);
    else
      WaitMessage();
  }
  KillTimer(m_window, kAwaitTimer);
  // Asked once more, so something that came with the last messages before the deadline still
  // counts.
  return done();
}

// After the last line the next thing due is the end of the session: with lines at 100 and 250 and
// an end at 1000, it answers 250 once the first is taken and 1000 once both are.
std::uint64_t ScriptPlayer::NextDueMs() const {
  return m_next < m_script.lines.size() ? m_script.lines[m_next].atMs : m_endMs;
}

void ScriptPlayer::ScheduleNext() {
  const std::uint64_t now = m_sessionTime.Ms();
  // The last line played is not yet the end: the timer is set once more for m_endMs, finds no line
  // to play, and this test then ends Play.
  if (m_next == m_script.lines.size() && now >= m_endMs) {
    m_over = true;
    return;
  }
  const std::uint64_t due = NextDueMs();
  // A line already late gets 0, which also keeps the unsigned difference from wrapping: due 250 at
  // 120 gives 130, due 250 at 300 gives 0.
  SetTimer(m_window, kLineTimer, static_cast<UINT>(due > now ? due - now : 0), nullptr);
}

bool ScriptPlayer::HandleReadyMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT can be taken out of the queue by the nested loop of an await line, so m_stopped is
      // what tells Play's loop to end as well.
      NoteStop();
      return false;
    }
    win::HandleMessage(msg);
  }
  return true;
}

void ScriptPlayer::MoveManualClockOn(std::uint64_t due, std::uint64_t speedup) {
  const std::uint64_t now = m_sessionTime.Ms();
  // Long gaps are crossed in steps of at most kManualStepMs, so the callers' loops handle messages
  // in between: with 130 ms to go and a step of 50, it would go 50, 50 and 30.
  const std::uint64_t step = due > now ? std::min(due - now, kManualStepMs) : 0;
  // A step not yet earned leaves the clock where it is; the caller handles its messages and asks
  // again.
  if (m_context.paceManualClock && !Paced(step, speedup)) return;
  ::Sleep(static_cast<DWORD>(step));  // on the manual clock: moves it on, and the timers due wake
}

// Whether real time has earned the step; if not, waits a little for it and answers false.
bool ScriptPlayer::Paced(std::uint64_t step, std::uint64_t speedup) {
  // Real time earns session time at speedup to one, and at most kManualCreditMs of it is saved up.
  const auto realNow = std::chrono::steady_clock::now();
  const double earned = std::chrono::duration<double, std::milli>(realNow - m_paced).count() * speedup;
  // Moved on even when the step is refused, since the time up to now has gone into the credit and
  // must not be counted twice.
  m_paced = realNow;
  // The cap stops a long real pause from being followed by a burst of session time. A step larger
  // than the cap could never be paid for, so kManualStepMs must not exceed kManualCreditMs.
  m_creditMs = std::min(m_creditMs + earned, static_cast<double>(kManualCreditMs));
  if (m_creditMs < static_cast<double>(step)) {
    // Waits in real time for as long as a full credit takes to earn at kManualSpeedup: 100 ms of
    // credit at ten to one would be 10,000 microseconds.
    std::this_thread::sleep_for(std::chrono::microseconds(kManualCreditMs * 1000 / kManualSpeedup));
    return false;
  }
  m_creditMs -= static_cast<double>(step);
  return true;
}

}  // namespace zylhost
