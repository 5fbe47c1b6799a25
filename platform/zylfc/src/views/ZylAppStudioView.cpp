/*
 * Keeps a process-wide table of keyboard accelerators and gives the studio view its command
 * routing, printing and default answers. A view registers a key with its own window as the target.
 * PreTranslateMessage looks a pressed key up in the table and sends the command to the target
 * window, where OnCommand passes it to OnZylProcessor. Since the views share the table, a mutex
 * guards it, and a view's destructor removes the entries of its window. Many of the remaining
 * methods are plain defaults that do nothing or return a fixed value.
 */
#include "zylfc/ZylAppStudioView.h"

#include <algorithm>
#include <mutex>

#include "CallerTexts.h"
#include "win/messages.h"
#include "win/window.h"
#include "zylfc/HostRegistrations.h"

namespace zylfc {
namespace {

struct AcceleratorTable {
  std::mutex mutex;
  std::vector<AppAccelerator> accelerators;
};

AcceleratorTable& Accelerators() {
  static AcceleratorTable* table = new AcceleratorTable;  // reached from module libraries unloading at any time
  return *table;
}

// The accelerator of a key and modifiers in the table (its mutex held).
std::vector<AppAccelerator>::iterator FindAccelerator(AcceleratorTable& table, UINT key, UINT modifiers) {
  return std::ranges::find_if(table.accelerators, [&](const AppAccelerator& accelerator) {
    // The modifiers must be equal, not merely included: an accelerator for Ctrl does not fire
    // while Ctrl and Shift are both held.
    return accelerator.key == key && accelerator.modifiers == modifiers;
  });
}

// The accelerator modifiers of the keys held now.
UINT HeldModifiers() {
  // kZylAccelNone is the starting value even when modifiers are held, so registered modifiers must
  // contain it as well; RegisterZylAppAccelerator insists on that.
  UINT modifiers = kZylAccelNone;
  // A negative value means the key is down. GetKeyState goes by the messages this thread has taken
  // from its queue, so it fits the key message being handled.
  if (::GetKeyState(VK_SHIFT) < 0) modifiers |= kZylAccelShift;
  if (::GetKeyState(VK_CONTROL) < 0) modifiers |= kZylAccelCtrl;
  if (::GetKeyState(VK_MENU) < 0) modifiers |= kZylAccelAlt;
  return modifiers;
}

// The notification code of a WM_COMMAND that an accelerator made, as Windows gives it.
constexpr WORD kAcceleratorNotifyCode = 1;

}  // namespace

// Returns a copy, so the caller can go through it without the lock.
std::vector<AppAccelerator> AppAccelerators() {
  AcceleratorTable& table = Accelerators();
  std::lock_guard lock(table.mutex);
  return table.accelerators;
}

bool TranslateAppAccelerator(const MSG& message) {
  // Keys pressed with Alt arrive as WM_SYSKEYDOWN, so both messages are needed.
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  const UINT key = static_cast<UINT>(message.wParam);
  const UINT modifiers = HeldModifiers();
  HWND target = nullptr;
  UINT command = 0;
  {
    AcceleratorTable& table = Accelerators();
    std::lock_guard lock(table.mutex);
    auto found = FindAccelerator(table, key, modifiers);
    // The target window may be gone while its entry remains; the key is then left to normal
    // handling.
    if (found == table.accelerators.end() || !::IsWindow(found->target)) return false;
    // Copied out because the iterator must not be used once the lock is released.
    target = found->target;
    command = found->command;
  }
  // Sent without the lock held: the command runs the module's code, which may register accelerators.
  ::SendMessage(target, WM_COMMAND, MAKEWPARAM(command, kAcceleratorNotifyCode), 0);
  return true;
}

// A null target clears the whole table; otherwise only that window's accelerators go.
void RemoveAppAccelerators(HWND target) {
  AcceleratorTable& table = Accelerators();
  std::lock_guard lock(table.mutex);
  std::erase_if(table.accelerators,
                [target](const AppAccelerator& accelerator) { return !target || accelerator.target == target; });
}

}  // namespace zylfc

IMPLEMENT_DYNAMIC(CZylAppStudioView, CZylView)

BEGIN_MESSAGE_MAP(CZylAppStudioView, CZylView)
  ON_MESSAGE(WM_KEYDOWN, &CZylAppStudioView::OnKeyDownMessage)
END_MESSAGE_MAP()

CZylAppStudioView::CZylAppStudioView() = default;

CZylAppStudioView::~CZylAppStudioView() {
  // Uses the handle stored at registration, as the window itself may already be destroyed when
  // this runs.
  if (m_hAcceleratorWnd) zylfc::RemoveAppAccelerators(m_hAcceleratorWnd);
}

BOOL CZylAppStudioView::RegisterZylAppAccelerator(UINT key, UINT modifiers, UINT command, int, int, LPCSTR text,
                                                  LPCSTR name, int) {
  // The command must fit in 16 bits because it travels in the low word of WPARAM. The view also
  // needs its window, since that is where the command is sent.
  if (key == 0 || (modifiers & kZylAccelNone) == 0 || command == 0 || command > 0xFFFF || !GetSafeHwnd())
    return FALSE;
  m_hAcceleratorWnd = GetSafeHwnd();
  zylfc::AppAccelerator accelerator{key, modifiers, command, zylfc::Text(text), zylfc::Text(name), m_hAcceleratorWnd};
  zylfc::AcceleratorTable& table = zylfc::Accelerators();
  std::lock_guard lock(table.mutex);
  // A key combination exists once in the table. Registering it again replaces the entry with its
  // target, even if another view had set it, so the last caller wins.
  auto same = zylfc::FindAccelerator(table, key, modifiers);
  if (same != table.accelerators.end()) {
    *same = std::move(accelerator);
  } else {
    table.accelerators.push_back(std::move(accelerator));
  }
  return TRUE;
}

