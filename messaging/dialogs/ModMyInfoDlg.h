// The personal settings dialog (template 3185): a list of four categories on the left, the page of the chosen
// one beside it under a coloured title strip.  The pages write the user's changes into the session's edit copy
// of the own record (m_myEdit); OK sends them to the server ("ModSelfUserInfo") and, with a mobile number, to
// the investment-management service through the relay (command 3).  A successful save makes the edit copy the
// stored record (m_myInfo); a failed one puts the stored record back into the edit copy and leaves the dialog
// open, so a second OK sends the same changes again.  Password texts never stay in either record after a save.
//
// Built with the session and run with DoModal under the module's resources, without the display lock (the
// dialog takes it to change the stored record); the templates are registered under the module's instance
// when the first dialog is made.  User-interface thread only.
#pragma once

#include <array>
#include <cstddef>

#include "dialogs/ModMyInfoPages.h"
#include "ticklon/ColorStaticST.h"
#include "ticklon/StackedDialog.h"
#include "ticklon/TransmitPacket.h"
#include "win/gdi_classes.h"
#include "win/listbox.h"

class CKivNetSession;

// The relay notice of a profile change (relay command 3): user id, true name and mobile number, each a
// NUL-ended text cut to its field at a character boundary.
namespace profile_notice {
// The record's fields are the relay's (ticklon/TransmitPacket.h).
using namespace profile_record;
using Payload = std::array<BYTE, kSize>;
Payload Build(const CString& userId, const CString& name, const CString& mobile);
}  // namespace profile_notice

class CModMyInfoDlg : public TStackedDialog {
 public:
  static constexpr UINT kTemplateId = 3185;
  static constexpr int kCategoryListId = 3120;
  static constexpr int kTitleStripId = 3121;
  static constexpr int kPlaceholderId = 3122;
  static constexpr int kCategoryLabelId = 3177;
  static constexpr int kCategoryItemHeight = 18;
  static constexpr COLORREF kTitleTextColour = 0xFFFFFF;
  static constexpr COLORREF kTitleBackColour = 0xD3825C;

  explicit CModMyInfoDlg(CKivNetSession& session, CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  // Saves (see the header comment); the dialog stays open when a page refuses its input or the server fails.
  void OnOK() override;

 protected:
  TStackedPage* CreatePage(UINT pageId) override;
  void OnPageChanged(UINT pageId, BOOL activated) override;
  void OnSelchangeCategory();

  DECLARE_MESSAGE_MAP()

 private:
  // What the pages made so far changed: -1 a page refused its input (and said why), 0 nothing, 1 something.
  int ApplyPages();
  template <typename Page>
  Page* PageMade(UINT pageId);
  void ShowTitle(int category);
  void SendProfileNotice() const;
  // After a save: no password in either record; saved, the edit copy becomes the stored record, else the
  // stored record the edit copy.
  void SettleRecords(bool saved);

  CKivNetSession& m_session;
  CColorStaticST m_titleStrip;
  CFont m_titleFont;
  CListBox m_categories;
};
