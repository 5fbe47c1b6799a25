/*
 * Runs the login panel of a session: it fills the entry controls from the connection's stored
 * record and the branch answer, sends the login, and on success starts the follow-up queries and
 * posts the change to the main panel. The lists keep their selections in m_Connect as list
 * positions, and Login turns them into a request. ResetFromSession sets the connection number that
 * the reads and sends rely on, then starts two timers: one looks for branches, the other gives up
 * overdue requests. Answers arrive in OnZylProcessor and are matched through m_awaited and
 * m_login. The typed password is held in m_strPassword after a login is sent, because the queries
 * after a successful answer need it again.
 */
#include "windows/ZylWnd_Register.h"

#include <algorithm>
#include <cstring>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/clock.h"
#include "win/input.h"
#include "win/msgbox.h"
#include "win/sound.h"
#include "win/textfield.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using namespace kestro;
namespace login = kestro::login;

namespace {

constexpr int kNextWndMainPanel = 3;
constexpr char kFailureCaption[] = "登录失败提示";
constexpr UINT kWaitBranchesMs = 50;
// Overdue requests are looked for at this interval, so one can be reported up to about 5 seconds
// after its time-out has passed.
constexpr UINT kLoginTimeOutCheckMs = 5000;
constexpr int kAccountLimit = 16;
constexpr int kPasswordLimit = 8;
constexpr int kCodeLimit = 4;
// The select-end values are the end positions given to a text selection that starts at 0; 8 covers
// a whole password, since kPasswordLimit is 8 too.
constexpr int kAccountSelectEnd = 12;
constexpr int kBoxSelectEnd = 8;
constexpr int kCodeSelectFromUp = 4;
constexpr DWORD kRefusedToneHz = 1000;
constexpr DWORD kRefusedToneMs = 100;
constexpr UINT kKeyboardIcon = 7008;

constexpr LONG kWindowFontWeight = 400;
constexpr LONG kTitleFontWeight = 600;
constexpr POINT kTitleAt{30, 20};
constexpr COLORREF kTitleShadow = 0xC0C0C0;
// A COLORREF holds red in its lowest byte, so 0x0000FF is pure red, not blue.
constexpr COLORREF kLoginTitleColour = 0x0000FF;
constexpr char kDefaultSystemName[] = "ZylmarQOR委托查询系统";
constexpr char kFrameCaption[] = "登录";
constexpr char kSaveLabel[] = "保存";
// Drop-down heights of the lists, in pixels or in rows of h or H.
constexpr int kBranchDropDown = 180;
// Counted in character heights: with a character 16 pixels high the market list is made 10 * 16 =
// 160 pixels high.
constexpr int kMarketDropDownRows = 10;
constexpr int kAccountTypeDropDown = 80;
constexpr int kLoginModeDropDown = 140;
constexpr int kAccountDropDownRows = 6;

// The labels of rows 1 to 6; row 3 has its own in the login-mode layout.
constexpr const char* kLoginRowLabels[] = {"营 业 部:", "市    场:", "账号类型:",
                                           "账    号:", "密    码:", "校 验 码:"};
constexpr char kLoginModeLabel[] = "登录方式:";


// Releases the font held by the object before making the new one, so the same CFont can be passed
// again at each layout. A bold setting of 1 gives kBoldWeight; any other value gives the caller's
// normal weight.
void MakeSettingsFont(CFont& font, const tagKestroFont& settings, LONG normalWeight) {
  font.DeleteObject();
  font.CreateFont(settings.nHeight, 0, 0, 0, settings.bBold == 1 ? kBoldWeight : normalWeight, settings.bItalic, 0,
                  0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH,
                  win::FieldText(settings.szFace).c_str());
}

// The frame's system name, or the default one without a frame.
CString SystemName() {
  // An empty system name counts as none and falls through to the default, which goes through
  // LngText; the frame's own name is used as it stands.
  if (g_pKestroFrame && g_pKestroFrame->m_szSysTradeName[0])
    return CString(win::FieldText(g_pKestroFrame->m_szSysTradeName).c_str());
  return LngText(kDefaultSystemName);
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_Register, CKestro_FunPanelWnd)

BEGIN_MESSAGE_MAP(CZylWnd_Register, CKestro_FunPanelWnd)
  ON_WM_CREATE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_SETFOCUS()
  ON_WM_TIMER()
  ON_COMMAND(kIdRegisterLogin, &CZylWnd_Register::Login)
  ON_COMMAND(kIdRegisterCheck, &CZylWnd_Register::RequestBranches)
  ON_COMMAND(kIdRegisterKeyboardButton, &CZylWnd_Register::ToggleKeyboard)
  ON_BN_CLICKED(kIdRegisterSave, &CZylWnd_Register::OnSaveAccountClicked)
  ON_CBN_SELCHANGE(kIdRegisterBranch, &CZylWnd_Register::OnBranchChanged)
  ON_CBN_SELCHANGE(kIdRegisterMarket, &CZylWnd_Register::OnMarketChanged)
  ON_CBN_SELCHANGE(kIdRegisterAccountType, &CZylWnd_Register::OnAccountTypeChanged)
  ON_CBN_SELCHANGE(kIdRegisterLoginMode, &CZylWnd_Register::OnLoginModeChanged)
  ON_EN_CHANGE(kIdRegisterPassword, &CZylWnd_Register::OnPasswordChanged)
END_MESSAGE_MAP()

int CZylWnd_Register::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_FunPanelWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Has to come before the lists are made, because the market list's height is computed from
  // m_nCharHeight.
  MakeWindowFont();
  // Only a starting size: RecalcLayout at the end of OnCreate moves these controls to their
  // places.
  const RECT none{0, 0, 100, 20};
  // A list is made as high as its field and its dropped list together; layouts move it by its field.
  const auto dropDown = [](int height) { return RECT{0, 0, 100, height}; };
  const int controlHeight = Layout().ControlHeight();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  // Made without CBS_SORT, so AddString appends and position i in the list stands for
  // m_Branches[i]. Sorting the list would break that match.
  m_Branch.Create(child | CBS_DROPDOWNLIST | WS_VSCROLL | CBS_AUTOHSCROLL, dropDown(kBranchDropDown), this,
                  kIdRegisterBranch);
  m_Market.Create(child | CBS_DROPDOWNLIST, dropDown(kMarketDropDownRows * m_nCharHeight), this, kIdRegisterMarket);
  m_AccountType.Create(child | CBS_DROPDOWNLIST, dropDown(kAccountTypeDropDown), this, kIdRegisterAccountType);
  m_LoginMode.Create(child | CBS_DROPDOWNLIST | WS_VSCROLL, dropDown(kLoginModeDropDown), this,
                     kIdRegisterLoginMode);
  m_Account.Create(child | CBS_DROPDOWN, dropDown(kAccountDropDownRows * controlHeight), this, kIdRegisterAccount);
  m_Account.LimitText(kAccountLimit);
  m_Password.Create(child | WS_BORDER | WS_GROUP | ES_PASSWORD, none, this, kIdRegisterPassword);
  m_Password.LimitText(kPasswordLimit);
  // Made without WS_VISIBLE, unlike the other entry boxes; ResetFromSession shows it.
  m_Code.Create(WS_CHILD | WS_TABSTOP | WS_BORDER | WS_GROUP, none, this, kIdRegisterCode);
  m_Code.LimitText(kCodeLimit);
  m_SaveCheck.Create("", child | BS_CHECKBOX, none, this, kIdRegisterSave);
  // Starts disabled; OnPasswordChanged enables it once an account and a password are there.
  m_LoginButton.Create("登录", child | BS_PUSHBUTTON | WS_DISABLED, none, this, kIdRegisterLogin);
  m_CheckButton.Create("检测", child | BS_PUSHBUTTON, none, this, kIdRegisterCheck);
  m_KeyboardButton.Create("键盘", child | BS_PUSHBUTTON, none, this, kIdRegisterKeyboardButton);
  m_KeyboardButton.PreSubclassWindow();
  m_KeyboardButton.SetIcon(kKeyboardIcon, kKeyboardIcon, kKeyboardIconSize, kKeyboardIconSize);
  // Starts hidden, as WS_VISIBLE is not given; ToggleKeyboard shows it on demand.
  m_Keyboard.CreateEx(0, nullptr, "Key", WS_CHILD | WS_BORDER, RECT{0, 0, kPassworkKeyWidth, kPassworkKeyHeight},
                      this, kPassworkKeyId);
  BindKeyboard(m_Keyboard, &m_Password, kProcessorKeyboardConfirmed);
  // Needs the lists to exist, because it fills or hides them.
  MakeLoginModeLayout();
  // Set once the children exist: the focus and position handlers test it before they touch a
  // control.
  m_bCreated = true;
  RecalcLayout();
  return 0;
}

