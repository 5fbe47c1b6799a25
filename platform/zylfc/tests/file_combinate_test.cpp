/*
 * Checks a bundle that packs several named files, each with its bytes, date and time, into one
 * file on the client's disk. The fixture writes a page and a picture through the channel; the
 * tests pack them, reopen the bundle in a fresh object and compare names, order and contents. The
 * damage tests work on the raw bytes instead: they patch a field and renew the trailing checksum,
 * so that a refusal has to come from the structure. The last test asks the channel about a plain
 * file, with no bundle involved.
 */
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host_services_test_support.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylFileCombinate.h"

namespace {

using Channel = CZylDataChannelCtrl;

struct Entry {
  std::string name;
  std::string data;
  int date;
  int time;
};

std::vector<std::string> Names(const CZylFileCombinate& bundle) {
  std::vector<std::string> names;
  CString name;
  // GetNextFile fills in the name and moves the position on; a null position ends the walk, so an
  // empty bundle gives an empty list. The names come in the bundle's own order, which several
  // tests compare.
  for (POSITION position = bundle.GetFirstFilePosition(); position;) {
    bundle.GetNextFile(position, name);
    names.emplace_back(name.GetString());
  }
  return names;
}

std::optional<Entry> Read(const CZylFileCombinate& bundle, const char* name) {
  char* data = nullptr;
  int length = -1;
  int date = 0;
  int time = 0;
  if (!bundle.ReadFile(name, data, length, date, time)) return std::nullopt;
  // ReadFile hands the caller an array to free with delete[]. Taking it over right after the
  // success check keeps it from leaking whatever the expectations below do.
  std::unique_ptr<char[]> owned(data);
  // The array is one byte longer than length says: a terminator follows the data and is not
  // counted.
  EXPECT_EQ(data[length], '\0');
  return Entry{name, std::string(data, static_cast<std::size_t>(length)), date, time};
}

// Overwrites four bytes in place, lowest byte first, so 3 becomes 03 00 00 00. The string is not
// grown; at + 4 must lie within it.
void PutUint32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The bytes with a correct checksum, so that only the structure can refuse them.
std::string Resealed(std::string bytes) {
  // The last four bytes are dropped whatever they hold, so a caller that cuts or extends a bundle
  // appends four spare ones, such as "1234". Input shorter than four bytes would make the
  // subtraction wrap.
  bytes.resize(bytes.size() - 4);
  const DWORD crc = Channel::CalCRC(bytes.data(), static_cast<int>(bytes.size()));
  bytes.resize(bytes.size() + 4);
  PutUint32(bytes, bytes.size() - 4, crc);
  return bytes;
}

class FileCombinateTest : public HostServicesTest {
 protected:
  void SetUp() override {
    HostServicesTest::SetUp();
    std::filesystem::create_directories(root_ / "c/zylqor/image");
    // The length counts bytes: 3 for the opening tag, 4 for the two Chinese characters and 4 for
    // the closing tag make 11. The literal therefore has to be compiled in a character set with
    // two bytes for each of them.
    ASSERT_EQ(Channel::write_ZfcFile(kPage, "<p>页面</p>", -1, 11, 20240102, 30405, "设置文件", 0), 1);
    // Built with an explicit length because of the zero in the middle; anything that treated the
    // picture as a C string would stop after GIF.
    const std::string picture("GIF\0\xFF", 5);
    ASSERT_EQ(Channel::write_ZfcFile(kPicture, picture.data(), -1, 5, 20231231, 235959, "设置文件", 0), 1);
  }

  // A bundle of the page and the picture, as bytes on disk.
  std::string BuiltBundleBytes() {
    CStringArray files;
    files.Add(kPage);
    files.Add(kPicture);
    CZylFileCombinate bundle;
    EXPECT_TRUE(bundle.CreateCombinatedFile(kBundle, files));
    return DiskBytes("c/zylqor/send.qtemp");
  }

  static constexpr char kPage[] = "C:\\ZylQor\\QQSendtemp.htm";
  static constexpr char kPicture[] = "C:\\ZylQor\\image\\a b.gif";
  // The tests reach the same file on disk as c/zylqor/send.qtemp, so the two spellings have to
  // change together.
  static constexpr char kBundle[] = "C:\\ZylQor\\send.qtemp";
};

TEST_F(FileCombinateTest, BuiltBundleWalksAndReadsEachFileWithItsStamps) {
  BuiltBundleBytes();
  CZylFileCombinate bundle;
  // A second object, so everything compared below has come back from the disk and not from the
  // builder's memory.
  ASSERT_TRUE(bundle.OpenCombinatedFile(kBundle));
  EXPECT_EQ(Names(bundle), (std::vector<std::string>{kPage, kPicture}));

  const auto page = Read(bundle, kPage);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->data, "<p>页面</p>");
  EXPECT_EQ(page->date, 20240102);
  EXPECT_EQ(page->time, 30405);
  const auto picture = Read(bundle, kPicture);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->data, std::string("GIF\0\xFF", 5));
  EXPECT_EQ(picture->date, 20231231);
  EXPECT_EQ(picture->time, 235959);
  EXPECT_FALSE(Read(bundle, "C:\\ZylQor\\missing.gif"));
}

