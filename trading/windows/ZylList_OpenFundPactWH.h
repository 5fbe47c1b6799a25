// The agreement list (window type 65, template "PactWH"), a fund windows' list (KestroFundList.h): the standing
// purchase plans (agreements) of one account of the session, asked with 1084, one row per 408-byte agreement.
// Its title bar holds the buttons "增加", "修改" and "删除", the refresh button, the account choice, the title
// and the row count.
//
// Adding and modifying run the agreement dialog (template 26000 of this library) on a record: empty for an
// addition, the row under the cursor for a modification; with OK the record goes out as 1085 with the chosen
// account's block, which the dialog never sees.  Deleting asks once with the agreement code.  Each operation is
// sent under its own account index (0 add, 1 modify, 2 delete); its answer shows in a box (the contract number,
// or the refusal's message), and a good one asks the list again.  Every query asks the server, and only the
// answer of the query sent last fills the rows.  Each request is known by its number and its answer read by it
// (ordwin/AwaitedRequests.h); an operation, query or refresh unanswered for the settings' time-out is given up
// and reported once, and its answer, should it come later, is shown for no other request.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>

#include "ordwin/ConfirmedSends.h"
#include "tradectrl/TradeRecords.h"
#include "win/dialog.h"
#include "windows/KestroFundList.h"

class CZylWnd_OpenFundPactWH;

namespace kestro::pact {

// The operations on an agreement, by the account index their request is sent under.
enum Operation : int { kAdd = 0, kModify = 1, kDelete = 2, kOperationCount = 3 };

// Clears request and fills it: the agreements of the holder's account.
void FillPactQuery(const tagAns_Fun1020_Ext& holder, tagReq_Fun1084& request);
// Clears edit and fills it from an agreement row for a modification or deletion (the account block left empty).
void FillPactEdit(const tagAns_Fun1084& row, Operation operation, tagReq_Fun1085& edit);

}  // namespace kestro::pact

// The agreement dialog: it holds the record of one addition or modification and hosts the agreement edit form
// over its whole client area.  OK ends it with IDOK; the form's "leave" command ends it with IDCANCEL.
class CDialog_FundPactWH : public CDialog {
 public:
  static constexpr UINT kTemplateId = 26000;
  static constexpr UINT kFormId = 1000;

  explicit CDialog_FundPactWH(CWnd* parent = nullptr);
  ~CDialog_FundPactWH() override;

  tagReq_Fun1085& Record() { return m_record; }
  CZylWnd_OpenFundPactWH& Form() { return *m_form; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void OnWindowPosChanged(WINDOWPOS* pos);
  DECLARE_MESSAGE_MAP()

 private:
  tagReq_Fun1085 m_record{};
  std::unique_ptr<CZylWnd_OpenFundPactWH> m_form;
};

class CZylList_OpenFundPactWH : public CKestro_FundList {
  DECLARE_DYNCREATE(CZylList_OpenFundPactWH)

 public:
  static constexpr UINT kAddId = 7016;
  static constexpr UINT kModifyId = 7017;
  static constexpr UINT kDeleteId = 7018;
  static constexpr int kColumnCount = 30;

  CZylList_OpenFundPactWH();
  ~CZylList_OpenFundPactWH() override;

  int OnZylProcessor(int code, LPARAM value) override;
  using CKestro_FundList::OnZylProcessor;

  void Query() override;
  void FillRows() override;
  void Add();
  void Modify();
  void Delete();
  void CheckTimeOuts() override;

  // The dialog while an addition or modification runs it, else null.
  CDialog_FundPactWH* ActiveDialog() const { return m_pDialog; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  LRESULT OnBarCommand(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void SetColumns() override;
  void AddBarItems() override;
  void LayOutBar() override;

 private:
  // The agreement under the cursor, or null.
  const tagAns_Fun1084* CursorRow() const;
  // Runs the dialog on record; true with OK.
  bool RunDialog(tagReq_Fun1085& record);
  // The edit confirmed by the dialog or question asked, sent unless another was sent since (ConfirmedSends).
  void Send(kestro::pact::Operation operation, tagReq_Fun1085& record, const ordwin::ConfirmedSends::Question& asked);
  // The rows of the agreement query's answer (number 0: the latest the control holds for the account).
  void ShowRows(const ordwin::AwaitedRequest& request);
  void OnEditAnswer(const ordwin::AwaitedRequest& request);

  ZylCtrlGroup_Item* m_buttons[kestro::pact::kOperationCount]{};
  ordwin::AwaitedRequests m_awaited;
  ordwin::ConfirmedSends m_confirmed;
  // The number of the query sent last while it is awaited.
  ordwin::RequestKey m_query;
  CDialog_FundPactWH* m_pDialog = nullptr;
};

// The docked window of the agreement list.
class CZylList_OpenFundPactWHHost : public CKestro_FundListHostWnd {
  DECLARE_DYNCREATE(CZylList_OpenFundPactWHHost)

 public:
  CZylList_OpenFundPactWH* GetPactList() const;
};

namespace kestro {
// Registers the agreement list's template with the function view.
void RegisterPactWndTemplate(CKestro_FunView& view);
}  // namespace kestro
