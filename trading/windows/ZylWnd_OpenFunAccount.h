// The fund account opening form (window type 67, function 1700): opens the customer's account at one fund
// company.  It shows the customer's data (1005) and the fund companies of the fund information (1079), both
// asked at set-up for the session's first shareholder record, and takes the contact data to send.
//
// "开户" (or Enter on the education row) first asks whether the customer's risk tolerance was evaluated (1087);
// while that check is awaited the button does nothing, until its answer or the settings' time-out.  Each
// request is known by its number and its answer read by it (ordwin/AwaitedRequests.h); one unanswered for the
// settings' time-out is given up and reported once, and its answer, should it come later, is shown for no
// other request.  Evaluated,
// the opening (1086) goes out after a confirmation; not evaluated, the form offers the evaluation page: the
// user setting "FUNEVALUATEADDR" is handed to the browser through the shell as its one argument, and only when
// it is a plain http or https address, else a message says that the address is not set.
//
// The opening needs a fund company of the answer; "已经通过其他渠道开户" needs the fund account the customer
// holds there, "首次开设TA账号" empties and disables that field.  Esc and "返回" go back to the fund functions
// panel.
//
// The customer record and the requests hold the account block and the customer's data: they are wiped when
// they go and never logged.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "road/OrderSteps.h"
#include "ordwin/ConfirmedSends.h"
#include "tradectrl/TradeRecords.h"
#include "win/gdi_classes.h"
#include "windows/FundInfo.h"
#include "windows/KestroFormWnd.h"
#include "zylfc/ZylCtrlGroup.h"

namespace kestro {
class HolderHandOver;
}

class CZylWnd_OpenFunAccount : public CKestro_FormWnd {
  DECLARE_DYNCREATE(CZylWnd_OpenFunAccount)

 public:
  static constexpr UINT kCompanyId = 41201;
  static constexpr UINT kMobileId = 41210;
  static constexpr UINT kPhoneId = 41211;
  static constexpr UINT kAddressId = 41215;
  static constexpr UINT kEmailId = 41217;
  static constexpr UINT kFaxId = 41218;
  static constexpr UINT kPostcodeId = 41219;
  static constexpr UINT kBillModeId = 41220;
  static constexpr UINT kSexId = 41221;
  static constexpr UINT kOpenModeId = 41222;
  static constexpr UINT kTaAccountId = 41223;
  static constexpr UINT kOfficePhoneId = 41224;
  static constexpr UINT kHomePhoneId = 41225;
  static constexpr UINT kOccupationId = 41226;
  static constexpr UINT kEducationId = 41227;
  static constexpr UINT kOpenId = 40010;
  static constexpr UINT kBackId = 40011;
  // The opening modes.
  static constexpr int kFirstAccount = 0;
  static constexpr int kOpenedElsewhere = 1;

  CZylWnd_OpenFunAccount();
  ~CZylWnd_OpenFunAccount() override;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

  // The "开户" button: the risk check, unless one is awaited.
  void PlaceOpening();
  // The checks, the confirmation and the opening.
  void Open();
  // The opening mode taken from the form: the fund account field follows it.
  void OnOpenModeChanged();
  void CheckTimeOuts() override;

  ZylCtrlGroup_Item* CustomerCodeItem() const { return m_customerCode; }
  ZylCtrlGroup_Item* CustomerNameItem() const { return m_customerName; }
  ZylCtrlGroup_Item* IdNumberItem() const { return m_idNumber; }
  bool IsRiskCheckPending() const { return m_awaited.IsAwaited(m_riskCheck); }

  int m_nCompanyIndex = 0;
  int m_nBillMode = 0;
  int m_nSex = 0;
  int m_nOpenMode = kFirstAccount;
  int m_nOccupation = 0;
  int m_nEducation = 0;

 protected:
  void LayoutForm() override;
  // Enter on the education row places the opening.
  bool TakeKey(const MSG& msg) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  const tagAns_Fun1020_Ext* FirstHolder() const;
  void BuildForm();
  void SendQueries();
  // The answers of the form's requests, each read by its number.
  void ShowCustomerData(const ordwin::AwaitedRequest& request);
  void FillCompanies(const ordwin::AwaitedRequest& request);
  void OnRiskAnswer(const ordwin::AwaitedRequest& request);
  void OfferEvaluation();
  void OnOpeningAnswer(const ordwin::AwaitedRequest& request);

  ZylCtrlGroup_Item* m_customerCode = nullptr;
  ZylCtrlGroup_Item* m_customerName = nullptr;
  ZylCtrlGroup_Item* m_idNumber = nullptr;
  ZylCtrlGroup_Item* m_open = nullptr;
  // Each value item with its label, in form order.
  std::vector<std::pair<ZylCtrlGroup_Item*, ZylCtrlGroup_Item*>> m_rows;
  CFont m_fontForm;
  CFont m_fontTitle;
  std::unique_ptr<kestro::HolderHandOver> m_holders;
  kestro::WipedRecord<tagAns_Fun1005> m_customer;
  std::vector<tagAns_Fun1079_Company> m_companies;
  ordwin::AwaitedRequests m_awaited;
  ordwin::ConfirmedSends m_confirmed;
  // The number of the risk check "开户" sent last, while it is awaited.
  ordwin::RequestKey m_riskCheck;
};
