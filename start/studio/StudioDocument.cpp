// Document open and the host's menu bar: how the workbench fits the host to the installed edition and to
// the modules that are present, and what the menu-bar buttons do.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "core/EditionSettings.h"
#include "core/ModuleNames.h"
#include "core/ResourceIds.h"
#include "core/StartModule.h"
#include "core/UserDefSettings.h"
#include "launcher/ProgramLauncher.h"
#include "notice/NoticeLayout.h"
#include "resource/ZylStartResource.h"
#include "studio/StudioMenus.h"
#include "studio/ZylQorStudioView.h"
#include "win/bitmap.h"
#include "win/hotkey.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

namespace {

namespace settings = dawnpad::settings;
using dawnpad::AskModule;
using dawnpad::menus::CommonToolBar;
using dawnpad::names::kMarketDataOwnServer;

// The hide-window hot key: Ctrl+Shift+Enter.
constexpr char kHideKeyAtom[] = "ZylQorHideKey";

// Tool bar buttons this part shows or hides.
constexpr UINT kMailButton = 52817;
constexpr UINT kForumButton = 52820;
constexpr UINT kTradingButton = 52800;
constexpr UINT kForumCommand = 52816;
constexpr UINT kMarketDataOwnServerButton = 52861;

// Menu-bar buttons.
constexpr int kMenuBarHeight = 21;
constexpr int kCallCenterWidth = 200;
constexpr COLORREF kMenuBarTextColour = 0xFFFFFF;
constexpr COLORREF kMenuBarMarkColour = 0x0000FF;
enum MenuBarButton {
  kButtonForum = 1,
  kButtonTrading = 2,
  kButtonShop = 3,
  kButtonTraining = 4,
  kButtonBrowseView = 10,
  kButtonVendorPayment = 11,
  kButtonVendorForum = 12,
  kButtonVendorInstructions = 13,
  kButtonCallCenter = 99,
  kButtonEntryFirst = 100,
};
constexpr int kBrowseView = 1901;

// Configured entries: kind at 0, enabled at 1, text from 17.
constexpr int kEntryKindOffset = 0;
constexpr int kEntryEnabledOffset = 1;
constexpr int kEntryTextOffset = 17;
enum EntryKind { kEntryTrading = 1, kEntryProgram = 2, kEntryWebPage = 3 };

// Editions that keep the login answer's buttons away.
constexpr int kEditionKeepingButtons = 0x2000002;
// 0x2000002 is also kEditionKeepingButtons, so in that edition DrawMenuBarButtons neither removes
// nor adds a button.
constexpr std::array<int, 7> kEditionsWithoutButtons = {0x2000002, 0x3000002, 0x1000004, 0x300000A,
                                                       0x300000B, 0x300000E, 0x300000F};
constexpr std::array<int, 2> kEditionsWithOwnViewStyles = {0x3000005, 0x3000004};

// Modules asked.
constexpr int kTradingPresentCode = -10;

constexpr int kAppIdSize = 63;
constexpr char kVendorChartProductMenu[] = "Plotwick";
constexpr int kMenuNameGroup = 1;

bool HasModule(LPCSTR name) { return CZylDataChannelCtrl::GetResourceClass(name) != nullptr; }

// Does nothing while there is no common tool bar, so callers need not test for one.
void ShowToolButton(UINT id, BOOL show) {
  if (CZylToolBar* toolBar = CommonToolBar()) toolBar->ShowToolBarButton(id, show);
}

HICON ToolButtonIcon(UINT id) {
  CZylToolBar* toolBar = CommonToolBar();
  return toolBar ? toolBar->GetButtonICON(id) : nullptr;
}

bool Contains(const auto& list, const auto& value) { return std::ranges::find(list, value) != list.end(); }

bool IsMakerAppId(const CString& appId) { return Contains(settings::kMakerAppIds, std::string_view(appId)); }

// strncpy writes no terminator when the text fills the buffer, so the last byte is set by hand. An
// address longer than 255 characters is cut there.
void CopyAddress(char (&address)[256], LPCSTR text) {
  std::strncpy(address, text, sizeof address - 1);
  address[sizeof address - 1] = '\0';
}

}  // namespace

