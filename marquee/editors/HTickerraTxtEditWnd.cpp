/*
 * Builds the plain-text editing pane and carries out its send, close and period commands. The
 * create handler loads the tool bar and refuses the window when that fails. The commands look the
 * text view up by class each time and reach the publishing view through the window that encloses
 * the pane. The period's two texts live in the text view while the date button merely mirrors
 * them, so code that changes or empties them must set the button's text too.
 */
#include "editors/HTickerraTxtEditWnd.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "core/ModuleResources.h"
#include "editors/SetDateDlg.h"
#include "editors/ZylQorBrevTxtEditView.h"
#include "publish/SendRollMsgView.h"
#include "win/bitmap.h"
#include "zylfc/ZylToolBar.h"

namespace {

// The bar's buttons: the three it uses, then those it keeps hidden.
constexpr auto kToolBarButtons = [] {
  // The size follows kHiddenButtons: three used buttons and seven hidden ones make ten, the used
  // ones in places 0 to 2.
  std::array<UINT, 3 + std::size(CHTickerraTxtEditWnd::kHiddenButtons)> ids{
      CHTickerraTxtEditWnd::kSendButton, CHTickerraTxtEditWnd::kCloseButton, CHTickerraTxtEditWnd::kDateButton};
  std::copy(std::begin(CHTickerraTxtEditWnd::kHiddenButtons), std::end(CHTickerraTxtEditWnd::kHiddenButtons),
            ids.begin() + 3);
  return ids;
}();
constexpr const char* kSendText = "发送(CTRL+ENTER或者ALT+S)";
constexpr const char* kCloseText = "关闭编辑框";

}  // namespace

void RegisterEditorResources(HINSTANCE module) {
  // Ten buttons of 16 pixels give a strip 160 pixels wide; it grows by itself when a button is
  // added.
  const int width = CHTickerraTxtEditWnd::kButtonImageSize * static_cast<int>(std::size(kToolBarButtons));
  win::RegisterBitmapResource(
      module, CHTickerraTxtEditWnd::kToolBarBitmap,
      win::PlaceholderPicture(CHTickerraTxtEditWnd::kToolBarBitmap, width, CHTickerraTxtEditWnd::kButtonImageSize));
}

IMPLEMENT_DYNCREATE(CHTickerraTxtEditWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CHTickerraTxtEditWnd, CZylWnd)
ON_WM_CREATE()
ON_COMMAND(CHTickerraTxtEditWnd::kSendButton, &CHTickerraTxtEditWnd::OnSendButton)
ON_COMMAND(CHTickerraTxtEditWnd::kCloseButton, &CHTickerraTxtEditWnd::OnCloseButton)
ON_COMMAND(CHTickerraTxtEditWnd::kDateButton, &CHTickerraTxtEditWnd::OnDateButton)
END_MESSAGE_MAP()

BOOL CHTickerraTxtEditWnd::CreatePane(CZylMiniDockCtrl* miniDock, UINT id, const RECT& rect) {
  return Create(kCaption, 0, rect, 0, id, miniDock, 1, RUNTIME_CLASS(CZylQorBrevTxtEditView));
}

int CHTickerraTxtEditWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Answering -1 to WM_CREATE makes Windows destroy the window, so Create fails in the caller.
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  {
    // The braces end the scope as soon as the bar is loaded; the settings below run outside it.
    tickerra::ModuleResourceScope resources;
    m_pToolBar = LoadToolBar(kToolBarBitmap, kTransparentColour, kToolBarButtons.data(),
                             static_cast<int>(std::size(kToolBarButtons)), kButtonImageSize, kButtonImageSize,
                             kToolBarName, nullptr, this);
  }
  if (!m_pToolBar) return -1;
  m_pToolBar->RegisterLanguageKeyID(kLanguageGroup, kToolBarBitmap);
  m_pToolBar->EnableShowTextInfo(kZylToolTextRight);
  m_pToolBar->SetButtonText(kSendButton, kSendText, "", kSendText, 0);
  m_pToolBar->SetButtonText(kCloseButton, kCloseText, "", kCloseText, 0);
  m_pToolBar->SetButtonStyle(kSendButton, kZylButtonTextOnly, 0);
  m_pToolBar->SetButtonStyle(kCloseButton, kZylButtonTextOnly, 0);
  m_pToolBar->SetButtonText(kDateButton, kDateText, "", kDateTip, 0);
  m_pToolBar->ShowToolBarButton(kDateButton, TRUE);
  // These buttons are loaded with the others and then switched off, so they keep their places in
  // the button list.
  for (const UINT hidden : kHiddenButtons) m_pToolBar->ShowToolBarButton(hidden, FALSE);
  m_pToolBar->EnableDocking(1);
  m_pToolBar->ShowToolBar(TRUE);
  return 0;
}

CZylQorBrevTxtEditView* CHTickerraTxtEditWnd::View() const {
  return dynamic_cast<CZylQorBrevTxtEditView*>(GetZylWndView());
}

void CHTickerraTxtEditWnd::ClearText() {
  if (CZylQorBrevTxtEditView* view = View()) view->SetWindowText("");
}

void CHTickerraTxtEditWnd::ClearForNextUser() {
  ClearText();
  if (CZylQorBrevTxtEditView* view = View()) {
    // ClearText leaves the period alone, so it is emptied here and the button goes back to its
    // default text below.
    view->m_strBegin.Empty();
    view->m_strEnd.Empty();
  }
  if (m_pToolBar) m_pToolBar->SetButtonText(kDateButton, kDateText, "", kDateTip, 0);
}

void CHTickerraTxtEditWnd::OnSendButton() {
  if (CZylQorBrevTxtEditView* view = View()) view->Send();
}

void CHTickerraTxtEditWnd::OnCloseButton() {
  // The text goes even when no publishing view encloses the pane.
  ClearText();
  if (CSendRollMsgView* publishingView = EnclosingPublishingView(this)) publishingView->HideView();
}

void CHTickerraTxtEditWnd::OnDateButton() {
  CZylQorBrevTxtEditView* view = View();
  // The view's own strings are passed by reference and rewritten on OK only, so after a cancel
  // they still match the button.
  if (!view || !ChooseValidityPeriod(this, view->m_strBegin, view->m_strEnd)) return;
  m_pToolBar->SetButtonText(kDateButton, DateButtonText(view->m_strBegin, view->m_strEnd), "", kDateTip, 0);
}
