// The edition's about box (template kTemplateId): its caption, version line and company line come from the
// application strings 54 to 56 that the binding published, its picture from the UserDef.ini key AboutBmp (a
// file in the picture folder; none when missing or not loadable).  A click on the company line or inside the
// link rectangle opens the company's web address through the host (recorded; nothing started here).
//
// Run with DoModal under the module's resources (dawnpad::ModuleResourceScope); user-interface thread only.
#pragma once

#include "core/ResourceIds.h"
#include "win/gdi.h"
#include "zylfc/ZylDialog.h"

class CDialog_About : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = dawnpad::kDialogAbout;
  static constexpr int kVersionId = 2002;
  static constexpr int kCompanyId = 2001;
  static constexpr int kCreditId = 2004;
  static constexpr int kBlankId = 2005;
  // The application strings the dialog shows, and how many characters of each.
  static constexpr int kCaptionSlot = 54, kCaptionChars = 30;
  static constexpr int kVersionSlot = 55, kVersionChars = 63;
  static constexpr int kCompanySlot = 56, kCompanyChars = 64;
  static constexpr int kAddressSlot = 57, kAddressChars = 120;

  static void RegisterTemplate(HINSTANCE module);

  explicit CDialog_About(CWnd* parent = nullptr);
  ~CDialog_About() override;

  BOOL OnInitDialog() override;

  // The rectangle (client coordinates) whose click opens application string 57.
  const RECT& LinkRect() const { return m_rcLink; }
  // The AboutBmp picture; null when there is none.
  HBITMAP Picture() const { return m_hPicture; }

 protected:
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnCompanyClicked();

  DECLARE_MESSAGE_MAP()

 private:
  HBITMAP m_hPicture = nullptr;
  RECT m_rcLink{};
};
