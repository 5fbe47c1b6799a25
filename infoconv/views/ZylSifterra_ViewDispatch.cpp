// The module's converters by item type.
#include <string>

#include "views/ItemTypes.h"
#include "views/ZylSifterra_View.h"
#include "win/textfield.h"

namespace {

using View = CZylSifterra_View;

// Item types as the settings store them; StandardConverter maps each to a view method.
constexpr int kTypeTableDefs = 100;
constexpr int kTypeFundCompanies = 101;
constexpr int kTypeFunds = 102;
using sifterra::kTypeBrokerFirst;
using sifterra::kTypeBrokerLast;
using sifterra::kTypeFundHoldings;
using sifterra::kTypeInfoLinks;
using sifterra::kTypeInfoText;

// The holding statistics items: their statistics table and file.
struct StatisticsItem {
  // Type, table number and file belong together as one row; the table numbers do not follow the
  // order of the types (107 uses "14", 108 uses "11").
  int type;
  const char* tableNo;
  const char* fileName;
};
constexpr StatisticsItem kStatisticsItems[] = {
    {105, "10", "Hold_ZC.rep"},
    {106, "13", "Hold_MR.rep"},
    {107, "14", "Hold_MC.rep"},
    {108, "11", "Hold_HY.rep"},
};

// An information converter's arguments: the item's row and its resume point.
void ConvertItem(View& view, int row, void (View::*convert)(int, int&, int&)) {
  // The row is looked up when the converter runs, and a row without an item does nothing. The
  // stamps go by reference, so the converter moves the item's own resume point as it progresses.
  sifterra::SifterraItem* item = view.ItemList().Item(row);
  if (item) (view.*convert)(row, item->lastInfoDate, item->lastInfoTime);
}

void ConvertBrokerItem(View& view, int row) {
  sifterra::SifterraItem* item = view.ItemList().Item(row);
  if (!item) return;
  // For broker items the name field holds the category id; it is copied into a string that
  // outlives the call using its pointer.
  const std::string category = win::FieldText(item->name);
  view.ConvertBrokerNews(category.c_str(), row, item->lastInfoDate, item->lastInfoTime);
}

// Converter arguments: write the files.
constexpr int kWrite = 1;

}  // namespace

// The returned converters ignore force. Types without a case, range or table row give null, among
// them 1 and 201, whose converters are registered instead.
View::Converter CZylSifterra_View::StandardConverter(int type) {
  switch (type) {
    case kTypeTableDefs: return [](View& view, int row, int) { view.ConvertFundTableDefs(kWrite, row); };
    case kTypeFundCompanies: return [](View& view, int row, int) { view.ConvertFundCompanies(kWrite, row); };
    case kTypeFunds: return [](View& view, int row, int) { view.ConvertFunds(kWrite, row); };
    case kTypeFundHoldings: return [](View& view, int row, int) { view.ConvertFundHoldings(row); };
    case kTypeInfoText: return [](View& view, int row, int) { ConvertItem(view, row, &View::ConvertInfoText); };
    case kTypeInfoLinks: return [](View& view, int row, int) { ConvertItem(view, row, &View::ConvertLinks); };
    default: break;
  }
  // One converter serves the whole broker range, both ends included; the item's name tells the
  // categories apart.
  if (type >= kTypeBrokerFirst && type <= kTypeBrokerLast)
    return [](View& view, int row, int) { ConvertBrokerItem(view, row); };
  // Type 106 finds the second row and converts table "13" into "Hold_MR.rep"; type 104 matches no
  // row and falls through to null. The converter holds its own copy of the row.
  for (const StatisticsItem& item : kStatisticsItems) {
    if (item.type == type)
      return [item](View& view, int row, int) {
        view.ConvertHoldingStatistics(item.tableNo, item.fileName, kWrite, row);
      };
  }
  return nullptr;
}
