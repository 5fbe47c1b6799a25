// The login window of one trading connection: it asks the control for the connection's branches and markets
// (1001), lets the user choose a branch, market and account type, and logs in (1002).  On success it hands the
// accounts and the password to the session and the control, asks for the shareholder accounts (1020) and
// remembers the account; on failure it shows the answer's message and draws a new code.  The rules it follows
// are in windows/RegisterForm.h.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>

#include "ordwin/AwaitedRequests.h"
#include "tradectrl/TradeRecords.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/gdi_classes.h"
#include "windows/IconButton.h"
#include "windows/RegisterForm.h"
#include "windows/Wnd_PassworkKey.h"
#include "windows/KestroTradeWnd.h"

// Ids of the window's controls, which are also its commands.
inline constexpr UINT kIdRegisterPassword = 40000;
inline constexpr UINT kIdRegisterCode = 40002;
inline constexpr UINT kIdRegisterLogin = 40010;
inline constexpr UINT kIdRegisterCheck = 40012;
inline constexpr UINT kIdRegisterAccount = 40013;
inline constexpr UINT kIdRegisterSave = 40014;
inline constexpr UINT kIdRegisterBranch = 40025;
inline constexpr UINT kIdRegisterMarket = 40026;
inline constexpr UINT kIdRegisterAccountType = 40027;
inline constexpr UINT kIdRegisterLoginMode = 40028;

// Processor codes the window takes besides the road's answer.
inline constexpr UINT kProcessorRequestBranches = 21015;
inline constexpr UINT kProcessorShowMainPanel = 20995;
inline constexpr UINT kProcessorSettingsChanged = 21029;
// The keyboard's confirm key, and the command that shows or hides the keyboard.
inline constexpr UINT kProcessorKeyboardConfirmed = 20496;
inline constexpr UINT kIdRegisterKeyboardButton = 40015;

// Its timers: waiting for the branch list, and the time-out of its requests.
inline constexpr UINT_PTR kTimerWaitBranches = 1000;
inline constexpr UINT_PTR kTimerRequestTimeOut = 1001;

class CZylWnd_Register : public CKestro_FunPanelWnd {
  DECLARE_DYNCREATE(CZylWnd_Register)

 public:
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  // Enter, Tab, the arrows and Space move through the inputs and submit the login.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Reads the current session's connection and branch list again and starts over with a new code.
  void ResetFromSession() override;
  void RequestBranches();
  void Login();
  // 1: every input disabled (a request is out); 2: every input but the login button enabled.
  void EnableControls(int state);
  void OnTimer(UINT_PTR id);

