// The lists of the user's own combinations: the edits each report to the parent, and the member list changing
// the owner's member area in place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ordwin/OrdwinRoad.h"
#include "ordwin/SelfCombLists.h"
#include "vandcore/ZylVandData.h"
#include "win/gbk.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zylfc/ResourceRegistry.h"

namespace {

using vandcore::CZylVandData;
using Report = std::pair<int, int>;  // code, record index

// Sends keys and typed codes to the two lists of combinations and compares what they report to
// their parent with what they then hold. The parent notes each processor message as a pair of code
// and record index, and TakeReports empties the notes after every step, so a step sees its own
// reports only. Stock codes are looked up in the quotes loaded by the fixture. The member list
// works directly on bytes that the test owns, so its edits are read back from there.
class CReportedParent : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == ordwin::kProcessorMessage) reports.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<Report> reports;
};

class SelfCombTest : public testing::Test {
 protected:
  static constexpr char kVandData[] = "ZylVandData";
  void SetUp() override {
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0));
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(4592, kVandData, "", RUNTIME_CLASS(CZylVandData)));
    ASSERT_TRUE(zylfc::AttachResourceObject(kVandData, &data_));
    // Only these two stocks are known to the lists. The text is turned from GBK into UTF-8 before
    // loading, and the market beside each code decides the member's board.
    ASSERT_EQ(data_.LoadQuoteText(win::GbkToUtf8("quote 600000 SH 9.98 10.02 浦江银行\nquote 000001 SZ 12.00 12.01 深发\n")), 2);
  }
  void TearDown() override {
    owner_.DestroyWindow();
    zylfc::UnregisterResource(kVandData);
  }
  template <class List>
  void Make(List& list, UINT id) {
    ASSERT_TRUE(list.Create("list", &owner_, id, RECT{0, 0, 300, 400}));
  }
  // SendMessage returns after the list has handled the key, so the reports are complete when the
  // next line runs.
  static void Key(CWnd& list, UINT key) { list.SendMessage(WM_KEYDOWN, key, 0); }
  std::vector<Report> TakeReports() { return std::exchange(owner_.reports, {}); }

  CReportedParent owner_;
  CZylVandData data_;
};

std::string NameOf(CZylList_SelfComb& list, int index) {
  tagSelfComb comb;
  // Copied out rather than cast, so the item's bytes need no particular alignment.
  std::memcpy(&comb, list.GetItemData(index), sizeof comb);
  return win::FieldText(comb.szName);
}

TEST_F(SelfCombTest, TheCombinationListsKeysAddRenameAndDeleteAndEachIsReported) {
  CZylList_SelfComb list;
  Make(list, 1001);
  struct Step {
    const char* name;
    const char* entry;
    UINT key;
    std::vector<Report> reports;
    std::vector<std::string> names;
  };
  // The steps build on each other. An insert puts the cursor on the new line, so Up goes from 1 to
  // 0, and F2 and Delete then act on 0. The second Delete reports 0 again because the remaining
  // combination has moved up.
  const Step steps[] = {
      {"Insert with an empty entry", "", VK_INSERT, {{ordwin::kProcessorCombAdded, 0}}, {"组合1"}},
      {"Insert with a name", "成长", VK_INSERT, {{ordwin::kProcessorCombAdded, 1}}, {"组合1", "成长"}},
      {"Up moves to another combination", "", VK_UP, {{ordwin::kProcessorCombCursor, 0}}, {"组合1", "成长"}},
      {"F2 renames the cursor combination", "价值", VK_F2, {{ordwin::kProcessorCombRenamed, 0}}, {"价值", "成长"}},
      {"F2 with an empty entry", "", VK_F2, {}, {"价值", "成长"}},
      {"Delete", "", VK_DELETE, {{ordwin::kProcessorCombDeleted, 0}}, {"成长"}},
      {"Delete the last", "", VK_DELETE, {{ordwin::kProcessorCombDeleted, 0}}, {}},
      {"Delete on an empty list", "", VK_DELETE, {}, {}},
  };
  for (const Step& step : steps) {
    // The entry is filled before the key, since Insert and F2 take the name from it; empty, Insert
    // makes up a name and F2 does nothing.
    list.Entry().SetWindowText(step.entry);
    Key(list, step.key);
    EXPECT_EQ(TakeReports(), step.reports) << step.name;
    std::vector<std::string> names;
    for (int i = 0; i < list.GetItemCount(); ++i) names.push_back(NameOf(list, i));
    EXPECT_EQ(names, step.names) << step.name;
  }
}

