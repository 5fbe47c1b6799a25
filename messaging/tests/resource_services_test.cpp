// The resource object's services: security names, the user folder, unpacking bundles, and the rows other
// modules read.
#include <cstring>
#include <set>

#include "core/ZylQorQQResource.h"
#include "host/ZylHost.h"
#include "murmelo_test_support.h"
#include "records/FriendInfo.h"
#include "records/GroupInfo.h"
#include "vandcore/ZylVandData.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ZylFileCombinate.h"

namespace {

namespace fs = std::filesystem;

// Checks the resource object's services against a real folder tree, in which a Windows path such
// as C:\pkg stands for c/pkg under root_. The bundle tests share one route: Add collects entries,
// Unpack writes them to a bundle file and has the resource unpack it, and ReadText and Files then
// look at what reached the disk. ReadText gives "<missing>" for a file it can't read, so an absent
// file differs from an empty one. The last test reads contact rows as raw memory.
std::string ReadText(const fs::path& file) {
  return win::ReadWholeFile(file.string()).value_or("<missing>");
}

TEST_F(MurmeloRootTest, StockNameAsksTheMarketDataModule) {
  zylhost::ZylHost host;
  auto marketData = std::make_unique<vandcore::CZylVandData>();
  ASSERT_TRUE(marketData->AddSecurity("SH", "600000", "浦发银行"));
  ASSERT_TRUE(marketData->AddSecurity("SZ", "000000", "零号"));
  // The host takes ownership here, so the securities have to be added before this call.
  ASSERT_TRUE(host.AddHostResource(vandcore::kZylVandDataId, vandcore::kZylVandDataName, "", std::move(marketData)));
  CZylQorQQResource resource;
  // The market prefix counts in either case. "szABC" finds the security stored as 000000, so a
  // code without digits is looked up as zero, while an unknown or empty code gives an empty name.
  const struct {
    const char* code;
    const char* name;
  } cases[] = {{"sh600000", "浦发银行"}, {"SH600000", "浦发银行"}, {"szABC", "零号"}, {"sh600001", ""}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(resource.GetStockName(c.code), c.name) << c.code;
  // The resource outlives the host's modules, so a name it found earlier must not come back once
  // they are gone.
  host.Shutdown();
  EXPECT_EQ(resource.GetStockName("sh600000"), "") << "no market-data module";
}

TEST_F(MurmeloRootTest, UserDirIsMadeInsideTheSettingsFolder) {
  CZylQorQQResource resource;
  resource.m_strUserSetPath = "C:\\ZylQor\\users\\R01\\10001\\ChatSet\\";
  // Orvik alone is made beforehand, so the folder 10002 checked below must come from GetUserDir.
  fs::create_directories(root_ / "c/zylqor/users/R01/10001/ChatSet/Orvik");
  CString dir;
  EXPECT_EQ(resource.GetUserDir(dir, "10002"), "C:\\ZylQor\\users\\R01\\10001\\ChatSet\\Orvik\\10002\\");
  EXPECT_TRUE(fs::is_directory(root_ / "c/zylqor/users/R01/10001/ChatSet/Orvik/10002"));
  // ".." would lead back to the settings folder and an empty id would name Orvik itself; both get
  // an empty path, like the ids holding a separator or a drive.
  for (const char* hostile : {"..", "..\\..\\x", "a/b", "C:x", ""}) EXPECT_EQ(resource.GetUserDir(dir, hostile), "") << hostile;
}

// The bundle is written into the same folder it is unpacked to, so all.qtemp itself appears in
// each list that Files gives.
class CombinedFileTest : public MurmeloRootTest {
 protected:
  void SetUp() override {
    MurmeloRootTest::SetUp();
    fs::create_directories(root_ / "c/pkg");
  }
  // The length is passed on its own, so data with NUL bytes goes in whole. Each entry carries the
  // same date and time, which a test below reads back from the unpacked file.
  void Add(const char* name, std::string_view data) {
    ASSERT_TRUE(bundle_.AddFileData(name, data.data(), static_cast<int>(data.size()), 20240102, 102030));
  }
  void Unpack(int writeIndex, int imageFolder) {
    ASSERT_TRUE(bundle_.WriteCombinatedFile("C:\\pkg\\all.qtemp"));
    resource_.DeCombinateFile("C:\\pkg\\all.qtemp", writeIndex, imageFolder);
  }
  // Every file under the root, relative to it.
  std::set<std::string> Files() const {
    // A set makes the comparison independent of the order in which the folder is walked.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root_).generic_string());
    return files;
  }

  CZylFileCombinate bundle_;
  CZylQorQQResource resource_;
};

// The page may come after the pictures it names: every name is rewritten all the same.
TEST_F(CombinedFileTest, IndexNamesTheUnpackedFiles) {
  Add("D:\\send\\my pic.gif", "GIF");
  // The percent sign belongs to this file's name. The page therefore writes it as 100%2520.png,
  // which decoded once gives 100%20.png; decoded twice it would name no entry.
  Add("D:\\send\\100%20.png", "PNG");
  Add("D:\\send\\index.htm", "<img src=\"D:\\send\\my%20pic.gif\"><img src=\"D:\\send\\100%2520.png\">");
  Unpack(1, 0);
  EXPECT_EQ(ReadText(root_ / "c/pkg/index.htm"),
            "<img src=\"C:\\pkg\\my pic.gif\"><img src=\"C:\\pkg\\100%20.png\">");
  EXPECT_EQ(ReadText(root_ / "c/pkg/my pic.gif"), "GIF");
  EXPECT_EQ(ReadText(root_ / "c/pkg/100%20.png"), "PNG");
  int date = 0;
  int time = 0;
  // The unpacked file carries the entry's date and time, not those of the unpacking.
  ASSERT_TRUE(CZylDataChannelCtrl::getinfo_ZfcFile("C:\\pkg\\my pic.gif", nullptr, &date, &time));
  EXPECT_EQ(date, 20240102);
  EXPECT_EQ(time, 102030);
}

TEST_F(CombinedFileTest, WithoutIndexEntryNoIndexIsWritten) {
  Add("D:\\send\\a.txt", "A");
  // An index is asked for here, but no entry is an index page; the other file must still be
  // unpacked.
  Unpack(1, 0);
  EXPECT_EQ(Files(), (std::set<std::string>{"c/pkg/a.txt", "c/pkg/all.qtemp"}));
}

TEST_F(CombinedFileTest, ImageEntriesGoToTheImageFolderAndTextsNameThem) {
  Add("D:\\Send\\image\\a.gif", "GIF");
  constexpr char kPage[] = "HDR\0\x01\x02\x03\x04see D:\\Send\\image\\a.gif!";
  // The size without the closing NUL keeps the NUL inside the text. The eight bytes before "see"
  // must come out unchanged.
  Add("D:\\Send\\page.txt", std::string_view(kPage, sizeof kPage - 1));
  fs::create_directories(root_ / "c/pkg");
  // The folder is spelled in capitals, unlike in Unpack, and the page must then name the picture
  // by the lower-case path.
  ASSERT_TRUE(bundle_.WriteCombinatedFile("C:\\PKG\\all.qtemp"));
  resource_.DeCombinateFile("C:\\PKG\\all.qtemp", 0, 1);
  EXPECT_EQ(ReadText(root_ / "c/pkg/image/a.gif"), "GIF");
  EXPECT_EQ(ReadText(root_ / "c/pkg/page.txt"),
            std::string("HDR\0\x01\x02\x03\x04", 8) + "see c:\\pkg\\image\\a.gif!");
}

// Entry names come from whoever made the bundle: none may lead a file out of the bundle's folder.
TEST_F(CombinedFileTest, EntryNamesNeverWriteOutsideTheFolder) {
  // The last part of an entry's name is what counts, so this one lands in the bundle's folder as
  // escape.txt.
  Add("..\\..\\escape.txt", "kept inside");
  // This entry and the next two have no plain file name at their end. They are skipped, and the
  // entry after them is still unpacked.
  Add("sub\\..", "dots");
  Add("C:evil", "drive");
  Add("folder\\", "no name");
  // The path passes through "image" but leaves it again, so z.txt belongs in the main folder
  // although the image folder is on.
  Add("x\\y\\image\\..\\z.txt", "Z");
  Unpack(0, 1);
  EXPECT_EQ(Files(), (std::set<std::string>{"c/pkg/all.qtemp", "c/pkg/escape.txt", "c/pkg/z.txt"}));
  EXPECT_EQ(ReadText(root_ / "c/pkg/escape.txt"), "kept inside");
}

TEST_F(CombinedFileTest, UnreadableBundleWritesNothing) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // bundle is read.
  std::ofstream(root_ / "c/pkg/all.qtemp") << "not a bundle";
  resource_.DeCombinateFile("C:\\pkg\\all.qtemp", 1, 1);
  resource_.DeCombinateFile("C:\\pkg\\missing.qtemp", 1, 1);
  EXPECT_EQ(Files(), (std::set<std::string>{"c/pkg/all.qtemp"}));
}

// Other modules walk the tables by row size and read the user id field in place.
TEST(ContactRows, UserIdFieldKeepsItsNulAndTablesWalkByRowSize) {
  FRIEND_INFO rows[3];
  win::CopyToField(rows[0].szUserID, "123456789012345");
  // The 19 digits are cut to 15, which leaves the last byte of the field for the NUL.
  win::CopyToField(rows[1].szUserID, "1234567890123456789");
  win::CopyToField(rows[2].szUserID, "7");
  const auto* bytes = reinterpret_cast<const unsigned char*>(rows);
  // Measured once in the first row and then used for each row as base + i * row size + offset, the
  // way a reader without the type would walk the table.
  const std::size_t idOffset = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(rows[0].szUserID) - bytes);
  const char* expected[] = {"123456789012345", "123456789012345", "7"};
  for (int i = 0; i < 3; ++i) {
    const char* id = reinterpret_cast<const char*>(bytes + static_cast<std::size_t>(i) * sizeof(FRIEND_INFO) + idOffset);
    EXPECT_EQ(win::FieldText(id, kUserIdFieldSize), expected[i]);
    EXPECT_EQ(id[kUserIdFieldSize - 1], '\0');
  }
  // A row that nobody filled in counts as offline, and a new group is neither the root nor tied to
  // a tree item.
  EXPECT_EQ(rows[0].nStatus, kFriendOffline);
  GROUP_INFO group;
  EXPECT_EQ(group.bRoot, 0);
  EXPECT_EQ(group.hItem, nullptr);
}

}  // namespace
