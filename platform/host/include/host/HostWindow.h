// The host stand-in's own window: a plain top-level window captioned "ZylQorHost" that shows the server of
// the session.  Right-clicked, it shows the host's menu (menu kHostMenu of the host's resources); its command
// "服务器设置" opens the host's server settings dialog (template kServerSettingsDialog): the server's name and
// address, editable, with OK and Cancel.  What OK brings back is written to the host log and shown in the
// window; nothing else changes.  "关于" and "免责声明" ask the start module ("StartPage") for its about box and
// its disclaimer (its resource codes 1 and 5); without a start module they do nothing.
//
// It gives session scripts a menu command that opens a dialog before any module has one.  The modules' own
// windows live in the dock container of zylfc (zylfc/HostRegistrations), not here.
//
// Owner thread only, as every window.
#pragma once

#include <string>

#include "win/wnd.h"

namespace zylhost {

class HostLog;

constexpr char kHostWindowCaption[] = "ZylQorHost";
constexpr UINT kHostMenu = 100;
constexpr UINT kServerSettingsDialog = 101;
constexpr UINT kServerSettingsCommand = 32771;
constexpr UINT kAboutCommand = 32772;
constexpr UINT kDisclaimerCommand = 32773;
constexpr int kServerNameEdit = 1001;
constexpr int kServerAddressEdit = 1002;
constexpr int kServerSettingsMaxChars = 63;

// The module handle of the host's own resources (menus, dialog templates), as a module's instance handle is
// of its resources.
HINSTANCE HostResourceModule();

struct HostServerSettings {
  std::string name;     // GBK
  std::string address;  // "host:port"
};

class HostWindow : public CWnd {
 public:
  HostWindow(HostLog& log, HostServerSettings settings);
  ~HostWindow() override;

  // Registers the host's menu and dialog and makes the window, shown.  False when it can't be made.
  bool Open();
  const HostServerSettings& Settings() const { return m_settings; }

 protected:
  void OnPaint();
  void OnContextMenu(CWnd* pWnd, CPoint pos);
  void OnServerSettings();
  void OnAbout();
  void OnDisclaimer();

  DECLARE_MESSAGE_MAP()

 private:
  HostLog& m_log;
  HostServerSettings m_settings;
};

}  // namespace zylhost
