// The local user picker (template 3101): recipients chosen from the contact table group by group.  A group
// chooser, the group's contacts in a list with check boxes, and the chosen accounts in a list box; checking a
// contact adds its account at the top of the chosen list, unchecking removes it, and names chosen in other
// groups stay when the group changes.
//
// The caller sets m_strPreset (names joined by ",") before DoModal, under the module's resources; after IDOK
// m_lstNames holds the chosen names in the list box's order.  The dialog offers no group entries, so
// m_lstGroupNames and m_lstGroupIDs stay empty.  The session's tables are read under the display lock; a
// contact without a net address is marked offline in the table as it is listed.  User-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "win/combobox.h"
#include "win/cstring.h"
#include "win/listbox.h"
#include "win/listview.h"
#include "zylfc/ZylDialog.h"

class CKivNetSession;

class CUserFindDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3101;
  static constexpr int kGroupChooserId = 3058;
  static constexpr int kUserListId = 3039;
  static constexpr int kChosenListId = 3065;
  static constexpr int kAddSelectedId = 3042;
  static constexpr int kAddAllId = 3033;
  static constexpr int kRemoveSelectedId = 3034;
  static constexpr int kRemoveAllId = 3035;
  static constexpr int kGroupLabelId = 3177;
  // The group the chooser starts on (the first group below the own server's row).
  static constexpr int kFirstShownGroup = 1;

  explicit CUserFindDlg(CKivNetSession& session, CWnd* owner = nullptr);

  BOOL OnInitDialog() override;

  CString m_strPreset;
  std::vector<CString> m_lstNames;
  std::vector<CString> m_lstGroupNames;
  std::vector<CString> m_lstGroupIDs;

 protected:
  void OnOK() override;
  void OnGroupChanged();
  void OnUserItemChanged(NMHDR* header, LRESULT* result);
  void OnUserDoubleClick(NMHDR* header, LRESULT* result);
  void OnAddSelected();
  void OnAddAll();
  void OnRemoveSelected();
  void OnRemoveAll();

  DECLARE_MESSAGE_MAP()

 private:
  // What a row of the user list carries as its data; kept in m_items for as long as the row is listed.
  struct UserItem {
    CString strUserID;
    CString strNickname;
    CString strAccount;
  };

  void FillGroupChooser();
  void ShowPreset();
  void SetUpUserList();
  // Lists the contacts of that group row; nothing for an index outside the group table.
  void ShowGroupIfValid(int group);
  void FillUserList(int group);
  void AddUserItem(std::unique_ptr<UserItem> item, int image, const CString& sex);
  void EmptyUserList();
  void OnCheckChanged(int row, bool checked);
  void SetChecks(bool checked, bool selectedOnly);
  const UserItem* ItemAt(int row) const;

  CKivNetSession& m_session;
  CComboBox m_groupChooser;
  CListCtrl m_userList;
  CListBox m_chosenList;
  std::vector<std::unique_ptr<UserItem>> m_items;
};

namespace murmelo {

// The picker as other modules use it: preset with recipients, and on OK recipients becomes the picked group
// pairs as "name<id>;" followed by every picked name as "name;" (replaced even when equal to the old text);
// Cancel leaves it unchanged.  Runs under the module's resources.
void PickRecipients(CKivNetSession& session, CString& recipients);

}  // namespace murmelo
