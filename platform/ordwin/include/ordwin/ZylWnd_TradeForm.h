// The entry forms of the account services and baskets: items of a control group (the account choice,
// numbers, choices, buttons) laid out in rows under a title, plus real edits where the group has no kind
// (a stock code, passwords).  A form sends its own requests through the road (ordwin/OrdwinRoad.h) and shows
// the answer: "000" the form's own text, anything else the answer's message, both in a message box and in the
// owner's status line.
//
// Passwords are typed into edits that draw them masked; they are read only into the request record, which
// is wiped once sent, and the edits are emptied at the same time.  No password is kept in a member.
//
// Layout: the title at (20, 5) to the right edge, 23 high; the rows from 35 pixels, 28 apart: labels from 16
// to 80 pixels, inputs from 98 pixels, 128 wide; the buttons in the row after the last one, at x 25-103 and
// 130-208, 24 high.  Hidden rows take no place.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ordwin/OrdwinRoad.h"
#include "win/edit.h"
#include "win/gdi_classes.h"
#include "zylfc/ZylCtrlGroup.h"
#include "zylfc/ZylDataChannelCtrl.h"

class CZylWnd_TradeForm : public CWnd, public CZylDataChannelCtrl {
 public:
  // Ids of the items every form has.
  static constexpr UINT kAccountItemId = 1201;
  static constexpr UINT kFirstButtonId = 1290;
  static constexpr UINT kSecondButtonId = 1291;

  CZylWnd_TradeForm();
  ~CZylWnd_TradeForm() override;

  BOOL Create(LPCSTR title, CWnd* parent, UINT id, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE);
  using CWnd::Create;

  void SetOwnerWnd(HWND owner) { m_road.SetOwner(owner); }
  HWND GetOwnerWnd() const { return m_road.Owner(); }
  ordwin::Road& GetRoad() { return m_road; }
  CZylCtrlGroup& GetCtrlGroup() { return m_group; }

  // The accounts the form may use: a copy (none for null or count <= 0), the chosen one kept within them.
  void OnSetStockHoldInfo(const tagAns_Fun1020_Ext* records, int count);
  const ordwin::HolderCopy& Holders() const { return m_holders; }
  const tagAns_Fun1020_Ext* CurrentAccount() const { return m_holders.At(m_nAccountIndex); }
  // Chooses the account at index (kept within the accounts).
  void SelectAccount(int index);
  int m_nAccountIndex = 0;

  void SetTitle(LPCSTR title);
  const std::string& GetTitle() const { return m_strTitle; }
  // Places the items for the window's size.
  void ResetCtrlPos();
  // The focus to the current item again (the first input when none).
  void FocusCurrentItem();
  // The text of the last answer or refusal the form showed.
  const std::string& LastMessage() const { return m_strLastMessage; }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

 protected:
  // A row: its label and its input (a group item or an edit); rows are laid out in the order added.  A form
  // makes the rows of all its modes once, at creation, and shows those of its mode.
  struct Row {
    ZylCtrlGroup_Item* label = nullptr;
    ZylCtrlGroup_Item* item = nullptr;
    CEdit* edit = nullptr;
  };
  ZylCtrlGroup_Item* AddAccountRow();
  ZylCtrlGroup_Item* AddItemRow(LPCSTR label, LPCSTR text, UINT id, DWORD style, int decimals = 0,
                                void* data = nullptr);
  // A real edit for what the group has no kind for; password edits draw '*'.
  CEdit* AddEditRow(LPCSTR label, UINT id, int limit, bool password);
  ZylCtrlGroup_Item* AddButton(LPCSTR text, UINT id);
  // Shows or hides the row of an input (a group item or an edit); its label, or null.
  void ShowRow(const void* input, bool visible);
  ZylCtrlGroup_Item* LabelOf(const void* input) const;
  static std::string EditText(const CEdit& edit);
  // Reads a password edit into a record's field (at most size - 1 bytes, NUL-padded); false when empty.
  static bool ReadPassword(const CEdit& edit, char* field, std::size_t size);
  // Empties every password edit.
  void ClearPasswords();

  // Sends record (wiped afterwards, sent or not) for the current account.  False with the refusal shown.
  bool SendRecord(int requestCode, void* record, int size);
  // A form that moves money on one press, asking nothing, sends no second request of the code while its first
  // is neither answered nor given up (a double click, a second press on a slow server): refused, and true.
  bool RefusedWhileAwaited(int requestCode);
  // Reads set setNumber of the answer of requestCode into most records of recordSize; the count.  Within
  // OnAnswer it reads the announced request's own answer.
  int ReadAnswer(int requestCode, int accountIndex, int setNumber, tagTradeAnsHead* head, int recordSize,
                 void* destination, int most) const;
  // A refusal before sending: a message box and the status line.
  void Refuse(LPCSTR text);
  // An answer: "000" shows success, anything else the answer's message (state 2).
  void ShowAnswer(const tagTradeAnsHead& head, const std::string& success);
  void ShowAnswer(const ordwin::ShownAnswer& answer);
  // Within OnAnswer: the announced request.
  const ordwin::AwaitedRequest& Answering() const { return m_answering; }
  // The button with id was pressed (the group's command, or Enter on it).
  virtual void OnCommand(UINT id) { (void)id; }
  // The answer of a request the form sent arrived (the road has forgotten its send time).
  virtual void OnAnswer(int requestCode, int accountIndex) { (void)requestCode, (void)accountIndex; }
  // The codes of the form's own requests.
  virtual bool IsOwnRequest(int requestCode) const = 0;
  // The accounts were handed over, or another one was chosen.
  virtual void OnAccountsChanged() {}
  // A choice other than the account's was changed by the user (its value is in its member).
  virtual void OnChoiceChanged(ZylCtrlGroup_Item* item) { (void)item; }

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnSize(UINT type, int cx, int cy);
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnSetFocus(CWnd* pOldWnd);
  LRESULT OnGroupCommand(WPARAM wParam, LPARAM lParam);
  void OnGroupChoiceChanged();
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  ordwin::Road m_road;
  ordwin::HolderCopy m_holders;
  CZylCtrlGroup m_group;

 private:
  ordwin::AwaitedRequest m_answering;  // the request whose answer OnAnswer handles

  void FillAccountChoice();

  std::string m_strTitle;
  std::string m_strLastMessage;
  std::vector<Row> m_rows;
  std::vector<ZylCtrlGroup_Item*> m_buttons;
  std::vector<std::unique_ptr<CEdit>> m_edits;
  std::vector<CEdit*> m_passwords;
  ZylCtrlGroup_Item* m_pAccountItem = nullptr;
};
