/*
 * Brands the workbench at start-up and registers the start page and the analysis modules with the
 * host. BindStartPage reads UserDef.ini, applies the matching edition row or the generic edition,
 * settles the AppID and may then apply a second row chosen by it. Pictures and view classes
 * follow, because they depend on the icons and the row left by those steps. Results go to the
 * host's application slots, to g_module and to the caller's output pointers.
 * RegisterAnalysisModules queries the start resource by name, so it relies on BindStartPage having
 * registered it.
 */
#include "core/StartBinding.h"

#include <algorithm>
#include <string>

#include "core/EditionSettings.h"
#include "core/Editions.h"
#include "core/ModuleResources.h"
#include "core/ResourceIds.h"
#include "core/StartModule.h"
#include "core/UserDefSettings.h"
#include "core/ZylDawnpadHtmlView.h"
#include "resource/ZylStartResource.h"
#include "studio/ZylQorStudioView.h"
#include "vandcore/PlotwickResource.h"
#include "vandcore/ZylVandChart.h"
#include "vandcore/ZylVandData.h"
#include "vandcore/ZylVandIndex.h"
#include "win/bitmap.h"
#include "win/textfield.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylModule.h"

namespace dawnpad {
namespace {

using userdef::ReadInt;
using userdef::ReadText;
using vandcore::CPlotwickResource;
using vandcore::CZylVandChart;
using vandcore::CZylVandData;
using vandcore::CZylVandIndex;

constexpr char kProductText[] = "ZylmarQOR";
constexpr char kStartResourceCaption[] = "QOR起始页";

// Application slots the binding fills (their meaning is the host's).
enum StringSlot {
  kStringAppId = 0, kStringWelcome = 1, kStringShortName = 2, kStringProductName = 3, kStringAboutText = 5,
  kStringRegistration = 6, kStringAdvertisement = 8, kStringWebCaption = 10, kStringWebAddress = 20,
  kStringEditionName = 50, kStringProvider = 51, kStringSystemName = 52, kStringSystemCompany = 53,
  kStringAboutCaption = 54, kStringVersion = 55, kStringCompany = 56, kStringCompanyAddress = 57,
};
constexpr int kIntEditionId = 0, kIntAppIdKnown = 4, kIntDataLevel = 80;
constexpr int kInfoLoginBitmap = 1, kInfoMessageBitmap = 4, kInfoLogo = 501, kInfoVendorLogo = 505,
              kInfoStartReady = 1003;
constexpr int kVendorChartId = 103;
// Includes the terminator; an AppID of "001S" and eight digits takes 13 bytes.
constexpr int kAppIdBytes = 16;
constexpr int kTextBytes = 64;

// The start picture's layout values, passed to the host as they are.
constexpr int kStartPictureValues[4] = {5, 3, 25, 30604};
// Lies in the light band of the built-in start picture: at a height of 300 the band begins at 300
// - 300 / 8 = 263, and the text starts at 267.
constexpr POINT kDefaultTextAt{8, 267};

// The UserDef.ini values the branding reads first.
struct BrandingSettings {
  CString oemName;  // upper-cased
  CString tray;
  CString welcome;
  CString productName;
  CString tradeMark;
  CString homePage;
  CString systemInfo;
  CString companyInfo;
};

BrandingSettings ReadBrandingSettings() {
  // Designated initialisers must keep the order in which the fields are declared.
  BrandingSettings settings{
      .oemName = ReadText(userdef::kOemName, kTextBytes),
      .tray = ReadText(userdef::kOemTray, kTextBytes),
      .welcome = ReadText(userdef::kOemWelcome, kTextBytes),
      .productName = ReadText(userdef::kProductName, kTextBytes),
      .tradeMark = ReadText(userdef::kTradeMark, kTextBytes),
      .homePage = ReadText(userdef::kHomePage, kTextBytes),
      .systemInfo = ReadText(userdef::kSystemInfo, kTextBytes),
      .companyInfo = ReadText(userdef::kCompanyInfo, kTextBytes),
  };
  // Edition match codes are upper-case and compared exactly, so the name has to be raised before
  // the lookup.
  settings.oemName.MakeUpper();
  return settings;
}

HICON ModuleIcon(UINT id) {
  // Id 0 stands for no icon and gives null, which the callers take as leaving the present icon
  // alone or publishing nothing.
  return id != 0 ? ::LoadIconA(g_hDawnpadInstance, MAKEINTRESOURCEA(static_cast<WORD>(id))) : nullptr;
}

void PublishString(int slot, std::string_view text) {
  // An empty text leaves the slot as it is. Code that must be able to clear a slot calls
  // SetApplicationString directly, as is done for the welcome text and the advertisement address.
  // The copy into a string supplies the terminator that a string_view does not promise.
  if (!text.empty()) CZylAppStudioView::SetApplicationString(slot, std::string(text).c_str());
}

void PublishIcon(int code, HICON icon) {
  if (icon) CZylAppStudioView::SetApplicationInformation(code, reinterpret_cast<LPARAM>(icon));
}

void CopyProductText(char* productText, std::string_view text) {
  // The caller may pass null to skip the text; otherwise its buffer must hold
  // ZYL_PRODUCT_TEXT_BUFFER_SIZE bytes.
  if (productText) win::CopyToField(productText, ZYL_PRODUCT_TEXT_BUFFER_SIZE, text);
}

// The variant's texts with those it takes from UserDef.ini.
EditionTexts TextsOf(const EditionVariant& variant, const BrandingSettings& settings) {
  EditionTexts texts = variant.texts;
  // The settings replace the variant's own texts even where they are empty. A missing Company_Info
  // therefore leaves the company unpublished instead of falling back to the text in the row.
  if (variant.textsFromUserDef) {
    texts.productName = settings.productName.GetString();
    texts.shortName = settings.tradeMark.GetString();
    texts.versionLine = settings.systemInfo.GetString();
    texts.company = settings.companyInfo.GetString();
    texts.companyAddress = settings.homePage.GetString();
    texts.trayText = settings.tray.GetString();
  }
  return texts;
}

// Publishes the non-empty texts only, so a second edition applied over a first replaces just what
// it names and the rest of the first stays in force.
void PublishTexts(const EditionTexts& texts, char* productText) {
  const std::pair<int, const std::string*> strings[] = {
      {kStringAppId, &texts.appId},
      {kStringShortName, &texts.shortName},
      {kStringProductName, &texts.productName},
      {kStringAboutText, &texts.aboutText},
      {kStringRegistration, &texts.registrationAddress},
      {kStringWebCaption, &texts.webCaption},
      {kStringWebAddress, &texts.webAddress},
      {kStringEditionName, &texts.editionName},
      {kStringProvider, &texts.providerLine},
      {kStringSystemName, &texts.systemName},
      {kStringSystemCompany, &texts.systemCompany},
      {kStringAboutCaption, &texts.aboutCaption},
      {kStringVersion, &texts.versionLine},
      {kStringCompany, &texts.company},
      {kStringCompanyAddress, &texts.companyAddress},
  };
  for (const auto& [slot, text] : strings) PublishString(slot, *text);
  if (!texts.trayText.empty())
    CZylAppStudioView::SetApplicationInformation(zylfc::kInformationTrayText,
                                                 reinterpret_cast<LPARAM>(texts.trayText.c_str()));
  if (!texts.communityName.empty()) g_module.communityName = texts.communityName.c_str();
  // Overwrites the default product text that BindStartPage has already put in the buffer.
  if (!texts.productText.empty()) CopyProductText(productText, texts.productText);
}

// Applies an edition row: its texts, icons and host flags.  The icon it hands back to the host; null when it
// has none.
HICON ApplyEdition(const EditionRow& row, const BrandingSettings& settings, char* productText) {
  // Needs g_module.dataLevel to be set already: a row with a highDataVariant uses it from level 2
  // upwards, so level 1 takes variant and level 2 takes highDataVariant.
  const EditionVariant& variant = row.VariantFor(g_module.dataLevel);
  if (row.editionId != 0) CZylAppStudioView::SetApplicationInt(kIntEditionId, row.editionId);
  PublishTexts(TextsOf(variant, settings), productText);
  const HICON handedBack = ModuleIcon(variant.handedBackIcon);
  // A variant without a logo keeps the one already in g_module, and the information codes below
  // then receive that earlier icon. This matters when an AppID row is applied after another
  // edition.
  if (const HICON logo = ModuleIcon(variant.logoIcon)) g_module.logoIcon = logo;
  if (const HICON small = ModuleIcon(variant.smallLogoIcon)) g_module.smallLogoIcon = small;
  for (const auto& [code, which] : variant.iconInformation) {
    const HICON icon = which == EditionIcon::HandedBack ? handedBack
                       : which == EditionIcon::Logo     ? g_module.logoIcon
                                                        : g_module.smallLogoIcon;
    PublishIcon(code, icon);
  }
  for (const auto& [slot, value] : variant.applicationInts) CZylAppStudioView::SetApplicationInt(slot, value);
  // The flag is only ever raised here, so a later row without it does not take it back.
  if (variant.vendorChart) g_module.vendorChart = 1;
  // Set without the empty-text check of PublishString, because a suppressed advertisement has to
  // erase an address that an earlier edition may have stored.
  CZylAppStudioView::SetApplicationString(kStringAdvertisement,
                                          variant.suppressAdvertisement ? "" : settings::kStartAdvertisementAddress);
  return handedBack;
}

// The generic edition, for an installation no row matches; it hands back the workbench icon.
HICON ApplyGenericEdition() {
  CZylAppStudioView::SetApplicationString(kStringAdvertisement, settings::kStartAdvertisementAddress);
  if (ReadInt(userdef::kPlotwick, 0) == 1) {
    PublishString(kStringSystemName, settings::kVendorChartSystemName);
    PublishString(kStringSystemCompany, settings::kVendorChartCompany);
    PublishString(kStringWebCaption, settings::kVendorChartWebCaption);
    PublishString(kStringWebAddress, settings::kVendorChartWebAddress);
    PublishString(kStringAboutText, settings::kVendorChartAboutText);
    g_module.logoIcon = ModuleIcon(kIconVendorLogo);
    PublishIcon(kInfoVendorLogo, ModuleIcon(kIconLogo));
  } else {
    g_module.logoIcon = ModuleIcon(kIconLogo);
    PublishIcon(kInfoLogo, g_module.logoIcon);
  }
  CZylAppStudioView::SetApplicationInformation(kInfoStartReady, 1);
  return ModuleIcon(kIconWorkbench);
}

// The AppID the host has, or the one of UserDef.ini, which then becomes the host's.
CString EstablishAppId() {
  char hostAppId[kAppIdBytes] = {};
  CZylAppStudioView::GetApplicationString(kStringAppId, hostAppId, kAppIdBytes);
  // The host's own id wins over UserDef.ini. BindStartPage calls this after the first edition has
  // been applied, so an AppID published by that row is already in the slot.
  if (hostAppId[0] != '\0') return CString(hostAppId);
  const CString appId = ReadText(userdef::kAppId, 32);
  if (!appId.IsEmpty()) CZylAppStudioView::SetApplicationString(kStringAppId, appId);
  return appId;
}

void PublishRegistrationAddress(const CString& appId) {
  // The addresses in this list belong to OEM edition number 0, so g_module.oemEdition must be read
  // from the host before this call.
  if (g_module.oemEdition != 0) return;
  const auto registration = std::find_if(settings::kAppRegistrations.begin(), settings::kAppRegistrations.end(),
                                         [&](const auto& entry) { return entry.appId == appId.GetString(); });
  if (registration != settings::kAppRegistrations.end())
    PublishString(kStringRegistration, registration->address);
}

// The start picture's size of the settings; a size no picture can have (below 1, beyond the picture limits)
// counts as not set, so the built-in picture can always be drawn.
SIZE StartPictureSize() {
  const SIZE size{ReadInt(userdef::kStartBmpWidth, kStartPictureWidth),
                  ReadInt(userdef::kStartBmpHeight, kStartPictureHeight)};
  // One unusable dimension discards both: a width of 800 with a height of 0 gives 500 x 300, not
  // 800 x 300.
  if (size.cx < 1 || size.cy < 1 || !win::IsSupportedPictureSize(size.cx, size.cy))
    return {kStartPictureWidth, kStartPictureHeight};
  return size;
}

void LoadStartPicture(const BrandingSettings& settings, HICON handedBack) {
  const CString path = userdef::PicturePathOfKey(userdef::kStartBmp);
  SIZE size{kStartPictureWidth, kStartPictureHeight};
  if (!path.IsEmpty()) {
    const POINT textAt{ReadInt(userdef::kStartBmpTextX, kDefaultTextAt.x),
                       ReadInt(userdef::kStartBmpTextY, kDefaultTextAt.y)};
    // Assigned to the outer variable on purpose: if the host refuses the file, the built-in
    // picture is still drawn at the configured size, while text position and colour return to
    // their defaults.
    size = StartPictureSize();
    const COLORREF colour = StartTextColour(ReadText(userdef::kStartBmpTextColour, kTextBytes));
    // The resource number -1 goes with a picture from a file; the fallback below passes a resource
    // number and an empty path instead.
    if (CZylAppStudioView::LoadStartApplicationBitmap(-1, path, size, settings.tray, g_module.logoIcon, handedBack,
                                                      kStartPictureValues, textAt.x, textAt.y, colour))
      return;
  }
  CZylAppStudioView::LoadStartApplicationBitmap(static_cast<int>(kBitmapStartPicture), "", size, settings.tray,
                                                g_module.logoIcon, handedBack, kStartPictureValues, kDefaultTextAt.x,
                                                kDefaultTextAt.y, 0);
}

// A picture of UserDef.ini given to the host as a file (fileCode), or the module's own (resourceCode, id)
// when there is none or the host refuses it.
void PublishPicture(LPCSTR key, int fileCode, int resourceCode, UINT builtIn) {
  const CString path = userdef::PicturePathOfKey(key);
  // A zero answer means the host did not take the file, and the built-in picture is then published
  // under its own code.
  if (!path.IsEmpty() &&
      CZylAppStudioView::SetApplicationInformation(fileCode, reinterpret_cast<LPARAM>(path.GetString())))
    return;
  CZylAppStudioView::SetApplicationInformation(resourceCode, static_cast<LPARAM>(builtIn));
}

}  // namespace

// Joins two lower-case hexadecimal digits into a value from 0 to 255: "1a" gives 1 * 16 + 10 = 26.
// Other characters, the terminator included, count as 0.
int HexPairValue(char high, char low) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
  };
  return digit(high) * 16 + digit(low);
}

