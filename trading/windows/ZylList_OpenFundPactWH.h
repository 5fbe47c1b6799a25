// The agreement list (window type 65, template "PactWH"): the standing purchase plans (agreements) of one
// account of the session, asked with 1084, one row per 408-byte agreement.  Above the rows a title bar: the
// buttons "增加", "修改" and "删除", the refresh button, the account choice, the title and the row count.
//
// Adding and modifying run the agreement dialog (template 26000 of this library) on a record: empty for an
// addition, the row under the cursor for a modification; with OK the record goes out as 1085 with the chosen
// account's block, which the dialog never sees.  Deleting asks once with the agreement code.  Each operation is
// sent under its own account index (0 add, 1 modify, 2 delete) and keeps its own time stamp; its answer shows
// in a box (the contract number, or the refusal's message), and a good one asks the list again.  Every query
// asks the server; an operation, query or refresh unanswered for the settings' time-out is reported once.
//
// The function view docks it as the view of a CZylList_OpenFundPactWHHost, whose set-up gives it its columns
// (InitListHead) and then its accounts (ResetFromSession).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>
#include <string>

#include "tradectrl/TradeRecords.h"
#include "win/dialog.h"
#include "win/gdi_classes.h"
#include "windows/FundInfo.h"
#include "windows/ZylListWnds.h"
#include "zylfc/ZylCtrlGroup.h"
#include "zylfc/ZylSelectList.h"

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

class CZylList_OpenFundPactWH : public CZylSelectList, public CKestro_ListSetUp {
  DECLARE_DYNCREATE(CZylList_OpenFundPactWH)

 public:
  static constexpr UINT kAddId = 7016;
  static constexpr UINT kModifyId = 7017;
  static constexpr UINT kDeleteId = 7018;
  static constexpr UINT kRefreshId = 32773;
  static constexpr UINT kAccountId = 41200;
  static constexpr UINT kTimerTimeOut = 1001;
  static constexpr int kColumnCount = 30;

  CZylList_OpenFundPactWH();
  ~CZylList_OpenFundPactWH() override;

  // The columns, the title and sorting, then the rows; 0 (nothing done) for a kind other than 0.
  int InitListHead(int kind);
  void ResetFromSession() override;
  int OnZylProcessor(int code, LPARAM value) override;
  using CZylSelectList::OnZylProcessor;

  void Query();
  // The rows of the chosen account's answer.
  void Fill();
  void Add();
  void Modify();
  void Delete();
  // The time-out check of timer 1001.
  void CheckTimeOuts();

  CZylCtrlGroup& TitleBar() { return m_bar; }
  const std::string& CountText() const { return m_count->text; }
  // The dialog while an addition or modification runs it, else null.
  CDialog_FundPactWH* ActiveDialog() const { return m_pDialog; }
  int m_nAccountIndex = 0;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnTimer(UINT_PTR id);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnUpdateNoListRect(CDC* pDC) override;
  LRESULT OnBarCommand(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  const tagAns_Fun1020_Ext* ChosenAccount() const;
  // The agreement under the cursor, or null.
  const tagAns_Fun1084* CursorRow() const;
  // Runs the dialog on record; true with OK.
  bool RunDialog(tagReq_Fun1085& record);
  void Send(kestro::pact::Operation operation, tagReq_Fun1085& record);
  void OnEditAnswer(int operation);
  void LayOutBar();
  void Back();

  CZylCtrlGroup m_bar{this};
  ZylCtrlGroup_Item* m_buttons[kestro::pact::kOperationCount]{};
  ZylCtrlGroup_Item* m_account = nullptr;
  ZylCtrlGroup_Item* m_refresh = nullptr;
  ZylCtrlGroup_Item* m_title = nullptr;
  ZylCtrlGroup_Item* m_count = nullptr;
  ZylCtrlGroup_Item* m_accountLabel = nullptr;
  CFont m_fontText;
  CFont m_fontTitle;
  std::unique_ptr<kestro::HolderHandOver> m_accounts;
  kestro::fund::RequestStamp m_query;
  kestro::fund::RequestStamp m_operations[kestro::pact::kOperationCount];
  CDialog_FundPactWH* m_pDialog = nullptr;
  bool m_bCreated = false;
};

// The docked window of the agreement list: its set-up and the processor codes the function view hands it go
// to the list.
class CZylList_OpenFundPactWHHost : public CKestro_ListHostWnd {
  DECLARE_DYNCREATE(CZylList_OpenFundPactWHHost)

 public:
  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  CZylList_OpenFundPactWH* GetPactList() const;
};

namespace kestro {
// Registers the agreement list's template with the function view.
void RegisterPactWndTemplate(CKestro_FunView& view);
}  // namespace kestro
