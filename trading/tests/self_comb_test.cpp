// The user's combinations file: its name, what a file's bytes load as, how a save writes over it, and the
// window that keeps it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/OrderWndTest.h"
#include "win/path.h"
#include "windows/SelfCombFile.h"
#include "windows/ZylWndVip_SelfComb.h"
#include "zyltest/StoppedAtSystemCall.h"
#include "zyltest/TempFolder.h"

namespace {

namespace selfcomb = kestro::selfcomb;

// Other tests pin these sizes: the header is 256 bytes (its last checked part starts at 158 and is
// 98 long) and a record is 10848.
constexpr std::size_t kHead = sizeof(tagSelfCombFileHead);
constexpr std::size_t kRecord = sizeof(tagSelfCombRecord);

// Fills the name and member areas wholly with the mark, without a terminating zero. Tests
// therefore compare single bytes or whole records, not strings.
tagSelfCombRecord Combination(char mark, int members) {
  tagSelfCombRecord record{};
  std::memset(record.own, mark, sizeof record.own);
  record.nMemberCount = members;
  std::memset(record.members, mark, sizeof record.members);
  return record;
}

// A file's bytes: the header of count and recordSize, then `records` records of marks 'a', 'b', ...
std::string FileBytes(int count, int recordSize, int records) {
  // Count, record size and number of records are set independently, so a test can write a header
  // that does not match what follows it.
  tagSelfCombFileHead head = selfcomb::Header(count);
  head.nRecordSize = recordSize;
  std::string bytes(reinterpret_cast<const char*>(&head), kHead);
  for (int i = 0; i < records; ++i) {
    const tagSelfCombRecord record = Combination(static_cast<char>('a' + i), i + 1);
    bytes.append(reinterpret_cast<const char*>(&record), kRecord);
  }
  return bytes;
}

// Reduces a list to the first byte of each record, so "ab" checks number, order and identity in
// one comparison.
std::string Marks(const std::vector<tagSelfCombRecord>& records) {
  std::string marks;
  for (const tagSelfCombRecord& record : records) marks += record.own[0];
  return marks;
}

TEST(SelfCombFileTest, TheCustomerNumberNamesAFileInTheFolderOrNone) {
  struct Case {
    const char* name;
    const char* customer;
    const char* file;  // null: refused
  };
  // Letters, digits, underscore and dash are accepted, and so is an empty number, which leaves the
  // bare prefix. Separators, dots, colons, blanks and bytes beyond ASCII are refused, because the
  // number becomes part of a path and "..\\x" or "c:x" would lead out of the folder.
  const Case cases[] = {
      {"digits and letters", "C0012ab", "C:\\u\\userbomb_C0012ab"},
      {"underscore and dash", "a_b-1", "C:\\u\\userbomb_a_b-1"},
      {"empty", "", "C:\\u\\userbomb_"},
      {"parent folder", "..", nullptr},
      {"backslash", "a\\b", nullptr},
      {"slash", "a/b", nullptr},
      {"drive colon", "c:x", nullptr},
      {"blank", "a b", nullptr},
      {"GBK text", "客户", nullptr},
  };
  for (const Case& c : cases) {
    const auto name = selfcomb::FileName("C:\\u", c.customer);
    if (c.file) {
      ASSERT_TRUE(name.has_value()) << c.name;
      EXPECT_EQ(*name, c.file) << c.name;
    } else {
      EXPECT_FALSE(name.has_value()) << c.name;
    }
  }
}

TEST(SelfCombFileTest, AFileLoadsTheRecordsItsHeaderCountsAndHolds) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* marks;
  };
  // The result is the smaller of the header's count and the whole records present: count 5 with
  // two records gives two, and 256 + 10848 + 100 bytes give one. A wrong record size, a count of 0
  // or less, or fewer than 256 bytes give none. With INT_MAX the product of count and 10848 would
  // overflow an int, so the count must be limited by the data's size.
  const Case cases[] = {
      {"two records", FileBytes(2, 10848, 2), "ab"},
      {"count 0", FileBytes(0, 10848, 1), ""},
      {"negative count", FileBytes(-1, 10848, 1), ""},
      {"record size 10000", FileBytes(2, 10000, 2), ""},
      {"shorter than its header", FileBytes(1, 10848, 1).substr(0, 200), ""},
      {"count past the end", FileBytes(5, 10848, 2), "ab"},
      {"huge count", FileBytes(INT_MAX, 10848, 1), "a"},
      {"a record cut short", FileBytes(2, 10848, 2).substr(0, kHead + kRecord + 100), "a"},
      {"more records than counted", FileBytes(1, 10848, 3), "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Marks(selfcomb::Decode(c.bytes)), c.marks) << c.name;
}

TEST(SelfCombFileTest, TheHeaderCarriesTheBannerCountAndRecordSize) {
  const tagSelfCombFileHead head = selfcomb::Header(3);
  // Read as raw bytes because the layout is the file format: 20 zeros, a 49-byte banner that ends
  // in line feed then carriage return, 56 bytes not checked here, 0x1A at 125, zeros up to 150,
  // the count at 150, the record size at 154 and zeros from 158.
  const std::string bytes(reinterpret_cast<const char*>(&head), kHead);
  EXPECT_EQ(bytes.substr(0, 20), std::string(20, '\0'));
  EXPECT_EQ(bytes.substr(20, 49), "ZylQor Stock/Futures Workstation SelfComb File.\x0A\x0D");
  EXPECT_EQ(bytes[20 + 49 + 56], '\x1A');
  EXPECT_EQ(bytes.substr(20 + 49 + 57, 150 - (20 + 49 + 57)), std::string(150 - (20 + 49 + 57), '\0'));
  // Offsets 150 and 154 are not multiples of 4, so these ints lie unaligned. The braces copy the
  // value, and the macro binds to the copy.
  EXPECT_EQ(int{head.nCount}, 3);
  EXPECT_EQ(int{head.nRecordSize}, 10848);
  EXPECT_EQ(bytes.substr(158), std::string(98, '\0'));
}

class SelfCombFileOnDisk : public testing::Test {
 protected:
  void SetUp() override { win::SetFileSystemRoot(folder_.Path().string()); }

  std::string Linux() const { return win::MapPath(kPath); }
  std::string Bytes() const {
    std::ifstream in(Linux(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static constexpr char kPath[] = "C:\\userbomb_C1";
  zyltest::TempFolder folder_{"kestro-selfcomb"};
};

TEST_F(SelfCombFileOnDisk, AMissingFileIsCreatedEmptyForTheUserAlone) {
  // Load creates the missing file itself. The result holds an empty list, which is success and
  // differs from the missing value returned on failure.
  const auto loaded = selfcomb::Load(kPath);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(loaded->empty());
  struct stat status {};
  ASSERT_EQ(::stat(Linux().c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(SelfCombFileOnDisk, DeletingTheLastOfThreeWritesTwoAndLeavesTheOldBytesAfter) {
  const std::vector<tagSelfCombRecord> three = {Combination('a', 1), Combination('b', 2), Combination('c', 3)};
  ASSERT_TRUE(selfcomb::Save(kPath, three.data(), 3));
  // The second save writes count 2 over a file of three. The file keeps its 256 + 3 x 10848 =
  // 32800 bytes with the third record unchanged, and the header's count alone makes the loader
  // stop after two.
  ASSERT_TRUE(selfcomb::Save(kPath, three.data(), 2));

  const std::string bytes = Bytes();
  ASSERT_EQ(bytes.size(), kHead + 3 * kRecord) << "the file is not shortened";
  EXPECT_EQ(bytes.substr(kHead + 2 * kRecord), std::string(reinterpret_cast<const char*>(&three[2]), kRecord));
  const auto loaded = selfcomb::Load(kPath);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(Marks(*loaded), "ab");
  EXPECT_EQ(int{(*loaded)[1].nMemberCount}, 2);
}

// The disk holds no more than limit bytes of any file while it lives (the process's file size limit).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    rlimit lowered = m_saved;
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Puts the limit back before the signal handler, so no write can meet the lowered limit with the
  // default action, which would end the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_oldSignal);
  }
  // Not copyable, since a second object would restore the saved limit a second time, at a moment
  // of its own.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_saved{};
  void (*m_oldSignal)(int);
};

TEST_F(SelfCombFileOnDisk, ASaveThatCannotFinishLeavesTheFileAsItWas) {
  const std::vector<tagSelfCombRecord> three = {Combination('a', 1), Combination('b', 2), Combination('c', 3)};
  ASSERT_TRUE(selfcomb::Save(kPath, three.data(), 3));
  const std::string before = Bytes();
  const std::vector<tagSelfCombRecord> two = {Combination('x', 1), Combination('y', 2)};
  {
    // The limit is 256 + 10848 + 10 = 11114 bytes, while two records need 21952. The inner block
    // ends the limit before the file is read and saved again.
    const FileSizeLimit full(kHead + kRecord + 10);  // the disk fills within the second record
    EXPECT_FALSE(selfcomb::Save(kPath, two.data(), 2));
  }
  // The old contents must survive whole. Writing straight over the file would have left the new
  // header and first record in front of old data.
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(Linux()).parent_path()), {}), 1)
      << "nothing left beside it";
  // The same save succeeds once there is room, so the failed one left nothing behind that blocks
  // it.
  ASSERT_TRUE(selfcomb::Save(kPath, two.data(), 2));
  EXPECT_EQ(Marks(*selfcomb::Load(kPath)), "xy");
}

TEST_F(SelfCombFileOnDisk, TwoCopiesSavingAtOnceEachSaveWhole) {
  const std::vector<tagSelfCombRecord> first = {Combination('a', 1), Combination('b', 2)};
  const tagSelfCombRecord second = Combination('x', 1);
  bool secondSaved = false;
  // The child runs the first save and is stopped where it is about to rename. The second save then
  // runs from start to end, after which the child goes on. Its outcome comes back as text.
  const std::string firstSaved = zyltest::AnswerOfChildStoppedAt(
      zyltest::RenamesAFile, [&] { secondSaved = selfcomb::Save(kPath, &second, 1); },
      [&] { return selfcomb::Save(kPath, first.data(), 2) ? "saved" : "failed"; });
  EXPECT_TRUE(secondSaved) << "the copy that saved while the first was about to put its file in place";
  EXPECT_EQ(firstSaved, "saved");
  // The later rename wins, so the file holds both records of the first save and none of the
  // second. If both wrote through one temporary file, the second's rename would take it away from
  // under the first.
  EXPECT_EQ(Marks(*selfcomb::Load(kPath)), "ab") << "the last put in place, whole";
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Linux()).parent_path()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"userbomb_C1"}) << "nothing left beside it";
}

