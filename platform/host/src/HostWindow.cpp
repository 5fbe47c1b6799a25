/*
 * Shows the host's small window with the current server name and address, and offers a context
 * menu for changing them or asking the start module for its about box and disclaimer. Open
 * registers the menu and dialog template in memory, then creates the window; the context menu
 * later loads them under the same module handle. Menu choices come back through the message map.
 * An accepted settings dialog replaces m_settings, which OnPaint draws from, and both outcomes of
 * the dialog are logged.
 */
#include "host/HostWindow.h"

#include "host/HostLog.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/gbk.h"
#include "win/gdi.h"
#include "win/gdi_classes.h"
#include "win/menu.h"
#include "win/msgbox.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace zylhost {
namespace {

// Left, top, right and bottom, so the window is 480 wide and 120 high.
constexpr RECT kWindowPlace{40, 40, 520, 160};
constexpr int kTextLeft = 16;
constexpr int kTextTop = 16;
constexpr int kLineHeight = 24;
// The start module's resource and its codes that show its about box and its disclaimer.
constexpr char kStartResourceName[] = "StartPage";
constexpr int kStartAboutCode = 1;
constexpr int kStartDisclaimerCode = 5;

void AskStartModule(int code) {
  CZylDataChannelCtrl::GetResourceData(kStartResourceName, code, 0, 0, nullptr, 0, nullptr);
}

void RegisterHostResources() {
  using namespace win::dlg;
  // The commands sit in a popup under one top-level item because OnContextMenu shows submenu 0 of
  // this menu, not the menu itself.
  win::RegisterMenuResource(
      HostResourceModule(), kHostMenu,
      {{"服务器(&S)",
        0,
        MF_POPUP,
        {{"服务器设置(&S)...", kServerSettingsCommand},
         {"", 0, MF_SEPARATOR},
         {"关于(&A)...", kAboutCommand},
         {"免责声明(&D)...", kDisclaimerCommand}}}});
  win::DialogTemplate settings;
  settings.caption = "服务器设置";
  settings.style |= DS_CENTER;
  settings.cx = 200;
  settings.cy = 70;
  settings.items = {LText("服务器名称：", -1, 7, 9, 50, 8),
                    EditText(kServerNameEdit, 60, 7, 133, 12, ES_AUTOHSCROLL),
                    LText("服务器地址：", -1, 7, 27, 50, 8),
                    EditText(kServerAddressEdit, 60, 25, 133, 12, ES_AUTOHSCROLL),
                    DefPushButton("确定", IDOK, 86, 49, 50, 14),
                    PushButton("取消", IDCANCEL, 143, 49, 50, 14)};
  win::RegisterDialogTemplate(HostResourceModule(), kServerSettingsDialog, std::move(settings));
}

// The server settings dialog: the settings in, and what OK took out.
class ServerSettingsDialog : public CDialog {
 public:
  ServerSettingsDialog(CWnd* parent, const HostServerSettings& settings)
      : CDialog(kServerSettingsDialog, parent), m_name(settings.name.c_str()), m_address(settings.address.c_str()) {}

  HostServerSettings Settings() const { return {m_name.GetString(), m_address.GetString()}; }

 protected:
  // Runs in both directions: it fills the edits from the members when the dialog opens and the
  // members from the edits on OK. Each DDV check directly follows the DDX of its own control,
  // since a failed check returns the user to the control exchanged last.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kServerNameEdit, m_name);
    DDV_MaxChars(pDX, m_name, kServerSettingsMaxChars);
    DDX_Text(pDX, kServerAddressEdit, m_address);
    DDV_MaxChars(pDX, m_address, kServerSettingsMaxChars);
  }

 private:
  CString m_name;
  CString m_address;
};

// The class library takes dialog templates from the module AfxGetResourceHandle names, as module code sets it.
class HostResourceScope {
 public:
  HostResourceScope() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(HostResourceModule()); }
  ~HostResourceScope() { AfxSetResourceHandle(m_previous); }
  HostResourceScope(const HostResourceScope&) = delete;
  HostResourceScope& operator=(const HostResourceScope&) = delete;

 private:
  HINSTANCE m_previous;
};

}  // namespace

HINSTANCE HostResourceModule() {
  // The address of this static differs from that of any other object in the process, which makes
  // it a usable key for the host's own resources. It is no loaded library and must not be treated
  // as one.
  static char tag;
  return reinterpret_cast<HINSTANCE>(&tag);
}

BEGIN_MESSAGE_MAP(HostWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_CONTEXTMENU()
  ON_COMMAND(kServerSettingsCommand, &HostWindow::OnServerSettings)
  ON_COMMAND(kAboutCommand, &HostWindow::OnAbout)
  ON_COMMAND(kDisclaimerCommand, &HostWindow::OnDisclaimer)
END_MESSAGE_MAP()

HostWindow::HostWindow(HostLog& log, HostServerSettings settings) : m_log(log), m_settings(std::move(settings)) {}

HostWindow::~HostWindow() {
  // Destroying the window here, while m_log and m_settings still exist, lets messages sent during
  // destruction reach a complete HostWindow.
  if (m_hWnd) DestroyWindow();
}

bool HostWindow::Open() {
  // Registration comes first because the window is visible as soon as it is created and a right
  // click needs the menu.
  RegisterHostResources();
  constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  return CreateEx(0, nullptr, kHostWindowCaption, kStyle, kWindowPlace, nullptr, 0) != FALSE;
}

void HostWindow::OnPaint() {
  CPaintDC dc(this);
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(kTextLeft, kTextTop, "服务器：" + m_settings.name);
  dc.TextOut(kTextLeft, kTextTop + kLineHeight, "地址：" + m_settings.address);
  // The text lines start at y = 16, 40 and 88; the factor 3 leaves one blank line above the hint.
  dc.TextOut(kTextLeft, kTextTop + 3 * kLineHeight, std::string("右键单击本窗口打开菜单"));
}

void HostWindow::OnContextMenu(CWnd*, CPoint pos) {
  CMenu menu;
  if (!menu.Attach(LoadMenuA(HostResourceModule(), MAKEINTRESOURCE(kHostMenu)))) return;
  if (pos.x == -1 && pos.y == -1) {  // from the keyboard: at the window's top left
    pos = CPoint(0, 0);
    ::ClientToScreen(m_hWnd, &pos);
  }
  menu.GetSubMenu(0)->TrackPopupMenu(TPM_RIGHTBUTTON, pos.x, pos.y, this);
}

void HostWindow::OnServerSettings() {
  ServerSettingsDialog dialog(this, m_settings);
  INT_PTR result;
  {
    // The scope ends before the result is looked at, so the caller's resource handle is back in
    // place on the cancel path too.
    const HostResourceScope hostResources;
    result = dialog.DoModal();
  }
  if (result != IDOK) {
    m_log.Add(HostEvent::Kind::Session, kHostWindowCaption, "服务器设置: 取消");
    return;
  }
  m_settings = dialog.Settings();
  m_log.Add(HostEvent::Kind::Session, kHostWindowCaption,
            "服务器设置: 名称 \"" + m_settings.name + "\", 地址 \"" + m_settings.address + "\"");
  Invalidate();
}

void HostWindow::OnAbout() { AskStartModule(kStartAboutCode); }
void HostWindow::OnDisclaimer() { AskStartModule(kStartDisclaimerCode); }

}  // namespace zylhost
