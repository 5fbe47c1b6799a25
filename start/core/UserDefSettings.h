// The installation's user-definition settings ("<client home>\zylconfig\UserDef.ini"), as the start module
// reads them: every read goes through here, and so through the host's CZylDataChannelCtrl::
// GetPrivateProfile*_UserDef, under the host's one section.  A missing file, section or key gives the default.
//
// Also the paths the module builds from the client home.  User-interface thread (the host's settings).
#pragma once

#include "win/cstring.h"
#include "win/types.h"

namespace dawnpad::userdef {

// Keys of the branding (core/StartBinding.h).
inline constexpr char kOemName[] = "OEM_Name";
inline constexpr char kOemTray[] = "OEM_Tray";
inline constexpr char kOemWelcome[] = "OEM_Welcome";
inline constexpr char kProductName[] = "Product_Name";
inline constexpr char kTradeMark[] = "TradeMark";
inline constexpr char kHomePage[] = "HomePage";
inline constexpr char kSystemInfo[] = "System_Info";
inline constexpr char kCompanyInfo[] = "Company_Info";
inline constexpr char kTopTenSearchName[] = "Fun_10SearchName";
inline constexpr char kDataLevel[] = "DataLevel";
inline constexpr char kAppId[] = "AppID";
inline constexpr char kStartBmp[] = "StartBmp";
inline constexpr char kStartBmpTextX[] = "StartBmpTxtX";
inline constexpr char kStartBmpTextY[] = "StartBmpTxtY";
inline constexpr char kStartBmpWidth[] = "StartBmpCX";
inline constexpr char kStartBmpHeight[] = "StartBmpCY";
inline constexpr char kStartBmpTextColour[] = "StartBmpTxtColor";
inline constexpr char kLoginBmp[] = "LoginBmp";
inline constexpr char kMessageBmp[] = "MessageBmp";
inline constexpr char kAboutBmp[] = "AboutBmp";
inline constexpr char kCallCenterBmp[] = "CallCenterBmp";
// Vendor-chart switches, tried in this order.
inline constexpr char kPlotwick[] = "Plotwick";
inline constexpr char kOrlenChart[] = "HKOrlenChart";
inline constexpr char kMarketChart[] = "HKMarketChart";
// Start resource keys.
inline constexpr char kMarkets[] = "Markets";
inline constexpr char kDownloadListHbd[] = "DownLoadList_HBD";
inline constexpr char kDownloadListDat[] = "DownLoadList_DAT";

// The value of key, at most size - 1 bytes (cut at a character boundary); empty when missing.
CString ReadText(LPCSTR key, int size);
// The integer of key; defaultValue when missing.
int ReadInt(LPCSTR key, int defaultValue);

// "<client home>\zylconfig\<name>".
CString ConfigFile(LPCSTR name);
// "<client home>\zylconfig\ZylQorICO\FACE": the folder the pictures named in UserDef.ini live in.
CString PictureFolder();
// The path of a picture that UserDef.ini names, inside the picture folder; empty when the name is empty or
// is not a plain file name (a separator, "..", a drive), so a setting never reaches outside the folder.
CString PicturePath(const CString& pictureName);
// PicturePath of the value of key (64 bytes).
CString PicturePathOfKey(LPCSTR key);

}  // namespace dawnpad::userdef
