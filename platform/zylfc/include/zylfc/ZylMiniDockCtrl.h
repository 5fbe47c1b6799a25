// The mini dock of a view: the CZylWnd windows made in it (CZylWnd::Create) share the view's client area
// (what its tool bars leave), split by DockZylWnd.
//
// The first window made fills the area.  DockZylWnd(wnd, against, side, ratio) splits the cell of `against`:
// wnd takes `ratio` of it along side (kZylSideLeft, Top, Right, Bottom: 1..4), or the length it asks for
// (CZylWnd::OnSetZylWndDockSize) up to the whole cell, `against` the rest, with a splitter of
// kZylSplitterSize pixels between them.  A cell whose windows are all hidden gives its place to
// the other side of the split.  A window made but not docked stays where it was made.
//
// Window templates and dock modes: a view registers the window classes it shows as templates, each with a
// window type (AddZylWndTemplate), and the arrangements of windows as dock modes (AddZylWndDockMode: the
// records below, copied in).  SetZylWndDockMode(mode) destroys the windows of the mode shown before and makes
// the mode's: its main window, of the template whose window type is the mode number, filling the area, then
// the windows of its groups, each docked against the main window at its side with its proportion (or the
// length it asks for).  The windows are locked (no caption strip) and shown; the dock owns them.  After every
// such (re)creation it calls OnDynZylWndCreateAfter, and the mode's windows can be walked with
// GetFirstZylMiniDockPosition / GetNextZylMiniDock.
//
// Owner thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "win/geometry.h"
#include "win/runtime_class.h"
#include "win/types.h"

class CWnd;
class CZylWnd;

constexpr int kZylSplitterSize = 4;

// The placement of one window of a dock mode's group (60 bytes, no pointers).
struct ZylVIEW_WNDDEFINE {
  int nReserved0;      // +0, 0
  int nWndType;        // +4, the window type of the template to make
  int nMode;           // +8, the mode it belongs to
  int nLink;           // +12, -1
  int nFlags;          // +16, 1
  BYTE byOption;       // +20, 0
  BYTE bySide;         // +21, the side of the main window it docks at (kZylSideLeft .. kZylSideBottom)
  BYTE byShow;         // +22, 1
  BYTE byReserved[5];  // +23
  float fProportion;   // +28, its share of the main window's cell, in (0, 1)
  float fProportion2;  // +32, the same
  int nMargin[2];      // +36, 8 and 8
  int nSize[2];        // +44, 200 and 300
  int nReserved[2];    // +52
};
static_assert(sizeof(ZylVIEW_WNDDEFINE) == 60);
static_assert(offsetof(ZylVIEW_WNDDEFINE, bySide) == 21 && offsetof(ZylVIEW_WNDDEFINE, fProportion) == 28);

// A group of a dock mode: its windows (nWndCount placements at pWnds).  Offsets as the host's 32-bit record up
// to the pointer, which is this process's own.
struct ZylVIEW_GROUPDEFINE {
  int nWndCount;       // +0
  int nReserved4;      // +4, 0
  int nReserved8;      // +8, 1
  int nStyle;          // +12, 73
  int nKind;           // +16, 4
  char szName[72];     // +20
  ZylVIEW_WNDDEFINE* pWnds;
};
static_assert(offsetof(ZylVIEW_GROUPDEFINE, szName) == 20 && offsetof(ZylVIEW_GROUPDEFINE, pWnds) >= 92);

// A dock mode: its number (the window type of its main window), name and groups (nGroupCount at pGroups).
struct ZylVIEW_MODEDEFINE {
  int nMode;           // +0
  char szName[64];     // +4
  int nMode2;          // +68, the number again
  int nReserved;       // +72, 0
  int nGroupCount;     // +76
  ZylVIEW_GROUPDEFINE* pGroups;
};
static_assert(offsetof(ZylVIEW_MODEDEFINE, nGroupCount) == 76 && offsetof(ZylVIEW_MODEDEFINE, pGroups) >= 80);

// A window of the mode shown: its window type, its template's class, and the window (null when it could not
// be made).
struct ZylMINIDOCK_WND {
  int nWndType;
  CRuntimeClass* pRuntimeClass;
  CZylWnd* pWnd;
};

class CZylMiniDockCtrl {
 public:
  // host: the window the mini dock's windows are children of.
  explicit CZylMiniDockCtrl(CWnd* host);
  virtual ~CZylMiniDockCtrl();
  CZylMiniDockCtrl(const CZylMiniDockCtrl&) = delete;
  CZylMiniDockCtrl& operator=(const CZylMiniDockCtrl&) = delete;

