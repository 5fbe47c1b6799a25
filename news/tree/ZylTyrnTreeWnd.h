// The category tree, the left window of the news view.  Message kMsgBuildTree (sent by the base view when it
// is made) builds it: the category file's address is asked of the server ("Service!QueryList", Service/Type
// "指定资讯"; the first Services/Service's "Reserved"), else the setting's default is kept; the file is
// downloaded into "<users' data>\<user folder>\ChatSet\Tyrn_NEWS.ini" and its categories are shown under the
// root "Tyrn", the first one selected (which loads its list).  Choosing a category downloads its news index
// (base address + DIR + FILE) into the same folder under FILE and hands it to the article list; a category
// without one, or whose FILE is no plain name, or whose download fails, empties the list and shows the
// module's page "VIEW.HTM".  Item data: -1 for the root, the category's index for a category.
//
// The downloads run on workers of the resource object (CNewsmereResource::StartDownload): the tree shows when
// the category file arrives, the list when the index does; choosing another category stops the index download
// under way, whose index is then not shown.
//
// Owner thread: the host's user-interface thread; the server request blocks it for at most its time-out, the
// downloads never.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/NewsmereResource.h"
#include "tree/CategoryFile.h"
#include "win/cstring.h"
#include "win/imagelist.h"
#include "win/treeview.h"
#include "zylfc/ZylWnd.h"

class CZylTyrnBaseView;

class CZylTyrnTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CZylTyrnTreeCtrl)

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnClickNotify(NMHDR* pNMHDR, LRESULT* pResult);
  void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  void SelectItemAt(CPoint point);
};

class CZylTyrnTreeWnd : public CZylWnd {
  DECLARE_DYNCREATE(CZylTyrnTreeWnd)

 public:
  static constexpr UINT kTreeId = 1;
  static constexpr char kServiceType[] = "指定资讯";
  static constexpr char kNoServiceNotice[] = "不能得到指定资讯的信息";
  static constexpr char kDownloadFailedNotice[] = "分类文件下载失败！重新下载或致电网站管理员。";
  static constexpr int kRootData = -1;
  // The window's own message by which a download says it ended (wParam: the download's number).
  static constexpr UINT kMsgDownloadEnded = WM_APP + 0x3524;

  CZylTyrnTreeWnd();
  ~CZylTyrnTreeWnd() override;

  // Starts downloading category index's news index, which loads the list when it arrives, or shows the
  // empty-category page.
  void OnSelectCategory(int index);
  // At log-off: stops the downloads (their outcomes are not shown), empties the tree and the list and shows the
  // empty-category page.
  void ForgetCategories();
  // Whether the category file or an index is being downloaded.
  bool IsDownloading() const { return m_categoryDownload.number != 0 || m_indexDownload.number != 0; }
  // How the last download that arrived ended.
  const CNewsmereResource::DownloadOutcome& LastDownload() const { return m_lastDownload; }

  CZylTyrnTreeCtrl& GetTreeCtrl() { return m_wndTree; }
  const std::vector<newsmere::TyrnCategory>& Categories() const { return m_categories; }
  const CString& CategoryFileAddress() const { return m_strCategoryAddress; }
  // "<users' data>\<user folder>\ChatSet\".
  static CString LocalFolder();

 protected:
  // The host's frame colour behind the tree.
  void OnDraw(CDC* pDC) override;
  LRESULT OnBuildTree(WPARAM wParam, LPARAM lParam);
  LRESULT OnDownloadEnded(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT nType, int cx, int cy);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  void CreateTreeControl();
  // The server's category-file address into m_strCategoryAddress, when it names one.
  void AskCategoryAddress();
  // A download under way: its local file, and the address its file's addresses are relative to (the category
  // file's own, or a category's base address).
  struct PendingDownload {
    std::uint64_t number = 0;  // 0: none
    CString localFile;
    CString baseAddress;
  };
  PendingDownload StartDownload(const CString& address, const CString& localFile, std::int64_t maxBytes,
                                const CString& baseAddress);
  void CategoryFileArrived(const CNewsmereResource::DownloadOutcome& outcome, const PendingDownload& download);
  void IndexArrived(const CNewsmereResource::DownloadOutcome& outcome, const PendingDownload& download);
  void ShowEmptyCategory();
  void StopDownloads();
  void ShowCategories();
  void FitTree();
  CZylTyrnBaseView* BaseView() const;

  CZylTyrnTreeCtrl m_wndTree;
  std::unique_ptr<CImageList> m_pImages;
  std::vector<newsmere::TyrnCategory> m_categories;
  CString m_strCategoryAddress;
  PendingDownload m_categoryDownload;
  PendingDownload m_indexDownload;
  CNewsmereResource::DownloadOutcome m_lastDownload;
};
