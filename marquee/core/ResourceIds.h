// Numbers of the module's registrations, dialog templates and pictures.  Templates and pictures are registered
// under the module's instance (g_hTickerraInstance) when the module is attached (core/ModuleAttachment.cpp).
#pragma once

#include "win/types.h"

namespace tickerra {

// Registrations with the host (CZylQorBrevResource).
constexpr int kModuleResourceId = 3008;     // the resource class "Tickerra"
constexpr int kViewPublishing = 3022;       // dock view "走马灯发布" (publish/SendRollMsgView.h)
constexpr int kWndTemplateMovie = 3006;     // window template "Flash显示" (flash/ZylQorFlashWnd.h)
constexpr int kWndTemplateTicker = 3007;    // window template "信息走马灯显示" (ticker/ZylQorRollWnd.h)

// Dialog templates.
constexpr UINT kDialogSetDate = 1000;    // editors/SetDateDlg.h
constexpr UINT kDialogPopupMsg = 1001;   // editors/PopupMsgDlg.h
constexpr UINT kDialogSendDt = 3179;     // senddlg/SendDtDlg.h

// Tool bar strips.
constexpr UINT kToolBarEditor = 3033;    // the text editor's bar (editors/HTickerraTxtEditWnd.h)

}  // namespace tickerra