// ---- Document open --------------------------------------------------------------------------------------------

int CZylQorStudioView::OnOpenUserDocument(int, int) {
  // The order matters for the messaging button: ShowModuleToolButtons shows it by module presence
  // alone, and RegisterAppMenus may hide it again later by the user's and the system's settings.
  // Swapped, the module test would bring back a button those settings hide.
  RegisterHideKey();
  char appId[kAppIdSize] = {};
  GetApplicationString(0, appId, sizeof appId);
  ShowModuleToolButtons();
  m_wndStudioBox.ReadAppStudioSaveSet("QorStudi.set");
  ModifyFileTypes();
  // Only edition 0 with a listed application id counts. The view keeps the flag because the menu
  // bar needs it later: it picks the address behind the shop button and what a click on the forum
  // button does.
  m_bMakerEdition = dawnpad::g_module.oemEdition == 0 && IsMakerAppId(appId);
  ModifyViews();
  ModifyIcons();
  if (!dawnpad::g_module.topTenSearchName.IsEmpty())
    SetZylViewAliasName("十大股东搜索", dawnpad::g_module.topTenSearchName);
  ModifyZylViewStyle("ZylmarPyxtalk", 516, 0);
  if (AskModule(dawnpad::names::kMarketDataModule, kMarketDataOwnServer) != 0) ShowToolButton(kMarketDataOwnServerButton, FALSE);
  RegisterAppMenus();
  ModifyAppStudioStyle(0, 0);
  ApplySavedHotKeyMode(dawnpad::userdef::ReadText("VandChartHotKeyMode", 16));
  return 1;
}

// Once per view: the document may open again while the view lives; the view's destruction releases it.
void CZylQorStudioView::RegisterHideKey() {
  // The atom doubles as the mark that this step has run. Each GlobalAddAtomA call raises the
  // atom's reference count, so a second pass would leave one reference more than a single release
  // takes back.
  if (m_atomHideKey) return;
  m_atomHideKey = GlobalAddAtomA(kHideKeyAtom);
  // The atom is also the hot key's id. String atoms lie from 0xC000 to 0xFFFF, so the id cannot
  // meet one that an application chose below that range.
  RegisterHotKey(m_hWnd, m_atomHideKey, MOD_CONTROL | MOD_SHIFT, VK_RETURN);
}

void CZylQorStudioView::ShowModuleToolButtons() {
  ShowToolButton(kMessagingButton, HasModule(dawnpad::names::kMessagingModule));
}

void CZylQorStudioView::ModifyFileTypes() {
  ModifyZylRegistFileTypeStyle("投资品种", 0, 256);
  ModifyZylRegistFileTypeStyle("ZylmarPyxtalk", 0, 55);
  ModifyZylRegistFileTypeStyle("Zylmar聊天室", 0, 55);
  for (LPCSTR fileType : {"投资品种", "ZylmarPyxtalk", "Zylmar聊天室", "基本分析", "动态报警", "动态行情监视"})
    ModifyZylRegistFileTypeDocumentViewStyle(fileType, "", 0, 0x4000000);
}

