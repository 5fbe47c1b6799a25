// The list of the branch offices or workrooms that accept members (template 3237), as the server reports
// them, to pick one from.
//
// The caller sets m_strType ("营业部" or "工作室": the kind listed, also what the server is asked for) before
// DoModal, under the module's resources; after IDOK m_strWorkroomID and m_strWorkroomName hold the chosen
// place (both empty when the line saying there is none was chosen).  The dialog queues the query on the
// session's request queue with itself as the reply window: the answer (0x1401) and the send notice (0x3502)
// come to it, and every answer moves the queue on through the main panel (0x3503).  A failed query leaves the
// list empty and puts its reason in the session's notice queue.  User-interface thread only.
#pragma once

#include <optional>
#include <vector>

#include "win/cstring.h"
#include "win/listbox.h"
#include "zylfc/ZylDialog.h"

class CKivNetSession;
class CQorNode;

// A branch office or workroom that accepts members, as the server's list names it.
struct OpenPlace {
  CString strWorkroomID;
  CString strName;
};

// The places of a "Workroom!QueryList" answer whose "AllowJoin" is true, in answer order; none when the answer
// holds no place at all.
std::optional<std::vector<OpenPlace>> ReadOpenPlaces(CQorNode& answer);

class CFindDepDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3237;
  static constexpr int kPlaceListId = 3173;

  explicit CFindDepDlg(CKivNetSession& session, CWnd* owner = nullptr);

  BOOL OnInitDialog() override;

  CString m_strType = "营业部";
  CString m_strWorkroomID;
  CString m_strWorkroomName;

 protected:
  void OnOK() override;
  LRESULT OnAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnRequestNotify(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void Query();
  void ShowPlaces(std::vector<OpenPlace> places);

  CKivNetSession& m_session;
  CListBox m_placeList;
  // The list's rows point at these; replaced only together with the rows.
  std::vector<OpenPlace> m_places;
  CString m_strErrorPrefix;
};
