// The base of the trading windows whose face is one control-group form, built again at every set-up: the
// customer data, the fund account opening, the transfers and the fund trading form.  The form gets the
// window's mouse, keys and paint.  Its two buttons come back as commands and, like the processor messages the
// view posts, reach OnZylProcessor with their ids.  Esc (the key, or code 32212 of its accelerator) goes back
// to the window's function panel; timer 1001 checks the requests awaited for their time-out.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "win/gdi_classes.h"
#include "windows/KestroTradeWnd.h"
#include "zylfc/ZylCtrlGroup.h"

struct tagKestroFont;

namespace kestro {
// font becomes the settings' font: its height, weight 800 when bold (else 400), italic and face.
void MakeSettingsFont(CFont& font, const tagKestroFont& setting);
// font becomes the forms' title font: 20 pixels, bold, "宋体".
void MakeTitleFont(CFont& font);
}  // namespace kestro

class CKestro_FormWnd : public CKestro_TradeWnd {
  DECLARE_DYNAMIC(CKestro_FormWnd)

 public:
  static constexpr UINT kTimerTimeOut = 1001;

  // 32212: back to the panel; other codes are the trading window's.
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  // The window's own keys (TakeKey), then the form's.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The time-out check of timer 1001.
  virtual void CheckTimeOuts() = 0;

  CZylCtrlGroup& Form() { return *m_form; }
  ZylCtrlGroup_Item* Item(UINT id) const { return m_form ? m_form->FindItem(id) : nullptr; }

 protected:
  // backWndType: the panel Esc leads back to; buttons: the form's two buttons.
  CKestro_FormWnd(int backWndType, std::array<UINT, 2> buttons);

  // Places the form's items in the client area.
  virtual void LayoutForm() = 0;
  // The settings' prompt font height, at least 14: the unit of the forms' layouts.
  static int PromptHeight();
  // The form's title text in font and colour.
  void AddTitle(const std::string& text, CFont* font, COLORREF colour);
  // AddTitle over a shadow of the title in shadowColour, one pixel lower right.
  void AddShadowedTitle(const std::string& text, CFont* font, COLORREF colour, COLORREF shadowColour);
  // The title (and its shadow) along the top of client.
  void LayoutTitle(const CRect& client);
  // A key or character the window handles before the form: true when it took it (it then goes no further).
  // Here Esc, which goes back.
  virtual bool TakeKey(const MSG& msg);
  // The background under the form: the frame colour.
  virtual void FillBackground(CDC* dc, const CRect& client);
  // The panel becomes the session's next window, which the view is asked to show.
  void Back();
  // The text of the form's item id, empty without one.
  std::string Text(UINT id) const;
  // The form's item id shows text.
  void SetText(UINT id, const std::string& text);
  // A choice changed its entry: the form takes its values; the id of the item with the focus, 0 without one.
  UINT TakeChoice();

  // Esc's accelerator and the time-out timer.
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnTimer(UINT_PTR id);
  // The form's focused item takes the focus again, after the form took what was typed.  Not in this map: a
  // window whose form takes the focus back adds ON_WM_SETFOCUS() to its own.
  void OnSetFocus(CWnd* pOldWnd);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  // The buttons' commands (notification 0) go to OnZylProcessor.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnDraw(CDC* pDC) override;
  DECLARE_MESSAGE_MAP()

  std::unique_ptr<CZylCtrlGroup> m_form;
  ZylCtrlGroup_Item* m_title = nullptr;
  ZylCtrlGroup_Item* m_shadow = nullptr;

 private:
  bool IsButton(UINT id) const;
  LRESULT OnGroupCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);

  int m_nBackWndType;
  std::array<UINT, 2> m_buttons;
};
