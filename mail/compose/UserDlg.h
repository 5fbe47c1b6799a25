// The recipient picker (dialog template kTemplateId, "选择收件人"): the To, Cc and Bcc recipients of a
// mail chosen from the messaging contacts, group by group.  The contacts and groups are the resource object's
// copies (g_pPostwickResource); without it the lists stay empty.
//
// The caller fills m_lstTo, m_lstCc and m_lstBcc before DoModal, under the module's resources
// (postwick::ModuleResourceScope); after IDOK they hold the recipients of the three boxes in box order,
// without empty entries.  Cancel leaves them as they were.
//
// A contact is added to a box as the text that the send resolves back to that very contact: its nickname,
// or its user id when the nickname would not name it alone (another contact id has it, it is empty, or it
// reads as an id).  A box takes an entry only when it does not hold that exact entry yet.
//
// User-interface thread only.
#pragma once

#include <vector>

#include "core/ResourceIds.h"
#include "ticklon/SortListCtrl.h"
#include "win/combobox.h"
#include "win/cstring.h"
#include "win/dialog.h"
#include "win/imagelist.h"
#include "win/listbox.h"
#include "zylfc/ZylDialog.h"

// A recipient box of the picker: its context menu deletes the selected entry or all of them, and a double
// click deletes the entry clicked.
class CMailListBox : public CListBox {
 public:
  static constexpr UINT kCommandProperties = 2007;  // offered, changes nothing
  static constexpr UINT kCommandDelete = 3563;
  static constexpr UINT kCommandDeleteAll = 3572;

  // Appends the recipients the box starts with, as they are; empty ones left out.
  void SetRecipients(const std::vector<CString>& recipients);
  // Appends the recipient unless it is empty or the box holds it already (Holds); whether it was added.
  bool AddRecipient(const CString& recipient);
  // The entries in box order, empty ones left out.
  std::vector<CString> Recipients() const;
  // Whether an entry begins with the recipient, letters compared without regard to ASCII case.
  bool Holds(const CString& recipient) const;

 protected:
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnDeleteSelected();
  void OnDeleteAll();
  void OnProperties() {}

  DECLARE_MESSAGE_MAP()
};

class CUserDlg : public CZylDialog {
 public:
  // The box a double click or "全选" adds to.
  enum StartList : int { kStartTo = 0, kStartCc = 1, kStartBcc = 2 };

  static constexpr UINT kTemplateId = postwick::kDialogUserPicker;
  static constexpr int kContactListId = 2005;
  static constexpr int kAddToId = 2008;
  static constexpr int kAddCcId = 2009;
  static constexpr int kAddBccId = 2010;
  static constexpr int kToBoxId = 2011;
  static constexpr int kCcBoxId = 2012;
  static constexpr int kBccBoxId = 2013;
  static constexpr int kGroupChooserId = 2019;
  static constexpr UINT kCommandAddAll = 3573;  // "全选" of the contact list's menu
  // The group chooser's entry of all contacts (its item data).
  static constexpr int kAllContacts = -1;

  explicit CUserDlg(StartList startList = kStartTo, CWnd* pParent = nullptr);

  // Registers the dialog's template under the module's instance.
  static void RegisterTemplate(HINSTANCE module);

  BOOL OnInitDialog() override;

  std::vector<CString> m_lstTo;
  std::vector<CString> m_lstCc;
  std::vector<CString> m_lstBcc;

 protected:
  void OnOK() override;
  void OnGroupChanged();
  void OnAddTo();
  void OnAddCc();
  void OnAddBcc();
  void OnContactDoubleClick(NMHDR* header, LRESULT* result);
  void OnContactRightClick(NMHDR* header, LRESULT* result);
  void OnAddAll();

  DECLARE_MESSAGE_MAP()

 private:
  void FillGroupChooser();
  void SetUpContactList();
  void FillContactList(int group);
  // The recipient text of the contact list's row (see the header comment).
  CString RecipientOfRow(int row) const;
  void AddSelectedContactTo(CMailListBox& box);
  CMailListBox& StartBox();

  StartList m_nStartList;
  CSortListCtrl m_ContactList;
  CImageList m_ContactImages;
  CMailListBox m_ToBox;
  CMailListBox m_CcBox;
  CMailListBox m_BccBox;
  CComboBox m_GroupChooser;
};