TEST_F(FileCombinateTest, RemovedAndAddedEntriesSurviveWritingBack) {
  BuiltBundleBytes();
  CZylFileCombinate bundle;
  ASSERT_TRUE(bundle.OpenCombinatedFile(kBundle));
  EXPECT_TRUE(bundle.RemoveFile(kPage));
  EXPECT_FALSE(bundle.RemoveFile(kPage));
  // No data is a valid entry; an empty name, tried below, is not.
  EXPECT_TRUE(bundle.AddFileData("depmsglist.lst", "", 0, 20240101, 0));
  EXPECT_TRUE(bundle.AddFileData(kPicture, "new", 3, 20240103, 120000)) << "a name added again replaces its entry";
  EXPECT_FALSE(bundle.AddFileData("", "x", 1, 20240101, 0));
  // Without a path the bundle goes back to the file it was opened from.
  ASSERT_TRUE(bundle.WriteCombinatedFile());

  CZylFileCombinate reopened;
  ASSERT_TRUE(reopened.OpenCombinatedFile(kBundle));
  // The picture was added again after depmsglist.lst yet still stands before it: a replacement
  // keeps the place of the old entry.
  EXPECT_EQ(Names(reopened), (std::vector<std::string>{kPicture, "depmsglist.lst"}));
  EXPECT_EQ(Read(reopened, kPicture)->data, "new");
  EXPECT_EQ(Read(reopened, kPicture)->time, 120000);
  EXPECT_EQ(Read(reopened, "depmsglist.lst")->data, "");
}

TEST_F(FileCombinateTest, MissingSourceFileWritesNoBundle) {
  CStringArray files;
  files.Add(kPage);
  files.Add("C:\\ZylQor\\gone.gif");
  CZylFileCombinate bundle;
  // One source that cannot be read fails the whole build, although the page before it was
  // readable.
  EXPECT_FALSE(bundle.CreateCombinatedFile(kBundle, files));
  EXPECT_FALSE(std::filesystem::exists(root_ / "c/zylqor/send.qtemp"));
  EXPECT_FALSE(bundle.WriteCombinatedFile()) << "a bundle never opened or written has no file";
}

// Every kind of damage is refused as a whole and leaves the bundle empty; none reads past the bytes.
TEST_F(FileCombinateTest, DamagedBundlesAreRefused) {
  const std::string good = BuiltBundleBytes();
  const std::size_t firstNameLength = 8;  // after "ZCB1" and the count
  // The first name's length stands at 8 and the name itself at 12. kPage has 24 characters and 8
  // more bytes follow it, so the length of the data stands at 8 + 4 + 24 + 8 = 44.
  const std::size_t firstDataLength = firstNameLength + 4 + std::string_view(kPage).size() + 8;
  auto withField = [&](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    PutUint32(bytes, at, value);
    return Resealed(bytes);
  };
  std::string flipped = good;
  // Byte 20 lies inside the first name, which fills 12 to 35. This copy is not resealed, so the
  // checksum is what has to catch it.
  flipped[20] ^= 0x01;

  // Where "1234" is appended it is the spare tail that Resealed cuts off, so "junk" + "1234"
  // leaves four stray bytes before the new checksum. The count field stands at 4; it is raised
  // from the true 2 to 3, and then to the largest value 32 bits can hold.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", good.substr(0, 8)},
      {"cut in an entry", Resealed(good.substr(0, good.size() / 2) + "1234")},
      {"a byte changed", flipped},
      {"another magic", Resealed("ZCB2" + good.substr(4))},
      {"more entries than it holds", withField(4, 3)},
      {"more entries than its size can hold", withField(4, 0xFFFFFFFFu)},
      {"name longer than the file", withField(firstNameLength, 0xFFFFFFF0u)},
      {"data longer than the file", withField(firstDataLength, static_cast<std::uint32_t>(good.size()))},
      {"empty name", withField(firstNameLength, 0)},
      {"bytes after the last entry", Resealed(good.substr(0, good.size() - 4) + "junk" + "1234")},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    WriteDisk("c/zylqor/send.qtemp", bytes);
    CZylFileCombinate bundle;
    // The bundle holds an entry before the open, so the count of 0 below shows that a refused open
    // also drops the earlier contents.
    ASSERT_TRUE(bundle.AddFileData("kept?", "x", 1, 20240101, 0));
    EXPECT_FALSE(bundle.OpenCombinatedFile(kBundle));
    EXPECT_EQ(bundle.GetFileCount(), 0);
    EXPECT_EQ(bundle.GetFirstFilePosition(), nullptr);
  }
}