TEST_F(SelfCombTest, TheMemberListChangesTheOwnersMemberAreaInPlace) {
  // Declared before the list, so the area outlives the list that keeps a pointer into it.
  std::vector<BYTE> record(ordwin::kSelfCombRecordSize, 0);
  BYTE* area = record.data() + ordwin::kSelfCombElemOffset;
  const auto member = [&](int index) {
    tagSelfCombElem elem;
    std::memcpy(&elem, area + index * sizeof elem, sizeof elem);
    return elem;
  };
  CZylList_SelfCombElem list;
  Make(list, 1002);
  list.OnSetSelfCombElem(area, 0);

  struct Step {
    const char* name;
    const char* code;  // typed into the entry, or null
    UINT character;    // sent as WM_CHAR, or 0
    UINT key;          // sent as WM_KEYDOWN, or 0
    std::vector<Report> reports;
    int lines;
  };
  const Step steps[] = {
      {"five characters", "60000", 0, 0, {}, 0},
      {"a known stock", "600000", 0, 0, {{ordwin::kProcessorElemAdded, 0}}, 1},
      {"an unknown stock", "999999", 0, 0, {}, 1},
      {"another stock", "000001", 0, 0, {{ordwin::kProcessorElemAdded, 1}}, 2},
      {"plus", nullptr, '+', 0, {{ordwin::kProcessorElemChanged, 1}}, 2},
      {"minus", nullptr, '-', 0, {{ordwin::kProcessorElemChanged, 1}}, 2},
      {"minus at 0", nullptr, '-', 0, {}, 2},
      {"Up then Delete", nullptr, 0, VK_UP, {}, 2},
      {"Delete", nullptr, 0, VK_DELETE, {{ordwin::kProcessorElemRemoved, 0}}, 1},
  };
  for (const Step& step : steps) {
    if (step.code) list.Entry().SetWindowText(step.code);
    if (step.character) list.SendMessage(WM_CHAR, step.character, 0);
    if (step.key) Key(list, step.key);
    EXPECT_EQ(TakeReports(), step.reports) << step.name;
    EXPECT_EQ(list.GetItemCount(), step.lines) << step.name;
  }
  // The remaining member has moved from place 1 to place 0; members stay packed from the start of
  // the area.
  EXPECT_EQ(win::FieldText(member(0).szCode), "000001");
  EXPECT_EQ(win::FieldText(member(0).szName), "深发");
  EXPECT_EQ(member(0).cBoard, tradectrl::kBoardShenzhen);
  EXPECT_EQ(member(1).szCode[0], 0) << "the removed member's place is cleared";
  EXPECT_EQ(list.GetOwnerDataPointer(), area);
}

TEST_F(SelfCombTest, MemberCountsOutsideTheAreaAreNeverRead) {
  std::vector<BYTE> record(ordwin::kSelfCombRecordSize, 0);
  struct Case {
    const char* name;
    std::int32_t stored;
    int read;
  };
  // A stored count outside 0 to kMaxSelfCombElems reads as 0; it is not cut to the nearest limit,
  // as it can't tell how many members are real.
  const Case cases[] = {{"none", 0, 0}, {"full", ordwin::kMaxSelfCombElems, ordwin::kMaxSelfCombElems},
                        {"past the area", ordwin::kMaxSelfCombElems + 1, 0}, {"negative", -1, 0}};
  for (const Case& c : cases) {
    std::memcpy(record.data() + ordwin::kSelfCombCountOffset, &c.stored, sizeof c.stored);
    EXPECT_EQ(ordwin::SelfCombElemCount(record.data()), c.read) << c.name;
  }
  CZylList_SelfCombElem list;
  Make(list, 1002);
  // Here a count that is too large is cut to the area's size, unlike the stored count above.
  list.OnSetSelfCombElem(record.data() + ordwin::kSelfCombElemOffset, ordwin::kMaxSelfCombElems + 5);
  EXPECT_EQ(list.GetItemCount(), ordwin::kMaxSelfCombElems);
  EXPECT_FALSE(list.AddElem("600000")) << "a full area takes no more";

  // With one line there is room for more, so the refusal below comes from the copy and not from a
  // full area.
  list.SetListData(record.data() + ordwin::kSelfCombElemOffset, 1);
  EXPECT_FALSE(list.AddElem("600000")) << "a list that keeps its own copy changes no owner's area";
}

}  // namespace