// Position changes can arrive while the window is still being created; the guard skips them until
// there are children to move.
void CZylWnd_Register::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CKestro_FunPanelWnd::OnWindowPosChanged(lpwndpos);
  if (m_bCreated) RecalcLayout();
}

void CZylWnd_Register::OnSetFocus(CWnd* pOldWnd) {
  CKestro_FunPanelWnd::OnSetFocus(pOldWnd);
  if (m_bCreated) m_Account.SetFocus();
}

// Makes the window font from the current prompt settings and measures one full-width character
// with it. The old font is selected back before the DC goes, so m_fontWindow is not left selected
// in it and can be deleted at the next call.
void CZylWnd_Register::MakeWindowFont() {
  MakeSettingsFont(m_fontWindow, CurrentSettings().m_fontPrompt, kWindowFontWeight);
  CClientDC dc(this);
  CFont* previous = dc.SelectObject(&m_fontWindow);
  const SIZE character = dc.GetTextExtent("字");
  dc.SelectObject(previous);
  m_nCharWidth = character.cx;
  m_nCharHeight = character.cy;
}

void CZylWnd_Register::RecalcLayout() {
  // Deletes the font the entry controls are still using, so PlaceList and PlaceControl must hand
  // each of them the new one. A control added to the form has to be placed here as well, not just
  // moved.
  MakeWindowFont();
  const login::FormLayout layout = Layout();
  PlaceList(m_Branch, 1);
  PlaceList(m_Market, 2);
  PlaceList(m_AccountType, 3);
  // Shares row 3 with the account type list; MakeLoginModeLayout leaves one of the two hidden.
  PlaceList(m_LoginMode, 3);
  PlaceList(m_Account, 4);
  const int top = layout.RowTop(5);
  PlaceControl(m_Password,
               {layout.ControlX(), top, layout.ControlX() + layout.ControlWidth(), top + layout.ControlHeight()});
  PlaceControl(m_Code, layout.CodeBox());
  PlaceControl(m_CheckButton, layout.CheckButton());
  PlaceControl(m_SaveCheck, layout.SaveCheck());
  PlaceControl(m_KeyboardButton, layout.KeyboardButton());
  PlaceControl(m_LoginButton, layout.LoginButton());
  CRect client;
  GetClientRect(&client);
  const RECT keyboard = layout.Keyboard(client);
  m_Keyboard.MoveWindow(&keyboard);
}

void CZylWnd_Register::PlaceControl(CWnd& control, const RECT& rect) {
  control.SetFont(&m_fontWindow);
  control.MoveWindow(&rect);
}

