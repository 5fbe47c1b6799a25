// A tab host: a view whose area holds archive windows, one shown at a time, chosen on a strip of tabs along
// the top of the archives area.
//
// Layout: the tool bars, then CalcArchivesViewsRect(rect) may take part of what is left (a header, say), then
// the tab strip (kZylArchivesTabHeight) along the top of rect and the active archive window below it.  A
// left click on a tab makes its archive the active one (OnActiveArchivesWnd); a right click on the strip
// calls OnArchivesFrameRButtonUp with code kZylArchivesTabFrame.  Each archive has a label (SetArchivesLabel
// describes a label: its icon, short text and description), shown at the right end of the strip for the
// active archive.  The view's title (SetArchivesViewTitle) stands there when the active archive has no label.
// Styles (SetArchivesViewStyle) take the strip away or draw it flat.
//
// The view makes and owns the archive windows.  Owner thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zylfc/ZylView.h"

constexpr int kZylArchivesTabHeight = 22;
// OnArchivesFrameRButtonUp's code for the tab strip.
constexpr int kZylArchivesTabFrame = 10;

// Styles of a tab host.
// No tab strip: the active archive fills the archives area; another becomes active only through
// ShowArchivesWnd, and no right click reaches OnArchivesFrameRButtonUp.
constexpr DWORD kZylArchivesNoTabs = 0x00001;
// Tabs with a plain one-line frame instead of raised edges.
constexpr DWORD kZylArchivesFlat = 0x40000;

class CZylArchivesView : public CZylView {
  DECLARE_DYNCREATE(CZylArchivesView)

 public:
  CZylArchivesView();
  ~CZylArchivesView() override;

  // An archive window of runtimeClass (a dynamic-creatable CWnd class; null: a plain CZylView), a hidden
  // child of the view with the child id id, its tab titled title, under label.  The first archive becomes the
  // active one.  iconId and flag are the host's and are kept.  Null, with nothing added, for an id in use or a
  // class that can't be made.
  CWnd* AddArchivesWnd(LPCSTR title, LPCSTR label, int iconId, int id, CRuntimeClass* runtimeClass, int flag);
  // Removes an archive and destroys its window; another becomes active.  FALSE when there is none.
  BOOL DelArchivesWnd(int id);
  // A label's icon, short text and description (a label named again is replaced).
  void SetArchivesLabel(LPCSTR label, int iconId, LPCSTR shortText, LPCSTR description);
  // Shows the archive of an id or window on the strip; activate: non-zero also makes it the active one.
  // FALSE for one the view doesn't hold.
  BOOL ShowArchivesWnd(int id, int activate = 0, int n2 = 0);
  BOOL ShowArchivesWnd(CWnd* wnd, int activate = 0, int n2 = 0);
  // Takes the styles remove away and adds add (kZylArchives*), then lays the view out again.
  void SetArchivesViewStyle(DWORD remove, DWORD add);
  DWORD GetArchivesViewStyle() const { return m_dwArchivesStyle; }
  // The active archive window (null when there is none).
  CWnd* GetActiveArchivesWnd() const;
  int GetArchivesWndsCount() const { return static_cast<int>(m_archives.size()); }
  CWnd* GetArchivesWnd(int id) const;
  // The tab of the archive of an id, in client coordinates; FALSE when there is none.
  BOOL GetArchivesTabRect(int id, LPRECT rect) const;
  void SetArchivesWndText(int id, LPCSTR title);
  // A walk over the archives in tab order: GetFirstArchivesWndPosition gives the first position (null when
  // there is none); GetNextArchivesWnd gives the window at pos, its id in *id when id isn't null, and moves
  // pos on (null after the last).  Null for a null pos, or one past the archives there are now.
  POSITION GetFirstArchivesWndPosition() const;
  CWnd* GetNextArchivesWnd(POSITION& pos, int* id = nullptr) const;
  // The tab title of an archive window; "" for a window the view doesn't hold.
  CString GetArchivesWndName(const CWnd* wnd) const;
  // The view's title: its window text (CZylView::SetZylViewTitle), drawn at the right end of the strip.
  void SetArchivesViewTitle(LPCSTR title);

 protected:
  // The archives area: a derived view may take part of rect (client coordinates) for itself.
  virtual void CalcArchivesViewsRect(RECT& rect);
  // The archive window that became the active one.
  virtual void OnActiveArchivesWnd(CWnd* wnd);
  // A right click on a frame of the host: code kZylArchivesTabFrame for the tab strip, point in screen
  // coordinates, the archive under it (title and index, "" and -1 for none).
  virtual void OnArchivesFrameRButtonUp(int code, CPoint point, LPCSTR title, int index);

  void OnDraw(CDC* pDC) override;
  void LayoutZylView(const CRect& rect) override;

  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  struct Archive;
  struct Label;

  int IndexOf(int id) const;
  int IndexOf(const CWnd* wnd) const;
  int TabAt(CPoint point) const;
  void Activate(int index);
  CRect TabRect(int index) const;
  void DrawTabStrip(CDC& dc);
  void DrawStripText(CDC& dc, const CString& text);

  std::vector<std::unique_ptr<Archive>> m_archives;
  std::vector<Label> m_labels;
  CString m_strViewTitle;
  int m_nActive = -1;
  DWORD m_dwArchivesStyle = 0;
  CRect m_rcTabs;
};
