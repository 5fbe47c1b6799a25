// The history pages of the conversation page: paging with its buttons, the keyword search and deleting the
// checked records.
#include "html_view_test_support.h"

namespace {

using Buttons = CTSHtmlViewCtrl::HistoryButtons;

class HistoryPageTest : public HtmlViewTest {
 protected:
  // Both ends are included, newest first as the pages list them: Descending(250, 51) has 200 ids.
  // It is empty when from is below to.
  static std::vector<int> Descending(int from, int to) {
    std::vector<int> ids;
    for (int id = from; id >= to; --id) ids.push_back(id);
    return ids;
  }
  // Checks every box of the page and submits the delete form, answering the question with answer.
  void DeleteAllShown(int answer = IDOK) {
    page_.CallJScript("doCheckBox", {"1"});
    // The answer has to be queued before the form is submitted, because the question comes up
    // during the submission.
    win::UiDriver::Instance().ExpectMessageBox(answer);
    ASSERT_TRUE(page_.SubmitForm("HisDelete"));
  }
  // Builds the form post by hand, for example "HisDel_3=on&HisDel_2=on". Unlike the page's own
  // boxes it can name records that the page does not show.
  static CString Checked(std::initializer_list<int> ids) {
    CString post;
    for (const int id : ids) post += (post.IsEmpty() ? "" : "&") + CString("HisDel_") + std::to_string(id).c_str() + "=on";
    return post;
  }
};

TEST_F(HistoryPageTest, FourHundredFiftyMessagesArePagedWithTheirButtons) {
  StoreMessages(450);
  // The buttons are previous, next and last. With 200 to a page, paging on from 450 ends at 50 to
  // 1, while the last page is filled up from the oldest end to 200 to 1. Both count as page 3.
  const struct {
    const char* name;
    int direction;
    int newest;
    int oldest;
    Buttons buttons;
    int pageNumber;
  } kSteps[] = {
      {"first", CTSHtmlViewCtrl::kFirstPage, 450, 251, {false, true, true}, 1},
      {"next", CTSHtmlViewCtrl::kNextPage, 250, 51, {true, true, true}, 2},
      {"next, a short page", CTSHtmlViewCtrl::kNextPage, 50, 1, {true, false, false}, 3},
      {"previous", CTSHtmlViewCtrl::kPreviousPage, 250, 51, {true, true, true}, 2},
      {"last: the oldest full page", CTSHtmlViewCtrl::kLastPage, 200, 1, {true, false, false}, 3},
      {"first again", CTSHtmlViewCtrl::kFirstPage, 450, 251, {false, true, true}, 1},
  };
  // The steps build on each other, since next and previous move from the page the step before
  // left. They cannot be reordered.
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(page_.ShowHistoryPage(step.direction), 1);
    EXPECT_EQ(ShownIds(), Descending(step.newest, step.oldest));
    EXPECT_EQ(page_.GetHistoryButtons(), step.buttons);
    // The host window must have been told the same button states as the page reports itself.
    EXPECT_EQ(host_window_.buttons, step.buttons);
    EXPECT_EQ(page_.GetPageNumber(), step.pageNumber);
    EXPECT_EQ(page_.GetPageTop().nId, step.newest);
    EXPECT_EQ(page_.GetPageBottom().nId, step.oldest);
  }
  // The history window's page opens with its title line, names escaped.
  EXPECT_NE(page_.GetHtmlStr().Find("您和昵称001001000002的聊天记录"), -1);
}

TEST_F(HistoryPageTest, PreviousOnTheFirstPageLeavesThePageAndOffersNextAndLast) {
  // The first page holds 250 to 51, so 50 older records keep next and last available.
  StoreMessages(250);
  ASSERT_EQ(page_.ShowHistoryPage(CTSHtmlViewCtrl::kFirstPage), 1);
  const CString first = page_.GetHtmlStr();
  ASSERT_TRUE(page_.ClickLink("app:hpage[-1]"));
  EXPECT_EQ(page_.GetHtmlStr(), first);
  EXPECT_EQ(host_window_.buttons, (Buttons{false, true, true}));
  EXPECT_EQ(page_.GetPageNumber(), 1);
  EXPECT_EQ(page_.GetShownCount(), 200);
}

