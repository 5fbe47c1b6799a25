// The news site's files as the viewer reads them: the input's first arrival is the category file, read from
// the user's disk as the tree reads it; the second is a news index, read from its bytes and made into list
// rows.  Categories never outnumber the category file's lines, an index holds at most 3000 records, rows
// are one per record and every row text ends inside its field.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "list/NewsIndex.h"
#include "tree/CategoryFile.h"
#include "win/gbk.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(newsmere_news_files)(const std::uint8_t* data, std::size_t size) {
  constexpr char kCategoryFile[] = "C:\\Tyrn_NEWS.ini";
  std::string categoryFile;
  std::string index;
  std::size_t next = 0;
  zyltest::ForEachFuzzArrival({data, size}, [&](zyltest::FuzzBytes bytes) {
    (next++ == 0 ? categoryFile : index) = std::string(zyltest::FuzzText(bytes));
  });
  zyltest::WriteFuzzFile(kCategoryFile, categoryFile);
  const std::size_t lines = static_cast<std::size_t>(std::count(categoryFile.begin(), categoryFile.end(), '\n')) + 1;
  const std::vector<newsmere::TyrnCategory> categories =
      newsmere::ReadCategoryFile(kCategoryFile, "http://127.0.0.1/Tyrn_NEWS/Tyrn_NEWS.ini");
  zyltest::FuzzRequire(categories.size() <= lines, "no more categories than lines");
  for (const newsmere::TyrnCategory& category : categories) {
    const std::string name = category.fileName.GetString();
    if (!newsmere::IsPlainIndexFileName(name)) continue;
    // By characters: a GBK second byte may be '\\' without being a separator.
    const bool hasSeparator = std::ranges::any_of(std::string_view("\\/:"), [&name](char separator) {
      return win::FindGbkChar(name, separator) != std::string_view::npos;
    });
    zyltest::FuzzRequire(!hasSeparator && name != "..", "a local index name stays in its folder");
  }

  const std::optional<std::vector<newsmere::TyrnIndexItem>> items = newsmere::ReadNewsIndex(index);
  if (!items) return 0;
  zyltest::FuzzRequire(items->size() <= newsmere::kMaxIndexItems, "at most 3000 records");
  std::vector<newsmere::TyrnListRow> rows;
  newsmere::MakeListRows(*items, rows);
  zyltest::FuzzRequire(rows.size() == items->size(), "a row per record");
  for (const newsmere::TyrnListRow& row : rows) {
    zyltest::FuzzRequire(std::memchr(row.szTitle, 0, sizeof row.szTitle) && std::memchr(row.szPath, 0, sizeof row.szPath) &&
                             std::memchr(row.szTime, 0, sizeof row.szTime),
                         "row texts end inside their fields");
  }
  return 0;
}