  const std::string& VerifyCode() const { return m_strCode; }
  // The code's image as last drawn (108 x 36), or null until the next paint draws it.
  CDC* CodeImage() const { return m_pCodeImage ? &m_pCodeImage->dc : nullptr; }
  // Where the controls, labels, frame and code image stand for the window font as last measured.
  kestro::login::FormLayout Layout() const { return {m_nCharWidth, m_nCharHeight, m_bLoginModeLayout}; }
  // The connection record read at the last set-up (bFilled 0 when none).
  const tagTradeConnect& GetConnectRecord() const { return m_Connect; }
  int BranchCount() const { return m_nBranchCount; }
  CComboBox& BranchList() { return m_Branch; }
  CComboBox& MarketList() { return m_Market; }
  CComboBox& AccountTypeList() { return m_AccountType; }
  CComboBox& LoginModeList() { return m_LoginMode; }
  // 1 when the frame's SysTradeMode chose the login-mode layout: one list of login modes for branch, market
  // and account type.
  bool IsLoginModeLayout() const { return m_bLoginModeLayout; }
  CComboBox& AccountBox() { return m_Account; }
  CEdit& PasswordBox() { return m_Password; }
  CEdit& CodeBox() { return m_Code; }
  CButton& LoginButton() { return m_LoginButton; }
  CButton& CheckButton() { return m_CheckButton; }
  CWnd_PassworkKey& Keyboard() { return m_Keyboard; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  // The window hands the focus to the account box.
  void OnSetFocus(CWnd* pOldWnd);
  void OnDraw(CDC* pDC) override;
  void OnBranchChanged();
  void OnMarketChanged();
  void OnAccountTypeChanged();
  void OnLoginModeChanged();
  void ToggleKeyboard();
  void OnPasswordChanged();
  void OnSaveAccountClicked();
  DECLARE_MESSAGE_MAP()

 private:
  // The cached code image: a memory context holding its own 108 x 36 bitmap.
  struct CodeImageCache {
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
    ~CodeImageCache() {
      if (previous) dc.SelectObject(previous);
    }
  };

  void NewVerifyCode();
  // Draws the code image at (x, y) of dc: the cached one, or a new one (noise and four digits in random
  // fonts) that is then cached.
  void DrawVerifyCode(int x, int y, CDC* dc);
  void DrawCodeDigits(CDC* image, int cw);
  void DrawLabels(CDC* dc, const kestro::login::FormLayout& layout);
  // Makes the window font from the settings and measures "字" in it.
  void MakeWindowFont();
  void RecalcLayout();
  void PlaceControl(CWnd& control, const RECT& rect);
  void PlaceList(CComboBox& list, int row);
  // Reads the branch query's answer numbered number (0: the latest the control holds for the connection).
  void ReadBranches(short number = 0);
  void FillBranchList();
  void OfferOnlyTheCheck();
  void OnBranchAnswer(const ordwin::AwaitedRequest& request);
  void OnLoginAnswer(const ordwin::AwaitedRequest& request);
  void LoginSucceeded(const ordwin::AwaitedRequest& request, const tagAns_Fun1002& answer);
  void LoginFailed(const tagTradeAnsHead& head);
  void ShowTimeOut();
  // Wipes the password of the login in flight.
  void ForgetPassword();
  void WriteConnectRecord();
  void MakeLoginModeLayout();
  // A key-down with the focus on focus; true when taken.
  bool OnKey(WPARAM key, HWND focus);
  bool OnForwardKey(WPARAM key, HWND focus);
  bool OnUpKey(HWND focus);
  void Submit(bool needsCode);
  void FocusBox(CWnd& box, int end);
  void NextType();
  bool CodeFlag() const { return m_Connect.bFilled == 1; }
  CComboBox& TypeList() { return m_bLoginModeLayout ? m_LoginMode : m_AccountType; }
  kestro::login::LoginChoice ChosenLogin(int branch);
  std::string Text(CWnd& control) const;
  void ClearPasswordBoxes();
  int TimeOutSeconds() const;

  bool m_bCreated = false;
  CFont m_fontWindow;
  int m_nCharWidth = 0;
  int m_nCharHeight = 0;
  std::unique_ptr<CodeImageCache> m_pCodeImage;

  int m_nConnectID = 0;
  tagTradeConnect m_Connect{};
  std::string m_strCode = "1234";
  // The branch query and the login in flight, each known by its number; the login's while it is awaited.
  ordwin::AwaitedRequests m_awaited;
  ordwin::RequestKey m_login;

  tagTradeAnsHead m_BranchHead{};
  tagAns_Fun1001_Market m_Markets[20]{};
  tagAns_Fun1001_Branch m_Branches[200]{};
  int m_nMarketCount = 0;
  int m_nBranchCount = 0;
  kestro::login::LoginChoice m_Choice;
  std::string m_strPassword;  // the password of the login in flight, wiped when its answer came

  bool m_bLoginModeLayout = false;
  CComboBox m_Branch, m_Market, m_AccountType, m_LoginMode, m_Account;
  CEdit m_Password, m_Code;
  CButton m_SaveCheck, m_LoginButton, m_CheckButton;
  CIconButton m_KeyboardButton;
  CWnd_PassworkKey m_Keyboard;
};
