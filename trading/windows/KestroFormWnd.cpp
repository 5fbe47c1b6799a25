/*
 * Runs a window whose face is one control-group form: mouse, key, focus and paint messages arrive
 * here and are handed on to m_form. A click on one of the form's buttons comes back as a group
 * command, is posted as WM_COMMAND and ends in OnZylProcessor with the button's id. The form may
 * still be missing when messages arrive, so the input, focus and paint handlers test m_form before
 * they use it. The title helpers and TakeChoice do not, and need a form first.
 */
#include "windows/KestroFormWnd.h"

#include <algorithm>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/offscreen_dc.h"
#include "win/textfield.h"
#include "windows/WindowKeys.h"
#include "windows/WindowLayout.h"
#include "zylfc/ZylResource.h"

using namespace kestro;

namespace {

constexpr UINT kFormTimeOutCheckMs = 5000;
constexpr LONG kSettingsBoldWeight = 800;
constexpr LONG kSettingsNormalWeight = 400;
constexpr char kTitleFontFace[] = "宋体";
constexpr int kLeastPromptHeight = 14;

// The title's place in the client area.

void MakeFormFont(CFont& font, int height, LONG weight, BYTE italic, const char* face) {
  // Releases the font held so far, so that the same CFont can be filled again without leaking a
  // GDI handle.
  font.DeleteObject();
  font.CreateFont(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH, face);
}

}  // namespace

void kestro::MakeSettingsFont(CFont& font, const tagKestroFont& setting) {
  // Only a bBold of exactly 1 gives the bold weight; 2, for example, still gives 400.
  MakeFormFont(font, setting.nHeight, setting.bBold == 1 ? kSettingsBoldWeight : kSettingsNormalWeight,
               setting.bItalic, win::FieldText(setting.szFace).c_str());
}

void kestro::MakeTitleFont(CFont& font) { MakeFormFont(font, kTitleFontHeight, FW_BOLD, FALSE, kTitleFontFace); }

IMPLEMENT_DYNAMIC(CKestro_FormWnd, CKestro_TradeWnd)

BEGIN_MESSAGE_MAP(CKestro_FormWnd, CKestro_TradeWnd)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(kZylCtrlGroupCommand, &CKestro_FormWnd::OnGroupCommand)
ON_MESSAGE(kMsgZylProcessor, &CKestro_FormWnd::OnProcessorMessage)
END_MESSAGE_MAP()

CKestro_FormWnd::CKestro_FormWnd(int backWndType, std::array<UINT, 2> buttons)
    : m_nBackWndType(backWndType), m_buttons(buttons) {}

int CKestro_FormWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_TradeWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterAccelerator(VK_ESCAPE, kAcceleratorFlags, kProcessorEscBack, 0, 0, "", "退出", 0);
  SetTimer(kTimerTimeOut, kFormTimeOutCheckMs, nullptr);
  return 0;
}

bool CKestro_FormWnd::IsButton(UINT id) const {
  return std::find(m_buttons.begin(), m_buttons.end(), id) != m_buttons.end();
}

void CKestro_FormWnd::Back() { ShowNext(m_nBackWndType); }

std::string CKestro_FormWnd::Text(UINT id) const {
  const ZylCtrlGroup_Item* item = Item(id);
  return item ? item->text : std::string();
}

void CKestro_FormWnd::SetText(UINT id, const std::string& text) {
  // An id without an item, or a window without a form, leaves everything as it is.
  if (ZylCtrlGroup_Item* item = Item(id)) {
    item->text = text;
    m_form->RefreshItem(item);
  }
}

int CKestro_FormWnd::PromptHeight() {
  // A settings height of 12 gives 14, one of 20 stays 20. The cast is there because std::max needs
  // both arguments of one type.
  return std::max(static_cast<int>(CurrentSettings().m_fontPrompt.nHeight), kLeastPromptHeight);
}

void CKestro_FormWnd::AddTitle(const std::string& text, CFont* font, COLORREF colour) {
  // The label has id 0 and an empty place: m_title is how LayoutTitle reaches it later to give it
  // its rectangle.
  m_title = m_form->AddCtrl(text.c_str(), this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, font);
  m_title->textColor = colour;
}