TEST_F(FileCombinateTest, RepeatedNameInTheFileIsRefusedButNamesKeepTheirCase) {
  CZylFileCombinate bundle;
  ASSERT_TRUE(bundle.AddFileData("a.htm", "1", 1, 20240101, 0));
  ASSERT_TRUE(bundle.AddFileData("b.htm", "2", 1, 20240101, 0));
  ASSERT_TRUE(bundle.AddFileData("A.htm", "3", 1, 20240101, 0));
  ASSERT_TRUE(bundle.WriteCombinatedFile(kBundle));
  // Opened into the object that wrote it: the contents are replaced by the file's three entries,
  // not added to them.
  ASSERT_TRUE(bundle.OpenCombinatedFile(kBundle));
  EXPECT_EQ(Names(bundle), (std::vector<std::string>{"a.htm", "b.htm", "A.htm"}));
  EXPECT_EQ(Read(bundle, "A.htm")->data, "3");

  std::string bytes = DiskBytes("c/zylqor/send.qtemp");
  // Turns the second name into a.htm without changing its length. Every length field stays right
  // and the checksum is renewed, which leaves the repetition as the one reason to refuse.
  bytes[bytes.find("b.htm")] = 'a';
  WriteDisk("c/zylqor/send.qtemp", Resealed(bytes));
  EXPECT_FALSE(bundle.OpenCombinatedFile(kBundle));
}

// Each entry's name compared with every earlier one made a bundle of this many entries take seconds to open.
TEST_F(FileCombinateTest, BundleOfManyEntriesOpensAndStillRefusesARepeatedName) {
  constexpr int kEntries = 80000;
  auto nameOf = [](int i) {
    char name[40];
    // Five digits hold every number up to 79999, so the names are all equally long and one can
    // later be written over another. The index also goes in as the time stamp, which tells the
    // entries apart when read back.
    std::snprintf(name, sizeof name, "C:\\ZylQor\\image\\picture%05d.gif", i);
    return std::string(name);
  };
  CZylFileCombinate bundle;
  for (int i = 0; i < kEntries; ++i) ASSERT_TRUE(bundle.AddFileData(nameOf(i).c_str(), "", 0, 20240101, i));
  ASSERT_TRUE(bundle.WriteCombinatedFile(kBundle));

  CZylFileCombinate reopened;
  ASSERT_TRUE(reopened.OpenCombinatedFile(kBundle));
  EXPECT_EQ(reopened.GetFileCount(), kEntries);
  EXPECT_EQ(Read(reopened, nameOf(kEntries - 1).c_str())->time, kEntries - 1);

  std::string bytes = DiskBytes("c/zylqor/send.qtemp");
  const std::string last = nameOf(kEntries - 1);
  // The last entry takes the name of the first, so the repetition shows up only after all the
  // other names have been read.
  bytes.replace(bytes.rfind(last), last.size(), nameOf(0));
  WriteDisk("c/zylqor/send.qtemp", Resealed(bytes));
  EXPECT_FALSE(reopened.OpenCombinatedFile(kBundle));
}

TEST_F(FileCombinateTest, EntriesOfTheSmallestSizeOpen) {
  CZylFileCombinate bundle;
  // By the layout used above, a one-letter name without data takes 4 + 1 + 8 + 4 = 17 bytes. A
  // check of the count against the file size that assumed larger entries would refuse this bundle.
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(bundle.AddFileData(name, "", 0, 0, 0));
  ASSERT_TRUE(bundle.WriteCombinatedFile(kBundle));
  ASSERT_TRUE(bundle.OpenCombinatedFile(kBundle));
  EXPECT_EQ(bundle.GetFileCount(), 3);
}

TEST_F(FileCombinateTest, FileInformationGivesSizeAndStampWithoutTheBytes) {
  int length = -1;
  int date = 0;
  int time = 0;
  ASSERT_TRUE(Channel::getinfo_ZfcFile(kPage, &length, &date, &time));
  EXPECT_EQ(length, 11);
  EXPECT_EQ(date, 20240102);
  EXPECT_EQ(time, 30405);
  // The size may be null and the stamps left out, which makes the call a plain test of whether the
  // file exists.
  EXPECT_TRUE(Channel::getinfo_ZfcFile(kPage, nullptr));
  EXPECT_FALSE(Channel::getinfo_ZfcFile("C:\\ZylQor\\gone.htm", &length, &date, &time));
  EXPECT_FALSE(Channel::getinfo_ZfcFile("C:\\ZylQor\\image", &length)) << "a folder";
  EXPECT_FALSE(Channel::getinfo_ZfcFile(kPage, &length, nullptr, nullptr, 1)) << "a local path with the server flag";
}

}  // namespace