// A list keeps the height of its field; the drop-down height was given when it was made.
void CZylWnd_Register::PlaceList(CComboBox& list, int row) {
  list.SetFont(&m_fontWindow);
  CRect field;
  // This rectangle is in screen coordinates, so nothing but its height is used below.
  list.GetWindowRect(&field);
  const login::FormLayout layout = Layout();
  list.SetWindowPos(nullptr, layout.ControlX(), layout.RowTop(row), layout.ControlWidth(), field.Height(),
                    SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZylWnd_Register::OnDraw(CDC* pDC) {
  const KestroSettings& settings = CurrentSettings();
  CRect client;
  GetClientRect(&client);
  FillFrameGradient(pDC, client);
  pDC->SetBkMode(TRANSPARENT);
  const CString systemName = SystemName();
  // The login-mode layout shows the system name as the caption of the group frame instead, so the
  // large title is left out there.
  if (!m_bLoginModeLayout) {
    CFont titleFont;
    MakeSettingsFont(titleFont, settings.m_fontSystem, kTitleFontWeight);
    CFont* previous = pDC->SelectObject(&titleFont);
    // The name is drawn twice for a shadow: first in grey at (31, 21), then in red at (30, 20).
    // The order matters, as the later text covers the earlier.
    pDC->SetTextColor(kTitleShadow);
    pDC->TextOut(kTitleAt.x + 1, kTitleAt.y + 1, systemName.GetString());
    pDC->SetTextColor(kLoginTitleColour);
    pDC->TextOut(kTitleAt.x, kTitleAt.y, systemName.GetString());
    // Takes titleFont out of the DC before its destructor runs at the end of the block; a font
    // still selected cannot be deleted properly.
    pDC->SelectObject(previous);
  }
  CFont* previous = pDC->SelectObject(&m_fontWindow);
  pDC->SetTextColor(settings.m_clrPromptOther);
  const login::FormLayout layout = Layout();
  DrawLabels(pDC, layout);
  const RECT frame = layout.GroupFrame();
  const CString caption = m_bLoginModeLayout ? systemName : LngText(kFrameCaption);
  if (g_pKestroResource)
    g_pKestroResource->DrawTitleFrame(pDC, frame.left, frame.top, frame.right, frame.bottom, caption.GetString(),
                                      caption.GetLength());
  const POINT image = layout.CodeImage();
  // Must run while m_fontWindow is still selected, because DrawVerifyCode measures the digit
  // spacing with the font of this DC.
  DrawVerifyCode(image.x, image.y, pDC);
  pDC->SelectObject(previous);
}

void CZylWnd_Register::DrawLabels(CDC* dc, const login::FormLayout& layout) {
  // The login-mode layout starts at row 3, since the branch and market lists are hidden there.
  // Labels are indexed by row - 1: row 4 takes entry 3, the account label.
  for (int row = m_bLoginModeLayout ? 3 : 1; row <= 6; ++row) {
    const char* label = row == 3 && m_bLoginModeLayout ? kLoginModeLabel : kLoginRowLabels[row - 1];
    dc->TextOut(login::FormLayout::kLabelX, layout.LabelTop(row), LngText(label).GetString());
  }
  // Drawn by hand on the account's row because the check box itself is made with an empty caption.
  dc->TextOut(layout.SaveLabelX(), layout.LabelTop(4), LngText(kSaveLabel).GetString());
}

// Draws the code picture once into a memory bitmap and copies it at each repaint. Drawing it anew
// each time would change its random lines and fonts whenever the window is uncovered. Resetting
// m_pCodeImage is what forces a new picture.
void CZylWnd_Register::DrawVerifyCode(int x, int y, CDC* dc) {
  const int width = login::kCodeImageWidth, height = login::kCodeImageHeight;
  if (!m_pCodeImage) {
    auto image = std::make_unique<CodeImageCache>();
    image->dc.CreateCompatibleDC(dc);
    // Made compatible with the window's DC: a fresh memory DC holds a monochrome bitmap, and a
    // bitmap compatible with that would lose the colours.
    image->bitmap.CreateCompatibleBitmap(dc, width, height);
    image->previous = image->dc.SelectObject(&image->bitmap);
    FillFrameGradient(&image->dc, RECT{0, 0, width, height});
    // The character width comes from the window's DC, since the memory DC still has its default
    // font.
    DrawCodeDigits(&image->dc, dc->GetTextExtent("字").cx);
    m_pCodeImage = std::move(image);
  }
  dc->BitBlt(x, y, width, height, &m_pCodeImage->dc, 0, 0, SRCCOPY);
}

// Draws the noise lines first and the digits over them, one font per digit. It stops at the
// shorter of the planned fonts and m_strCode, so an empty code gives lines alone. DigitPositions
// has to return a position for each digit drawn, as the index is not checked.
void CZylWnd_Register::DrawCodeDigits(CDC* image, int cw) {
  const login::CodeImagePlan plan = login::PlanCodeImage(login::CodeRandom::Process());
  CPen noise(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
  CPen* previousPen = image->SelectObject(&noise);
  for (const login::CodeStroke& stroke : plan.strokes) {
    image->MoveTo(stroke.from, stroke.row);
    image->LineTo(stroke.to, stroke.row);
  }
  // Puts the old pen back so that the noise pen is free to be deleted when it goes out of scope.
  image->SelectObject(previousPen);
  image->SetBkMode(TRANSPARENT);
  image->SetTextColor(CurrentSettings().m_clrPromptOther);
  const std::vector<int> positions = login::DigitPositions(cw);
  for (size_t i = 0; i < plan.fonts.size() && i < m_strCode.size(); ++i) {
    const login::CodeDigitFont& digit = plan.fonts[i];
    CFont font;
    font.CreateFont(digit.height, 0, 0, 0, digit.weight, digit.italic, digit.underline, 0, DEFAULT_CHARSET, 0, 0,
                    PROOF_QUALITY, VARIABLE_PITCH, digit.face);
    CFont* previousFont = image->SelectObject(&font);
    image->TextOut(positions[i], 0, std::string_view(&m_strCode[i], 1));
    image->SelectObject(previousFont);
  }
}

// Chooses between the two layouts once, at creation, from the frame's trade mode; without a frame
// the ordinary layout is used. Row 3 then shows either the login mode or the account type.
void CZylWnd_Register::MakeLoginModeLayout() {
  m_bLoginModeLayout = g_pKestroFrame && g_pKestroFrame->m_nSysTradeMode == 1;
  if (!m_bLoginModeLayout) {
    m_LoginMode.ShowWindow(SW_HIDE);
    return;
  }
  const char* market = g_pKestroFrame->m_szSysTradeMarket;
  // strnlen stops at the field's size, so a market text that fills the field without a terminator
  // is still read within bounds.
  const std::string_view marketText(market, strnlen(market, sizeof g_pKestroFrame->m_szSysTradeMarket));
  for (const std::string& item : login::LoginModeItems(marketText)) m_LoginMode.AddString(item.c_str());
  // Hidden but still in use: FillBranchList goes on filling the branch list, and Login reads the
  // branch from its selection in both layouts.
  for (CWnd* list : std::initializer_list<CWnd*>{&m_Branch, &m_Market, &m_AccountType}) list->ShowWindow(SW_HIDE);
}

// Returns 1 for a code it handles and 0 otherwise. The settings change is handled ahead of the
// session check, so fonts and colours follow the settings even while there is no session.
LRESULT CZylWnd_Register::OnZylProcessor(UINT code, LPARAM param) {
  if (code == kProcessorSettingsChanged) {
    BindKeyboard(m_Keyboard, &m_Password, kProcessorKeyboardConfirmed);
    // The picture was drawn with the old colour and font settings. Only the picture is dropped:
    // m_strCode stays, so a code already typed still belongs to the one shown.
    m_pCodeImage.reset();
    RecalcLayout();
    Invalidate();
    return 1;
  }
  if (!GetCurSession()) return 0;
  switch (code) {
    case kProcessorAnswer: {
      const ordwin::AwaitedRequest request = m_awaited.Answered(param);
      if (request.requestCode == tradectrl::kBranchQuery) OnBranchAnswer(request);
      // A login that timed out was given up with its password: its late answer logs nothing in.
      if (request.requestCode == tradectrl::kLogin && request.Key() == m_login) OnLoginAnswer(request);
      return 1;
    }
    case kProcessorRequestBranches:
      RequestBranches();
      return 1;
    case kIdRegisterLogin:
      Login();
      return 1;
    case kProcessorKeyboardConfirmed:
      FocusBox(m_Code, kBoxSelectEnd);
      return 1;
    case kIdRegisterKeyboardButton:
      ToggleKeyboard();
      return 1;
    default:
      return 0;
  }
}

// Replaces the code and drops its picture together; otherwise the window would go on showing the
// digits of the old code. The caller has to see to the repaint.
void CZylWnd_Register::NewVerifyCode() {
  m_strCode = login::NewVerifyCode(login::CodeRandom::Process(), GetTickCount());
  m_pCodeImage.reset();
}

// Reads the branch answer in two parts: part 0 gives the head and the markets, part 1 the
// branches. The array sizes are passed as record limits. A count of 0 is a normal result here, and
// the callers decide by it what the form offers.
void CZylWnd_Register::ReadBranches(short number) {
  const ordwin::AwaitedRequest request{number, m_nConnectID, 0, tradectrl::kBranchQuery, 0};
  m_nMarketCount = ordwin::ReadAnswerOf(*GetFunView(), request, 0, &m_BranchHead, sizeof(tagAns_Fun1001_Market),
                                        m_Markets, std::size(m_Markets));
  m_nBranchCount = ordwin::ReadAnswerOf(*GetFunView(), request, 1, nullptr, sizeof(tagAns_Fun1001_Branch),
                                        m_Branches, std::size(m_Branches));
}

void CZylWnd_Register::ResetFromSession() {
  ShowBannerStatus();
  m_Code.ShowWindow(SW_SHOW);
  m_Connect = tagTradeConnect{};
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  // Forgets a login sent before this reset, so its answer no longer matches in OnZylProcessor and
  // cannot log the form in.
  m_login = {};
  // The number has to be set first: GetConnection and ReadBranches both work on this connection.
  m_nConnectID = session->GetConnectID();
  GetFunView()->m_pTradeCtrl.GetConnection(m_nConnectID, &m_Connect);
  ReadBranches();
  NewVerifyCode();

  if (m_bLoginModeLayout)
    m_LoginMode.SetCurSel(login::ClampIndex(m_Connect.nRegistrationType, m_LoginMode.GetCount()));
  m_SaveCheck.SetCheck(m_Connect.bSaveAccount ? BST_CHECKED : BST_UNCHECKED);
  m_Account.ResetContent();
  if (m_Connect.bSaveAccount) {
    for (const std::string& account : login::SavedAccounts(m_Connect)) m_Account.AddString(account.c_str());
  }
  // Empties the edit field so that it shows nothing when there is no saved account; otherwise the
  // first saved one is selected next and its text appears.
  m_Account.SetWindowText("");
  if (m_Account.GetCount() > 0) m_Account.SetCurSel(0);
  ClearPasswordBoxes();

  if (m_nBranchCount == 0)
    OfferOnlyTheCheck();
  else
    FillBranchList();
  // Started even when branches were read just now: the first tick reads them once more and stops
  // the timer if there are markets. Setting a timer again under the same id replaces it, so
  // repeated resets do not pile up timers.
  SetTimer(kTimerWaitBranches, kWaitBranchesMs, nullptr);
  SetTimer(kTimerRequestTimeOut, kLoginTimeOutCheckMs, nullptr);
  kestro::FocusIfActive(*this);
}

// Fills the list and restores the stored branch. A branch with code 0012 appears as "0012)  "
// followed by its name; at most 8 characters of the code are taken, terminated or not.
void CZylWnd_Register::FillBranchList() {
  m_Branch.ResetContent();
  for (int i = 0; i < m_nBranchCount; ++i) {
    const tagAns_Fun1001_Branch& branch = m_Branches[i];
    const std::string item = std::string(branch.szBranchCode, strnlen(branch.szBranchCode, 8)) + ")  " +
                             std::string(branch.szName, strnlen(branch.szName, sizeof branch.szName));
    m_Branch.AddString(item.c_str());
  }
  // The stored position may come from a longer branch list than the present one, so it is fitted
  // to the count before it is selected.
  m_Connect.nBranchType = login::ClampIndex(m_Connect.nBranchType, m_nBranchCount);
  m_Branch.SetCurSel(m_Connect.nBranchType);
  // SetCurSel from code sends no CBN_SELCHANGE, so the dependent market and account type lists
  // have to be refilled by a direct call.
  OnBranchChanged();
  EnableControls(2);
}

// Without a branch nothing can be chosen: only "检测" asks again.
void CZylWnd_Register::OfferOnlyTheCheck() {
  m_Branch.ResetContent();
  // This disables the check button as well, which is why the button is enabled after it and not
  // before.
  EnableControls(1);
  m_CheckButton.EnableWindow(TRUE);
  kestro::FocusIfActive(m_CheckButton);
}

// Rebuilds the markets and account types offered by the chosen branch and tries to keep the
// earlier selections by position. With no selection GetCurSel gives -1, and nothing is changed.
void CZylWnd_Register::OnBranchChanged() {
  const int index = m_Branch.GetCurSel();
  if (index < 0 || index >= m_nBranchCount) return;
  m_Connect.nBranchType = index;
  const tagAns_Fun1001_Branch& branch = m_Branches[index];
  // Copies the whole source field, so szBranchName must be at least as large as the branch's
  // szName.
  std::memcpy(m_Connect.szBranchName, branch.szName, sizeof branch.szName);
  m_Market.ResetContent();
  // The list holds just the markets this branch offers, so a list position is not an index into
  // m_Markets. If entries 0 and 2 are offered, position 1 stands for m_Markets[2]; ChosenLogin
  // passes the branch's market bits along with the position for this reason.
  for (int entry : login::OfferedMarkets(branch.cMarketBits, m_nMarketCount)) {
    const tagAns_Fun1001_Market& market = m_Markets[entry];
    m_Market.AddString(std::string(market.szName, strnlen(market.szName, sizeof market.szName)).c_str());
  }
  m_AccountType.ResetContent();
  for (const std::string& item : login::AccountTypeItems(branch.cAccountTypeBits))
    m_AccountType.AddString(item.c_str());
  m_Connect.nMarketType = login::ClampIndex(m_Connect.nMarketType, m_Market.GetCount());
  m_Market.SetCurSel(m_Connect.nMarketType);
  m_Connect.nLoginType = login::ClampIndex(m_Connect.nLoginType, m_AccountType.GetCount());
  m_AccountType.SetCurSel(m_Connect.nLoginType);
}

// These handlers change m_Connect alone; the control's record is updated when WriteConnectRecord
// runs.
void CZylWnd_Register::OnMarketChanged() { m_Connect.nMarketType = m_Market.GetCurSel(); }
void CZylWnd_Register::OnAccountTypeChanged() { m_Connect.nLoginType = m_AccountType.GetCurSel(); }
void CZylWnd_Register::OnLoginModeChanged() { m_Connect.nRegistrationType = m_LoginMode.GetCurSel(); }

void CZylWnd_Register::ToggleKeyboard() {
  // Tests the keyboard's own WS_VISIBLE style, which stays meaningful while a parent window is
  // hidden.
  m_Keyboard.ShowWindow((m_Keyboard.GetStyle() & WS_VISIBLE) ? SW_HIDE : SW_SHOW);
}

// Runs on EN_CHANGE of the password box, which SetWindowText also sends, so ClearPasswordBoxes
// disables the login button through here. Without branches the button is left as it is.
void CZylWnd_Register::OnPasswordChanged() {
  if (m_nBranchCount == 0) return;
  m_LoginButton.EnableWindow(m_Account.GetWindowTextLength() > 0 && m_Password.GetWindowTextLength() > 0);
}

// A BS_CHECKBOX button does not change its own mark when clicked, so the handler flips it and
// records the new state.
void CZylWnd_Register::OnSaveAccountClicked() {
  const bool checked = m_SaveCheck.GetCheck() != BST_CHECKED;
  m_SaveCheck.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
  m_Connect.bSaveAccount = checked ? 1 : 0;
}

// State 1 disables the entry controls while a request is out, state 2 enables them, and other
// values are ignored. The login button ends up disabled in both cases and waits for
// OnPasswordChanged; the save box is not touched.
void CZylWnd_Register::EnableControls(int state) {
  if (state != 1 && state != 2) return;
  const BOOL enable = state == 2;
  for (CWnd* control : std::initializer_list<CWnd*>{&m_Branch, &m_Market, &m_AccountType, &m_LoginMode, &m_Account,
                                                    &m_Password, &m_Code, &m_CheckButton, &m_KeyboardButton})
    control->EnableWindow(enable);
  m_LoginButton.EnableWindow(FALSE);
}

void CZylWnd_Register::RequestBranches() {
  if (!GetFunView() || !GetFunView()->m_pTradeCtrl.IsPresent()) return;
  int one = 1;
  GetFunView()->m_pTradeCtrl.Resource()->ResourceData(tradectrl::kBeforeBranchQuery, m_nConnectID, 1,
                                                     reinterpret_cast<char*>(&one), sizeof one, nullptr);
  // The controls stay disabled until the answer, a time-out or a failed send brings them back.
  EnableControls(1);
  GetFunView()->SetRequestStatus(kStatusSending, tradectrl::kBranchQuery, "正在营业部信息查询,请稍候...");
  // The answer message is addressed to the function view's window; this panel takes it up in
  // OnZylProcessor as kProcessorAnswer.
  tagTradeSendReq block = MakeSendBlock(m_nConnectID, 0, tradectrl::kBranchQuery, "", 0, 0, tradectrl::kAnswerMessage,
                                        GetFunView()->GetSafeHwnd());
  if (!m_awaited.Send(*GetFunView(), block, nullptr)) {
    GetFunView()->SetRequestStatus(kStatusFailed, tradectrl::kBranchQuery, kSendFailedText);
    EnableControls(2);
  }
}

// Checks its fields itself and returns silently when one is missing, because it is reached from
// the button, from Submit's posted command and from the processor code. The typed code is not
// compared here: it goes to BuildLoginRequest together with the generated one.
void CZylWnd_Register::Login() {
  if (!GetCurSession()) return;
  const int branch = m_Branch.GetCurSel();
  if (m_nBranchCount == 0 || branch < 0 || branch >= m_nBranchCount) return;
  const std::string account = Text(m_Account), code = Text(m_Code);
  if (account.empty() || m_Password.GetWindowTextLength() == 0 || code.empty()) return;
  // Kept beyond this call because LoginSucceeded needs it for the connection text and the holders
  // query; ForgetPassword wipes it after the answer or when the login times out.
  m_strPassword = Text(m_Password);
  m_Connect.nBranchType = branch;
  m_Choice = ChosenLogin(branch);
  m_Connect.nLoginType = m_Choice.nAccountType;
  tagReq_Fun1002 request = login::BuildLoginRequest(m_Choice, account, m_strPassword, m_strCode, code);
  WriteConnectRecord();
  EnableControls(1);
  GetFunView()->SetRequestStatus(kStatusSending, tradectrl::kLogin, nullptr);
  tagTradeSendReq block = MakeSendBlock(m_nConnectID, 0, tradectrl::kLogin, m_Branches[branch].szBranchCode, 1,
                                        sizeof request, tradectrl::kAnswerMessage, GetFunView()->GetSafeHwnd());
  // Combines the connection with the request number. An answer counts as this login's only while
  // its key equals m_login, and a failed send leaves the key empty.
  m_login = ordwin::RequestKey::Of(m_nConnectID, m_awaited.Send(*GetFunView(), block, &request));
  // Done before the result is tested, so the record with the password is wiped whether or not the
  // send worked. It relies on Send being finished with the record when it returns.
  login::WipeSecret(&request, sizeof request);
  if (!m_login) {
    GetFunView()->SetRequestStatus(kStatusFailed, tradectrl::kLogin, kSendFailedText);
    EnableControls(2);
  }
}

// Reads the selections anew, stores them in m_Connect and builds the login choice for the layout
// in use. The item text stays empty when nothing is selected.
login::LoginChoice CZylWnd_Register::ChosenLogin(int branch) {
  CComboBox& typeList = m_bLoginModeLayout ? m_LoginMode : m_AccountType;
  CString item;
  if (typeList.GetCurSel() >= 0) typeList.GetLBText(typeList.GetCurSel(), item);
  if (m_bLoginModeLayout) {
    m_Connect.nRegistrationType = m_LoginMode.GetCurSel();
    return login::LoginModeChoice(m_LoginMode.GetCurSel(), std::string(item));
  }
  m_Connect.nMarketType = m_Market.GetCurSel();
  return login::MarketChoice(m_Markets, m_nMarketCount, m_Branches[branch].cMarketBits, m_Market.GetCurSel(),
                             m_AccountType.GetCurSel(), std::string(item), m_Choice);
}

void CZylWnd_Register::OnBranchAnswer(const ordwin::AwaitedRequest& request) {
  GetFunView()->SetRequestStatus(kStatusDone, tradectrl::kBranchQuery, nullptr);
  ReadBranches(request.number);
  if (m_nBranchCount == 0) {
    OfferOnlyTheCheck();
    return;
  }
  // FillBranchList may change the stored position. If position 5 was stored and 3 branches came,
  // the fitted position is written back; an unchanged one needs no write.
  const int stored = m_Connect.nBranchType;
  FillBranchList();
  if (stored != m_Connect.nBranchType) WriteConnectRecord();
  kestro::FocusIfActive(m_Account);
}

void CZylWnd_Register::OnLoginAnswer(const ordwin::AwaitedRequest& request) {
  GetFunView()->SetRequestStatus(kStatusDone, tradectrl::kLogin, nullptr);
  // Cleared before the result is handled: the message box in LoginFailed runs a message loop, in
  // which timers and answers still arrive.
  m_login = {};
  tagTradeAnsHead head{};
  tagAns_Fun1002 answer{};
  const int records = ordwin::ReadAnswerOf(*GetFunView(), request, 0, &head, sizeof answer, &answer, 1);
  if (login::LoginSucceeded(head, records))
    LoginSucceeded(request, answer);
  else
    LoginFailed(head);
  // Has to stay last, since LoginSucceeded still reads m_strPassword.
  ForgetPassword();
}

void CZylWnd_Register::ForgetPassword() {
  // Overwrites the characters first, because clear() just sets the length to 0 and would leave
  // them in the buffer.
  login::WipeSecret(m_strPassword.data(), m_strPassword.size());
  m_strPassword.clear();
}

void CZylWnd_Register::LoginSucceeded(const ordwin::AwaitedRequest& request, const tagAns_Fun1002& answer) {
  CZylWnd_TreeGroup* session = GetFunView()->m_pCurSession;
  CZylResource* control = GetFunView()->m_pTradeCtrl.Resource();
  if (session) {
    session->m_nLoginAccountCount = ordwin::ReadAnswerOf(*GetFunView(), request, 1, nullptr, kLoginAccountSize,
                                                         session->m_arrLoginAccount, kLoginAccountMax);
  }
  // ResourceData takes a writable pointer, so it gets a copy that is wiped further down. The size
  // includes the terminator: a password of 6 characters is passed as 7 bytes.
  std::string password = m_strPassword;
  if (control)
    control->ResourceData(tradectrl::kConnectionText, m_nConnectID, 1, password.data(),
                          static_cast<int>(password.size()) + 1, nullptr);
  tagReq_Fun1020 query = login::BuildHoldersQuery(answer, m_strPassword);
  GetFunView()->SendRequest(GetFunView()->GetSafeHwnd(), tradectrl::kAnswerMessage, 0, m_nConnectID, 0,
                            tradectrl::kHoldersQuery, answer.szRoute, &query, 1, sizeof query, nullptr);
  if (answer.cFollowUp == 1) {
    tagReq_Fun1004 followUp{};
    // The follow-up begins with the same fields as the holders query, so everything before
    // szText124 is copied in one go. The two records must keep that common start; szText124 itself
    // comes from the login answer.
    std::memcpy(&followUp, &query, offsetof(tagReq_Fun1004, szText124));
    std::memcpy(followUp.szText124, answer.szText124, sizeof followUp.szText124);
    GetFunView()->SetRequestStatus(kStatusSending, tradectrl::kAfterLogin, nullptr);
    GetFunView()->SendRequest(GetFunView()->GetSafeHwnd(), tradectrl::kAnswerMessage, 0, m_nConnectID, 0,
                              tradectrl::kAfterLogin, answer.szRoute, &followUp, 1, sizeof followUp, nullptr);
    login::WipeSecret(&followUp, sizeof followUp);
  }
  // Not earlier, because the follow-up above is copied from this record.
  login::WipeSecret(&query, sizeof query);
  login::WipeSecret(password.data(), password.size());
  if (session) {
    if (g_pKestroFrame) g_pKestroFrame->RebuildFunctionTrees(1, session);
    session->LoadPreOrders(reinterpret_cast<const char*>(&answer));
    // Set before the message is posted, so the session already names its next window when the view
    // handles it.
    session->m_nNextWndType = kNextWndMainPanel;
    GetFunView()->PostProcessor(kProcessorShowMainPanel, reinterpret_cast<LPARAM>(session));
  }
  // Adds the account to m_Connect before the record is written to the control and copied to the
  // session, so both receive it.
  if (m_Connect.bSaveAccount) login::RememberAccount(m_Connect, Text(m_Account));
  WriteConnectRecord();
  if (session) session->m_Connect = m_Connect;
  ClearPasswordBoxes();
}

void CZylWnd_Register::LoginFailed(const tagTradeAnsHead& head) {
  // Must come before the focus is set, since a disabled window cannot take it. The message box
  // comes last because it blocks: by then the boxes are empty, a new code is set and the repaint
  // is requested.
  EnableControls(2);
  ClearPasswordBoxes();
  NewVerifyCode();
  kestro::FocusIfActive(m_Account);
  m_Account.SetEditSel(0, kAccountSelectEnd);
  Invalidate();
  MessageBox(GetSafeHwnd(), login::LoginFailureText(head).c_str(), kFailureCaption, MB_ICONEXCLAMATION);
}

void CZylWnd_Register::OnTimer(UINT_PTR id) {
  if (id == kTimerWaitBranches && GetFunView()) {
    ReadBranches();
    // Markets without branches count as an answer that has come, so the waiting ends and just the
    // check is offered.
    if (m_nMarketCount > 0) {
      KillTimer(kTimerWaitBranches);
      if (m_nBranchCount == 0) {
        OfferOnlyTheCheck();
      } else {
        FillBranchList();
        kestro::FocusIfActive(m_Account);
      }
    } else if (GetFunView()->m_pTradeCtrl.Resource() &&
               GetFunView()->m_pTradeCtrl.Resource()->ResourceData(tradectrl::kState, m_nConnectID, 0, nullptr, 0,
                                                                  nullptr) == 3) {
      // Stops the waiting before asking, so the query is sent once and not at each tick; its
      // result then comes through OnBranchAnswer.
      KillTimer(kTimerWaitBranches);
      RequestBranches();
    }
  }
  if (id != kTimerRequestTimeOut) return;
  const std::vector<ordwin::AwaitedRequest> givenUp =
      m_awaited.GiveUpOverdue(*GetFunView(), ordwin::NowSeconds(), TimeOutSeconds());
  // A login given up here loses its key and its password together, so a late answer finds nothing
  // to match. An overdue branch query leaves both alone.
  if (std::ranges::any_of(givenUp, [&](const auto& request) { return request.Key() == m_login; })) {
    m_login = {};
    ForgetPassword();
  }
  if (!givenUp.empty()) ShowTimeOut();
}

void CZylWnd_Register::ShowTimeOut() {
  // Either kind of request sent here, branch query or login, had disabled the controls, so they
  // are enabled whichever was given up.
  EnableControls(2);
  GetFunView()->SetRequestStatus(kStatusFailed, 0, kTimeOutText);
}

// The control gets a copy: writing the record back never changes the window's own.
void CZylWnd_Register::WriteConnectRecord() {
  tagTradeConnect written = m_Connect;
  if (CZylResource* control = GetFunView()->m_pTradeCtrl.Resource())
    control->ResourceData(tradectrl::kConnectionRecord, m_nConnectID, 1, reinterpret_cast<char*>(&written),
                          sizeof written, nullptr);
}

std::string CZylWnd_Register::Text(CWnd& control) const {
  // One place more than the text, for the terminator GetWindowText writes: 6 characters need a
  // buffer of 7, and the string is then cut to the number actually copied.
  std::string text(control.GetWindowTextLength() + 1, '\0');
  text.resize(control.GetWindowText(text.data(), static_cast<int>(text.size())));
  return text;
}

void CZylWnd_Register::ClearPasswordBoxes() {
  m_Password.SetWindowText("");
  m_Code.SetWindowText("");
}

// Read from the settings at each check, so a changed time-out also applies to requests already
// waiting.
int CZylWnd_Register::TimeOutSeconds() const { return CurrentSettings().m_nTimeOut; }

namespace {

// The focus of an editable combo box lies in its inner edit window, so children are tested too. A
// null focus never matches.
bool Holds(const CWnd& control, HWND focus) {
  return focus && (focus == control.GetSafeHwnd() || IsChild(control.GetSafeHwnd(), focus));
}


}  // namespace

// Keys are taken before they are dispatched; returning TRUE keeps a handled one from the control
// that has the focus.
BOOL CZylWnd_Register::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && OnKey(pMsg->wParam, ::GetFocus())) return TRUE;
  return CKestro_FunPanelWnd::PreTranslateMessage(pMsg);
}

bool CZylWnd_Register::OnKey(WPARAM key, HWND focus) {
  switch (key) {
    case VK_TAB:
      if (GetKeyState(VK_CONTROL) < 0) return false;
      if (Holds(m_Branch, focus)) {
        m_CheckButton.SetFocus();
        return false;
      }
      if (Holds(m_CheckButton, focus)) {
        m_Market.SetFocus();
        return false;
      }
      // Elsewhere Tab acts as Enter, so on the code box it submits the login instead of just
      // moving on.
      return OnForwardKey(VK_RETURN, focus);
    case VK_RETURN:
    case VK_DOWN:
      return OnForwardKey(key, focus);
    case VK_UP:
      return OnUpKey(focus);
    case VK_ESCAPE:
      if (g_pKestroFrame) g_pKestroFrame->HideZylView(0);
      return true;
    case VK_SPACE:
      // In the ordinary layout a space in the account box switches the account type and is not
      // typed; in the login-mode layout it reaches the box.
      if (Holds(TypeList(), focus) || (!m_bLoginModeLayout && Holds(m_Account, focus))) {
        NextType();
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Moves the focus along branch, market, type, account, password, code and login. CodeFlag decides
// whether the code box comes between the password and the login. The account box is not tested by
// name: it and whatever else holds the focus lead to the password.
bool CZylWnd_Register::OnForwardKey(WPARAM key, HWND focus) {
  const bool onlyOneBranch = m_nBranchCount == 1;
  if (Holds(m_Branch, focus)) {
    // Down is left to the branch list so that it can change the selection; with a single branch
    // there is nothing to select, so it moves on like Enter.
    if (key == VK_DOWN && !m_bLoginModeLayout && !onlyOneBranch) return false;
    (m_bLoginModeLayout ? static_cast<CWnd&>(m_LoginMode) : m_Market).SetFocus();
  } else if (!m_bLoginModeLayout && Holds(m_Market, focus)) {
    m_AccountType.SetFocus();
  } else if (Holds(TypeList(), focus)) {
    FocusBox(m_Account, kAccountSelectEnd);
  } else if (Holds(m_Password, focus)) {
    if (CodeFlag())
      FocusBox(m_Code, kBoxSelectEnd);
    else
      Submit(false);
  } else if (Holds(m_Code, focus) || Holds(m_LoginButton, focus)) {
    Submit(CodeFlag());
  } else {
    FocusBox(m_Password, kBoxSelectEnd);
  }
  return true;
}

bool CZylWnd_Register::OnUpKey(HWND focus) {
  if (Holds(m_Password, focus)) {
    FocusBox(m_Account, kAccountSelectEnd);
  } else if (Holds(m_Code, focus)) {
    FocusBox(m_Password, kBoxSelectEnd);
  } else if (Holds(m_LoginButton, focus)) {
    if (CodeFlag())
      FocusBox(m_Code, kCodeSelectFromUp);
    else
      FocusBox(m_Password, kBoxSelectEnd);
  } else if (!m_bLoginModeLayout && Holds(m_Market, focus)) {
    m_Branch.SetFocus();
  } else if (Holds(m_AccountType, focus)) {
    m_Market.SetFocus();
  } else if (!m_bLoginModeLayout && Holds(m_Branch, focus)) {
    // With several branches Up belongs to the list's own selection; with one it wraps round to the
    // account type.
    if (m_nBranchCount != 1) return false;
    m_AccountType.SetFocus();
  } else {
    TypeList().SetFocus();
  }
  return true;
}

// Checks merely that the boxes are filled, and beeps if not. The command is posted, so Login runs
// after the key message has been dealt with.
void CZylWnd_Register::Submit(bool needsCode) {
  const bool typed = m_Account.GetWindowTextLength() > 0 && m_Password.GetWindowTextLength() > 0 &&
                     (!needsCode || m_Code.GetWindowTextLength() > 0);
  if (typed)
    PostMessage(WM_COMMAND, kIdRegisterLogin, 0);
  else
    Beep(kRefusedToneHz, kRefusedToneMs);
}

// Selects from 0 to end, so typing replaces the old text. Any box other than m_Account must be a
// CEdit, because the cast is not checked.
void CZylWnd_Register::FocusBox(CWnd& box, int end) {
  box.SetFocus();
  if (&box == &m_Account)
    m_Account.SetEditSel(0, end);
  else
    static_cast<CEdit&>(box).SetSel(MAKELONG(0, end));
}

// Steps to the next type and wraps round: with 3 items, position 2 gives (2 + 1) % 3 = 0, and no
// selection (-1) gives 0 too. An empty list returns early, as the remainder would divide by zero.
// The change handler is called directly because SetCurSel sends no notification.
void CZylWnd_Register::NextType() {
  CComboBox& list = TypeList();
  if (list.GetCount() == 0) return;
  list.SetCurSel((list.GetCurSel() + 1) % list.GetCount());
  if (m_bLoginModeLayout)
    OnLoginModeChanged();
  else
    OnAccountTypeChanged();
}