int CZylAppStudioView::GetHelpFile(CString& file, CString& topic, int& flag) { return OnGetHelp(file, topic, flag); }

void CZylAppStudioView::SetLogoutCheckAddation(CWnd* owner, LPCSTR question) {
  m_pLogoutCheckOwner = owner;
  m_strLogoutCheckQuestion = question ? question : "";
  zylfc::RecordHostCall("SetLogoutCheckAddation", std::string("owner ") + (owner ? "yes" : "none") + ", question \"" +
                                                      zylfc::Text(question) + "\"");
}

// Draws the view into a given context through OnDraw. Both printing flags are set only for that
// call, and the context's own flag goes back to its former value.
void CZylAppStudioView::PrintZylView(CDC* dc) {
  if (!dc || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const BOOL wasPrinting = dc->m_bPrinting;
  dc->m_bPrinting = TRUE;
  m_bPrinting = true;
  // OnDraw paints no background of its own, so it is filled here first.
  dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  OnDraw(dc);
  m_bPrinting = false;
  dc->m_bPrinting = wasPrinting;
}

void CZylAppStudioView::SetSystemMessage() { zylfc::RecordHostCall("SetSystemMessage", ""); }

int CZylAppStudioView::OnModifyFrameMenu(CMenu*, int, int, int, int, int) { return 0; }
int CZylAppStudioView::BuildViewMenu(CMenu*, CMenu*, CMenu*, CMenu*, int) { return 0; }
void CZylAppStudioView::OnHotKeyModeCommand(UINT) {}
int CZylAppStudioView::OnMenuBarButton(int, int, int) { return 0; }
void CZylAppStudioView::PaintStartHeader(CDC*, LPRECT) {}
int CZylAppStudioView::QueryDataDefault() { return -1; }
int CZylAppStudioView::QueryDataPair(CString, CString) { return -1; }
int CZylAppStudioView::QueryDataPair2(CString, CString) { return -1; }
int CZylAppStudioView::QueryDataTriple(int, CString, CString) { return -1; }
int CZylAppStudioView::DrawMenuBarButtons(CQorNode*, int) { return 0; }
int CZylAppStudioView::OnTraditionalHotKey(UINT, UINT, UINT) { return 0; }
BOOL CZylAppStudioView::DispatchCommand(UINT, LPARAM) { return FALSE; }
// Zero tells OnKeyDownMessage that the key was not used, so default handling follows.
LRESULT CZylAppStudioView::OnZylLastAppProcessor(UINT, WPARAM, LPARAM) { return 0; }
BOOL CZylAppStudioView::OnStockPopupMenu(int, void*, void*) { return FALSE; }
int CZylAppStudioView::BuildMainMenuEx(CMenu*, CString) { return 0; }
int CZylAppStudioView::BuildMainMenu(CMenu*, CString) { return 0; }
int CZylAppStudioView::OnMenuNameHook(CString) { return 0; }
void CZylAppStudioView::OpenHelp() {}
CString CZylAppStudioView::OnStudioTitle(LPCSTR, LPCSTR) { return CString(); }
void CZylAppStudioView::ShowNoticePopup(int, int, int) {}
int CZylAppStudioView::GetServerCaption(CString&, int*, CString&) { return 0; }
int CZylAppStudioView::GetServerCaptionEx(CString&, CString&, int*) { return 0; }

LRESULT CZylAppStudioView::OnZylProcessor(UINT, LPARAM) { return 0; }
int CZylAppStudioView::OnOpenUserDocument(int, int) { return 1; }
int CZylAppStudioView::OnCloseUserDocument(CString, CString) { return 1; }
int CZylAppStudioView::OnGetHelp(CString&, CString&, int&) { return 0; }

void CZylAppStudioView::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  PaintStartHeader(pDC, &client);
}

BOOL CZylAppStudioView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The base class goes first, so a command it handles never reaches OnZylProcessor.
  if (CZylView::OnCommand(wParam, lParam)) return TRUE;
  // A control's notification is not a workbench command.
  if (lParam != 0) return FALSE;
  // The low word drops the notification code, so a menu choice and an accelerator look the same
  // here. The command counts as handled whatever OnZylProcessor returns.
  OnZylProcessor(LOWORD(wParam), 0);
  return TRUE;
}

LRESULT CZylAppStudioView::OnKeyDownMessage(WPARAM wParam, LPARAM lParam) {
  // A non-zero answer means the key was used, and Default() is then skipped.
  return OnZylLastAppProcessor(WM_KEYDOWN, wParam, lParam) ? 0 : Default();
}

BOOL CZylAppStudioView::PreTranslateMessage(MSG* pMsg) {
  // Accelerators are tried first, so the base class sees only messages that matched none. A null
  // message goes straight to it.
  return (pMsg && zylfc::TranslateAppAccelerator(*pMsg)) || CZylView::PreTranslateMessage(pMsg);
}
