// Numbers of the module's icons and bitmaps.  The pictures are generated and registered under the module's
// instance (g_hModuleInstance) when the module is attached (core/ModuleAttachment.cpp).
#pragma once

#include "win/types.h"

namespace postwick {

constexpr UINT kIconModule = 2009;          // the module icon (g_hModuleIcon), also the dock view's
constexpr UINT kIconAttachment = 2010;      // a mail with attachments
constexpr UINT kIconMailRead = 14001;
constexpr UINT kIconMailUnread = 14002;
constexpr int kModuleIconSize = 32;
constexpr int kListIconSize = 16;

// The mail list's search bar: one strip of kSearchBarImageCount images of 16 x 16, magenta transparent.
constexpr UINT kBitmapSearchBar = 2000;
constexpr int kSearchBarImageCount = 4;
constexpr int kSearchBarImageSize = 16;

// Dialog templates.
constexpr UINT kDialogHistoryMail = 2013;  // "服务器历史邮件下载" (frame/DownHistroryMailDlg.h)
constexpr UINT kDialogUserPicker = 2005;   // "选择收件人" (compose/UserDlg.h)
constexpr UINT kDialogMailGroupInfo = 3104;  // "添加一个新文件夹" (folders/MailGroupInfoDlg.h)
constexpr UINT kDialogSendDt = 3179;  // "正在发送附件，请稍候" (compose/SendDtDlg.h)

// The recipient picker's contact states: kContactStateImageCount images of kListIconSize, magenta transparent.
constexpr UINT kBitmapContactStates = 2014;
constexpr int kContactStateImageCount = 2;

// The compose window's own bar (the local-copy switch): one image of kListIconSize, magenta transparent.
constexpr UINT kBitmapComposeBar = 2015;

// The folder tree's images, one per system folder: kFolderTreeImageCount images of 20 x 20, magenta transparent.
constexpr UINT kBitmapFolderTree = 3246;
constexpr int kFolderTreeImageCount = 4;
constexpr int kFolderTreeImageSize = 20;

}  // namespace postwick
