/*
 * Runs the file area dialog, whose two list controls are also its data: no separate copy of the
 * file names is kept. OnInitDialog fills the file list by a server request and the check list from
 * a stored file, both located by the route and category given to SetFileArea, which must be called
 * before the dialog opens. Uploads and deletions reach the server at once and then adjust the row
 * shown. Changes to the check list stay in its control, marked by m_bModified, until OnOK writes
 * the whole list back.
 */
#include "files/WmFileManageDlg.h"

#include <memory>
#include <vector>

#include "core/ContextPoint.h"
#include "core/WorkroomRequest.h"
#include "files/CheckList.h"
#include "win/ddx.h"
#include "win/filedialog.h"
#include "win/msgbox.h"
#include "zylfc/ZylDataChannelCtrl.h"

// Download and upload have two command ids each, a dialog control's and a menu item's, leading to
// the same handler. The other commands come from the row menus alone.
BEGIN_MESSAGE_MAP(CWmFileManageDlg, CZylDialog)
ON_COMMAND(CWmFileManageDlg::kDownloadId, &CWmFileManageDlg::OnDownload)
ON_COMMAND(CWmFileManageDlg::kMenuDownload, &CWmFileManageDlg::OnDownload)
ON_COMMAND(CWmFileManageDlg::kUploadId, &CWmFileManageDlg::OnUpload)
ON_COMMAND(CWmFileManageDlg::kMenuUpload, &CWmFileManageDlg::OnUpload)
ON_COMMAND(CWmFileManageDlg::kMenuDelete, &CWmFileManageDlg::OnDelete)
ON_COMMAND(CWmFileManageDlg::kMenuAddToCheckList, &CWmFileManageDlg::OnAddToCheckList)
ON_COMMAND(CWmFileManageDlg::kMenuRemoveFromCheckList, &CWmFileManageDlg::OnRemoveFromCheckList)
ON_NOTIFY(NM_RCLICK, CWmFileManageDlg::kFileListId, &CWmFileManageDlg::OnFileListRightClick)
ON_NOTIFY(NM_RCLICK, CWmFileManageDlg::kCheckListId, &CWmFileManageDlg::OnCheckListRightClick)
END_MESSAGE_MAP()

namespace {

using namespace atelion;

constexpr char kFileQueryFailed[] = "查询文件列表失败：\n%s";
constexpr char kFileDeleteFailed[] = "删除文件失败：\n%s";
constexpr char kDownloadFailed[] = "下载文件“%s”失败！";
constexpr char kUploadFailed[] = "上载文件“%s”失败！";
constexpr char kFileDeleteQuestion[] = "确认删除文件“%s”吗？";
constexpr char kFileSaveFailed[] = "保存需更新列表设置文件失败！";
constexpr char kFileKind[] = "设置文件";

void Warn(LPCSTR format, const CString& text) { ShowMessage(format, text, kPromptCaption, MB_OK | MB_ICONWARNING); }

// "%Y-%m-%d %H:%M:%S" of a packed local date and time.
CString StampText(int date, int time) {
  CString text;
  text.Format("%04d-%02d-%02d %02d:%02d:%02d", date / 10000, date / 100 % 100, date % 100, time / 10000,
              time / 100 % 100, time % 100);
  return text;
}

}  // namespace

CWmFileManageDlg::CWmFileManageDlg(CWnd* parent) : CZylDialog(kTemplateId, parent) {}

// Sets m_bGiven, without which OnInitDialog leaves both lists empty and asks the server nothing.
void CWmFileManageDlg::SetFileArea(const CString& route, const CString& infoSortId) {
  m_strRoute = route;
  m_strInfoSortID = infoSortId;
  m_bGiven = true;
}

void CWmFileManageDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kFileListId, m_FileList);
  DDX_Control(pDX, kCheckListId, m_CheckList);
}

// Route "R", category "12" and name "a.txt" give "qor:R\12\a.txt". The "qor:" prefix is what tells
// a server file from a local path in the channel's file calls.
CString CWmFileManageDlg::ServerPath(const CString& name) const {
  CString path;
  path.Format("qor:%s\\%s\\%s", m_strRoute.GetString(), m_strInfoSortID.GetString(), name.GetString());
  return path;
}

