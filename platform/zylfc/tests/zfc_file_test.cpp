/*
 * Checks reading, writing and copying of stamped files, both on the fixture's disk and in a server
 * store kept in memory, along with server name parsing and the checksum. Read and Write wrap the
 * channel's static calls with the usual arguments, so a test calls the channel directly when it
 * needs an odd offset, length or null buffer. The server flag has to agree with the kind of path
 * for reads and writes, and server files need a registered store first.
 */
#include <map>
#include <memory>
#include <string>

#include "host_services_test_support.h"
#include "win/clock.h"
#include "zylfc/ZfcFile.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using Channel = CZylDataChannelCtrl;

struct ReadBack {
  std::string bytes;
  int date;
  int time;
  bool terminated;
};

// Gives nullopt when the channel returns null. Otherwise the array belongs to the caller, and
// unique_ptr frees it with delete[]. The buffer must hold one byte beyond length, because
// terminated is taken from buffer[length].
std::optional<ReadBack> Read(LPCSTR path, int server = 0) {
  // If a call returned a buffer without setting this, -1 would become a huge size_t and
  // std::string would throw, rather than pass as an empty file.
  int length = -1;
  int date = 0;
  int time = 0;
  std::unique_ptr<char[]> buffer(Channel::read_ZfcFile(path, -1, &length, &date, &time, 0, server));
  if (!buffer) return std::nullopt;
  return ReadBack{std::string(buffer.get(), static_cast<std::size_t>(length)), date, time, buffer[length] == '\0'};
}

// The size is passed on its own, so data with zero bytes inside is written whole. The result is 1
// on success and 0 on refusal.
int Write(LPCSTR path, std::string_view bytes, int date, int time, int server = 0) {
  return Channel::write_ZfcFile(path, bytes.data(), -1, static_cast<int>(bytes.size()), date, time, "设置文件", server);
}

using ZfcFileTest = HostServicesTest;

TEST_F(ZfcFileTest, WrittenBytesAndStampComeBack) {
  // The count of 9 is needed: without it the string would end at the embedded zero, after "face".
  const std::string bytes("face\0bmp\xFF", 9);
  ASSERT_EQ(Write("C:\\ZylQor\\face1.bmp", bytes, 20240315, 103005), 1);
  EXPECT_EQ(DiskBytes("c/zylqor/face1.bmp"), bytes) << "a local file holds the data as it is";
  // Reads with other letter case than the write used, so the lookup has to ignore case.
  const auto back = Read("C:\\ZylQor\\FACE1.BMP");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bytes, bytes);
  EXPECT_EQ(back->date, 20240315);
  EXPECT_EQ(back->time, 103005);
  EXPECT_TRUE(back->terminated);
}

TEST_F(ZfcFileTest, DateMinusOneStampsNow) {
  // A clock held still keeps the expected stamp and the one made by the write from falling in
  // different seconds.
  win::UseManualClock(1767225600 + 3600);
  const zylfc::FileStamp now = zylfc::CurrentFileStamp();
  const int written = Write("C:\\ZylQor\\now.txt", "x", -1, -1);
  // Restored before the first ASSERT, which returns on failure and would leave the manual clock to
  // later tests.
  win::UseRealClock();
  ASSERT_EQ(written, 1);
  const auto back = Read("C:\\ZylQor\\now.txt");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->date, now.date);
  EXPECT_EQ(back->time, now.time);
}

// Writes that can't be done leave any file as it was.
TEST_F(ZfcFileTest, RefusedWritesTouchNothing) {
  ASSERT_EQ(Write("C:\\ZylQor\\keep.txt", "old", 20240101, 0), 1);
  // Dates are year, month, day and times hour, minute, second, as decimal digits: 126000 is
  // 12:60:00. Each row spoils one field, so the other can't be the cause of the refusal.
  const struct {
    const char* what;
    int date;
    int time;
  } badStamps[] = {
      {"no such day", 20230230, 120000}, {"no such month", 20231301, 0}, {"minute 60", 20230101, 126000},
      {"hour 24", 20230101, 240000},     {"before 1970", 19691231, 0},   {"negative time", 20230101, -5},
  };
  for (const auto& c : badStamps) EXPECT_EQ(Write("C:\\ZylQor\\keep.txt", "new", c.date, c.time), 0) << c.what;
  EXPECT_EQ(Channel::write_ZfcFile("C:\\ZylQor\\keep.txt", "new", 5, 3, -1, -1, "设置文件", 0), 0) << "offset";
  EXPECT_EQ(Channel::write_ZfcFile("C:\\ZylQor\\keep.txt", nullptr, -1, 3, -1, -1, "设置文件", 0), 0);
  EXPECT_EQ(Channel::write_ZfcFile("C:\\ZylQor\\keep.txt", "new", -1, -1, -1, -1, "设置文件", 0), 0);
  EXPECT_EQ(Write("C:\\ZylQor\\keep.txt", "new", -1, -1, 1), 0) << "a local path with the server flag";
  // One check covers every refusal above, since a write that got through would have replaced
  // "old".
  EXPECT_EQ(DiskBytes("c/zylqor/keep.txt"), "old");
  EXPECT_EQ(Write("C:\\ZylQor\\NoFolder\\x.txt", "new", -1, -1), 0) << "the folder must exist";
}

