// Numbers of the start module's registrations, pictures, icons and dialog templates.  Pictures, icons and
// templates are registered under the module's instance (g_hDawnpadInstance) when the module is attached
// (core/ModuleAttachment.cpp).
#pragma once

#include <array>

#include "win/types.h"

namespace dawnpad {

// The start resource "StartPage" (resource/ZylStartResource.h).
constexpr int kStartResourceId = 0;

// Bitmaps, with the sizes of their pictures.
constexpr UINT kBitmapCommonToolBar = 2003;  // the common tool bar: one 16 x 16 image per button
constexpr int kToolButtonImageSize = 16;
constexpr UINT kBitmapStartPicture = 2012;   // the built-in start picture
constexpr int kStartPictureWidth = 500, kStartPictureHeight = 300;
constexpr UINT kBitmapLogin = 2013;          // the built-in login picture
constexpr int kLoginPictureWidth = 400, kLoginPictureHeight = 120;
constexpr UINT kBitmapMessage = 7550;        // the built-in message picture
constexpr int kMessagePictureWidth = 240, kMessagePictureHeight = 60;
constexpr UINT kBitmapHeader = 7551;         // the studio header: four 40-pixel bands, one per colour scheme
constexpr int kHeaderPictureWidth = 679, kHeaderPictureHeight = 160;
constexpr UINT kBitmapUserButton = 2034;     // the "用户详细资料" button: three 19-pixel bands
constexpr int kUserButtonWidth = 86, kUserButtonHeight = 57;
constexpr std::array<UINT, 4> kBitmapMenuBarButtons = {7572, 7570, 7571, 7552};
constexpr int kMenuBarButtonWidth = 49, kMenuBarButtonHeight = 42;

// Icons (32 x 32).
constexpr UINT kIconStudioFile = 2025;   // the messaging file type's sub-type
constexpr UINT kIconLogo = 2026;         // the generic edition's logo
constexpr UINT kIconVendorLogo = 2028;   // the vendor-chart edition's logo
constexpr UINT kIconWorkbench = 2031;    // handed to the host by the generic edition
constexpr UINT kIconStudioView = 2035;   // view 3015
constexpr UINT kIconTray = 24014;        // the workbench short-cut and tray entry
constexpr int kIconSize = 32;

// Dialog templates.
constexpr UINT kDialogAbout = 2034;      // dialogs/Dialog_About.h
constexpr UINT kDialogAgreement = 2035;  // dialogs/Dialog_Agreement.h

// The buttons of the common tool bar 2003 in their order; 0 is a separator.
constexpr std::array<UINT, 66> kCommonToolBarButtons = {
    52771, 52772, 52773, 52775, 52776, 0,     52777, 52778, 52780, 0,     52832, 52770, 32847, 0,
    52847, 0,     52814, 52785, 0,     52786, 52800, 52813, 52812, 0,     52811, 52810, 0,     52861,
    52831, 52825, 52824, 52826, 0,     32132, 32140, 32196, 32199, 0,     52827, 52828, 52829, 52843,
    52817, 52816, 52820, 0,     52781, 52783, 52782, 0,     52790, 32838, 32840, 32841, 52845, 32843,
    32844, 32845, 52851, 32842, 32850, 0,     32851, 32854, 32855, 52864};

}  // namespace dawnpad
