// The agreement edit form: hosted by the agreement dialog, it edits the dialog's 495-byte tagReq_Fun1085 in
// place.  It shows the record's company, fund accounts, fund, agreement code, amount, currency, charge type,
// period, next debit date, term, failures allowed, validity, description, broker and outside institution
// when the record is handed to it; the account block, the operation byte and the bytes no item shows are
// left as they are.
//
// "确定" (or Enter on the last item) reads the items strictly and writes them into the record, then sends
// IDOK to the parent as WM_COMMAND, which ends the dialog with OK.  An item that can't be read keeps the record
// as it was, shows a message and keeps the dialog open.  "取消" and Esc post WM_COMMAND kLeaveCommand to the
// parent, which the dialog takes as leaving without OK.
//
// The form is drawn through an off-screen surface.  Owner thread: the host's user-interface thread.
#pragma once

#include <string>

#include "tradectrl/TradeRecords.h"
#include "win/wnd.h"
#include "zylfc/ZylCtrlGroup.h"

class CZylWnd_OpenFundPactWH : public CWnd {
 public:
  static constexpr UINT kLeaveCommand = 47010;
  static constexpr UINT kOkButtonId = 40010;
  static constexpr UINT kCancelButtonId = 40011;
  // The items, by the record field they edit.
  static constexpr UINT kCompanyId = 41201;
  static constexpr UINT kTaAccountId = 41223;
  static constexpr UINT kTradeAccountId = 41230;
  static constexpr UINT kFundId = 41202;
  static constexpr UINT kFundInnerId = 41231;
  static constexpr UINT kPactId = 41232;
  static constexpr UINT kAmountId = 41205;
  static constexpr UINT kCurrencyId = 41233;
  static constexpr UINT kChargeId = 41234;
  static constexpr UINT kPeriodTypeId = 41235;
  static constexpr UINT kPeriodCountId = 41236;
  static constexpr UINT kNextDebitDateId = 41209;
  static constexpr UINT kTermId = 41237;
  static constexpr UINT kAllowedFailuresId = 41238;
  static constexpr UINT kValidYearsId = 41239;
  static constexpr UINT kRemarkId = 41240;
  static constexpr UINT kBrokerId = 41241;
  static constexpr UINT kAgencyId = 41242;

  CZylWnd_OpenFundPactWH();
  ~CZylWnd_OpenFundPactWH() override;

  BOOL Create(LPCSTR text, CWnd* parent, UINT id, const RECT& rect);
  using CWnd::Create;
  // The record to edit (the dialog's; it outlives the form), shown at once.  Null: nothing to edit.
  void SetRecord(tagReq_Fun1085* record);
  CZylCtrlGroup& GetCtrlGroup() { return m_group; }
  // The message the form showed last (a refused item), empty when none.
  const std::string& LastMessage() const { return m_strLastMessage; }

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct TextField;
  static const TextField kTextFields[];

  void BuildForm();
  void Layout();
  void ShowRecord();
  // The items into the record; false, with the message shown and the record unchanged, when one is refused.
  bool TakeRecord();
  void Refuse(const char* text, UINT itemId);
  void Paint();
  void Leave();

  CZylCtrlGroup m_group;
  tagReq_Fun1085* m_pRecord = nullptr;
  std::string m_strLastMessage;
  // The members the number, date and choice items are bound to.
  double m_dAmount = 0;
  double m_dPeriodCount = 0;
  double m_dTerm = 0;
  double m_dAllowedFailures = 0;
  double m_dValidYears = 0;
  int m_nNextDebitDate = 0;
  int m_nCurrency = 0;
  int m_nCharge = 0;
};