TEST_F(ZfcFileTest, UnreadablePathsGiveNull) {
  std::filesystem::create_directories(root_ / "c/zylqor/folder");
  for (LPCSTR path : {"C:\\ZylQor\\missing.txt", "C:\\ZylQor\\folder", static_cast<LPCSTR>(nullptr)})
    EXPECT_FALSE(Read(path)) << (path ? path : "(null)");
  WriteDisk("c/zylqor/x.txt", "x");
  int length = 0;
  EXPECT_EQ(Channel::read_ZfcFile("C:\\ZylQor\\x.txt", 3, &length), nullptr) << "offset";
  EXPECT_FALSE(Read("C:\\ZylQor\\x.txt", 1)) << "a local path with the server flag";
}

// A server kept in memory, by the three parts of the name.
class MemoryServer : public zylfc::ServerFileStore {
 public:
  std::map<std::string, zylfc::StampedFile> files;
  // The bars keep the parts apart, so "a", "bc" and "ab", "c" get different keys. Case is kept, so
  // lookups here are case-sensitive.
  static std::string Key(const zylfc::ServerFileName& name) {
    return name.route + "|" + name.category + "|" + name.name;
  }
  std::optional<zylfc::StampedFile> Read(const zylfc::ServerFileName& name) override {
    auto found = files.find(Key(name));
    return found == files.end() ? std::nullopt : std::optional(found->second);
  }
  bool Write(const zylfc::ServerFileName& name, const zylfc::StampedFile& content) override {
    files[Key(name)] = content;
    return true;
  }
};

TEST_F(ZfcFileTest, ServerFilesGoToTheHostsStore) {
  constexpr LPCSTR kServerFile = "qor:000001\\1001\\Zyl1002.IDX";
  EXPECT_EQ(Write(kServerFile, "index", 20240102, 30405, 1), 0) << "no store: unavailable";
  MemoryServer server;
  zylfc::SetServerFileStore(&server);
  EXPECT_EQ(Write(kServerFile, "index", 20240102, 30405, 1), 1);
  EXPECT_EQ(server.files.count("000001|1001|Zyl1002.IDX"), 1u);
  EXPECT_FALSE(Read(kServerFile, 0)) << "a server path without the server flag";

  // The copy carries the stamp as well as the bytes; time 30405 is 03:04:05 with its leading zero
  // dropped.
  ASSERT_TRUE(Channel::saveas_ZfcFile(kServerFile, "C:\\ZylQor\\local.idx", 1));
  const auto local = Read("C:\\ZylQor\\local.idx");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->bytes, "index");
  EXPECT_EQ(local->date, 20240102);
  EXPECT_EQ(local->time, 30405);
  // The same flag serves a local source with a server target, and the prefix is accepted in
  // capitals.
  ASSERT_TRUE(Channel::saveas_ZfcFile("C:\\ZylQor\\local.idx", "QOR:000001\\1001\\Copy.IDX", 1));
  EXPECT_EQ(server.files["000001|1001|Copy.IDX"].bytes, "index");
  EXPECT_FALSE(Channel::saveas_ZfcFile("C:\\ZylQor\\missing.idx", kServerFile, 1));
  zylfc::SetServerFileStore(nullptr);
}

TEST_F(ZfcFileTest, ServerNamesStayInsideTheirFolders) {
  const auto parsed = zylfc::ParseServerFileName("qor:000001\\1001\\Zyl1002.IDX");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->route, "000001");
  EXPECT_EQ(parsed->category, "1001");
  EXPECT_EQ(parsed->name, "Zyl1002.IDX");
  // In order: two parts, a parent folder, four parts, a forward slash, an empty route, an empty
  // name, no server prefix, and a colon inside the name.
  for (const char* bad :
       {"qor:000001\\1001", "qor:000001\\..\\x.idx", "qor:000001\\1001\\a\\b", "qor:000001\\1001\\a/b",
        "qor:\\1001\\x.idx", "qor:000001\\1001\\", "C:\\x\\y\\z", "qor:000001\\1001\\C:x"})
    EXPECT_FALSE(zylfc::ParseServerFileName(bad)) << bad;
}

TEST_F(ZfcFileTest, CalCrcIsCrc32) {
  // The digits 1 to 9 are the customary check input for CRC-32, and this is its known result. Null
  // gives 0 like empty input, even with a length of 5.
  EXPECT_EQ(Channel::CalCRC("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Channel::CalCRC("", 0), 0u);
  EXPECT_EQ(Channel::CalCRC(nullptr, 5), 0u);
}

}  // namespace
