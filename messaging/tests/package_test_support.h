// Message packages as the network delivers them: a bundle of named entries (zylfc/ZylFileCombinate.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/path.h"
#include "zylfc/ZylFileCombinate.h"

struct PackageEntry {
  std::string name;
  std::string data;
};

// The bytes of a bundle of the entries, in order.  Written once under the test's root folder, which must be set.
inline std::string Bundle(const std::vector<PackageEntry>& entries) {
  CZylFileCombinate bundle;
  for (const PackageEntry& entry : entries)
    bundle.AddFileData(entry.name.c_str(), entry.data.data(), static_cast<int>(entry.data.size()), 20261215, 120000);
  constexpr char kScratch[] = "C:\\scratch.zcb";
  EXPECT_TRUE(bundle.WriteCombinatedFile(kScratch));
  std::string bytes = win::ReadWholeFile(win::MapPath(kScratch)).value_or("");
  ::DeleteFileA(kScratch);
  return bytes;
}
