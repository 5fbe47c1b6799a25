// The publishing view's plain-text editor pane "编辑": the text view (CZylQorBrevTxtEditView) under the
// editor tool bar (bitmap kToolBarBitmap).
//
// Commands of the bar: kSendButton publishes the view's text through the publishing view that holds the
// pane; kCloseButton empties the text and hides that view; kDateButton runs the date dialog for the view's
// period and shows the chosen period on the button ("起止日期：<begin>至<end>", the full texts).
//
// Owner thread only.
#pragma once

#include "core/ResourceIds.h"
#include "win/cstring.h"
#include "zylfc/ZylWnd.h"

class CZylMiniDockCtrl;
class CZylQorBrevTxtEditView;
class CZylToolBar;

// The pictures of the editors under the module's instance: the strip kToolBarBitmap of the text editor's
// bar, whose first image the HTML editor's popup switch shows too.  Called when the module is attached.
void RegisterEditorResources(HINSTANCE module);

class CHTickerraTxtEditWnd : public CZylWnd {
  DECLARE_DYNCREATE(CHTickerraTxtEditWnd)

 public:
  static constexpr UINT kToolBarBitmap = tickerra::kToolBarEditor;
  static constexpr const char* kCaption = "编辑";
  static constexpr const char* kToolBarName = "走马灯编辑工具条";
  static constexpr UINT kSendButton = 42803;
  static constexpr UINT kCloseButton = 42937;
  static constexpr UINT kDateButton = 3493;
  // The bar's other buttons, kept hidden here.
  static constexpr UINT kHiddenButtons[] = {42935, 42936, 42845, 42899, 42904, 42905, 42959};
  // Shared with the HTML editor's bars: the language group of the module's texts (tool bar texts, the quick
  // replies' defaults), the date button's text and tip, and the bars' images.
  static constexpr int kLanguageGroup = 3007;
  static constexpr const char* kDateText = "起止日期：默认今天";
  static constexpr const char* kDateTip = "设置公告信息的起止日期";
  static constexpr int kButtonImageSize = 16;
  static constexpr COLORREF kTransparentColour = RGB(255, 0, 255);

  // The pane in the publishing view's mini dock: captioned kCaption, with its view and tool bar.
  BOOL CreatePane(CZylMiniDockCtrl* miniDock, UINT id, const RECT& rect);

  CZylQorBrevTxtEditView* View() const;
  CZylToolBar* ToolBar() const { return m_pToolBar; }
  // Empties the view's text (the period stays).
  void ClearText();
  // At log-off: the text and the period the user chose go.
  void ClearForNextUser();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSendButton();
  void OnCloseButton();
  void OnDateButton();

  DECLARE_MESSAGE_MAP()

 private:
  CZylToolBar* m_pToolBar = nullptr;
};
