#include "host/VandIndexStandIn.h"

#include <algorithm>
#include <memory>
#include <string>

#include "host/ZylHost.h"
#include "vandcore/ZylVandIndex.h"
#include "win/gbk.h"
#include "zylfc/ResourceRegistry.h"

namespace zylhost {

bool AddVandIndexStandIn(ZylHost& host, const std::filesystem::path& fixtures) {
  const std::vector<zylfc::RegisteredResource> registered = zylfc::RegisteredResources();
  // The object is made only when the name is free, and added is true only if the host also accepts
  // it.
  const bool added =
      std::ranges::none_of(registered, [](const auto& entry) { return entry.name == vandcore::kZylVandIndexName; }) &&
      host.AddHostResource(vandcore::kZylVandIndexId, vandcore::kZylVandIndexName, "指数和板块",
                           std::make_unique<vandcore::CZylVandIndex>());
  // Found by name, so an instance registered earlier gets the fixtures too; null, when the object
  // is of another class, skips both loads.
  auto* index =
      dynamic_cast<vandcore::CZylVandIndex*>(CZylDataChannelCtrl::GetResourceClass(vandcore::kZylVandIndexName));
  const std::filesystem::path menuList = fixtures / kStockMenuFixture;
  if (index && std::filesystem::exists(menuList)) {
    const int items = index->LoadMenuList(menuList);
    host.Log().Add(HostEvent::Kind::Session, vandcore::kZylVandIndexName,
                   std::to_string(items) + " stock menu item(s) from " + win::Utf8ToGbk(menuList.string()));
  }
  const std::filesystem::path categories = fixtures / vandcore::kCategoryFixture;
  if (index && std::filesystem::exists(categories)) {
    const int taken = index->LoadCategories(categories);
    host.Log().Add(HostEvent::Kind::Session, vandcore::kZylVandIndexName,
                   std::to_string(taken) + " categories and stock list(s) from " + win::Utf8ToGbk(categories.string()));
  }
  return added;
}

}  // namespace zylhost
