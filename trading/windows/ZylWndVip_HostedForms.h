// The windows around the trading library's account and basket forms: bank transfers ("YZZZ", type 40), the
// password change ("ChangePwd", type 4), the combination ("CombBS", type 70) and ETF basket ("ETFBS", type 73)
// forms with their component list, and ETF creation and redemption ("ETFSHSH", type 74).  Each picks the
// form's mode from the session's function, hands it the accounts its filter admits, lays it out and leads back
// to its panel; the form sends its own requests through the function view and shows their answers.
//
// Accounts: the non-credit ones, except the password change, which gets every account of the session.  The
// copies handed over are wiped when they go (kestro::HolderHandOver, the forms' own copies).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "ordwin/AccountForms.h"
#include "ordwin/BasketForms.h"
#include "windows/KestroHostedWnd.h"

namespace kestro {

// A component picked in the list (the record under its cursor) goes to the form, and the list shows the form's
// components again.
void PickComponent(CZylList_ElemStock& list, CZylWnd_ETFBS& form);

}  // namespace kestro

// A window whose one form fills its client area.
class CKestro_SingleFormWnd : public CKestro_HostedWnd {
  DECLARE_DYNAMIC(CKestro_SingleFormWnd)

 public:
  static constexpr UINT kFormId = 1001;

  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

 protected:
  explicit CKestro_SingleFormWnd(CZylWnd_TradeForm& form) : m_rForm(form) {}
  // Gives the form the function view as owner; false without a view or a session.
  bool PrepareForm();
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnSetFocus(CWnd* pOldWnd);
  // The form's requests in flight that change something go to the function view (kKeptAccountFormRequest).
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CZylWnd_TradeForm& m_rForm;
};

class CZylWndVip_BankZZ : public CKestro_SingleFormWnd {
  DECLARE_DYNCREATE(CZylWndVip_BankZZ)

 public:
  CZylWndVip_BankZZ() : CKestro_SingleFormWnd(m_form) {}
  void ResetFromSession() override;
  CZylWnd_BankZZ& Form() { return m_form; }
  // The form mode of a function: 1300 transfer in, 1301 transfer out, 1303 the balance; -1 keeps the form.
  static int ModeOf(int function);

 protected:
  kestro::BackPath GetBackPath(int function, bool esc) const override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDraw(CDC* pDC) override;
  DECLARE_MESSAGE_MAP()

 private:
  CZylWnd_BankZZ m_form;
};

class CZylWndVip_ChangePassWord : public CKestro_SingleFormWnd {
  DECLARE_DYNCREATE(CZylWndVip_ChangePassWord)

 public:
  CZylWndVip_ChangePassWord() : CKestro_SingleFormWnd(m_form) {}
  void ResetFromSession() override;
  CZylWnd_ChangePassword& Form() { return m_form; }

 protected:
  kestro::BackPath GetBackPath(int function, bool esc) const override;
  bool BackSelectsGroup() const override { return true; }
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()

 private:
  CZylWnd_ChangePassword m_form;
};

class CZylWndVip_SGSH : public CKestro_SingleFormWnd {
  DECLARE_DYNCREATE(CZylWndVip_SGSH)

 public:
  CZylWndVip_SGSH() : CKestro_SingleFormWnd(m_form) {}
  void ResetFromSession() override;
  CZylWnd_ETFSGSH& Form() { return m_form; }

 protected:
  kestro::BackPath GetBackPath(int function, bool esc) const override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // The form's requests in flight go to the function view, which shows their answers.
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CZylWnd_ETFSGSH m_form;
};

// A basket form with its component list: the list shows the form's components (47025), a double-click in it
// (47026) picks the record under its cursor for the form (47023).  The list stands under the form or, when
// the window is wide enough, beside it.
class CKestro_BasketHostWnd : public CKestro_HostedWnd {
  DECLARE_DYNAMIC(CKestro_BasketHostWnd)

 public:
  static constexpr UINT kFormId = 1001;
  static constexpr UINT kListId = 1002;
  static constexpr int kPickComponent = 47023;

  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  CZylList_ElemStock& List() { return m_list; }
  // Whether a client area of width by height stacks the list under the form.
  static bool Stacks(int width, int height);

 protected:
  explicit CKestro_BasketHostWnd(CZylWnd_ETFBS& form) : m_rForm(form) {}
  // Creates the form and the list.
  bool CreateParts(LPCSTR formTitle);
  // The accounts, the list's columns and appearance and the form's components; false without a session.
  bool SetUpParts(bool handOverWithoutAccounts);
  void OnPickComponent();
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnSetFocus(CWnd* pOldWnd);
  // The basket's orders in flight go to the function view, which shows their answers.
  void OnDestroy();
  void OnDraw(CDC* pDC) override;
  DECLARE_MESSAGE_MAP()

 private:
  void LayOut();
  void ShowComponents();

  CZylWnd_ETFBS& m_rForm;
  CZylList_ElemStock m_list;
};

class CZylWndVip_CombBS : public CKestro_BasketHostWnd {
  DECLARE_DYNCREATE(CZylWndVip_CombBS)

 public:
  CZylWndVip_CombBS() : CKestro_BasketHostWnd(m_form) {}
  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  CZylWnd_CombBS& Form() { return m_form; }

 protected:
  kestro::BackPath GetBackPath(int function, bool esc) const override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()

 private:
  CZylWnd_CombBS m_form;
};

class CZylWndVip_ETFBS : public CKestro_BasketHostWnd {
  DECLARE_DYNCREATE(CZylWndVip_ETFBS)

 public:
  CZylWndVip_ETFBS() : CKestro_BasketHostWnd(m_form) {}
  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  CZylWnd_ETFBS& Form() { return m_form; }

 protected:
  kestro::BackPath GetBackPath(int function, bool esc) const override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()

 private:
  CZylWnd_ETFBS m_form;
};
