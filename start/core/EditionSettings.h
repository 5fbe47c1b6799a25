// The start module's deployment settings, in one place: web addresses, the vendor chart's texts, the server
// and the registration pages of the maker's own editions.  An installation changes them here; the edition
// rows themselves are in the edition table (core/Editions.h).
#pragma once

#include <array>
#include <string_view>

namespace dawnpad::settings {

// The start page the start view shows at its first update: a file of the installation's settings folder.
inline constexpr char kStartPageFile[] = "start.htm";
// The generic edition's start advertisement page (application string 8).
inline constexpr char kStartAdvertisementAddress[] = "http://www.zylmar.com/qor/startad.htm";

// Registration pages of the maker's own editions, by AppID (application string 6 when the OEM edition
// number is 0).
struct AppRegistration {
  std::string_view appId;
  std::string_view address;
};
inline constexpr std::array<AppRegistration, 1> kAppRegistrations = {{
    {"001S00000001", "http://www.zylmar.com/qor/register.htm"},
}};

// The vendor chart ("ZylPlotwick"): its registration caption and its web pages.
inline constexpr char kVendorChartCaption[] = "Plotwick分析图表";
inline constexpr char kMarketChartCaption[] = "港股图表";
inline constexpr char kVendorChartHomePage[] = "http://www.plotwick.com/";
inline constexpr char kVendorChartRegistrationPage[] = "http://www.plotwick.com/register.htm";
inline constexpr char kVendorChartAnnouncementPage[] = "http://www.plotwick.com/notice.htm";

// The vendor-chart edition: the texts its variant of the generic edition publishes (application strings 52,
// 53, 10, 20 and 5), its registration address and its market-data disclaimers (at most 640 bytes each).
inline constexpr char kVendorChartSystemName[] = "Plotwick证券分析系统";
inline constexpr char kVendorChartCompany[] = "Plotwick软件";
inline constexpr char kVendorChartWebCaption[] = "Plotwick网站";
inline constexpr char kVendorChartWebAddress[] = "http://www.plotwick.com/";
inline constexpr char kVendorChartAboutText[] = "Plotwick证券分析系统\r\nZylmarQOR客户端";
inline constexpr char kVendorChartRegistrationAddress[] = "http://www.plotwick.com/register.htm";
inline constexpr char kVendorChartDisclaimer[] = "行情数据仅供参考，据此操作，风险自担。";
inline constexpr char kVendorChartDisclaimerEnglish[] =
    "Market data are for reference only; any trading based on them is at your own risk.";

// The maker's own application ids (its own editions show the maker's menu-bar buttons), and the web pages of
// the menu-bar buttons: the maker's forum, shop, payment and training pages, and the vendor chart's.
inline constexpr std::array<std::string_view, 2> kMakerAppIds = {"ZylQor", "ZylQorPro"};
inline constexpr char kMakerForumPage[] = "http://bbs.zylmar.com/";
inline constexpr char kShopPage[] = "http://shop.zylmar.com/";
inline constexpr char kPaymentPage[] = "http://www.zylmar.com/pay.htm";
inline constexpr char kTrainingPage[] = "http://edu.zylmar.com/";
inline constexpr char kVendorPaymentPage[] = "http://www.plotwick.com/pay.htm";
inline constexpr char kVendorForumPage[] = "http://bbs.plotwick.com/";
inline constexpr char kVendorInstructionsPage[] = "http://www.plotwick.com/help.htm";

// The workbench's server and home page.
inline constexpr char kDefaultServerHost[] = "qor.zylmar.com";
inline constexpr char kHomePageHost[] = "www.zylmar.com";

// The about box: the company address a click on the company line opens, and the company line of the
// edition 0x300000A.
inline constexpr char kAboutCompanyAddress[] = "http://www.zylmar.com/";
inline constexpr int kFixedCompanyEdition = 0x300000A;
inline constexpr char kFixedCompanyText[] = "Zylmar信息技术有限公司";

}  // namespace dawnpad::settings
