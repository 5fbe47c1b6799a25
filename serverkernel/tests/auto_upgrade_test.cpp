// The upgrade lists over a temporary upgrade directory, and the version resources of the files in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KernelTest.h"
#include "keelbrin/AutoUpgradeMgr.h"
#include "keelbrin/XmlDocument.h"
#include "win/path.h"

namespace keelbrin::testing {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Stores the low byte first and grows the buffer when needed, so passing the current size as the
// position appends. Bits above the lower 16 are dropped.
void PutU16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
// Writes the low half first, which together with PutU16 gives little-endian order for all four
// bytes.
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  PutU16(bytes, at, value & 0xFFFF);
  PutU16(bytes, at + 2, value >> 16);
}
// Rounds the size up to a multiple of four and fills with zeros: 38 becomes 40, and 40 stays 40.
void PadTo4(Bytes& bytes) { bytes.resize((bytes.size() + 3) & ~std::size_t{3}); }

// One block of a version resource: header, key, value, children.
Bytes VersionBlock(std::u16string_view key, int type, const Bytes& value, std::uint16_t valueLength,
                   const std::vector<Bytes>& children = {}) {
  // Six bytes are set aside for the three header words. They are filled in at the end, because the
  // total length is known only once the key, value and children are in place.
  Bytes block(6);
  for (const char16_t unit : key) PutU16(block, block.size(), unit);
  PutU16(block, block.size(), 0);
  // The value starts on a four-byte boundary. For VS_VERSION_INFO, the header takes 6 bytes and
  // the key with its zero 32, so 38 is padded and the value begins at 40.
  PadTo4(block);
  block.insert(block.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    // Padding goes in front of each child, not after the last one, so the length stored below does
    // not count any trailing fill.
    PadTo4(block);
    block.insert(block.end(), child.begin(), child.end());
  }
  PutU16(block, 0, static_cast<std::uint32_t>(block.size()));
  PutU16(block, 2, valueLength);
  PutU16(block, 4, static_cast<std::uint32_t>(type));
  return block;
}

Bytes StringBlock(std::u16string_view key, std::u16string_view text) {
  Bytes value;
  for (const char16_t unit : text) PutU16(value, value.size(), unit);
  PutU16(value, value.size(), 0);
  // The value length of a text block is counted in 16-bit units including the terminating zero,
  // not in bytes: "P" gives 2, although its value takes four bytes.
  return VersionBlock(key, 1, value, static_cast<std::uint16_t>(text.size() + 1));
}

// Builds the whole resource: the fixed part with the numeric version, a string table with the two
// texts, and the translation entry that tells a reader which table to use.
Bytes VersionInfo(std::u16string_view productName, std::u16string_view comments) {
  Bytes fixed(52);
  PutU32(fixed, 0, 0xFEEF04BD);
  PutU32(fixed, 16, 2u << 16 | 5);   // product version 2.5
  PutU32(fixed, 20, 30u << 16 | 7);  // .30.7
  Bytes translation;
  // The language 0x0804 sits in the low word and the code page 0x03A8 in the high word. The key of
  // the string table spells the same pair as hex digits, so the two have to be changed together.
  PutU32(translation, 0, 0x03A8u << 16 | 0x0804);
  const Bytes table = VersionBlock(u"080403a8", 1, {}, 0,
                                   {StringBlock(u"ProductName", productName), StringBlock(u"Comments", comments)});
  return VersionBlock(u"VS_VERSION_INFO", 0, fixed, 52,
                      {VersionBlock(u"StringFileInfo", 1, {}, 0, {table}),
                       VersionBlock(u"VarFileInfo", 1, {}, 0, {VersionBlock(u"Translation", 0, translation, 4)})});
}

