/*
 * Fills a small dialog from the application strings and a configured picture, then paints it and
 * answers the mouse. OnInitDialog leaves two results for the other handlers: the bitmap, which
 * OnPaint draws and the destructor deletes, and the link rectangle, which both mouse handlers
 * test. The caption, version and company texts are fetched once there, so the strings and the
 * edition must be set before the dialog runs; the web address is fetched at each click.
 */
#include "dialogs/Dialog_About.h"

#include <vector>

#include "core/EditionSettings.h"
#include "core/StartModule.h"
#include "core/UserDefSettings.h"
#include "win/bitmap.h"
#include "win/dialog.h"
#include "win/static.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylDraw.h"

namespace {

// The part of the AboutBmp picture the box shows.
constexpr int kPictureWidth = 91, kPictureHeight = 339;
constexpr char kCreditLine[] = "Zylmar信息技术有限公司 版权所有";

// SS_NOTIFY on the company line makes the static control send STN_CLICKED; without it
// OnCompanyClicked would not run.
win::DialogTemplate AboutTemplate() {
  return {.caption = "",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 260,
          .cy = 120,
          .items = {win::dlg::LText("", CDialog_About::kVersionId, 100, 20, 150, 10),
                    win::dlg::LText("", CDialog_About::kCompanyId, 100, 36, 150, 10, SS_NOTIFY),
                    win::dlg::LText(kCreditLine, CDialog_About::kCreditId, 100, 52, 150, 10),
                    win::dlg::LText("", CDialog_About::kBlankId, 100, 68, 150, 10),
                    win::dlg::DefPushButton("确定", IDOK, 200, 98, 50, 14)}};
}

// Application string slot, at most chars characters of it (whole GBK characters).
CString ApplicationString(int slot, int chars) {
  // The extra byte holds the terminating null: 30 caption characters need a buffer of 31, and that
  // full size is what the host is told.
  std::vector<char> buffer(static_cast<std::size_t>(chars) + 1, '\0');
  CZylAppStudioView::GetApplicationString(slot, buffer.data(), static_cast<int>(buffer.size()));
  return CString(buffer.data());
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog_About, CZylDialog)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_STN_CLICKED(CDialog_About::kCompanyId, &CDialog_About::OnCompanyClicked)
END_MESSAGE_MAP()

void CDialog_About::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, AboutTemplate());
}

CDialog_About::CDialog_About(CWnd* parent) : CZylDialog(kTemplateId, parent) {}

CDialog_About::~CDialog_About() {
  if (m_hPicture) ::DeleteObject(m_hPicture);
}

BOOL CDialog_About::OnInitDialog() {
  CZylDialog::OnInitDialog();
  const CString picture = dawnpad::userdef::PicturePathOfKey(dawnpad::userdef::kAboutBmp);
  // A failed load leaves the handle null, which OnPaint and the destructor both accept.
  if (!picture.IsEmpty())
    m_hPicture = static_cast<HBITMAP>(::LoadImageA(nullptr, picture, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  SetWindowText(ApplicationString(kCaptionSlot, kCaptionChars));
  SetDlgItemText(kVersionId, ApplicationString(kVersionSlot, kVersionChars));
  SetDlgItemText(kCompanyId, dawnpad::g_module.oemEdition == dawnpad::settings::kFixedCompanyEdition
                                 ? CString(dawnpad::settings::kFixedCompanyText)
                                 : ApplicationString(kCompanySlot, kCompanyChars));
  // The blank line only marks out the link area. Its rectangle is converted because mouse messages
  // carry client coordinates; without the control the rectangle stays empty and contains no point.
  if (CWnd* link = GetDlgItem(kBlankId)) {
    link->GetWindowRect(&m_rcLink);
    ScreenToClient(&m_rcLink);
  }
  return TRUE;
}

void CDialog_About::OnPaint() {
  // Must be constructed even when there is no picture: it validates the update region, and
  // otherwise WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (!m_hPicture) return;
  CRect client;
  GetClientRect(&client);
  CZylDraw::draw_Bitmap(this, &dc, client, m_hPicture, 0, 0, kPictureWidth, kPictureHeight, CZylDraw::kDrawCopy);
}

void CDialog_About::OnMouseMove(UINT flags, CPoint point) {
  ::SetCursor(::LoadCursorA(nullptr, ::PtInRect(&m_rcLink, point) ? IDC_HAND : IDC_ARROW));
  CZylDialog::OnMouseMove(flags, point);
}

void CDialog_About::OnLButtonDown(UINT flags, CPoint point) {
  // The blank static has no SS_NOTIFY, so it lets the mouse through and the click reaches the
  // dialog itself.
  if (::PtInRect(&m_rcLink, point)) CZylDataChannelCtrl::RunIE(ApplicationString(kAddressSlot, kAddressChars), 0, 0);
  CZylDialog::OnLButtonDown(flags, point);
}

void CDialog_About::OnCompanyClicked() { CZylDataChannelCtrl::RunIE(dawnpad::settings::kAboutCompanyAddress, 0, 0); }