void CZylQorStudioView::ModifyViews() {
  const bool ownStyles = Contains(kEditionsWithOwnViewStyles, dawnpad::g_module.oemEdition);
  // The listed editions add one high bit to the plain style 0x10, a different one for the
  // messaging view. Edition 0x3000004 gives 0x2000010 here and 0x4000010 below, while edition 0
  // gives 0x10 for both.
  const DWORD viewStyle = ownStyles ? 0x2000010 : 0x10;
  const DWORD messagingStyle = ownStyles ? 0x4000010 : 0x10;
  ModifyZylViewStyle("ZylmarPyxtalk", 4, messagingStyle);
  for (LPCSTR view : {"Zylmar社区", "电子邮箱", "Zylmar消息编辑器", "Zylmar消息接收器"}) ModifyZylViewStyle(view, 4, viewStyle);
  for (int view : {3014, 3015}) ModifyZylViewStyle(view, 4, viewStyle);
  for (LPCSTR view : {"股海日志", "信息同步浏览", "信息链接", "所属板块", "未处理系统消息列表", "数据输出", "新闻资讯",
                      "板块和指数管理器", "图画工作室", "易编程管理器", "条件筛选", "常见问题解答"})
    ModifyZylViewStyle(view, 4, viewStyle);
  for (int view : {1000, 1004, 1005}) ModifyZylViewStyle(view, 0, viewStyle);
  // This view takes the plain style in every edition, which is why it stays out of the loop above.
  ModifyZylViewStyle(1112, 0, 0x10);
  ModifyZylViewStyle(1009, 0, viewStyle);
}

void CZylQorStudioView::ModifyIcons() {
  // Fetched once and given to both the file type and the view, so the two show the same picture.
  // Without a tool bar the icon is null and is passed on as such.
  const HICON messaging = ToolButtonIcon(kMessagingButton);
  ModifyZylRegistFileTypeIcon("ZylmarPyxtalk", "", messaging, 0);
  ModifyZylRegistFileTypeIcon("ZylmarPyxtalk", "QQ", dawnpad::g_module.studioFileIcon, 0);
  ModifyZylViewIcon("ZylmarPyxtalk", messaging);
  ModifyZylViewIcon(3015, dawnpad::g_module.studioViewIcon);
  const HICON mail = ToolButtonIcon(kMailButton);
  ModifyZylRegistFileTypeIcon("Zylmar邮件", "", mail, 0);
  ModifyZylRegistFileTypeIcon("Zylmar邮件", "邮件", mail, 0);
  ModifyZylRegistFileTypeIcon("个股论坛", "", ToolButtonIcon(kForumButton), 0);
}

void CZylQorStudioView::RegisterAppMenus() {
  const auto add = [this](LPCSTR name, int position) {
    RegistAppMenu(GetLngText(kMenuNameGroup, 0, name), position);
  };
  // The two menu sets exclude each other: everything below this line is for the vendor chart
  // alone, with fixed positions 1 to 4.
  if (!dawnpad::g_module.vendorChart) return RegisterCommonMenus();
  ModifyAppStudioStyle(0, 0x40000007);
  add("档案(&F)", 1);
  add(kVendorChartProductMenu, 2);
  add("用户设定", 3);
  add("说明", 4);
  SetApplicationInt(20, 1);
  // Slot 21 depends on the language editor module being absent; the other slots are set in any
  // case.
  if (!HasModule(dawnpad::names::kLanguageEditorModule)) SetApplicationInt(21, 1);
  for (int slot : {28, 29, 30}) SetApplicationInt(slot, 1);
}

void CZylQorStudioView::RegisterCommonMenus() {
  // Counts on only when a menu is really added, so a hidden one leaves no gap. With both optional
  // menus, messaging gets 5 and trading 6; with messaging hidden, trading moves up to 5.
  int position = 1;
  for (LPCSTR name : {"报价", "走势", "分析", "资讯"}) RegistAppMenu(GetLngText(kMenuNameGroup, 0, name), position++);
  const LPCSTR messagingEnabled = GetZylQorSystemInformation(zylfc::kSystemInfoMessagingEnabled);
  // The system information may come back as a null pointer, which atoi must not be given, so the
  // pointer is tested first.
  if (dawnpad::userdef::ReadInt("MenuBar_HideICQ", 0) == 0 && messagingEnabled && std::atoi(messagingEnabled) != 0) {
    RegistAppMenu(GetLngText(kMenuNameGroup, 0, "交流"), position++);
  } else {
    // With no messaging menu its tool button goes too, even if ShowModuleToolButtons has just
    // shown it because the module is present.
    ShowToolButton(kMessagingButton, FALSE);
    if (AskModule(dawnpad::names::kMarketDataModule, kMarketDataOwnServer) == 0) ShowToolButton(kTradingButton, FALSE);
  }
  // The user's setting is tested first, so the trade module is asked only when the setting leaves
  // the menu visible.
  if (dawnpad::userdef::ReadInt("MenuBar_HideTrade", 0) == 0 && AskModule(dawnpad::names::kTradeModule, kTradingPresentCode) != 0)
    RegistAppMenu(GetLngText(kMenuNameGroup, 0, "交易"), position++);
  RegistAppMenu(GetLngText(kMenuNameGroup, 0, "工具"), -2);
}

