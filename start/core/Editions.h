// The edition table: the installed editions the workbench can be branded for, as data.  The first row that
// matches the installation (UserDef.ini OEM_Name, the host's edition id, or later the AppID) brands the
// workbench: product texts, icons and host flags, published through the host's application slots
// (core/StartBinding.h).  Without a matching row the generic edition applies; it works with an empty table.
//
// The rows are deployment data: the module ships none, tests supply their own (SetEditionTable).
// User-interface thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/types.h"

namespace dawnpad {

// Texts an edition publishes; an empty text is not published.
struct EditionTexts {
  std::string appId;                // "001S" and eight digits: application string 0
  std::string shortName;            // 2
  std::string productName;          // 3
  std::string aboutText;            // 5
  std::string registrationAddress;  // 6
  std::string webCaption;           // 10
  std::string webAddress;           // 20
  std::string editionName;          // 50
  std::string providerLine;         // 51
  std::string systemName;           // 52 (vendor-chart editions)
  std::string systemCompany;        // 53 (vendor-chart editions)
  std::string aboutCaption;         // 54
  std::string versionLine;          // 55
  std::string company;              // 56
  std::string companyAddress;       // 57
  std::string trayText;             // information 506
  std::string userNamePrefix;       // two or three capital letters
  std::string communityName;        // replaces the default forum label
  std::string productText;          // handed back to the host in the product-text buffer
};

// Which of the edition's icons an information code receives.
enum class EditionIcon { HandedBack, Logo, SmallLogo };

struct EditionVariant {
  EditionTexts texts;
  // Take product name, short name, version line, company, company address and tray text from the UserDef.ini
  // keys Product_Name, TradeMark, System_Info, Company_Info, HomePage and OEM_Tray instead.
  bool textsFromUserDef = false;
  // Icon resources of the module (0: none).
  UINT handedBackIcon = 0;
  UINT logoIcon = 0;
  UINT smallLogoIcon = 0;
  // Information codes (500, 501, 503, 505) and the icon each receives.
  std::vector<std::pair<int, EditionIcon>> iconInformation;
  // Application integers (1, -1, 4, 7, 8, 10, 11, 34, 35) and their values.
  std::vector<std::pair<int, int>> applicationInts;
  bool vendorChart = false;             // sets the vendor-chart edition flag
  bool suppressAdvertisement = false;   // no start advertisement page
  bool suppressStartView = false;       // no start page view
};

struct EditionRow {
  // Upper-case; compared with the whole upper-cased OEM_Name (empty: never matches by name).
  std::string matchCode;
  // Selects the row also when it equals the host's application integer 0 (0: not by id).
  int editionId = 0;
  // Selected once the AppID is known and equals the variant's AppID, unless the host's OEM edition number
  // is appIdExcludedEdition.
  bool selectedByAppId = false;
  std::optional<int> appIdExcludedEdition;
  EditionVariant variant;                          // data level below 2, or the only one
  std::optional<EditionVariant> highDataVariant;  // data level 2 and above, where the row has one

  const EditionVariant& VariantFor(int dataLevel) const {
    return dataLevel >= 2 && highDataVariant ? *highDataVariant : variant;
  }
};

// The table in its order.
std::span<const EditionRow> EditionTable();
// Replaces the table (tests; an installation that brings its own rows).
void SetEditionTable(std::vector<EditionRow> rows);

// The first row whose match code equals upperOemName or whose edition id equals hostEditionId (when not 0).
const EditionRow* FindEditionRow(std::string_view upperOemName, int hostEditionId);
// The first row selected by this AppID for the OEM edition number; null for an empty AppID or none.
const EditionRow* FindEditionRowByAppId(std::string_view appId, int oemEdition);

}  // namespace dawnpad
