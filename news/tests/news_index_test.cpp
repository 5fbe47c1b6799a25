// The news index file and the article list: the header's checks, short files, the order of the rows, the rows'
// bytes when made over earlier ones, and the article a row opens.
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

#include "newsmere_test_support.h"
#include "win/input.h"

namespace newsmere_test {
namespace {

std::vector<std::string> TitlesOf(const std::optional<std::vector<newsmere::TyrnIndexItem>>& items) {
  std::vector<std::string> titles;
  if (!items) return {"(refused)"};
  std::vector<newsmere::TyrnListRow> rows;
  newsmere::MakeListRows(*items, rows);
  for (const newsmere::TyrnListRow& row : rows) titles.push_back(row.szTitle);
  return titles;
}

TEST(NewsIndex, ReadsOnlyAWholeIndexOfItsOwnKind) {
  const std::string good = IndexFile(3, Records(3));
  std::string afterNul = good;
  afterNul[63] = 'x';  // past the signature's NUL
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> titles;
  } cases[] = {
      {"three records, newest first", good, {"r3", "r2", "r1"}},
      {"bytes after the signature's NUL", afterNul, {"r3", "r2", "r1"}},
      {"10 announced, 7 and a half present", IndexFile(10, Records(7)) + std::string(60, 'x'),
       {"r7", "r6", "r5", "r4", "r3", "r2", "r1"}},
      {"count 0", IndexFile(0, Records(1)), {"(refused)"}},
      {"count 3001", IndexFile(3001, Records(1)), {"(refused)"}},
      {"a negative count", IndexFile(-1, Records(1)), {"(refused)"}},
      {"another signature", IndexFile(1, Records(1), "Zylmar新闻索引文件，another phrase"), {"(refused)"}},
      {"a longer signature", IndexFile(1, Records(1), newsmere::IndexSignature() + "!"), {"(refused)"}},
      {"another mark", IndexFile(1, Records(1), newsmere::IndexSignature(), 0x0007C906), {"(refused)"}},
      {"a short header", good.substr(0, 95), {"(refused)"}},
      {"nothing", "", {"(refused)"}},
      {"a header alone", IndexFile(1, {}), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TitlesOf(newsmere::ReadNewsIndex(c.bytes)), c.titles) << c.what;

  const std::optional<std::vector<newsmere::TyrnIndexItem>> full = newsmere::ReadNewsIndex(
      IndexFile(3000, Records(3000)));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->size(), 3000u);
}

// Texts that fill their fields are read to the field's end; paths get '/' for '\'.
TEST(NewsIndex, RowsCarryTheRecordsTexts) {
  const std::string longTitle(68, 'T');
  const std::string longPath(44, 'p');
  const std::optional<std::vector<newsmere::TyrnIndexItem>> items = newsmere::ReadNewsIndex(
      IndexFile(2, {{-5, "2007\\07\\禱\\a.htm", "标题"}, {20070701, longPath, longTitle}}));
  ASSERT_TRUE(items.has_value());
  std::vector<newsmere::TyrnListRow> rows(5);
  newsmere::MakeListRows(*items, rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::string(rows[0].szTitle), longTitle);
  EXPECT_EQ(std::string(rows[0].szPath), longPath);
  EXPECT_EQ(std::string(rows[0].szTime), "20070701");
  EXPECT_EQ(std::string(rows[1].szTitle), "标题");
  EXPECT_EQ(std::string(rows[1].szTime), "-5");
  EXPECT_EQ(std::string(rows[1].szPath), "2007/07/禱/a.htm") << "a character's second byte stays";
}

// The row of a record byte for byte, as the row table has it: the texts to their NULs (the path with '/' for a '\'
// that is a character of its own), "%d", and zeros everywhere else.
newsmere::TyrnListRow RowOf(const newsmere::TyrnIndexItem& item) {
  newsmere::TyrnListRow row{};
  std::memcpy(row.szTitle, item.szTitle, strnlen(item.szTitle, sizeof item.szTitle));
  std::snprintf(row.szTime, sizeof row.szTime, "%d", item.publishTime);
  const std::size_t pathLength = strnlen(item.szPath, sizeof item.szPath);
  for (std::size_t i = 0; i < pathLength; ++i) {
    const auto byte = static_cast<unsigned char>(item.szPath[i]);
    row.szPath[i] = byte == '\\' ? '/' : item.szPath[i];
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < pathLength) {
      ++i;
      row.szPath[i] = item.szPath[i];
    }
  }
  return row;
}

