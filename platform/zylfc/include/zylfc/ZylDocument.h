// A document of a registered file type (CZylRegistZylFileType): a file path, a title, and a view, a
// top-level window of the file type's view class.
//
// The document's file is its saved data (zylfc/SaveData.h): what the document registers (texts with
// RegisterSaveText, buffers and arrays with the channel's RegisterSaveData...) is read from the file when
// the document is opened and written to it when the document is saved.  The modified flag is the channel's
// (SetDocumentModify, IsDocumentModify); the file type saves a modified document before it closes it.
//
// The file type makes, finds and removes documents; it owns them.  Owner thread only.
#pragma once

#include <map>
#include <memory>

#include "win/cstring.h"
#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"

class CZylRegistZylFileType;

class CZylDocument : public CCmdTarget, public CZylDataChannelCtrl {
  DECLARE_DYNCREATE(CZylDocument)

 public:
  CZylDocument();
  ~CZylDocument() override;

  const CString& GetDocumentPath() const { return m_strPath; }
  const CString& GetTitle() const { return m_strTitle; }
  void SetTitle(LPCSTR title);
  CZylRegistZylFileType* GetZylFileType() const { return m_pFileType; }
  // The document's view, or null before OnNewZylDocument made it.
  CWnd* GetFirstView() const { return m_pView.get(); }
  BOOL IsOpen() const { return m_bOpen; }
  // The document's icon (not owned; null: none), shown as its view's window icon (WM_SETICON), now and when
  // the view is made.
  void SetDocumentIcon(HICON icon);
  HICON GetDocumentIcon() const { return m_hIcon; }

  // The document was made: its path and title are set, its view is not made yet.  A document registers its
  // saved data here.  FALSE: the document is not made.  The base answers TRUE.
  virtual BOOL OnCreate();
  // Makes the view: an object of the file type's view class (a dynamic-creatable CWnd class), a top-level
  // window captioned with the title at m_rcDefault when m_bUseDefaultRect is set, else where the host puts
  // new documents; shown when the document is opened with show.  TRUE when it was made.
  virtual BOOL OnNewZylDocument();
  // The document's file is read: the base fills what the document registered from the saved data at path.
  // A file that is missing or holds no saved data leaves every item as it was; the base answers TRUE.
  virtual BOOL OnOpenZylDocument(LPCSTR path);
  // The document is written: the base writes the registered items to its saved-data file (the document's
  // path) and clears the modified flag.  FALSE when it could not be written: the file type then keeps the
  // document open and modified.
  virtual BOOL OnSaveZylDocument(LPCSTR path);
  // The document is about to close: the base destroys its view.
  virtual void OnCloseZylDocument();

  // Keeps *text in the document's file under id: read back by ReadRegistSaveData and OnOpenZylDocument,
  // written by SaveRegistSaveData and OnSaveZylDocument.  text must live as long as the document.  FALSE
  // for a null text or an id registered already (ids are shared with the channel's other saved data).
  // A text is kept as an array of one record of the structure id -1, which is this class's; a document that
  // overrides NewRegisterSaveDataStruct for arrays of its own passes the ids it does not know on to it.
  BOOL RegisterSaveText(int id, CString* text);
  void* NewRegisterSaveDataStruct(int id, int count) override;

 protected:
  // The host's placement of the view: whether it is a window of its own (1) ...
  BYTE m_bOwnWindow = 1;
  // ... the rectangle it opens at (screen coordinates) ...
  RECT m_rcDefault{100, 100, 500, 500};
  // ... whether it opens maximised, and whether m_rcDefault is used (else the host's place).
  BYTE m_bMaximize = 0;
  BYTE m_bUseDefaultRect = 0;

 private:
  friend class CZylRegistZylFileType;

  CZylRegistZylFileType* m_pFileType = nullptr;
  CString m_strPath;
  CString m_strTitle;
  std::unique_ptr<CWnd> m_pView;
  BOOL m_bOpen = FALSE;
  BOOL m_bShow = TRUE;
  HICON m_hIcon = nullptr;
  // The texts registered with RegisterSaveText, by id, and the count of records each array item holds (1).
  struct SavedText {
    CString* text;
    int count;
  };
  std::map<int, SavedText> m_savedTexts;

  void ShowIconOnView();
};