TEST_F(HistoryPageTest, PageLinksOfOtherShapesDoNothing) {
  StoreMessages(10);
  // A direction out of range, one that is no number, a missing bracket, an extra argument and a
  // cut-off name. No page was loaded before, so any id shown would come from the link.
  for (const char* link : {"app:hpage[3]", "app:hpage[x]", "app:hpage[0", "app:hpage(UserID:)[0]", "app:hpag"}) {
    ASSERT_TRUE(page_.ClickLink(link));
    EXPECT_TRUE(ShownIds().empty()) << link;
  }
}

TEST_F(HistoryPageTest, AKeywordWithQuotesIsFoundAsPlainText) {
  // The ids follow the order of storing, from 1 to 4.
  StoreTexts({"他说\"好\"", "it's mine", "plain", "x' OR '1'='1"});
  ASSERT_EQ(page_.SearchHistory("it's"), 1);
  EXPECT_EQ(ShownIds(), std::vector<int>{2});
  // Search results are not paged, so all three buttons go off.
  EXPECT_EQ(host_window_.buttons, (Buttons{false, false, false}));
  EXPECT_NE(page_.GetHtmlStr().Find("<font color=\"red\">it's</font>"), -1) << "the keyword is shown as text";

  ASSERT_EQ(page_.SearchHistory("\"好\""), 1);
  EXPECT_EQ(ShownIds(), std::vector<int>{1});

  // Read as part of a condition this keyword would match every record; as plain text it occurs in
  // the fourth alone.
  ASSERT_EQ(page_.SearchHistory("' OR '1'='1"), 1);
  EXPECT_EQ(ShownIds(), std::vector<int>{4});

  // A search without a match still returns 1 and shows its own page with a note. Only the empty
  // keyword further down returns 0.
  ASSERT_EQ(page_.SearchHistory("'); DROP TABLE x; --"), 1);
  EXPECT_TRUE(ShownIds().empty());
  EXPECT_NE(page_.GetHtmlStr().Find("没有匹配的记录"), -1);
  EXPECT_EQ(StoredCount(), 4);

  EXPECT_EQ(page_.SearchHistory(""), 0);
}

TEST_F(HistoryPageTest, DeletingFromSearchResultsDeletesTheCheckedMatchesAndSearchesAgain) {
  StoreTexts({"找到一", "别的", "找到二", "找到三"});
  ASSERT_EQ(page_.SearchHistory("找到"), 1);
  ASSERT_EQ(ShownIds(), (std::vector<int>{4, 3, 1}));
  EXPECT_EQ(page_.GetPageTop().nId, 4);
  EXPECT_EQ(page_.GetPageBottom().nId, 1);
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  // Record 2 lies between the top id 4 and the bottom id 1, so a check by range would delete it.
  // Only membership in the results keeps it.
  EXPECT_EQ(page_.DeleteCheckedHistory(Checked({3, 2})), 1);
  EXPECT_EQ(StoredCount(), 3) << "2 was no result";
  EXPECT_EQ(ShownIds(), (std::vector<int>{4, 1}));
  EXPECT_NE(page_.GetHtmlStr().Find("的查找结果"), -1);
}

