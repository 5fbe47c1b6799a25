/*
 * Builds the host's main menu bar, shows its menus and sends the chosen commands to whoever
 * handles them. BuildMainMenuBar creates a popup for each caption and lets the studio view fill
 * it; ShowMainMenu fills the menu again before it appears, so it shows the present state. A chosen
 * command is first offered to the host's own commands and then to the studio view. The bar, the
 * popup handles and the user's marks live in one shared state, which ReleaseMainMenuBar resets.
 * DescribeMenu writes a menu out as text.
 */
#include "zylfc/ZylMainMenuBar.h"

#include <algorithm>

#include "win/messages.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/MenuXP.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace zylfc {
namespace {

struct HostItem {
  const char* text;
  UINT id;
};

// The host's own items of its top-level menus and of the frame menus it hands BuildViewMenu.
constexpr HostItem kSystemItems[] = {{"退出", kHostExitCommand}};
constexpr HostItem kHelpItems[] = {{"关于ZylQor", kHostAboutCommand}};
constexpr HostItem kFrameColourItems[] = {
    {"经典蓝", kFrameColourCommandFirst}, {"银灰", kFrameColourCommandFirst + 1}, {"墨绿", kFrameColourCommandFirst + 2}};
constexpr HostItem kFrameDisplayItems[] = {{"任务状态栏", kFrameDisplayCommandFirst},
                                           {"工具栏文字", kFrameDisplayCommandFirst + 1}};
constexpr HostItem kToolBarItems[] = {{"常用功能", kToolBarCommandFirst}};

// Where a menu shows under the bar: each caption takes this much of the bar's width.
constexpr int kCaptionWidth = 48;
constexpr int kBarHeight = 20;

// A WM_COMMAND carries 16 bits of command; the modules' items (0x400001, ...) go to OnZylProcessor directly.
constexpr UINT kLargestWindowCommand = 0xFFFF;

struct TopMenu {
  std::string caption;  // GBK
  HMENU menu;           // held by the bar
};

// The bar owns its popups, and destroying it destroys them, so menus and frameMenus must be
// cleared along with it or they keep dead handles.
struct MenuBarState {
  CMenu bar;
  std::vector<TopMenu> menus;
  UINT frameColour = kFrameColourCommandFirst;
  std::vector<UINT> unchecked;  // frame display and tool bar items the user turned off
  std::vector<HMENU> frameMenus;  // the host's frame menus the view menu took last
};

MenuBarState& State() {
  static MenuBarState* state = new MenuBarState;  // the bar may outlive static objects of module libraries
  return *state;
}

CZylAppStudioView* StudioView() {
  return dynamic_cast<CZylAppStudioView*>(CZylDataChannelCtrl::GetZylView(kStudioViewId));
}

// Only items turned off are stored, so an item starts out checked.
bool IsChecked(UINT id) { return std::ranges::find(State().unchecked, id) == State().unchecked.end(); }

template <std::size_t N>
void AppendItems(HMENU menu, const HostItem (&items)[N], bool checks) {
  for (const HostItem& item : items)
    ::AppendMenuA(menu, MF_STRING | (checks && IsChecked(item.id) ? MF_CHECKED : 0), item.id, item.text);
}

// The captions of the bar, left to right: the host's own with the workbench's application menus among them.
std::vector<std::string> Layout() {
  std::vector<StudioAppMenu> registered = StudioRegistrations().appMenus;
  // The sort is stable, so menus with equal positions keep their order of registration.
  std::ranges::stable_sort(registered, {}, &StudioAppMenu::position);
  std::vector<std::string> captions{kSystemMenuCaption};
  for (const StudioAppMenu& menu : registered)
    if (menu.position > 0) captions.push_back(menu.name);
  captions.insert(captions.end(), {kViewMenuCaption, kHelpMenuCaption});
  // Negative positions count from the end, and position 0 gets no caption. With system, view and
  // help in the bar, -1 goes after help (place 3) and -2 before it (place 2). A number beyond the
  // front is cut to it: -9 gives place 0. Each insertion counts from the end of the list as it has
  // grown by then.
  for (const StudioAppMenu& menu : registered) {
    if (menu.position >= 0) continue;
    const auto fromEnd = static_cast<std::ptrdiff_t>(-menu.position - 1);
    const auto place = static_cast<std::ptrdiff_t>(captions.size()) - std::min<std::ptrdiff_t>(fromEnd, captions.size());
    captions.insert(captions.begin() + place, menu.name);
  }
  return captions;
}

HMENU HostPopup(std::string_view caption) {
  // Captions other than the system and help menus start with an empty popup, which FillMenu lets
  // the studio view fill.
  HMENU menu = ::CreatePopupMenu();
  if (caption == kSystemMenuCaption) AppendItems(menu, kSystemItems, false);
  if (caption == kHelpMenuCaption) AppendItems(menu, kHelpItems, false);
  return menu;
}

// Searches nested popups too, since the studio view may have put a frame menu deeper than the top
// level.
bool Holds(HMENU menu, HMENU inner) {
  const int count = ::GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    HMENU sub = ::GetSubMenu(menu, position);
    if (sub && (sub == inner || Holds(sub, inner))) return true;
  }
  return false;
}

