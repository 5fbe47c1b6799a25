// The compose document: every mail the user writes (new, reply, forward, a draft reopened) is a document of
// the mail file type "邮件", named "<document folder>\Mail_<id>.msl" (CZylMailInfoView::OpenComposeDocument)
// and shown by one CZylMailEditView in a window of its own.
//
// The document's file holds three saved texts (ids 1-3) and no mail: the mail lives in the local store.
// Saving the document stores the mail as a draft there, in the store of the user who wrote it; a failed
// draft save tells the user and keeps the document modified, so the host does not close it when it can help
// it.  A new mail's name carries no id ("Mail_0.msl", "Mail_00.msl" ...): the id
// its first draft save returned is kept here, and later saves update that row.
//
// Owner thread only.
#pragma once

#include <array>

#include "win/cstring.h"
#include "zylfc/ZylDocument.h"

class CZylMailEditView;

class CZud_Mail : public CZylDocument {
  DECLARE_DYNCREATE(CZud_Mail)

 public:
  static constexpr int kSavedTextCount = 3;  // saved under the ids 1 to 3

  CZud_Mail();

  // Registers the three saved texts and reads them from the document's file.
  BOOL OnCreate() override;
  // Reads the file as the base does; the three saved texts keep the values they had.
  BOOL OnOpenZylDocument(LPCSTR path) override;
  // Stores the mail as a draft (CZylMailEditView::SaveDraft), then the saved texts.  FALSE, the document
  // staying modified and the user told, when the draft could not be stored.
  BOOL OnSaveZylDocument(LPCSTR path) override;
  // Closed although its save failed (the workbench's end closes every document regardless): a sent mail's
  // copy still due goes with it, and its writer, when logged in, is told (a refused draft was told by the save).
  void OnCloseZylDocument() override;

  BOOL IsModified() const { return IsDocumentModify(); }
  // The stored mail's MAIL_ID: the id a draft save of this document returned, else the one its name gives.
  int GetMailId() const;
  // The number after "Mail_" in the file name of path; 0 for a name of zeros or without digits.
  static int MailIdOfPath(LPCSTR path);

  CZylMailEditView* GetMailView() const;

  std::array<CString, kSavedTextCount> m_strSavedTexts;

 private:
  int m_nMailId = 0;  // 0 until a draft save stored the mail
};
