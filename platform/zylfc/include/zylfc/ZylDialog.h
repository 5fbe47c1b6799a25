// The host's dialog: a CDialog whose texts come from a language group.  With RegisterLanguageKeyID, the
// dialog's caption and each control's text are looked up when the dialog starts (zylfclng GetLngText:
// the caption under the dialog id, a control under its id, the template's text the default).
#pragma once

#include "win/dialog.h"

class CZylDialog : public CDialog {
  DECLARE_DYNAMIC(CZylDialog)

 public:
  CZylDialog() = default;
  explicit CZylDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}

  // The language group of the dialog's texts and the id of its caption; reserved is the host's.
  void RegisterLanguageKeyID(int group, UINT dialogId, int reserved = 0);
  int GetLanguageGroup() const { return m_nLngGroup; }

  BOOL OnInitDialog() override;

 private:
  void TranslateTexts();

  int m_nLngGroup = 0;
  UINT m_nLngDialogId = 0;
};