// A PE32 image with one section, .rsrc at address 0x1000 (file offset 0x200), holding a version resource.
Bytes ProgramImage(const Bytes& versionInfo) {
  // The three directories take 0x18 bytes each (a 16-byte header and one 8-byte entry), and the
  // data entry follows at 0x48 with 16 bytes. The version data therefore starts at 0x58.
  constexpr std::uint32_t kSectionAddress = 0x1000, kSectionOffset = 0x200, kDataAt = 0x58;
  Bytes resources(kDataAt);
  PutU16(resources, 0x00 + 14, 1);  // type directory: one id entry, 16
  PutU32(resources, 0x10, 16);
  // The high bit says that the entry leads to another directory rather than to data. The remaining
  // bits are an offset from the start of the resource section, here 0x18.
  PutU32(resources, 0x14, 0x80000000u | 0x18);
  PutU16(resources, 0x18 + 14, 1);  // name directory
  PutU32(resources, 0x28, 1);
  PutU32(resources, 0x2C, 0x80000000u | 0x30);
  PutU16(resources, 0x30 + 14, 1);  // language directory
  PutU32(resources, 0x40, 0x0804);
  PutU32(resources, 0x44, 0x48);
  // Unlike the directory offsets, the data entry holds an address in the loaded image, 0x1058. A
  // reader has to take off the section address and add the file offset to reach the bytes at
  // 0x258.
  PutU32(resources, 0x48, kSectionAddress + kDataAt);  // data entry
  PutU32(resources, 0x4C, static_cast<std::uint32_t>(versionInfo.size()));
  resources.insert(resources.end(), versionInfo.begin(), versionInfo.end());

  // The headers written below end before 0x200, so the buffer does not grow and the resources
  // appended at the end land exactly at kSectionOffset.
  Bytes image(kSectionOffset);
  image[0] = 'M';
  image[1] = 'Z';
  // The field at 0x3C points to the PE signature at 0x40. The 4-byte signature and the 20-byte
  // file header put the optional header at 0x58.
  PutU32(image, 0x3C, 0x40);
  PutU32(image, 0x40, 0x00004550);
  PutU16(image, 0x44, 0x14C);
  PutU16(image, 0x46, 1);         // sections
  PutU16(image, 0x54, 224);       // optional header size
  PutU16(image, 0x58, 0x10B);     // PE32
  PutU32(image, 0x58 + 92, 16);   // data directories
  // The data directories of a PE32 header start 96 bytes in, at eight bytes each. The resource
  // directory is the third, so its address is at 96 + 16 = 112 and its size at 116.
  PutU32(image, 0x58 + 112, kSectionAddress);
  PutU32(image, 0x58 + 116, static_cast<std::uint32_t>(resources.size()));
  // The section table follows the optional header directly, at 0x138 here. If the optional header
  // size written above changes, this position has to change with it.
  const std::size_t section = 0x58 + 224;
  PutU32(image, section + 8, static_cast<std::uint32_t>(resources.size()));
  PutU32(image, section + 12, kSectionAddress);
  PutU32(image, section + 16, static_cast<std::uint32_t>(resources.size()));
  PutU32(image, section + 20, kSectionOffset);
  image.insert(image.end(), resources.begin(), resources.end());
  return image;
}

class AutoUpgradeTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    win::SetFileSystemRoot(Folder().string());
    m_manager.SetAutoUpgradeDir("D:\\Upgrade");
    m_manager.SetCompressedDir("D:\\Packed");
  }

  // Writes a file under the upgrade directory (a Linux path relative to it).
  void Write(const std::string& relative, const Bytes& bytes) {
    const fs::path path = fs::path(win::MapPathForCreate("D:\\Upgrade")) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  void Write(const std::string& relative, const std::string& text) { Write(relative, Bytes(text.begin(), text.end())); }

  CAutoUpgradeMgr m_manager;
};