// ---- The menu bar -------------------------------------------------------------------------------------------

int CZylQorStudioView::DrawMenuBarButtons(CQorNode* answer, int) {
  const int edition = dawnpad::g_module.oemEdition;
  // The notice page is this login's (the user's account, key and id are in its address): the answer's, or none.
  SetApplicationString(dawnpad::kAppStringNoticePage, "");
  // With no answer to use, the forum and trading buttons go. The notice page is already cleared
  // here, so ShowNoticePopup finds none and turns to its fallback address instead of an earlier
  // login's page.
  if (!answer || dawnpad::g_module.vendorChart) {
    if (edition != kEditionKeepingButtons) {
      DeleteAppMenuButton(kButtonForum);
      DeleteAppMenuButton(kButtonTrading);
    }
    return 0;
  }
  CNodeList bills;
  // The address counts only when the answer also holds at least one BillHtml node; otherwise the
  // page stays empty.
  const CString popup = answer->GetValue("Popup");
  if (answer->SelectNodes("BillHtml", &bills) > 0 && !popup.IsEmpty())
    SetApplicationString(dawnpad::kAppStringNoticePage, popup);
  // Tested after the notice page is stored, so editions without these buttons still get their
  // notice.
  if (Contains(kEditionsWithoutButtons, edition)) return 1;
  // The second argument is the value for a missing setting: the forum, shop, training and call
  // centre buttons appear unless switched off, the trading button only when switched on.
  if (dawnpad::userdef::ReadInt("MenuBarButton_Forum", 1) != 0) AddForumButton();
  AddShopAndTrainingButtons();
  if (dawnpad::userdef::ReadInt("MenuBarButton_Trade", 0) != 0)
    AddMenuBarButton("网上交易", kButtonTrading, m_bmpMenuBarButtons[3]);
  return 1;
}

void CZylQorStudioView::AddMenuBarButton(LPCSTR caption, int id, HBITMAP bitmap, int width) {
  AddAppMenuButton(caption, id, 0, bitmap, 0, width, kMenuBarHeight, kMenuBarTextColour, kMenuBarMarkColour, 0);
}

