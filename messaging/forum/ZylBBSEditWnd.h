// The forum post window (window template 3002, the view class CZylBBSEditView) and its editor.
//
// The window is a compose pane (CZylWndSendMsg) with a title bar: the title edit (at most kMaxTitleLength
// characters) and the level combo box ("普通" or "加急"; its button stays hidden, so "普通" stays selected
// unless a caller changes it).  The send action checks the text, the title and the attached files and
// submits the post to the server as "AddInfo" (a new post, a reply to the info id) or "ModInfo" (modify
// flag set: the info id is edited), then uploads the post's pictures and attachments as files of the item
// and keeps local copies under "<messaging configuration folder>ZDep\<sort id>\<info id>\".
//
// Files whose paths are longer than kMaxPathLength characters are copied into a temporary folder first and
// the text points to the copies.  That folder is made (at the first long path) for one submission only,
// private to the user (mode 0700, a fresh name under kTempParentFolder); afterwards the copies it made are
// deleted and the folder goes when it is empty.
//
// Whoever opens window template 3002 sets the sort id, info id, reserved text, author id and modify flag;
// with an empty sort id a post is refused without a message.  Sort and info ids become folder names only
// when they are plain names.
//
// In every refusal the editor keeps the text and the title.
//
// User-interface thread only.  The server request waits for its answer; the sending flag keeps the send
// keys from starting a second send meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "conversation/TSHtmlEditCtrl.h"
#include "conversation/WndSendMsg.h"
#include "win/cstring.h"
#include "win/edit.h"

class CComboBox;
class CZylToolBar;

// The post window's editor: the checks and uploads of the files of a post.
//
// The post's files are taken from the editor's picture and attachment lists by TakePostFiles; the checks,
// the path shortening and the uploads work on that copy, which ShortenAttachmentPaths rewrites.
class CZylBBSEditView : public CTSHtmlEditCtrl {
  DECLARE_DYNCREATE(CZylBBSEditView)

 public:
  // Paths longer than this are copied into the temporary folder.
  static constexpr int kMaxPathLength = 128;
  // The largest total of the post's files (bytes) for a user without the own-user-listed flag.
  static constexpr std::uint64_t kMaxTotalFileBytes = 0x9FFFFF;
  // The shared parent of the per-submission temporary folders.
  static constexpr char kTempParentFolder[] = "C:\\QOR临时文件夹\\";

  // Copies the editor's picture and attachment lists as the post's files.
  void TakePostFiles();
  const std::vector<CString>& GetPostPictures() const { return m_postPictures; }
  const std::vector<CString>& GetPostAttachments() const { return m_postAttachments; }

  // 1 when the post's files together may go; 0 after the host notice.
  int CheckAttachmentSize();
  // Copies the files with too long paths into the temporary folder and points html and the post's files at
  // the copies.  1 when every long path was shortened; 0 after the host notice (file missing, or a name
  // still too long).
  int ShortenAttachmentPaths(CString& html);
  // Uploads the post's files as files of the item and keeps local copies; a file that could not be
  // uploaded is named in one host notice.
  void UploadAttachments(const CString& infoId, const CString& sortId);
  // Deletes the copies of this submission and the temporary folder when it is empty.
  void DeleteTempFolder();
  // The Windows path of this submission's temporary folder (ending in "\"), empty when none was made.
  const CString& GetTempFolder() const { return m_strTempFolder; }

 private:
  bool MakeTempFolder();
  // The copy of the file at path in the temporary folder; empty after the host notice.
  CString CopyIntoTempFolder(const CString& path, int& counter);
  bool ShortenPath(CString& entry, bool picture, CString& html, int& counter);

  std::vector<CString> m_postPictures;
  std::vector<CString> m_postAttachments;
  CString m_strTempFolder;
  std::vector<CString> m_tempCopies;
};

class CZylBBSEditWnd : public CZylWndSendMsg {
  DECLARE_DYNCREATE(CZylBBSEditWnd)

 public:
  // Posted to the window (wParam 1) after each successful post; answered with 0.
  static constexpr UINT kMsgPostSent = 0x3410;
  // Closes the window's host document when one is open.
  static constexpr UINT kMsgCloseDocument = 0x3440;
  // The title bar.
  static constexpr UINT kTitleBarId = 3097;
  static constexpr const char* kTitleBarName = "标题";
  static constexpr UINT kTitleButton = 42861;
  static constexpr UINT kLevelButton = 42865;
  static constexpr UINT kLevelComboId = 42904;
  static constexpr int kMaxTitleLength = 250;
  // Level combo entries.
  static constexpr int kLevelNormal = 0;
  static constexpr int kLevelUrgent = 1;
  // The send bar's style-file buttons (the forum view hides them).
  static constexpr UINT kStyleFileButton = 3493;
  static constexpr UINT kDefaultFormButton = 42904;
  static constexpr UINT kDeleteHomeButton = 42905;
  // HTML of this many characters or more is refused.
  static constexpr int kMaxHtmlLength = 0x40000;
  // The type text of a post sent by the send action.
  static constexpr const char* kPostType = "信息";

  CZylBBSEditWnd();
  ~CZylBBSEditWnd() override;

  // The send action (send button, send keys): the checks, then SubmitPost; on success the editor, the title
  // and the format are cleared and kMsgPostSent is posted.
  void OnSendMsg() override;
  // Submits the post ("ModInfo" when modify is set, else "AddInfo") and uploads its files.  False after the
  // host notice, or silently for an empty sort id.
  bool SubmitPost(int modify, CString html, const CString& sortId, const CString& infoId, const CString& reserved,
                  const CString& type, const CString& workroomId);
  CRuntimeClass* GetEditorClass() const override;

  // The title bar's controls; null before the window is made.
  CZylToolBar* GetTitleBar() const { return m_pTitleBar; }
  CEdit* GetTitleEdit() const { return m_pTitleEdit.get(); }
  CComboBox* GetLevelCombo() const { return m_pLevelCombo.get(); }
  CString GetTitle() const;
  void SetTitle(LPCSTR title);
  // The post editor, null before the window is made (or when the editor is of another class).
  CZylBBSEditView* GetPostEditor() const;

  int m_nModify = 0;
  int m_nSending = 0;
  CString m_strSortId;
  CString m_strInfoId;
  CString m_strReserved;
  CString m_strAuthorId;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  LRESULT OnPostSent(WPARAM wParam, LPARAM lParam);
  LRESULT OnCloseDocument(WPARAM wParam, LPARAM lParam);

  // The editor, the title and the format back to empty after a post or a close.
  void ClearPost();

  DECLARE_MESSAGE_MAP()

 private:
  bool CreateTitleBar();
  // The level the combo box stands for: "2" for "普通", "1" for "加急".
  CString LevelText() const;
  // The refusals of the send action before the post is submitted; false after the message.
  bool CheckBeforeSubmit(const CString& html, const CString& title);

  CZylToolBar* m_pTitleBar = nullptr;
  std::unique_ptr<CEdit> m_pTitleEdit;
  std::unique_ptr<CComboBox> m_pLevelCombo;
};