COLORREF StartTextColour(LPCSTR setting) {
  char digits[6] = {};
  // Takes at most six characters and stops at the terminator; places not reached stay zero. A null
  // or empty setting gives colour 0, and "12" gives 0x120000.
  for (std::size_t i = 0; i < std::size(digits) && setting && setting[i] != '\0'; ++i) digits[i] = setting[i];
  // The first pair lands in bits 16 to 23, the second in 8 to 15 and the third in 0 to 7, so
  // "ff8000" becomes 0xFF8000.
  return static_cast<COLORREF>(HexPairValue(digits[0], digits[1]) << 16 | HexPairValue(digits[2], digits[3]) << 8 |
                               HexPairValue(digits[4], digits[5]));
}

// The order of the steps matters, since later ones read what earlier ones left in g_module and in
// the host. Each of the four output pointers may be null, and that result is then skipped.
int BindStartPage(HICON* icon, char* productText, CRuntimeClass** startView, CRuntimeClass** studioView) {
  ModuleResourceScope resources;
  CopyProductText(productText, kProductText);

  const BrandingSettings settings = ReadBrandingSettings();
  CZylAppStudioView::SetApplicationString(kStringWelcome, settings.welcome);
  g_module.topTenSearchName = ReadText(userdef::kTopTenSearchName, kTextBytes);
  // Must come before any edition is applied, because the data level selects the row's variant.
  g_module.dataLevel = ReadInt(userdef::kDataLevel, 0);
  CZylAppStudioView::SetApplicationInt(kIntDataLevel, g_module.dataLevel);

  // The host's edition id is read before ApplyEdition may overwrite that same slot.
  const EditionRow* row =
      FindEditionRow(settings.oemName.GetString(), CZylAppStudioView::GetApplicationInt(kIntEditionId));
  HICON handedBack = row ? ApplyEdition(*row, settings, productText) : ApplyGenericEdition();

  const CString appId = EstablishAppId();
  // Read before the registration address and the AppID lookup, which both depend on it.
  g_module.oemEdition = CZylDataChannelCtrl::GetQorOEM_Information(0);
  if (!appId.IsEmpty()) CZylAppStudioView::SetApplicationInt(kIntAppIdKnown, 1);
  PublishRegistrationAddress(appId);
  if (const EditionRow* appIdRow = FindEditionRowByAppId(appId.GetString(), g_module.oemEdition)) {
    // From here on the AppID row counts as the edition, so it alone decides below whether the
    // start view is suppressed.
    row = appIdRow;
    // A row without an icon of its own to hand back leaves the first edition's icon in place.
    if (const HICON rowIcon = ApplyEdition(*appIdRow, settings, productText)) handedBack = rowIcon;
  }

  // Waits until both possible editions are applied, since it passes the final logo and handed-back
  // icon to the host.
  LoadStartPicture(settings, handedBack);
  PublishPicture(userdef::kLoginBmp, zylfc::kInformationLoginBitmapFile, kInfoLoginBitmap, kBitmapLogin);
  if (g_module.oemEdition != 0)
    PublishPicture(userdef::kMessageBmp, zylfc::kInformationMessageBitmapFile, kInfoMessageBitmap, kBitmapMessage);

  g_module.studioFileIcon = ModuleIcon(kIconStudioFile);
  g_module.studioViewIcon = ModuleIcon(kIconStudioView);
  g_module.trayIcon = ModuleIcon(kIconTray);

  if (studioView) *studioView = RUNTIME_CLASS(CZylQorStudioView);
  CZylDataChannelCtrl::RegistZylExtResource(kStartResourceId, CZylStartResource::kResourceName, kStartResourceCaption,
                                            RUNTIME_CLASS(CZylStartResource));
  // A null row means the generic edition, which keeps the start view.
  const bool startViewSuppressed = row && row->VariantFor(g_module.dataLevel).suppressStartView;
  if (startView) *startView = startViewSuppressed ? nullptr : RUNTIME_CLASS(CZylDawnpadHtmlView);
  if (icon) *icon = handedBack;
  return ZYL_MODULE_CHECK_VALUE;
}

