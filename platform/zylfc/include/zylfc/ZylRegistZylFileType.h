// A module's document file type: CZylDataChannelCtrl::RegistZylFileType names a class derived from this
// one; the host makes its object and calls the registration hook (OnRegistZylFileType), in which the class
// tells, with RegistFileType, which document class and view class make up its documents and which file
// extension they have.  The object then makes, finds, opens and removes the documents, and owns them.
//
// Owner thread only (the host's user-interface thread).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win/cstring.h"
#include "win/runtime_class.h"

class CWnd;
class CZylDocument;

class CZylRegistZylFileType : public CObject {
  DECLARE_DYNCREATE(CZylRegistZylFileType)

 public:
  CZylRegistZylFileType();
  ~CZylRegistZylFileType() override;
  CZylRegistZylFileType(const CZylRegistZylFileType&) = delete;
  CZylRegistZylFileType& operator=(const CZylRegistZylFileType&) = delete;

  // The registration hook: a module's file type calls RegistFileType here.  The answer is the module's (1).
  virtual int OnRegistZylFileType();

  // The documents of this type: objects of docClass (derived from CZylDocument), files ending in extension
  // (".kivq"), shown by viewClass (a dynamic-creatable CWnd class).  icons, view2Class and the numbers are the
  // host's and are kept.  FALSE for a null or wrong document class, an extension not starting with '.', or a
  // second registration.
  BOOL RegistFileType(CRuntimeClass* docClass, int id, int iconId, HICON* icons, LPCSTR extension, LPCSTR typeName,
                      LPCSTR description, CRuntimeClass* viewClass, CRuntimeClass* view2Class, DWORD flags, int n1,
                      int n2, LPCSTR text, int n3);
  BOOL IsRegistered() const { return m_pDocClass != nullptr; }
  const CString& GetExtension() const { return m_strExtension; }
  const CString& GetTypeName() const { return m_strTypeName; }
  CRuntimeClass* GetViewClass() const { return m_pViewClass; }
  // Whether path ends in this type's extension (compared without regard to case).
  BOOL IsFileOfType(LPCSTR path) const;
  // The folder the host keeps documents in: the user's document folder (a Windows path, "" before a user's
  // document is open).  Documents are named in it as "<folder>\<name><extension>".
  static LPCSTR GetDocumentPath();

  // The open document of a path (compared without regard to case), or null.
  CZylDocument* FindZylDocument(LPCSTR path) const;
  // A new document of path, open, with its view (shown with show): the document's saved-data file is path,
  // then OnCreate and OnNewZylDocument run.  Null when the path isn't of this type, a document of it is open
  // already, or the document or its view can't be made.
  CZylDocument* CreateZylDocument(LPCSTR path, int show = 1);
  // The view frame of a document of this type: made (OnNewZylDocument) when the document has none, and
  // shown with show.  The view, or null when the document isn't one of this type or its view can't be made.
  CWnd* CreateNewDocViewFrame(CZylDocument* document, int show = 1);
  // The open document of path, its view shown, or a new one that has read its file.  Null as above.
  CZylDocument* OpenZylDocument(LPCSTR path, int show = 1);
  // Closes a document of this type: a modified one (IsDocumentModify) is saved first (OnSaveZylDocument with
  // its path); then its view goes and the object is deleted.  FALSE when it isn't one, or when the save
  // failed: the document stays open and modified.
  BOOL CloseZylDocument(CZylDocument* document);
  // Closes every document, as the host does before the module unloads: a modified one is asked to save
  // once, and closes whatever the answer.
  void CloseAllZylDocuments();
  int GetDocumentCount() const { return static_cast<int>(m_documents.size()); }
  CZylDocument* GetDocument(int index) const;

 private:
  CRuntimeClass* m_pDocClass = nullptr;
  CRuntimeClass* m_pViewClass = nullptr;
  CRuntimeClass* m_pView2Class = nullptr;
  int m_nId = 0;
  int m_nIconId = 0;
  DWORD m_dwFlags = 0;
  CString m_strExtension;
  CString m_strTypeName;
  CString m_strDescription;
  std::vector<std::unique_ptr<CZylDocument>> m_documents;

  enum class Closing { SavedFirst, Regardless };
  BOOL CloseDocument(CZylDocument* document, Closing closing);
};