// Takes the view menu's items off; the popups stay with their owners (the studio view's are its members, the
// host's frame menus were given to the view menu and go with it).
void EmptyViewMenu(HMENU viewMenu, const std::vector<HMENU>& hostFrameMenus) {
  // Runs from the last item to the first, so taking one off doesn't shift the positions still to
  // come.
  for (int position = ::GetMenuItemCount(viewMenu) - 1; position >= 0; --position) {
    HMENU sub = ::GetSubMenu(viewMenu, position);
    const bool hostMenu = sub && std::ranges::find(hostFrameMenus, sub) != hostFrameMenus.end();
    // DeleteMenu destroys the item's popup as well, while RemoveMenu leaves it alive for its
    // owner.
    hostMenu ? ::DeleteMenu(viewMenu, position, MF_BYPOSITION) : ::RemoveMenu(viewMenu, position, MF_BYPOSITION);
  }
}

void FillViewMenu(CZylAppStudioView& studio, HMENU viewMenu) {
  MenuBarState& state = State();
  // The old items have to go before state.frameMenus is filled anew, because that list tells which
  // popups are to be destroyed.
  EmptyViewMenu(viewMenu, state.frameMenus);
  CMenu colour, display, toolBars;
  colour.CreatePopupMenu();
  display.CreatePopupMenu();
  toolBars.CreatePopupMenu();
  AppendItems(colour, kFrameColourItems, false);
  colour.CheckMenuRadioItem(kFrameColourCommandFirst, kFrameColourCommandFirst + std::size(kFrameColourItems) - 1,
                            state.frameColour, MF_BYCOMMAND);
  AppendItems(display, kFrameDisplayItems, true);
  AppendItems(toolBars, kToolBarItems, true);
  studio.BuildViewMenu(CMenu::FromHandle(viewMenu), &colour, &display, &toolBars, 0);
  // A frame menu the view menu took is its own now; the others go with their objects.
  state.frameMenus.clear();
  // Detach keeps the CMenu destructor from destroying a popup that now hangs in the view menu. The
  // handle is noted so that the next filling deletes it.
  for (CMenu* frameMenu : {&colour, &display, &toolBars})
    if (Holds(viewMenu, *frameMenu)) state.frameMenus.push_back(frameMenu->Detach());
}

void FillMenu(const TopMenu& top) {
  CZylAppStudioView* studio = StudioView();
  // Without a studio view the menu stays as it is, with just the host's own items if it has them.
  if (!studio) return;
  if (top.caption == kViewMenuCaption) {
    FillViewMenu(*studio, top.menu);
    return;
  }
  CMenu* menu = CMenu::FromHandle(top.menu);
  // A result of 0 means the first call added nothing of its own, so the extended one is tried.
  if (studio->BuildMainMenu(menu, top.caption.c_str()) == 0) studio->BuildMainMenuEx(menu, top.caption.c_str());
}