  // Docks wnd at side of against with the share ratio (0 < ratio < 1); a window docked before moves.  n1,
  // n2 are the host's and are kept.  FALSE, with the layout unchanged, for windows not of this dock, the
  // same window twice, a side outside 1..4 or a ratio outside (0, 1).
  BOOL DockZylWnd(CZylWnd* wnd, CZylWnd* against, int side, double ratio, int n1, int n2);
  // Brings back the layout the user left; the mini dock keeps no layout across sessions yet, so this lays
  // the windows out as docked.
  void RestoreModelessMiniDockStatus();
  // Lays the windows out again (reason: the host's).
  void Reflash(int reason);
  CWnd* GetMiniDockHost() const { return m_pMiniDockHost; }

  // For CZylWnd: a window made in this dock, and one going away.
  void AddZylWnd(CZylWnd* wnd);
  void RemoveZylWnd(CZylWnd* wnd);

  // ---- Templates and dock modes ------------------------------------------------------------------------

  // A template: windows of wndType are made from runtimeClass (dynamic-creatable, derived from CZylWnd), with
  // a view of viewClass inside when it is given, captioned name.  number, n1, text and docClass are the
  // host's and not used.  The first template of a window type serves it; names and numbers may repeat.  FALSE for
  // a class that is not a creatable CZylWnd, or a viewClass that is not a creatable window.
  BOOL AddZylWndTemplate(int number, LPCSTR name, CRuntimeClass* runtimeClass, int wndType, int n1, LPCSTR text,
                         CRuntimeClass* docClass, CRuntimeClass* viewClass);
  // A dock mode, copied with its groups and placements (the caller keeps its records).  reserved is the
  // host's and not used.  A mode number registered again replaces the mode.  FALSE, with nothing kept, for a
  // null record, a group or window count below 0 (or above 0 with a null array), a side outside 1..4 or a
  // proportion outside (0, 1).
  BOOL AddZylWndDockMode(const ZylVIEW_MODEDEFINE* mode, void* reserved);
  // Shows the mode: its windows are made again (see above) and OnDynZylWndCreateAfter is called.  FALSE, with
  // the windows shown before left as they are, when the host has no window, the mode isn't registered, or
  // its main window can't be made.
  BOOL SetZylWndDockMode(int mode);
  // The mode shown, 0 before any.
  int GetZylWndDockMode() const { return m_nDockMode; }
  // A walk over the windows of the mode shown, its main window first: the first position (null when there
  // is none), then each entry in turn (pos moves on, null after the last).  An entry lives until the mode is
  // shown again.  Null for a null pos.
  POSITION GetFirstZylMiniDockPosition() const;
  const ZylMINIDOCK_WND* GetNextZylMiniDock(POSITION& pos) const;
  // Called after every (re)creation of the mode's windows.
  virtual void OnDynZylWndCreateAfter() {}

  // Hands a processor code to the OnZylProcessor of every window of this dock, in the order they were made
  // (a window destroyed by an earlier one's handling is skipped).  The host view does it for WM_USER+1.
  void SendProcessorToZylWnds(UINT code, LPARAM param);

 protected:
  // Places the docked windows in rect.
  void RecalcMiniDockLayout(const CRect& rect);

 private:
  struct Cell;
  struct Template {
    std::string name;
    CRuntimeClass* runtimeClass;
    int wndType;
    CRuntimeClass* viewClass;
  };
  struct DockMode {
    ZylVIEW_MODEDEFINE mode;
    std::vector<ZylVIEW_GROUPDEFINE> groups;
    std::vector<std::vector<ZylVIEW_WNDDEFINE>> windows;  // by group
  };
  struct ModeWnd {
    ZylMINIDOCK_WND entry;
    std::unique_ptr<CZylWnd> owned;
  };

  const Template* TemplateOf(int wndType) const;
  std::unique_ptr<CZylWnd> MakeModeWnd(const Template& from, int index);
  void ClearModeWnds();

  CWnd* m_pMiniDockHost;
  std::vector<CZylWnd*> m_windows;  // in the order they were made
  std::unique_ptr<Cell> m_root;     // the docked windows
  std::vector<Template> m_templates;
  std::vector<DockMode> m_modes;
  std::vector<ModeWnd> m_modeWnds;                // of the mode shown, main window first
  // Windows of the modes before, deleted at the next change made while no modal loop runs.
  std::vector<std::unique_ptr<CZylWnd>> m_retired;
  int m_nDockMode = 0;
};

namespace zylfc {
// The two parts of rect when a window docks at side with ratio: first the docked window's, then the rest.
std::pair<CRect, CRect> SplitDockRect(const CRect& rect, int side, double ratio);
// The same with the docked window's length in pixels (cut to rect's).
std::pair<CRect, CRect> SplitDockRectAt(const CRect& rect, int side, int dockedLength);
}  // namespace zylfc
