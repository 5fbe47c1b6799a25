// The start module's resource object, registered as "StartPage": the host creates one from this class and
// drives it (zylfc/ZylResource.h).  It puts the workbench's common tool bar, short-cut and tray entry up,
// starts the host's peer-to-peer service, tells the market-data module which download lists to fetch, adapts
// the tool bar to the edition, keeps the list of analysis-picture styles, and answers the codes other modules
// send to "StartPage" (ResourceData).
//
// Pointers travel through ResourceData's 32-bit result badly, so the codes that hand out an address (the
// window list, a style file) put it into *out and answer 1.  Code 0 cuts its texts to the caller's buffers
// (length bytes, and 64 for the markets), always with their NUL.  The other codes that use a caller's pointer
// or buffer, or the studio view, do nothing and answer 0 when it is null, too short or absent.
//
// Owner thread: the host's user-interface thread, ResourceData included.
#pragma once

#include <array>

#include "win/cstring.h"
#include "zylfc/ZylResource.h"

class CZylToolBar;

class CZylStartResource : public CZylResource {
  DECLARE_DYNCREATE(CZylStartResource)

 public:
  static constexpr char kResourceName[] = "StartPage";

  // Codes other modules send to "StartPage" (ResourceData).
  static constexpr int kCodeProduct = 0;  // buffer: the product text; wParam int*: vendor-chart flag; lParam: Markets
  static constexpr int kCodeAbout = 1;            // the about dialog, in the editions that have one
  static constexpr int kCodeActiveChart = 2;      // wParam, lParam DWORD*: the active chart view's two values
  static constexpr int kCodeChartPopup = 3;       // buffer: the screen point (two 32-bit values)
  static constexpr int kCodeNothing = 4;          // answers 0
  static constexpr int kCodeDisclaimer = 5;       // the disclaimer dialog
  static constexpr int kCodeWindowList = 10;      // *out: the window list (records in core/StudioRecords.h)
  static constexpr int kCodeStyleFileFirst = 0x200003;  // *out: the file of style code - kCodeStyleFileFirst
  static constexpr int kCodeStyleFileLast = 0x20000A;

  static constexpr LONG kProductAnswer = static_cast<LONG>(0x80000001u);  // code 0's answer (negative)
  static constexpr int kMarketsSize = 64;         // the lParam buffer of code 0, NUL included
  static constexpr int kChartPointSize = 8;       // the buffer of code 3
  static constexpr int kMaxStyles = 8;

  CZylStartResource();
  ~CZylStartResource() override;

  // The object the host made for "StartPage"; null when the start module's resource isn't registered.
  static CZylStartResource* Find();

  // The common tool bar 2003, its texts, the language key, the short-cut 1 and the tray.  Answers 1.
  int OnCreate() override;
  // The host's peer-to-peer service.  Answers 1.
  int OnInitResource() override;
  // The download lists the market-data module fetches (registered integers of "ZylVandData").  Answers 1.
  int OnOpenUserDocument() override;
  // The tool bar's edition variants.  Answers 1.
  int OnAfterOpenUserDocument() override;
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
  // The host's main frame is shown: nothing to do.
  void OnShowZylMainFrame() override {}
  // The workbench short-cut (id 1) was pressed: a hidden studio view comes up; a shown one goes, with a window
  // track from the short-cut to it.  Other ids do nothing.
  void OnShortCut(int id, RECT from) override;

  // Reads the analysis-picture styles from "<template folder>\template.ini" once: does nothing while styles
  // are loaded, and reads again on the next call while there are none.
  void LoadAnalysisStyles();
  int GetStyleCount() const { return m_nStyleCount; }
  // The name and full file path of style index (0 to GetStyleCount() - 1); "" for any other index.
  CString GetStyleName(int index) const;
  CString GetStyleFile(int index) const;

  // The common tool bar made by OnCreate; null before, or when the host's frame has no room for it.
  CZylToolBar* CommonToolBar() const { return m_pCommonToolBar; }

 private:
  LONG AnswerProduct(WPARAM wParam, LPARAM lParam, char* buffer, int length) const;
  LONG AnswerActiveChart(WPARAM wParam, LPARAM lParam) const;
  void ShowChartPopup(WPARAM wParam, LPARAM lParam, const char* buffer, int length) const;
  LONG AnswerWindowList(char** out) const;
  LONG AnswerStyleFile(int index, char** out);

  std::array<CString, kMaxStyles> m_strStyleName;  // compacted from index 0
  std::array<CString, kMaxStyles> m_strStyleFile;  // full paths of the same styles
  int m_nStyleCount = 0;
  CZylToolBar* m_pCommonToolBar = nullptr;  // the host's frame owns it
};