TEST_F(SelfCombFileOnDisk, ALinkAtTheFilesNameIsNeitherFollowedNorWritten) {
  const std::filesystem::path target = folder_.Path() / "elsewhere";
  // The temporary stream is closed at the end of this statement, so "keep" is on disk before the
  // link is made.
  std::ofstream(target) << "keep";
  std::filesystem::create_directories(std::filesystem::path(Linux()).parent_path());
  // The link takes the very name that Load and Save open. Both must fail: following it would read
  // or overwrite a file outside their folder.
  std::filesystem::create_symlink(target, Linux());

  EXPECT_FALSE(selfcomb::Load(kPath).has_value());
  const tagSelfCombRecord one = Combination('a', 1);
  EXPECT_FALSE(selfcomb::Save(kPath, &one, 1));
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep");
}

constexpr int kSelfCombWndType = 72;
constexpr int kSelfCombFunction = 2400;

class SelfCombWndTest : public kestrotest::OrderWndTest {
 protected:
  // The session's accounts: a credit one of customer "CR", then one of customer.
  void SetCustomer(const char* customer) {
    // The credit account comes first on purpose: code that simply took the first account would
    // name the file after "CR".
    tagAns_Fun1020_Ext credit = Account("C1", "F0", true);
    win::CopyToField(credit.szCustomer, "CR");
    tagAns_Fun1020_Ext own = Account("A1", "F1");
    win::CopyToField(own.szCustomer, customer);
    SetAccounts({credit, own});
  }
  CZylWndVip_SelfComb& ShowSelfComb() {
    auto* wnd = dynamic_cast<CZylWndVip_SelfComb*>(Show(kSelfCombWndType, kSelfCombFunction));
    EXPECT_NE(wnd, nullptr);
    return *wnd;
  }
  // Joins the path without the check on the customer number, so a test can also ask for the file
  // that a refused number would have named.
  std::string FileOf(const char* customer) const {
    return win::MapPath(std::string(CZylDataChannelCtrl::GetUserDocumentPath()) + "\\userbomb_" + customer);
  }
  static std::string Read(const std::string& linuxPath) {
    std::ifstream in(linuxPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Gives 0 when the file is too short to hold the int. The copy is needed because offsets such as
  // 150 are not aligned.
  static int IntAt(const std::string& bytes, std::size_t offset) {
    int value = 0;
    if (bytes.size() >= offset + sizeof value) std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const win::UiRecord& record : win::UiDriver::Instance().Records(win::UiKind::MessageBox))
      texts.push_back(record.text);
    return texts;
  }
};

TEST_F(SelfCombWndTest, TheFirstSetUpCreatesAnEmptyFileAndTheFirstChangeWritesIt) {
  SetCustomer("K100");
  CZylWndVip_SelfComb& wnd = ShowSelfComb();
  EXPECT_EQ(Read(FileOf("K100")), "") << "the first non-credit account's customer names the file";
  EXPECT_FALSE(std::filesystem::exists(FileOf("CR")));

  // Adding a combination saves at once; no further step is needed before the file is read.
  ASSERT_TRUE(wnd.CombList().AddComb("one"));
  const std::string bytes = Read(FileOf("K100"));
  ASSERT_EQ(bytes.size(), kHead + kRecord);
  EXPECT_EQ(IntAt(bytes, 150), 1);
  EXPECT_EQ(IntAt(bytes, 154), 10848);
  EXPECT_EQ(bytes.substr(kHead, 3), "one");
  EXPECT_EQ(wnd.ShownComb(), 0) << "the new combination's members are shown";
  // Adding may move the list's records in memory, which would leave the member list pointing at
  // the old place. It must be pointed anew, 48 bytes into the record, beyond the member count at
  // 40.
  ASSERT_TRUE(wnd.CombList().AddComb("two"));
  EXPECT_EQ(wnd.ElemList().GetOwnerDataPointer(), wnd.CombList().GetItemData(1) + 48)
      << "pointed into the list's records where they are now";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SelfCombWndTest, DeletingTheLastOfThreeKeepsTheFilesLength) {
  SetCustomer("K100");
  CZylWndVip_SelfComb& wnd = ShowSelfComb();
  for (const char* name : {"one", "two", "three"}) ASSERT_TRUE(wnd.CombList().AddComb(name));
  // Lines count from 0, so 2 is the last. The name "three" stays in the file past the counted
  // records.
  ASSERT_TRUE(wnd.CombList().DeleteComb(2));
  const std::string bytes = Read(FileOf("K100"));
  EXPECT_EQ(IntAt(bytes, 150), 2);
  ASSERT_EQ(bytes.size(), kHead + 3 * kRecord);
  EXPECT_EQ(bytes.substr(kHead + 2 * kRecord, 5), "three");

  // A second set-up reads the file again. It finds two items because it goes by the header's
  // count, although the bytes of a third are still there.
  CZylWndVip_SelfComb& again = ShowSelfComb();
  EXPECT_EQ(again.CombList().GetItemCount(), 2) << "loaded at the next set-up";
}

TEST_F(SelfCombWndTest, AMemberAddedOrRemovedCountsOnTheCursorCombination) {
  SetCustomer("K100");
  CZylWndVip_SelfComb& wnd = ShowSelfComb();
  ASSERT_TRUE(wnd.CombList().AddComb("one"));
  ASSERT_TRUE(wnd.CombList().AddComb("two"));
  // The cursor goes to the first combination, so the codes below must change that one and leave
  // the one added last alone.
  ASSERT_TRUE(wnd.CombList().SetCursorLine(0));
  struct Step {
    int code;
    int count;
  };
  // 47030 adds a member and 47031 removes one, giving counts 1, 2 and 1. The file is read after
  // each code, so each change must have been saved by then.
  for (const Step step : {Step{47030, 1}, Step{47030, 2}, Step{47031, 1}}) {
    wnd.OnZylProcessor(static_cast<UINT>(step.code), 0);
    const std::string bytes = Read(FileOf("K100"));
    EXPECT_EQ(IntAt(bytes, kHead + 40), step.count) << step.code;
    // The second record's count lies at 256 + 10848 + 40 = 11144. A change written to the wrong
    // record would show here.
    EXPECT_EQ(IntAt(bytes, kHead + kRecord + 40), 0) << "the other combination";
  }
  EXPECT_EQ(wnd.ShownComb(), 0);
}

TEST_F(SelfCombWndTest, TheFileIsWrittenWhenTheWindowGoes) {
  SetCustomer("");
  CZylWndVip_SelfComb& wnd = ShowSelfComb();
  EXPECT_TRUE(std::filesystem::exists(FileOf(""))) << "an empty customer number names \"userbomb_\"";
  tagSelfCombRecord record = Combination('z', 0);
  wnd.CombList().SetListData(&record, 1);
  // After this code the file holds the header and one record, 256 + 10848 = 11104 bytes, and its
  // count must still read 1 once the window is gone.
  wnd.OnZylProcessor(47032, 0);
  ASSERT_EQ(Read(FileOf("")).size(), kHead + kRecord);
  wnd.DestroyWindow();
  EXPECT_EQ(IntAt(Read(FileOf("")), 150), 1);
}

TEST_F(SelfCombWndTest, ACustomerNumberThatNamesNoPlainFileIsRefused) {
  SetCustomer("../K1");
  CZylWndVip_SelfComb& wnd = ShowSelfComb();
  // An empty path marks the refused number. The window still opens and its list can still be used;
  // only the file is missing.
  EXPECT_TRUE(wnd.FilePath().empty());
  wnd.CombList().AddComb("one");
  // Two messages in this order: the first from loading at set-up, the second from the save that
  // AddComb sets off. The user is told both times and no file is made.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"打开自定义组合通文件失败！", "保存自定义组合通文件失败！"}));
  EXPECT_FALSE(std::filesystem::exists(FileOf("../K1")));
}

}  // namespace