// Peer text on a page keeps none of its controls and none of its nesting that could hide the rows after it.
TEST_F(HistoryPageTest, AStoredTextNeverTouchesTheDeleteFormOrTheRowsAfterIt) {
  std::string deep;
  // The tags are never closed; if they stayed open on the page, the rows listed after this record
  // would end up inside them.
  for (int level = 0; level < 253; ++level) deep += "<b>";
  deep += "深";
  StoreTexts({"一", "<input type=checkbox name=HisDel_1 checked>二", deep.c_str(), "四"});
  ASSERT_EQ(page_.ShowHistoryPage(CTSHtmlViewCtrl::kFirstPage), 1);
  EXPECT_EQ(ShownIds(), (std::vector<int>{4, 3, 2, 1}));

  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  // No box was checked by the test. If the stored input element survived as a control, it would
  // post HisDel_1 and, with the question answered OK, record 1 would be deleted.
  ASSERT_TRUE(page_.SubmitForm("HisDelete"));
  EXPECT_EQ(StoredCount(), 4) << "nothing was checked";
}

TEST_F(HistoryPageTest, DeletingEveryRowOfAShortLastPageShowsThePreviousPage) {
  // The pages are 350 to 151 and 150 to 1. Once the second is emptied nothing lies below its
  // place, so the first is shown again.
  StoreMessages(350);
  ASSERT_EQ(page_.ShowHistoryPage(CTSHtmlViewCtrl::kFirstPage), 1);
  ASSERT_EQ(page_.ShowHistoryPage(CTSHtmlViewCtrl::kNextPage), 1);
  ASSERT_EQ(ShownIds().size(), 150u);
  ASSERT_NO_FATAL_FAILURE(DeleteAllShown());
  EXPECT_EQ(StoredCount(), 200);
  EXPECT_EQ(ShownIds(), Descending(350, 151));
  EXPECT_EQ(page_.GetPageNumber(), 1);
  const auto boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "是否要删除所选的历史消息");
  EXPECT_EQ(boxes[0].caption, "Kiv提示");
}

TEST_F(HistoryPageTest, DeletingSomeRowsKeepsThePageFromItsTopRecord) {
  StoreMessages(450);
  page_.ShowHistoryPage(CTSHtmlViewCtrl::kFirstPage);
  page_.ShowHistoryPage(CTSHtmlViewCtrl::kNextPage);
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  EXPECT_EQ(page_.DeleteCheckedHistory(Checked({100, 60})), 1);
  // The page still starts at 250 and is filled up again to 200 rows: the two deleted ids are
  // replaced by the next older ones, 50 and 49.
  std::vector<int> expected = Descending(250, 49);
  std::erase(expected, 100);
  std::erase(expected, 60);
  EXPECT_EQ(ShownIds(), expected);
  EXPECT_EQ(page_.GetPageNumber(), 2);
  EXPECT_EQ(StoredCount(), 448);
}

TEST_F(HistoryPageTest, OnlyRecordsOfThePageShownAreDeleted) {
  StoreMessages(450);
  page_.ShowHistoryPage(CTSHtmlViewCtrl::kFirstPage);
  page_.ShowHistoryPage(CTSHtmlViewCtrl::kNextPage);
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  // 400 belongs to the first page and 1 to the third, so the post names two existing records that
  // are not on display.
  EXPECT_EQ(page_.DeleteCheckedHistory(Checked({400, 1, 250})), 1);
  EXPECT_EQ(StoredCount(), 449) << "only 250 lies on the page";
}

TEST_F(HistoryPageTest, DeleteFormsThatAskNothingOrAreCancelledDeleteNothing) {
  StoreMessages(20);
  page_.ShowHistoryPage(CTSHtmlViewCtrl::kFirstPage);
  // With nothing checked the user gets a hint instead of the question, and the call returns 0.
  EXPECT_EQ(page_.DeleteCheckedHistory(""), 0);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].text, "请在要删除的历史记录前面打上勾！");
  // A field that does not name a record counts as nothing checked.
  EXPECT_EQ(page_.DeleteCheckedHistory("other=1"), 0);
  ASSERT_NO_FATAL_FAILURE(DeleteAllShown(IDCANCEL));
  EXPECT_EQ(StoredCount(), 20);
  EXPECT_EQ(ShownIds().size(), 20u);
}

}  // namespace