void LetStudioModifyBar() {
  if (CZylAppStudioView* studio = StudioView()) studio->OnModifyFrameMenu(&State().bar, 0, 0, 0, 0, 0);
}

const TopMenu* FindTop(std::string_view caption) {
  const auto& menus = State().menus;
  const auto found = std::ranges::find(menus, caption, &TopMenu::caption);
  return found == menus.end() ? nullptr : &*found;
}

// The host's own commands: exit and about go to the main frame (where Alt+Q's exit goes too), the frame menus'
// marks and the language are kept here.
bool RunHostCommand(UINT command) {
  if (command == kHostExitCommand || command == kHostAboutCommand) {
    CWnd* frame = CZylDataChannelCtrl::GetZylMainWnd();
    if (frame) frame->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return frame != nullptr;
  }
  MenuBarState& state = State();
  if (command >= kFrameColourCommandFirst && command < kFrameColourCommandFirst + std::size(kFrameColourItems)) {
    state.frameColour = command;
    return true;
  }
  const bool frameCheck =
      (command >= kFrameDisplayCommandFirst && command < kFrameDisplayCommandFirst + std::size(kFrameDisplayItems)) ||
      (command >= kToolBarCommandFirst && command < kToolBarCommandFirst + std::size(kToolBarItems));
  if (frameCheck) {
    const auto found = std::ranges::find(state.unchecked, command);
    // Toggles the mark: a first choice puts the id on the unchecked list, a second takes it off.
    // The menu shows the change when it is next filled.
    found == state.unchecked.end() ? state.unchecked.push_back(command) : void(state.unchecked.erase(found));
    return true;
  }
  // The list is fetched once, so the range check and the index use the same choices. The third
  // language's command is kZylLanguageCommandFirst + 2 and picks languages[2].
  const std::vector<HostLanguageChoice> languages = HostLanguages();
  if (command >= kZylLanguageCommandFirst && command < kZylLanguageCommandFirst + languages.size())
    return SetHostLanguage(languages[command - kZylLanguageCommandFirst].codePage);
  return false;
}

// The held keys as the accelerators' modifier bits.
UINT HeldHotKeyModifiers() {
  UINT modifiers = 0;
  // GetKeyState sets the high bit while a key is down, which makes the result negative.
  if (::GetKeyState(VK_SHIFT) < 0) modifiers |= kZylAccelShift;
  if (::GetKeyState(VK_CONTROL) < 0) modifiers |= kZylAccelCtrl;
  if (::GetKeyState(VK_MENU) < 0) modifiers |= kZylAccelAlt;
  return modifiers;
}

std::string ItemText(HMENU menu, int position) {
  char text[256] = {};
  ::GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  std::string shown;
  // A tab, which parts an item's text from its shortcut, is written as a backslash and a t so that
  // it stays visible in the description.
  for (const char* c = text; *c; ++c) shown += *c == '\t' ? std::string("\\t") : std::string(1, *c);
  return "\"" + shown + "\"";
}

// Writes one line per item and indents each popup's items two spaces deeper. Separators and popups
// skip the rest of the loop, so ids, marks and images appear for plain items only.
void DescribeItems(HMENU menu, const std::string& indent, std::string& out) {
  const int count = ::GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    ::GetMenuItemInfoA(menu, position, TRUE, &info);
    if (info.fType & MFT_SEPARATOR) {
      out += indent + "----\n";
      continue;
    }
    if (info.hSubMenu) {
      out += indent + ItemText(menu, position) + " popup\n";
      DescribeItems(info.hSubMenu, indent + "  ", out);
      continue;
    }
    std::string line = indent + ItemText(menu, position) + " " + std::to_string(info.wID);
    if (info.fState & MFS_CHECKED) line += (info.fType & MFT_RADIOCHECK) ? " radio" : " checked";
    if (info.fState & MFS_GRAYED) line += " grayed";
    if (const std::optional<MenuItemImage> image = MenuItemImageOf(menu, info.wID))
      line += " " + DescribeMenuItemImage(*image);
    out += line + "\n";
  }
}

}  // namespace