TEST_F(AutoUpgradeTest, ListsEveryEditionWithItsFilesAndVersions) {
  const Bytes program = ProgramImage(VersionInfo(u"a<b&c", u"升级说明"));
  // The folder is created as "Std" and asked for as "std", which shows that the lookup does not
  // depend on the case of the edition name.
  Write("Std/bin/zylqor.exe", program);
  fs::create_directories(win::MapPath("D:\\Upgrade\\Std\\bin") + "/empty");
  Write("Std/R&D notes.txt", std::string(10, 'x'));
  // The cut leaves the headers whole but only 0x20 bytes of resources, so the data ends within the
  // second directory. The file must still be listed, just without a version.
  Write("Std/broken.exe", Bytes(program.begin(), program.begin() + 0x220));  // truncated in the resources
  Write("__default/readme.txt", std::string("hi"));
  fs::create_directories(win::MapPathForCreate("D:\\Upgrade") + "/Empty");
  EXPECT_EQ(m_manager.IsReaded(), 0);
  ASSERT_EQ(m_manager.ReadUpgradeList(), 1);
  EXPECT_EQ(m_manager.IsReaded(), 1);

  const std::string list = m_manager.GetUpgradeListXML("std", nullptr, 1);
  CXmlDocument document;
  ASSERT_TRUE(document.LoadXml(list)) << list;
  EXPECT_EQ(document.SelectSingleNode("Path/Name").GetText(), "ZylQorWORKPATH");
  EXPECT_EQ(document.SelectSingleNode("Path/Path/Name").GetText(), "bin");
  EXPECT_EQ(document.SelectNodes("Path/Path/Path").size(), 0u);  // the empty folder gives nothing
  const auto field = [&document](const std::string& path) { return document.SelectSingleNode(path).GetText(); };
  EXPECT_EQ(field("Path/Path/File/Name"), "zylqor.exe");
  EXPECT_EQ(field("Path/Path/File/Size"), std::to_string(program.size()));
  EXPECT_EQ(field("Path/Path/File/Version"), "2.5.30.7");
  EXPECT_EQ(field("Path/Path/File/ProdName"), "a<b&c");
  EXPECT_EQ(field("Path/Path/File/UpgradeInfo"), "升级说明");
  EXPECT_EQ(field("Path/Path/File/LWTime").size(), 19u);
  // Byte order puts "R" (0x52) before "b" (0x62), where an order that ignores case would put
  // broken.exe first.
  ASSERT_EQ(document.SelectNodes("Path/File").size(), 2u);  // in byte order of their names
  EXPECT_EQ(field("Path/File[1]/Name"), "R&D notes.txt");
  EXPECT_EQ(field("Path/File[2]/Name"), "broken.exe");
  EXPECT_EQ(document.SelectNodes("Path/File[2]/Version").size(), 0u);
  // The parser has already undone the escaping in the fields above, so the raw list is searched to
  // see that the product name was written escaped.
  EXPECT_NE(list.find("<ProdName>a&lt;b&amp;c</ProdName>"), std::string::npos);

  EXPECT_EQ(m_manager.GetUpgradeListXML("empty", nullptr, 1), "");
  EXPECT_NE(m_manager.GetUpgradeListXML("__default", nullptr, 1).find("<File><Name>readme.txt</Name><LWTime>"),
            std::string::npos);
}

TEST_F(AutoUpgradeTest, GarbageFilesGetNoVersion) {
  const Bytes good = ProgramImage(VersionInfo(u"P", u"C"));
  Bytes badSignature = good;
  // Offset 40 in the version data is where the fixed part begins, after the 38 bytes of header and
  // key and two bytes of padding.
  badSignature[0x200 + 0x58 + 40] ^= 0xFF;  // inside the fixed part's signature
  Bytes hugeOffset = good;
  // Adding a header offset to this value in 32 bits wraps round: 0xFFFFFFF0 + 0x18 becomes 8,
  // which would look like a valid position.
  PutU32(hugeOffset, 0x3C, 0xFFFFFFF0);
  Bytes selfLooping = good;
  PutU32(selfLooping, 0x200 + 0x48, 0xFFFFFF00);  // data entry pointing nowhere
  // Each round overwrites the same file and reads the list again, so a version left over from an
  // earlier reading would also be noticed. The last entry stops at 0x150, inside the section
  // header.
  for (const Bytes& bytes : {Bytes{'M', 'Z'}, Bytes(), badSignature, hugeOffset, selfLooping,
                             Bytes(good.begin(), good.begin() + 0x150)}) {
    Write("Std/x.exe", bytes);
    ASSERT_EQ(m_manager.ReadUpgradeList(), 1);
    const std::string list = m_manager.GetUpgradeListXML("std", nullptr, 1);
    EXPECT_NE(list.find("<Name>x.exe</Name>"), std::string::npos);
    EXPECT_EQ(list.find("<Version>"), std::string::npos) << list;
  }
}