// Rows made again over those of earlier loads (longer texts, shorter ones, more rows, fewer) are the rows of the
// new records alone: no byte of an earlier text stays, nor a byte after a record's NUL.
TEST(NewsIndex, RowsMadeOverEarlierOnesAreTheNewRecordsRows) {
  std::mt19937 random(12);
  const std::string bytes = std::string("ab/.\\\\\\\x81\x5C\xFE\x80\xFF", 12) + std::string(4, '\0');
  const std::int32_t times[] = {0, 7, 10, 20070701, 99999999, 100000000, -1, -5, INT32_MIN, INT32_MAX};
  const auto fill = [&](char* field, std::size_t size) {
    const std::size_t length = random() % (size + 1);  // a whole field without its NUL at times
    for (std::size_t i = 0; i < size; ++i) field[i] = bytes[random() % bytes.size()];
    std::memset(field, 'x', length);
    for (std::size_t i = 0; i < length; ++i)
      if (random() % 3 == 0) field[i] = bytes[random() % (bytes.size() - 4)];
    if (length < size) field[length] = '\0';
  };
  std::vector<newsmere::TyrnListRow> rows;
  for (int load = 0; load < 300; ++load) {
    std::vector<newsmere::TyrnIndexItem> items(1 + random() % 40);
    for (newsmere::TyrnIndexItem& item : items) {
      item.publishTime = random() % 2 ? times[random() % std::size(times)] : static_cast<std::int32_t>(random());
      fill(item.szPath, sizeof item.szPath);
      fill(item.szTitle, sizeof item.szTitle);
    }
    newsmere::MakeListRows(items, rows);
    ASSERT_EQ(rows.size(), items.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const newsmere::TyrnListRow expected = RowOf(items[items.size() - 1 - i]);
      ASSERT_EQ(std::memcmp(&rows[i], &expected, sizeof expected), 0)
          << "load " << load << ", row " << i << ": " << rows[i].szTitle << " | " << rows[i].szTime << " | "
          << rows[i].szPath;
    }
  }
}

using ArticleListTest = NewsViewTest;

TEST_F(ArticleListTest, ABadFileAfterAGoodOneLeavesTheListEmpty) {
  PutCategories({{"要闻", "yw/", "yw.idx"}, {"坏", "bad/", "bad.idx"}, {"满", "full/", "full.idx"}});
  site_.Put("/news/yw/yw.idx", IndexFile(3, Records(3)));
  site_.Put("/news/bad/bad.idx", IndexFile(3001, Records(3)));
  site_.Put("/news/full/full.idx", IndexFile(3000, Records(3000)));
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(ListTitles(), (std::vector<std::string>{"r3", "r2", "r1"}));
  view_->GetTreeWnd().OnSelectCategory(1);
  ASSERT_NO_FATAL_FAILURE(Settle(*view_));
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_FALSE(ShowsEmptyCategoryPage()) << "a downloaded index that is bad only empties the list";
  view_->GetTreeWnd().OnSelectCategory(2);
  ASSERT_NO_FATAL_FAILURE(Settle(*view_));
  EXPECT_EQ(List().GetItemCount(), 3000);
  List().LoadNewsIndex("", site_.Url("/news/").c_str());
  EXPECT_EQ(List().GetItemCount(), 0);
  List().LoadNewsIndex(LocalFile("full.idx").c_str(), "");
  EXPECT_EQ(List().GetItemCount(), 0);
  List().LoadNewsIndex(LocalFile("none.idx").c_str(), site_.Url("/news/").c_str());
  EXPECT_EQ(List().GetItemCount(), 0);
}

// A row opens the base address and its path with '/' in the article view.
TEST_F(ArticleListTest, ARowOpensItsArticle) {
  PutCategories({{"要闻", "yw/", "yw.idx"}});
  site_.Put("/news/yw/yw.idx", IndexFile(1, {{1, "2007\\07\\a.htm", "a"}}));
  site_.Put("/news/2007/07/a.htm", "<p id=text>文章</p>", "text/html; charset=gbk");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(newsmere::kDockViewId));
  win::PumpMessages();
  ASSERT_TRUE(win::ClickAt(List().GetSafeHwnd(), List().GetLineRect(0).CenterPoint()));
  ASSERT_TRUE(zyltest::PumpUntil([this] { return !Html().IsLoading(); })) << "the article arrives";
  EXPECT_STREQ(Html().GetLocationURL(), site_.Url("/news/2007/07/a.htm").c_str());
  HtmlElementInfo text;
  ASSERT_TRUE(Html().GetElement("text", text));
  EXPECT_EQ(text.inner, "文章");
}

}  // namespace
}  // namespace newsmere_test