bool BuildMainMenuBar() {
  CWnd* frame = CZylDataChannelCtrl::GetZylMainWnd();
  MenuBarState& state = State();
  // The old bar goes even when there is no frame to build for, so a false result leaves no menus.
  // The user's colour and check marks are kept.
  state.bar.DestroyMenu();
  state.menus.clear();
  state.frameMenus.clear();
  if (!frame) return false;
  state.bar.CreateMenu();
  for (std::string& caption : Layout()) {
    HMENU popup = HostPopup(caption);
    state.bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), caption.c_str());
    // The caption is moved away only after AppendMenu has copied its text, and the popup belongs
    // to the bar from then on.
    state.menus.push_back({std::move(caption), popup});
  }
  for (const TopMenu& top : state.menus) FillMenu(top);
  LetStudioModifyBar();
  return true;
}

HMENU MainMenuBar() { return State().bar.GetSafeHmenu(); }

std::vector<std::string> MainMenuCaptions() {
  std::vector<std::string> captions;
  for (const TopMenu& top : State().menus) captions.push_back(top.caption);
  return captions;
}

HMENU MainMenu(std::string_view caption) {
  const TopMenu* top = FindTop(caption);
  return top ? top->menu : nullptr;
}

UINT ShowMainMenu(std::string_view caption) {
  const TopMenu* top = FindTop(caption);
  CWnd* frame = CZylDataChannelCtrl::GetZylMainWnd();
  if (!top || !frame) return 0;
  FillMenu(*top);
  LetStudioModifyBar();
  // The menu's index in the bar gives its horizontal place: the third menu has index 2 and opens
  // at 2 * 48 = 96.
  const int place = static_cast<int>(top - State().menus.data());
  // With TPM_RETURNCMD the chosen id comes back as the result and no WM_COMMAND is sent, so it is
  // routed here. A result of 0 means nothing was chosen.
  const UINT command = static_cast<UINT>(::TrackPopupMenu(top->menu, TPM_LEFTALIGN | TPM_RETURNCMD,
                                                          place * kCaptionWidth, kBarHeight, 0, frame->m_hWnd, nullptr));
  if (command) RouteMainMenuCommand(command);
  return command;
}

bool RouteMainMenuCommand(UINT command) {
  if (RunHostCommand(command)) return true;
  CZylAppStudioView* studio = StudioView();
  if (!studio) return false;
  if (command >= kHotKeyModeCommandFirst && command <= kHotKeyModeCommandLast)
    studio->OnHotKeyModeCommand(command);
  else if (command > kLargestWindowCommand)
    studio->OnZylProcessor(command, 0);
  else
    studio->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return true;
}

// Returns true when the studio view used the key. For key-down messages wParam is a virtual key
// and for character messages a character code; isCharacter tells the view which it gets.
bool OfferKeyToStudioView(const MSG& message) {
  UINT isCharacter = 0;
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      isCharacter = 1;
      break;
    default:
      return false;
  }
  CZylAppStudioView* studio = StudioView();
  return studio &&
         studio->OnTraditionalHotKey(static_cast<UINT>(message.wParam), isCharacter, HeldHotKeyModifiers()) != 0;
}

std::string DescribeMenu(HMENU menu) {
  // A null or already destroyed handle gives an empty text.
  if (!::IsMenu(menu)) return {};
  std::string out;
  DescribeItems(menu, "", out);
  return out;
}

void ReleaseMainMenuBar() {
  MenuBarState& state = State();
  state.bar.DestroyMenu();
  state.menus.clear();
  // Unlike a rebuild, a release also puts the frame colour and the check marks back to their
  // starting state.
  state.frameColour = kFrameColourCommandFirst;
  state.unchecked.clear();
  state.frameMenus.clear();
  ReleaseMenuImages();
}

}  // namespace zylfc
