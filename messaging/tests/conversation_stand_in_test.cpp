// The conversation windows as the messaging core uses them: the file list's rows and its list file, and what
// the conversation window and its panes keep of what they are handed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "conversation/FileDataList.h"
#include "murmelo_test_support.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zylfc/SaveData.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

// Sends file transfer rows through the list file and back, and checks that a damaged or missing
// file leaves a list's rows as they were. RowBytes and WriteListFile build such files by hand from
// a block of rows under key 1 and a count under key 2, so a case can spoil one part and keep the
// other sound. Rows are stored as raw FILE_LIST_ITEM bytes, which makes the layout of that struct
// part of the file format.
constexpr char kListFile[] = "C:\\ZylQor\\文件发送列表.lst";

// Builds a row that loads without complaint, so a damaged case differs from it only in the field
// it changes.
FILE_LIST_ITEM Transfer(const char* name, float progress = 0) {
  FILE_LIST_ITEM row;
  row.fProgress = progress;
  win::CopyToField(row.szFileName, name);
  win::CopyToField(row.szLocalPath, std::string("C:\\files\\") + name);
  win::CopyToField(row.szState, "等待接收");
  win::CopyToField(row.szPeer, "li@branch");
  return row;
}

std::vector<std::string> ListedNames(CZylWndFileDataList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetItemCount(); ++i) names.push_back(win::FieldText(list.GetItemData(i)->szFileName));
  return names;
}

// A list file of the two entries as given, framed and checked as the host writes it.
void WriteListFile(const std::string& rows, const std::string& count) {
  const std::string bytes = zylfc::EncodeSaveData({{1, rows}, {2, count}});
  ASSERT_EQ(
      CZylDataChannelCtrl::write_ZfcFile(kListFile, bytes.data(), -1, static_cast<int>(bytes.size()), -1, 0, "", 0), 1);
}

std::string RowBytes(std::vector<FILE_LIST_ITEM> rows) {
  // The file holds a full block whatever the count says, so the rest is filled with zeroed rows.
  // The vector is passed by value, and the caller's rows stay as they are.
  rows.resize(CZylWndFileDataList::kMaxSavedRows);
  return {reinterpret_cast<const char*>(rows.data()), rows.size() * sizeof(FILE_LIST_ITEM)};
}

using ConversationStandInTest = MurmeloRootTest;

TEST_F(ConversationStandInTest, TheListFileKeepsTheNewestRows) {
  CZylWndFileDataList saved;
  // Inserts 130 rows, f0 to f129, two more than the 128 that are saved. The remainder by 101 keeps
  // progress between 0 and 100, since the loader refuses more.
  for (int i = 0; i < CZylWndFileDataList::kMaxSavedRows + 2; ++i)
    saved.InsertItem(Transfer(("f" + std::to_string(i)).c_str(), static_cast<float>(i % 101)));
  ASSERT_TRUE(saved.SaveSendListFile(kListFile));

  CZylWndFileDataList loaded;
  loaded.InsertItem(Transfer("old"));
  ASSERT_TRUE(loaded.LoadSendListFile(kListFile));
  ASSERT_EQ(loaded.GetItemCount(), CZylWndFileDataList::kMaxSavedRows);
  EXPECT_EQ(ListedNames(loaded).front(), "f2");
  EXPECT_EQ(ListedNames(loaded).back(), "f129");
  // f0 and f1 were dropped, so the first loaded row is the third saved one, and it must match byte
  // for byte.
  EXPECT_EQ(std::memcmp(loaded.GetItemData(0), saved.GetItemData(2), sizeof(FILE_LIST_ITEM)), 0);
  EXPECT_EQ(loaded.GetItemData(CZylWndFileDataList::kMaxSavedRows), nullptr);
}

TEST_F(ConversationStandInTest, ADamagedListFileChangesNoRow) {
  FILE_LIST_ITEM unterminated = Transfer("a");
  // Fills the whole field and leaves no room for a terminating zero.
  std::memset(unterminated.szState, 'x', sizeof unterminated.szState);
  // The count is a single byte: \x81 is 129, one above the limit of 128. NaN needs its own case
  // because every ordered comparison with it is false.
  const struct {
    const char* name;
    std::string rows;
    std::string count;
  } cases[] = {
      {"more rows than a list file holds", RowBytes({Transfer("a")}), std::string(1, '\x81')},
      {"a text without its end", RowBytes({unterminated}), std::string(1, '\x01')},
      {"a progress that is no percentage", RowBytes({Transfer("a", std::numeric_limits<float>::quiet_NaN())}), "\x01"},
      {"a progress above 100", RowBytes({Transfer("a", 100.5f)}), "\x01"},
      {"rows of another size", RowBytes({Transfer("a")}).substr(1), "\x01"},
      {"a count of another size", RowBytes({Transfer("a")}), std::string(2, '\x01')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteListFile(c.rows, c.count);
    CZylWndFileDataList list;
    list.InsertItem(Transfer("kept"));
    EXPECT_FALSE(list.LoadSendListFile(kListFile));
    EXPECT_EQ(ListedNames(list), std::vector<std::string>{"kept"});
  }
  // A file whose check word does not match, and no file at all.
  std::ofstream(root_ / "c/zylqor/broken.lst") << "ZSD1 but nothing after it";
  // Both paths lie under the test's root, where drive C: is the folder c; the first names the file
  // just written.
  for (const char* path : {"C:\\ZylQor\\broken.lst", "C:\\ZylQor\\missing.lst"}) {
    CZylWndFileDataList list;
    list.InsertItem(Transfer("kept"));
    EXPECT_FALSE(list.LoadSendListFile(path)) << path;
    EXPECT_EQ(ListedNames(list), std::vector<std::string>{"kept"});
  }
}

TEST_F(ConversationStandInTest, ARowTakesTheRecordItIsGiven) {
  CZylWndFileDataList list;
  EXPECT_EQ(list.InsertItem(Transfer("a")), 0);
  // This is a copy, so the list's own row changes only through SetItemData. That returns 1 for an
  // existing row and 0 for index 1, one past the end.
  FILE_LIST_ITEM changed = *list.GetItemData(0);
  changed.fProgress = 50;
  EXPECT_EQ(list.SetItemData(0, changed), 1);
  EXPECT_EQ(list.GetItemData(0)->fProgress, 50);
  EXPECT_EQ(list.SetItemData(1, changed), 0);
  EXPECT_EQ(list.GetItemData(-1), nullptr);
}

}  // namespace