// A client package of a terabyte, nearly all of it a hole, with its resource section far from its headers:
// the version is found, which only reading the headers and the resource section can do.
TEST_F(AutoUpgradeTest, VersionsOfHugeFilesComeFromTheirHeadersAndResourceSection) {
  constexpr std::size_t kHeadersEnd = 0x200;  // where ProgramImage puts the resource section
  constexpr std::size_t kRawOffsetField = 0x58 + 224 + 20;
  // Fits an unsigned 32-bit field but not a signed one, so a reader that keeps file offsets in an
  // int would miss the section.
  constexpr std::uint32_t kFarOffset = 0xF0000000;
  constexpr std::uintmax_t kFileSize = std::uintmax_t{1} << 40;
  Bytes image = ProgramImage(VersionInfo(u"P", u"C"));
  // Only the file offset of the section moves. Its address stays 0x1000, so the addresses inside
  // the resources remain right.
  PutU32(image, kRawOffsetField, kFarOffset);
  Write("Std/huge.exe", Bytes(image.begin(), image.begin() + kHeadersEnd));
  const fs::path path = fs::path(win::MapPathForCreate("D:\\Upgrade")) / "Std/huge.exe";
  {
    // Opening for both reading and writing keeps the headers already written; opening for output
    // alone would empty the file.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(kFarOffset);
    file.write(reinterpret_cast<const char*>(image.data() + kHeadersEnd),
               static_cast<std::streamsize>(image.size() - kHeadersEnd));
  }
  std::error_code error;
  // Extending the file does not write the added bytes, so on a file system with sparse files the
  // terabyte takes hardly any room. One that refuses the size ends the test with its message.
  fs::resize_file(path, kFileSize, error);
  ASSERT_FALSE(error) << error.message();

  ASSERT_EQ(m_manager.ReadUpgradeList(), 1);
  const std::string list = m_manager.GetUpgradeListXML("std", nullptr, 1);
  EXPECT_NE(list.find("<Name>huge.exe</Name>"), std::string::npos) << list;
  EXPECT_NE(list.find("<Version>2.5.30.7</Version><ProdName>P</ProdName><UpgradeInfo>C</UpgradeInfo>"),
            std::string::npos)
      << list;
}

TEST_F(AutoUpgradeTest, LookupsFallBackToTheTestVariantAndTheDefault) {
  for (const char* edition : {"Std", "std__t", "__default"}) Write(std::string(edition) + "/f.txt", std::string(1, 'x'));
  Write("upgradeinfo_std.xml", std::string("<i/>"));
  ASSERT_EQ(m_manager.ReadUpgradeList(), 1);

  // With 0 as the last argument the "__t" variant is tried first; with 1 the plain edition is
  // taken even though a variant exists. The returned path uses the lower-case name, not the "Std"
  // on disk.
  EXPECT_EQ(m_manager.GetAutoUpgradeDir("std", nullptr, 0), "D:\\Upgrade\\std__t");
  EXPECT_EQ(m_manager.GetAutoUpgradeDir("std", nullptr, 1), "D:\\Upgrade\\std");
  // An unknown edition ends at the default folder. Its "__t" variant does not exist yet at this
  // point, so asking with 0 gives the plain one.
  EXPECT_EQ(m_manager.GetAutoUpgradeDir("pro", nullptr, 0), "D:\\Upgrade\\__default");
  // The second name is tried when the first is unknown, before the default. A null or an empty
  // second name is passed over.
  EXPECT_EQ(m_manager.GetAutoUpgradeDir("pro", "std", 1), "D:\\Upgrade\\std");
  // The test creates nothing under D:\Packed, so the folder name is chosen from the upgrade list
  // that was read and not from the packed directory itself.
  EXPECT_EQ(m_manager.GetCompressedDir("pro", "", 1), "D:\\Packed\\__default");
  EXPECT_NE(m_manager.GetUpgradeListXML("pro", nullptr, 1), "");

  EXPECT_EQ(m_manager.GetUpgradeInfoPath("std", nullptr, 1), "D:\\Upgrade\\upgradeinfo_std.xml");
  EXPECT_EQ(m_manager.GetUpgradeInfoPath("std", nullptr, 0), "D:\\Upgrade\\upgradeinfo.xml");  // no _std__t file
  EXPECT_EQ(m_manager.GetUpgradeInfoPath("pro", nullptr, 1), "D:\\Upgrade\\upgradeinfo.xml");

  Write("__default__t/f.txt", std::string(1, 'x'));
  Write("upgradeinfo__t.xml", std::string("<i/>"));
  // The added files are read in before the lookup is repeated. The same kind of request that fell
  // back to upgradeinfo.xml above now finds the general "__t" file.
  ASSERT_EQ(m_manager.ReadUpgradeList(), 1);
  EXPECT_EQ(m_manager.GetUpgradeInfoPath("pro", nullptr, 0), "D:\\Upgrade\\upgradeinfo__t.xml");

  CAutoUpgradeMgr missing;
  missing.SetAutoUpgradeDir("D:\\Nowhere");
  EXPECT_EQ(missing.ReadUpgradeList(), 0);
  EXPECT_EQ(missing.GetUpgradeListXML("std", nullptr, 0), "");
  // When nothing could be read, the result is the bare upgrade directory with a trailing backslash
  // and no edition name.
  EXPECT_EQ(missing.GetAutoUpgradeDir("std", nullptr, 0), "D:\\Nowhere\\");
}

}  // namespace
}  // namespace keelbrin::testing
