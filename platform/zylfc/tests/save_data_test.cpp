#include <cstring>
#include <string>

#include "host_services_test_support.h"
#include "zylfc/SaveData.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

constexpr LPCSTR kFile = "C:\\ZylQor\\Test.cfg";
constexpr const char* kFileOnDisk = "c/zylqor/Test.cfg";  // a new file keeps the spelling given

struct Layout {
  int flag;
  char workroom[16];
  int columns[3];
};

class SaveDataTest : public HostServicesTest {
 protected:
  // An owner with the layout's three items registered and its file set.
  struct Owner {
    CZylDataChannelCtrl channel;
    Layout data{};
    explicit Owner(const Layout& initial) : data(initial) {
      EXPECT_TRUE(channel.RegisterSaveData(1, &data.flag, 1, 8));
      EXPECT_TRUE(channel.RegisterSaveData(2, data.workroom, 16, 0));
      EXPECT_TRUE(channel.RegisterSaveData(3, data.columns, sizeof(int), 3, 8));
      channel.SetSaveDataFileName(kFile, "设置文件");
    }
  };

  static constexpr Layout kSaved{1, "WR000123", {96, 120, 64}};
  static constexpr Layout kDefaults{0, "none", {1, 2, 3}};

  std::string SavedFile() {
    Owner owner(kSaved);
    EXPECT_TRUE(owner.channel.SaveRegistSaveData());
    return DiskBytes(kFileOnDisk);
  }
  static bool Same(const Layout& a, const Layout& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(SaveDataTest, BuffersComeBackAsSaved) {
  Owner writer(kSaved);
  writer.channel.SetDocumentModify(TRUE);
  ASSERT_TRUE(writer.channel.SaveRegistSaveData());
  EXPECT_FALSE(writer.channel.IsDocumentModify());

  Owner reader(kDefaults);
  EXPECT_TRUE(reader.channel.ReadRegistSaveData());
  EXPECT_TRUE(Same(reader.data, kSaved));
}

TEST_F(SaveDataTest, RegistrationRefusesBadItems) {
  CZylDataChannelCtrl channel;
  int value = 0;
  EXPECT_TRUE(channel.RegisterSaveData(1, &value, 1, 0));
  EXPECT_FALSE(channel.RegisterSaveData(1, &value, 1, 0)) << "id taken";
  EXPECT_FALSE(channel.RegisterSaveData(2, nullptr, 4, 1, 0));
  EXPECT_FALSE(channel.RegisterSaveData(3, &value, 0, 1, 0));
  EXPECT_FALSE(channel.RegisterSaveData(4, &value, 4, 0, 0));
}

// Every kind of damage reads as no data at all: each buffer keeps its default.
TEST_F(SaveDataTest, DamagedFilesReadAsDefaults) {
  const std::string good = SavedFile();
  ASSERT_GT(good.size(), 20u);
  std::string flipped = good;
  flipped[20] ^= 0x01;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() - 5)},
      {"a byte flipped", flipped},
      {"trailing bytes", good + "x"},
      {"wrong magic", "ZSD2" + good.substr(4)},
      {"oversized", std::string(zylfc::kMaxSaveDataFileSize + 1, 'Z')},
  };
  for (const auto& c : cases) {
    WriteDisk(kFileOnDisk, c.bytes);
    Owner reader(kDefaults);
    EXPECT_FALSE(reader.channel.ReadRegistSaveData()) << c.what;
    EXPECT_TRUE(Same(reader.data, kDefaults)) << c.what;
  }
}

// Files whose check word is right but whose entries don't add up.
TEST_F(SaveDataTest, DecoderRefusesWellFramedNonsense) {
  const zylfc::SaveDataEntries entries{{1, "ab"}, {2, "cd"}};
  const std::string good = zylfc::EncodeSaveData(entries);
  ASSERT_EQ(zylfc::DecodeSaveData(good), entries);
  // Layout: magic 0-3, count 4-7, id 8-11, length 12-15, "ab" 16-17, id 18-21, length 22-25, "cd" 26-27.
  const struct {
    const char* what;
    std::size_t offset;
    char value;
  } cases[] = {
      {"an id repeated", 18, '\x01'},
      {"a length beyond the end", 22, '\x09'},
      {"more entries than there are", 4, '\x03'},
      {"fewer entries than there are", 4, '\x01'},
  };
  for (const auto& c : cases) {
    std::string body = good.substr(0, good.size() - 4);
    body[c.offset] = c.value;
    const DWORD crc = CZylDataChannelCtrl::CalCRC(body.data(), static_cast<int>(body.size()));
    for (int shift = 0; shift < 32; shift += 8) body.push_back(static_cast<char>(crc >> shift));
    EXPECT_FALSE(zylfc::DecodeSaveData(body)) << c.what;
  }
}

// An entry whose size no longer matches its registration is passed over; the rest is read.
TEST_F(SaveDataTest, ResizedItemKeepsItsDefault) {
  SavedFile();
  Layout data = kDefaults;
  char wider[32] = "wider";
  CZylDataChannelCtrl channel;
  channel.RegisterSaveData(1, &data.flag, 1, 0);
  channel.RegisterSaveData(2, wider, 32, 0);
  channel.SetSaveDataFileName(kFile, "设置文件");
  EXPECT_TRUE(channel.ReadRegistSaveData());
  EXPECT_EQ(data.flag, 1);
  EXPECT_STREQ(wider, "wider");
}

TEST_F(SaveDataTest, SavingKeepsEntriesOfOtherOwners) {
  SavedFile();
  int extra = 77;
  CZylDataChannelCtrl other;
  other.RegisterSaveData(9, &extra, 1, 0);
  other.SetSaveDataFileName(kFile, "设置文件");
  ASSERT_TRUE(other.SaveRegistSaveData());

  Owner reader(kDefaults);
  EXPECT_TRUE(reader.channel.ReadRegistSaveData());
  EXPECT_TRUE(Same(reader.data, kSaved));
  const auto entries = zylfc::DecodeSaveData(DiskBytes(kFileOnDisk));
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 4u);
}

TEST_F(SaveDataTest, MissingFileOrFolder) {
  Owner reader(kDefaults);
  EXPECT_FALSE(reader.channel.ReadRegistSaveData());
  EXPECT_TRUE(Same(reader.data, kDefaults));
  reader.channel.SetSaveDataFileName("C:\\Missing\\Test.cfg", "设置文件");
  EXPECT_FALSE(reader.channel.SaveRegistSaveData());
  CZylDataChannelCtrl unnamed;
  EXPECT_FALSE(unnamed.SaveRegistSaveData());
}

}  // namespace