BOOL CWmFileManageDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  // Inserted in the order of FileColumn, whose values are used as column indexes everywhere else.
  // The file id column has width 0: it is filled but not seen.
  m_FileList.InsertColumn(kColumnName, "文件名", LVCFMT_LEFT, 150);
  m_FileList.InsertColumn(kColumnSize, "大小", LVCFMT_LEFT, 80);
  m_FileList.InsertColumn(kColumnTime, "日期时间", LVCFMT_LEFT, 120);
  m_FileList.InsertColumn(kColumnFileId, "文件ID", LVCFMT_LEFT, 0);
  m_CheckList.InsertColumn(0, "文件名", LVCFMT_LEFT, 300);
  // The check list is read only after the file query succeeded, so a failed query shows one
  // message and no second attempt at the server.
  if (m_bGiven && LoadFiles()) LoadCheckList();
  return result;
}

// Appends to the list without emptying it, so a second call would double the rows. An answer
// without files is a success with no rows; false means the request failed and the user has been
// told.
bool CWmFileManageDlg::LoadFiles() {
  WaitCursor wait;
  WorkroomRequest request("QryFileList");
  request.Body().AddMultiLevelNode("InfoSort/InfoSortID", m_strInfoSortID);
  if (!request.Send(m_strRoute)) {
    ShowMessage(kFileQueryFailed, ReasonOrUnknown(request.Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    return false;
  }
  CNodeList files;
  if (CQorNode* answer = request.Answer()) answer->SelectNodes("Files/File", &files);
  for (POSITION position = files.GetHeadPosition(); position;) {
    const CQorNode& file = *files.GetNext(position);
    const int row = m_FileList.InsertItem(m_FileList.GetItemCount(), file.GetValue("FileName"));
    m_FileList.SetItemText(row, kColumnSize, file.GetValue("Size"));
    m_FileList.SetItemText(row, kColumnTime, file.GetValue("ModifyTime"));
    m_FileList.SetItemText(row, kColumnFileId, file.GetValue("FileID"));
  }
  return true;
}

void CWmFileManageDlg::LoadCheckList() {
  int length = 0;
  // The returned buffer is owned here and released with delete[]. A null result means no list
  // could be read, and the check list then stays empty without a message.
  const std::unique_ptr<char[]> stored(
      CZylDataChannelCtrl::read_ZfcFile(ServerPath(kCheckListFileName), -1, &length, nullptr, nullptr, 0, 1));
  if (!stored) return;
  for (const CString& name : ReadCheckList({stored.get(), static_cast<std::size_t>(length)}))
    m_CheckList.InsertItem(m_CheckList.GetItemCount(), name);
}

// Shows nothing when the click is beside the rows, so an empty file list offers upload only
// through kUploadId. The dialog is the menu's owner, which brings the chosen command to its
// message map. addItems is a plain function pointer, so the lambdas passed can't capture anything.
void CWmFileManageDlg::ShowRowMenu(CListCtrl& list, void (*addItems)(CMenu& menu)) {
  const CPoint screen = MessageScreenPoint();
  if (ListRowAt(list, screen) < 0) return;
  CMenu menu;
  menu.CreatePopupMenu();
  addItems(menu);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CWmFileManageDlg::OnFileListRightClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  ShowRowMenu(m_FileList, [](CMenu& menu) {
    menu.AppendMenu(MF_STRING, kMenuUpload, "上载(&U)");
    menu.AppendMenu(MF_SEPARATOR, 0, "");
    menu.AppendMenu(MF_STRING, kMenuDownload, "下载(&D)");
    menu.AppendMenu(MF_STRING, kMenuDelete, "删除(&R)");
    menu.AppendMenu(MF_SEPARATOR, 0, "");
    menu.AppendMenu(MF_STRING, kMenuAddToCheckList, "添加至需更新列表(&A)");
  });
}

void CWmFileManageDlg::OnCheckListRightClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  ShowRowMenu(m_CheckList, [](CMenu& menu) { menu.AppendMenu(MF_STRING, kMenuRemoveFromCheckList, "移除(&R)"); });
}

// Works on the selection mark, a single row, even when several are selected. The save dialog is
// offered only the last part of the server name, while ServerPath gets the name unchanged.
void CWmFileManageDlg::OnDownload() {
  const int row = m_FileList.GetSelectionMark();
  if (row < 0) return;
  const CString name = m_FileList.GetItemText(row, kColumnName);
  CFileDialog dialog(FALSE, nullptr, DownloadFileName(name), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  if (!CZylDataChannelCtrl::saveas_ZfcFile(ServerPath(name), dialog.GetPathName(), 1)) Warn(kDownloadFailed, name);
}

void CWmFileManageDlg::OnUpload() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  const CString local = dialog.GetPathName();
  const CString name = dialog.GetFileName();
  int length = 0, date = 0, time = 0;
  // getinfo_ZfcFile runs first: if the local file can't be examined, nothing is sent. Its size and
  // time fill the row afterwards, so the list needs no new query.
  if (!CZylDataChannelCtrl::getinfo_ZfcFile(local, &length, &date, &time) ||
      !CZylDataChannelCtrl::saveas_ZfcFile(local, ServerPath(name), 1)) {
    Warn(kUploadFailed, local);
    return;
  }
  int row = 0;
  // Finds the row the upload replaced, ignoring case; uploading "A.TXT" over "a.txt" updates that
  // row and keeps its shown name. When the loop runs to the end, row equals the item count and a
  // new row goes there, with its file id column left empty.
  while (row < m_FileList.GetItemCount() && m_FileList.GetItemText(row, kColumnName).CompareNoCase(name) != 0)
    ++row;
  if (row == m_FileList.GetItemCount()) row = m_FileList.InsertItem(row, name);
  m_FileList.SetItemText(row, kColumnSize, FileSizeText(length));
  m_FileList.SetItemText(row, kColumnTime, StampText(date, time));
}

// The server is told the name and category, not the file id. The row goes only after the request
// succeeded, so a refused deletion leaves it visible. The check list is left alone, even if it
// holds the name.
void CWmFileManageDlg::OnDelete() {
  const int row = m_FileList.GetSelectionMark();
  if (row < 0) return;
  const CString name = m_FileList.GetItemText(row, kColumnName);
  if (ShowMessage(kFileDeleteQuestion, name, kConfirmCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  WaitCursor wait;
  WorkroomRequest request("DelFile");
  request.Body().AddMultiLevelNode("File/FileName", name);
  request.Body().AddMultiLevelNode("InfoSort/InfoSortID", m_strInfoSortID);
  if (!request.Send(m_strRoute)) {
    ShowMessage(kFileDeleteFailed, ReasonOrUnknown(request.Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  m_FileList.DeleteItem(row);
}

void CWmFileManageDlg::OnAddToCheckList() {
  if (m_FileList.GetSelectedCount() == 0) return;
  // Unlike download and delete, this takes all selected rows. Each name is compared with the check
  // list as it has grown so far, so equal names within the selection are added once. The
  // comparison respects case.
  for (int row = 0; row < m_FileList.GetItemCount(); ++row) {
    if (!(m_FileList.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    const CString name = m_FileList.GetItemText(row, kColumnName);
    bool listed = false;
    for (int item = 0; item < m_CheckList.GetItemCount() && !listed; ++item)
      listed = m_CheckList.GetItemText(item, 0) == name;
    if (!listed) m_CheckList.InsertItem(m_CheckList.GetItemCount(), name);
  }
  // Set even when every selected name was already listed; OK then writes the same list again.
  m_bModified = true;
}

void CWmFileManageDlg::OnRemoveFromCheckList() {
  const int row = m_CheckList.GetSelectionMark();
  if (row < 0) return;
  m_CheckList.DeleteItem(row);
  m_bModified = true;
}

void CWmFileManageDlg::OnOK() {
  if (m_bModified) {
    std::vector<CString> names;
    for (int row = 0; row < m_CheckList.GetItemCount(); ++row) names.push_back(m_CheckList.GetItemText(row, 0));
    const std::string bytes = CheckListFileBytes(names);
    // The length includes the closing zero byte that CheckListFileBytes appends.
    if (!CZylDataChannelCtrl::write_ZfcFile(ServerPath(kCheckListFileName), bytes.data(), 0,
                                            static_cast<int>(bytes.size()), -1, -1, kFileKind, 1)) {
      ShowMessage("%s", kFileSaveFailed, kPromptCaption, MB_OK | MB_ICONWARNING);
      // Returns without EndDialog: the dialog stays open with m_bModified still set, so another OK
      // tries the write again.
      return;
    }
  }
  EndDialog(IDOK);
}
