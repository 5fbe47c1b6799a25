// A document of a registered file type (CZylRegistZylFileType): a file path, a title, and a view, a
// top-level window of the file type's view class.
//
// The file type makes, finds and removes documents; it owns them.  Owner thread only.
#pragma once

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

  // Makes the view: an object of the file type's view class (a dynamic-creatable CWnd class), a top-level
  // window captioned with the title at m_rcDefault when m_bUseDefaultRect is set, else where the host puts
  // new documents; shown when the document is opened with show.  TRUE when it was made.
  virtual BOOL OnNewZylDocument();
  // The document's file is read; the base keeps the path only.
  virtual BOOL OnOpenZylDocument(LPCSTR path);
  // The document is written to path; the base writes nothing.
  virtual BOOL OnSaveZylDocument(LPCSTR path);
  // The document is about to close: the base destroys its view.
  virtual void OnCloseZylDocument();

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

  void ShowIconOnView();
};