void CZylQorStudioView::AddForumButton() {
  // A configured picture file is loaded once and kept in m_bmpForum for later calls. While no
  // picture is held, because none is configured or the file did not load, the button takes the
  // built-in one.
  const CString path = dawnpad::userdef::PicturePathOfKey("ForumBmp");
  if (!m_bmpForum.GetSafeHandle() && !path.IsEmpty())
    m_bmpForum.Attach(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  const HBITMAP picture = m_bmpForum.GetSafeHandle() ? static_cast<HBITMAP>(m_bmpForum) : m_bmpMenuBarButtons[0];
  AddMenuBarButton("Zylmar社区", kButtonForum, picture);
}

// Each address is copied only when its button is added; OnMenuBarButton later opens whatever these
// two buffers hold.
void CZylQorStudioView::AddShopAndTrainingButtons() {
  if (dawnpad::userdef::ReadInt("MenuBarButton_Market", 1) != 0) {
    AddMenuBarButton("Zylmar商城", kButtonShop, m_bmpMenuBarButtons[1]);
    CopyAddress(m_szMenuBarAddress3, m_bMakerEdition ? settings::kShopPage : settings::kPaymentPage);
  }
  if (dawnpad::userdef::ReadInt("MenuBarButton_Training", 1) != 0) {
    AddMenuBarButton("Zylmar在线培训", kButtonTraining, m_bmpMenuBarButtons[2]);
    CopyAddress(m_szMenuBarAddress4, settings::kTrainingPage);
  }
  // Unlike the others this button has no built-in picture to fall back on, so it is left out when
  // the bitmap is missing.
  if (dawnpad::userdef::ReadInt("MenuBarButton_CallCenter", 1) != 0 && m_hCallCenterBmp)
    AddMenuBarButton("客服中心", kButtonCallCenter, m_hCallCenterBmp, kCallCenterWidth);
}

int CZylQorStudioView::OnMenuBarButton(int id, int, int) {
  switch (id) {
    case kButtonForum:
      if (m_bMakerEdition) return RunIE(settings::kMakerForumPage);
      return DispatchToolCommand(kForumCommand);
    case kButtonTrading: return DispatchToolCommand(kTradingButton);
    case kButtonShop: return RunIE(m_szMenuBarAddress3);
    case kButtonTraining: return RunIE(m_szMenuBarAddress4);
    case kButtonBrowseView: return ActiveZylView(kBrowseView, -1, 0, 1);
    case kButtonVendorPayment: return RunIE(settings::kVendorPaymentPage);
    case kButtonVendorForum: return RunIE(settings::kVendorForumPage);
    case kButtonVendorInstructions: return RunIE(settings::kVendorInstructionsPage);
    default: break;
  }
  // Configured buttons are numbered from 100, so id 102 runs entry 2. The range test has to stay
  // here, since RunMenuBarEntry indexes the array without a check of its own.
  if (id >= kButtonEntryFirst && id < kButtonEntryFirst + dawnpad::kMenuBarButtonEntryCount)
    RunMenuBarEntry(id - kButtonEntryFirst);
  return 0;
}

void CZylQorStudioView::RunMenuBarEntry(int index) {
  const MenuBarButtonEntry& entry = m_arrMenuBarButtons[index];
  if (!entry[kEntryEnabledOffset]) return;
  // SetMenuBarButtonEntry leaves a zero byte at the end of the entry, so the text can be read as a
  // C string.
  const char* text = reinterpret_cast<const char*>(entry.data() + kEntryTextOffset);
  switch (entry[kEntryKindOffset]) {
    case kEntryTrading: DispatchToolCommand(kTradingButton); break;
    case kEntryProgram: {
      const CString program = dawnpad::ResolveConfiguredProgramPath(
          text, GetZylQorSystemInformation(zylfc::kSystemInfoClientHome));
      // An empty path means that nothing could be resolved, and the click then starts nothing.
      if (!program.IsEmpty()) RunOrActivateProgram(program, nullptr);
      break;
    }
    case kEntryWebPage: RunIE(text); break;
    default: break;
  }
}

// Stores what RunMenuBarEntry later reads. Kind 3, enabled, with a page address at index 0 makes
// button 100 open that page. An index out of range returns FALSE and changes nothing.
BOOL CZylQorStudioView::SetMenuBarButtonEntry(int index, int kind, bool enabled, LPCSTR text) {
  if (index < 0 || index >= dawnpad::kMenuBarButtonEntryCount) return FALSE;
  MenuBarButtonEntry& entry = m_arrMenuBarButtons[index];
  // Clearing first removes the rest of a longer earlier text.
  entry.fill(0);
  entry[kEntryKindOffset] = static_cast<std::uint8_t>(kind);
  entry[kEntryEnabledOffset] = enabled ? 1 : 0;
  // Copies at most one byte less than the room, so the zero written by fill survives as
  // terminator. A null text is stored as an empty one.
  std::strncpy(reinterpret_cast<char*>(entry.data() + kEntryTextOffset), text ? text : "",
               entry.size() - kEntryTextOffset - 1);
  return TRUE;
}

CString CZylQorStudioView::OnStudioTitle(LPCSTR, LPCSTR) { return CString(); }