void RegisterAnalysisModules() {
  // Starts at 0 so that an unanswered request counts as no vendor chart; the start resource
  // receives the address of this variable through wParam.
  int vendorChart = 0;
  char productText[kTextBytes] = {};
  CZylDataChannelCtrl::GetResourceData(CZylStartResource::kResourceName, CZylStartResource::kCodeProduct,
                                       reinterpret_cast<WPARAM>(&vendorChart), 0, productText, sizeof productText,
                                       nullptr);
  const struct {
    int id;
    LPCSTR name;
    LPCSTR caption;
    CRuntimeClass* runtimeClass;
  } modules[] = {
      {100, "ZylVandData", "Zylmar证券期货分析系统数据核心", RUNTIME_CLASS(CZylVandData)},
      {1002, "ZylVandIndex", "指数和板块", RUNTIME_CLASS(CZylVandIndex)},
      {101, "ZylVandChart", "Zylmar证券期货分析图表", RUNTIME_CLASS(CZylVandChart)},
  };
  for (const auto& module : modules)
    CZylDataChannelCtrl::RegistZylExtResource(module.id, module.name, module.caption, module.runtimeClass);
  LPCSTR vendorCaption = nullptr;
  // Any one of the three sources is enough for the vendor caption, and it takes precedence over
  // the market chart setting. With none of the four set, the caption stays null and the chart is
  // not registered.
  if (vendorChart != 0 || ReadInt(userdef::kPlotwick, 0) == 1 || ReadInt(userdef::kOrlenChart, 0) == 1)
    vendorCaption = settings::kVendorChartCaption;
  else if (ReadInt(userdef::kMarketChart, 0) == 1)
    vendorCaption = settings::kMarketChartCaption;
  if (vendorCaption)
    CZylDataChannelCtrl::RegistZylExtResource(kVendorChartId, "ZylPlotwick", vendorCaption,
                                              RUNTIME_CLASS(CPlotwickResource));
}

}  // namespace dawnpad
