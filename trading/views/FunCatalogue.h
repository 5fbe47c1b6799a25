// The trading client's vocabulary of functions: 26 main items, the order the
// session trees offer them in, and the sub-function groups below some of them.
// A main item's code is its number (1-26); a sub-function's tree item data is
// main x 100 + index (the fund reservations below 1711: 1711 x 100 + index).
//
// Names are held as the catalogue keeps them: 20 bytes (GBK, terminator
// included), 40 for groups 23 and 24. The catalogue is never shortened: what a
// login does not offer is left out when the trees are filled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestro {

inline constexpr int kCatalogueItemCount = 26;
inline constexpr int kCatalogueNameSize = 20;
inline constexpr int kCatalogueWideNameSize = 40;
inline constexpr int kSubDataFactor = 100;
inline constexpr int kFundReservationGroup = 1711;
inline constexpr int kNewsItemCode = 20;  // "Tyrn", offered only with the news viewer's window template

// Main item codes the trees and the dispatch name.
inline constexpr int kItemRelogin = 1;
inline constexpr int kItemExit = 2;
inline constexpr int kItemDisconnect = 3;
inline constexpr int kItemFunds = 17;
inline constexpr int kItemMargin = 18;
inline constexpr int kItemAssist = 19;

struct CatalogueGroup {
  int main = 0;       // the main item (or kFundReservationGroup)
  int firstCode = 0;  // the function code of index 0; index i has firstCode + i
  int nameSize = kCatalogueNameSize;
  std::vector<std::string> names;

  int Count() const { return static_cast<int>(names.size()); }
  int CodeAt(int index) const { return firstCode + index; }
};

class FunCatalogue {
 public:
  // The catalogue with its default names.
  FunCatalogue();

  // The name of main item code (1-26); empty for any other code.
  const std::string& ItemName(int code) const;
  // Renames main item code, cut to its 20 bytes; other codes do nothing.
  void SetItemName(int code, std::string_view name);

  // The main item codes offered, in display order.
  const std::vector<int>& Order() const { return m_order; }
  // Appends "Tyrn" to the order once (the news viewer's window template was
  // found).
  void OfferNewsItem();

  // The sub-function group below main item (or kFundReservationGroup), or null.
  const CatalogueGroup* Group(int main) const;

 private:
  std::vector<std::string> m_names;
  std::vector<int> m_order;
  std::vector<CatalogueGroup> m_groups;
};

// The catalogue, with "Tyrn" when the news viewer's window template exists.
const FunCatalogue& Catalogue(bool withNews);

}  // namespace kestro
