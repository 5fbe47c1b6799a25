// The folder tree of the mail frame's "功能" pane: the four system folders at the top level and, below
// "收件箱", the user's own folders, kept in the MailGroup table of the reading view's store.
//
// Folder codes.  Every tree item carries one as its data: postwick::kFolderInbox (-1) "收件箱", kFolderUnread
// (-2) "未读邮件", kFolderSent (-3) "已发送邮件", kFolderDrafts (-4) "草稿", and for a user folder the index of
// its entry in the folder table.  The table holds the folders in the order the store gave them (parents before
// their subfolders), then those made since; a deleted folder stays in it with an empty name and no item, so
// the indexes that items, the frame's folder menu and the list's scope menu hold stay valid.  A folder's
// chain (GROUP_PARENTID) is the five-digit ids from the top down: "00001" stands for the inbox, then come the
// ids of its parents and its own, so a folder right under the inbox has the chain "00001" + id (level 2).
//
// Choosing a folder with the mouse (a click, or the right click that opens the context menu) lists its first
// page; moving the selection with the keyboard lists nothing.  The context menu of the inbox and of the user
// folders creates, renames and deletes folders, the name asked for with CMailGroupInfoDlg.  The store is
// written first: the tree changes only with what the store took, and a failure is shown to the user.
//
// Messages: NM_RCLICK and TVN_SELCHANGED of the tree control (kTreeCtrlId) and the commands of its context
// menu (kNewFolderCommand, kRenameFolderCommand, kDeleteFolderCommand).
//
// Owner thread only (the host's user-interface thread).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "store/MailRecord.h"
#include "win/imagelist.h"
#include "win/treeview.h"
#include "zylfc/ZylWnd.h"

class CZylMailBaseWnd;
class CZylMailInfoView;
class MailDatabase;

class CZylMailTreeWnd : public CZylWnd {
  DECLARE_DYNCREATE(CZylMailTreeWnd)

 public:
  static constexpr UINT kTreeCtrlId = 3567;
  static constexpr UINT kNewFolderCommand = 3568;     // "新建文件夹"
  static constexpr UINT kRenameFolderCommand = 3569;  // "修改文件夹"
  static constexpr UINT kDeleteFolderCommand = 3570;  // "删除文件夹"
  // The system folders in their order in the tree; the folder of code c is kSystemFolders[-1 - c].
  static constexpr const char* kSystemFolders[] = {"收件箱", "未读邮件", "已发送邮件", "草稿"};
  // The chain that stands for the inbox at the head of every user folder's chain.
  static constexpr const char* kInboxChain = "00001";

  CZylMailTreeWnd();
  ~CZylMailTreeWnd() override;

  CTreeCtrl m_TreeCtrl;
  HTREEITEM m_hInboxItem = nullptr;  // "收件箱", the root of every user folder

  // The folder table: the user folders, deleted ones as entries with an empty name.
  const std::vector<MailGroupRecord>& Folders() const { return m_Folders; }
  // The tree item of the table entry; null for a deleted entry or an index outside the table.
  HTREEITEM FolderItem(int index) const;

  // Replaces the user folders of the tree and the table with those of the reading view's store (nothing
  // without the mail frame and its reading view).  The reading view calls it once its store is open.
  void BuildFolderTree();
  // Takes the user folders out of the tree and the table, the system folders staying (at log-off).
  void RemoveUserFolders();
  // Lists a folder (a folder code): the frame's current folder becomes the code, the mail list takes the
  // folder's columns (the recipients' for "已发送邮件") and search scope, and the reading view shows the
  // folder's first page.  A code that names no folder lists nothing and sets the scope to all local mail.
  // Nothing without the mail frame and its reading view.
  void ShowFolder(int code);
  // Selects the system folder or the first user folder of that name and lists it, also when it was selected
  // already; FALSE, with nothing changed, when there is none.
  BOOL SelectFolderByName(LPCSTR name);
  // Whether the item is the inbox or lies below it.
  bool IsUserFolderItem(HTREEITEM item) const;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnPaint();
  void OnSize(UINT nType, int cx, int cy);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  void OnDestroy();
  void OnTreeRClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnNewFolder();
  void OnRenameFolder();
  void OnDeleteFolder();

  DECLARE_MESSAGE_MAP()

 private:
  CZylMailBaseWnd* MailFrame() const;
  // The frame's reading view, or null while the frame or the view is missing.
  CZylMailInfoView* ReadingView() const;
  // The reading view's store, or null.
  MailDatabase* Store() const;

  void InsertSystemFolders();
  void PlaceTreeControl();

  // The system folder item of a code, or null.
  HTREEITEM SystemFolderItem(int code) const;
  // The index of the table entry a user folder item stands for; none for other items.
  std::optional<int> FolderIndexOf(HTREEITEM item) const;
  // The selected item when it is a user folder below the inbox (not the inbox itself); null otherwise.
  HTREEITEM SelectedUserFolder() const;
  // The item under the mouse cursor when the cursor is on its icon or label, made the selection (and its
  // folder listed) when it wasn't; null when there is none.
  HTREEITEM HitTestCursor();
  // Lists the folder of the item and names the reading view after it.
  void ShowFolderOfItem(HTREEITEM item);

  // Appends a folder to the table and inserts its item at the end under parent.
  void AddFolder(const MailGroupRecord& folder, HTREEITEM parent);
  // The item a stored folder goes under: its parent's, found by the chain; the inbox for the folders right
  // under it and for one whose parent is not in the tree.
  HTREEITEM ParentItemOf(const MailGroupRecord& folder) const;
  // The chain a new folder under the item starts with.
  CString ChainUnder(HTREEITEM item) const;
  // The table indexes of a folder and its subfolders still in the tree, parents first.
  std::vector<int> FolderAndSubfolders(int index) const;
  // Takes the folders out of the store and the tree, the deepest first, until the store fails; the GROUP_IDs
  // of the folders taken out are added to removedGroupIds.  True when every one was.
  bool RemoveFolders(MailDatabase& store, const std::vector<int>& indexes, std::vector<int>& removedGroupIds);

  std::unique_ptr<CImageList> m_pImageList;
  std::vector<MailGroupRecord> m_Folders;
  std::vector<HTREEITEM> m_FolderItems;  // the item of each table entry, null for a deleted one
};
