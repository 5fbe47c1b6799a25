// The customer data window (window type 10, template "ChangeInfo", function 1902): the data the broker keeps
// for one fund account of the customer (document, addresses, phones, contact preferences), asked with 1005
// and changed with 1006.
//
// The account choice offers each fund account of the session once (credit accounts too); choosing one asks its
// data.  "修改" (shown when the login offers 1006) and Enter in the contact address send the change after a
// confirmation, and only once the chosen account's data has come with "000": the change hands back the
// document as it came and every other field as the form holds it, so a change before that would blank them.
// Each edit takes no more than its field of the change holds; stored data wider than that (an e-mail address
// of 36 to 63 bytes, a full-width document number) is cut only after the user agreed to it.
// The change's answer shows in a box: its message, with the error icon when it was refused.  Each request is
// known by its number and its answer read by it (ordwin/AwaitedRequests.h): only the query of the account
// chosen last fills the form.  A query or change unanswered for the settings' time-out is given up and
// reported once; its answer, should it come later, is shown for no other request.  Esc and "返回" go back to the assistant
// functions panel.
//
// The customer record and the requests hold the account block and the customer's data: they are wiped when
// they go and never logged.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>

#include "road/KestroFunView.h"
#include "road/OrderSteps.h"
#include "ordwin/ConfirmedSends.h"
#include "tradectrl/TradeRecords.h"
#include "win/gdi_classes.h"
#include "windows/FundInfo.h"
#include "windows/KestroFormWnd.h"
#include "zylfc/ZylCtrlGroup.h"

namespace kestro {
class HolderHandOver;
namespace customer {
// The answer of a change of the customer's data: the server's text ("客户资料修改成功" when it gives none), or
// the refusal's message.
KeptAnswer ReadChangeAnswer(ordwin::RequestChannel& channel, const ordwin::AwaitedRequest& request);
// Changes kept by the function view when their form goes, read by ReadChangeAnswer (the form's query is not kept).
extern const KeptKind kKeptChange;
}  // namespace customer
}  // namespace kestro

class CZylWnd_ChanageInfo : public CKestro_FormWnd {
  DECLARE_DYNCREATE(CZylWnd_ChanageInfo)

 public:
  static constexpr UINT kAccountId = 41200;
  static constexpr UINT kMobileId = 41210;
  static constexpr UINT kPhoneId = 41211;
  static constexpr UINT kPagerId = 41212;
  static constexpr UINT kContactMethodId = 41213;
  static constexpr UINT kAddressId = 41214;
  static constexpr UINT kIdAddressId = 41215;
  static constexpr UINT kContactFrequencyId = 41216;
  static constexpr UINT kEmailId = 41217;
  static constexpr UINT kFaxId = 41218;
  static constexpr UINT kPostcodeId = 41219;
  static constexpr UINT kModifyId = 40010;
  static constexpr UINT kBackId = 40011;

  CZylWnd_ChanageInfo();
  ~CZylWnd_ChanageInfo() override;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

  void BuildForm();
  void LayoutForm() override;
  // The session's records, each fund account once, become the account choice.
  void LoadAccounts(CZylWnd_TreeGroup& session);
  void SendQuery();
  void SendModify();
  // The answer of the chosen account's 1005 request into the form; a failed one leaves the form as it is.
  void ShowAnswer(const ordwin::AwaitedRequest& request);
  void CheckTimeOuts() override;

  ZylCtrlGroup_Item* IdKindItem() const { return m_idKind; }
  ZylCtrlGroup_Item* IdNumberItem() const { return m_idNumber; }
  ZylCtrlGroup_Item* TitleItem() const { return m_title; }
  ZylCtrlGroup_Item* ModifyButton() const { return m_modify; }

  int m_nAccountIndex = 0;
  int m_nContactMethod = 0;
  int m_nContactFrequency = 0;

 protected:
  // Enter in the contact address sends the change.
  bool TakeKey(const MSG& msg) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // A change in flight goes to the function view (kKeptChange), which shows its answer.
  void OnDestroy();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  const tagAns_Fun1020_Ext* ChosenAccount() const;
  ZylCtrlGroup_Item* AddRow(const char* label, UINT id, DWORD style, void* data = nullptr);
  // Texts longer than the change carries (the customer's stored ones; edits take no more): the user is asked,
  // naming them, whether to cut them.  True when none is too long or the user agreed.
  bool AgreeToCut();
  void OnChangeAnswer(const ordwin::AwaitedRequest& request);

  ZylCtrlGroup_Item* m_idKind = nullptr;
  ZylCtrlGroup_Item* m_idNumber = nullptr;
  ZylCtrlGroup_Item* m_modify = nullptr;
  ZylCtrlGroup_Item* m_back = nullptr;
  // Each input item with its label, in form order.
  std::vector<std::pair<ZylCtrlGroup_Item*, ZylCtrlGroup_Item*>> m_rows;
  CFont m_fontTitle;
  CFont m_fontPrompt;
  std::unique_ptr<kestro::HolderHandOver> m_accounts;
  kestro::WipedRecord<tagAns_Fun1005> m_customer;
  // The account whose data came with "000", -1 while none has.
  int m_nLoadedAccount = -1;
  ordwin::AwaitedRequests m_awaited;
  ordwin::ConfirmedSends m_confirmed;
  // The number of the chosen account's query while it is awaited.
  ordwin::RequestKey m_query;
};