void CKestro_FormWnd::AddShadowedTitle(const std::string& text, CFont* font, COLORREF colour,
                                       COLORREF shadowColour) {
  // The shadow goes into the form before the title, which is to lie over it.
  m_shadow = m_form->AddCtrl(text.c_str(), this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, font);
  m_shadow->textColor = shadowColour;
  AddTitle(text, font, colour);
}

void CKestro_FormWnd::LayoutTitle(const CRect& client) {
  m_title->rect = CRect(client.left + kTitleLeft, client.top + kTitleTop, client.right, client.top + kTitleBottom);
  if (!m_shadow) return;
  m_shadow->rect = m_title->rect;
  m_shadow->rect.OffsetRect(1, 1);
}

UINT CKestro_FormWnd::TakeChoice() {
  // The focus is read before the update, so the id returned is that of the item which had it when
  // the choice changed.
  const ZylCtrlGroup_Item* focus = m_form->GetFocusItem();
  m_form->UpdateData(TRUE);
  return focus ? focus->id : 0;
}

LRESULT CKestro_FormWnd::OnZylProcessor(UINT code, LPARAM param) {
  if (static_cast<int>(code) != kProcessorEscBack) return CKestro_TradeWnd::OnZylProcessor(code, param);
  Back();
  return 1;
}

LRESULT CKestro_FormWnd::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

LRESULT CKestro_FormWnd::OnGroupCommand(WPARAM wParam, LPARAM /*lParam*/) {
  // Posted, not sent: this handler has returned before the command runs, so a command that
  // rebuilds the form does not do so in the middle of the form's own notification.
  if (IsButton(static_cast<UINT>(wParam))) PostMessage(WM_COMMAND, wParam, 0);
  return 1;
}

BOOL CKestro_FormWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // OnGroupCommand posts the bare id, which leaves the high word 0; other notifications under the
  // same id go to the base.
  if (IsButton(id) && HIWORD(wParam) == 0) {
    OnZylProcessor(id, 0);
    return TRUE;
  }
  return CKestro_TradeWnd::OnCommand(wParam, lParam);
}

bool CKestro_FormWnd::TakeKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
  Back();
  return true;
}

BOOL CKestro_FormWnd::PreTranslateMessage(MSG* pMsg) {
  if (!m_form) return CKestro_TradeWnd::PreTranslateMessage(pMsg);
  if (TakeKey(*pMsg)) {
    // The taken key becomes WM_NULL, so code that still looks at the message afterwards finds no
    // Esc in it.
    pMsg->message = 0;
    pMsg->wParam = 0;
    return TRUE;
  }
  return m_form->PreTranslateMessage(pMsg) || CKestro_TradeWnd::PreTranslateMessage(pMsg);
}

void CKestro_FormWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_TradeWnd::OnWindowPosChanged(pos);
  // Called whether or not the form exists, so an override of LayoutForm has to test for it.
  LayoutForm();
}

void CKestro_FormWnd::OnTimer(UINT_PTR id) {
  if (id == kTimerTimeOut) CheckTimeOuts();
}

void CKestro_FormWnd::OnSetFocus(CWnd* pOldWnd) {
  CKestro_TradeWnd::OnSetFocus(pOldWnd);
  if (!m_form) return;
  // What was typed is taken first; setting the focus again before that could lose it.
  m_form->UpdateData(TRUE);
  m_form->SetFocusItem(m_form->GetFocusItem(), 1);
}

void CKestro_FormWnd::OnMouseMove(UINT flags, CPoint point) {
  if (m_form) m_form->OnMouseMove(flags, point);
  CKestro_TradeWnd::OnMouseMove(flags, point);
}

void CKestro_FormWnd::OnLButtonDown(UINT flags, CPoint point) {
  if (m_form) m_form->OnLButtonDown(flags, point);
  CKestro_TradeWnd::OnLButtonDown(flags, point);
}

void CKestro_FormWnd::FillBackground(CDC* dc, const CRect& client) {
  dc->FillSolidRect(&client, CZylResource::GetFrameColor(kZylFrameGradient, 0));
}

void CKestro_FormWnd::OnDraw(CDC* pDC) {
  COffscreenDC dc(pDC);
  CRect client;
  GetClientRect(&client);
  // The background comes before the test, so a window without a form still paints its whole client
  // area.
  FillBackground(&dc, client);
  if (!m_form) return;
  m_form->SetCtrlGroupPos(0, 0);
  m_form->OnDraw(&dc);
}
