// The record files: the quick replies, the recent contacts and the option store read back exactly what was
// written, and a damaged or hostile file is refused whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ticklon/ZylQQRecords.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gbk.h"
#include "zyltest/TempRoot.h"

namespace fs = std::filesystem;

namespace {

constexpr char kReplyFile[] = "C:\\ZylQor\\users\\route\\001001000001\\QReply.Qik";
// The same file as kReplyFile seen from root_, with the drive letter as the first folder. Tests
// use this form to plant or inspect bytes without going through the code under test.
constexpr char kReplyFileOnDisk[] = "c/ZylQor/users/route/001001000001/QReply.Qik";
constexpr char kUserListFile[] = "C:\\ZylQor\\users\\route\\001001000001\\QUList.Qik";
constexpr char kStoreFolder[] = "C:\\ZylQor\\ChatSet\\Orvik\\001001000001\\";
constexpr char kOptionsOnDisk[] = "c/ZylQor/ChatSet/Orvik/001001000001/KivOption.Qik";
constexpr char kAutoReplyOnDisk[] = "c/ZylQor/ChatSet/Orvik/001001000001/KivAutoReply.Qik";

// The bytes of a record file, field by field.
class FileBytes {
 public:
  // The count is written as given and never checked against the records that follow, so a test can
  // build a header that lies about them.
  FileBytes(std::string magic, std::uint32_t version, std::uint32_t count) : bytes_(std::move(magic)) {
    Number(version);
    Number(count);
  }
  // Writes the low byte first, whatever the host's byte order: 1001 is 0x3E9 and becomes E9 03 00
  // 00.
  FileBytes& Number(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>(value >> (8 * i));
    return *this;
  }
  // The length counts bytes and no terminator is stored, so "a" becomes 01 00 00 00 61 and a text
  // may hold a NUL.
  FileBytes& Text(const std::string& text) {
    Number(static_cast<std::uint32_t>(text.size()));
    bytes_ += text;
    return *this;
  }
  // Adds bytes with no length in front, for fields cut short and for trailing bytes.
  FileBytes& Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class RecordFilesTest : public zyltest::TempRootTest {
 protected:
  RecordFilesTest() : TempRootTest("ticklon_records") {}

  // The option folder is static state that outlives the fixture. Without this reset,
  // OptionStoreNeedsAFolder could find the folder of an earlier test.
  void TearDown() override { CZylQorQQBaseFunction::KivDB_setDir(nullptr); }

  // Opening the stream truncates the file, so a loop can write one case after another to the same
  // path.
  void WriteOnDisk(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  // A file that can't be opened reads as an empty string, so compare the result with non-empty
  // bytes.
  std::string ReadOnDisk(const std::string& relative) const {
    std::ifstream file(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
};

TEST_F(RecordFilesTest, QuickRepliesReadBackAsWritten) {
  // The lists cover no records, double-byte text, a negative and the largest 32-bit number, an
  // empty text, a NUL inside a text and a text of exactly the maximum length. The NUL text needs
  // its explicit length of 10, since a plain literal would end at "nul".
  const std::vector<std::vector<QQ_REPLY_RECORD>> lists{
      {},
      {{0, "哦"}, {1, "好了，好了，我知道了"}, {2, "是吗？"}, {3, "不会是真的吧？"}, {4, "确实不错，呵呵"}},
      {{-7, ""}, {2147483647, "<P>html &amp; text</P>"}, {0, CString(std::string("nul\0inside", 10))}},
      {{9, CString(std::string(CZylQQReplyRecord::kMaxTextBytes, 'x'))}},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.size());
    ASSERT_EQ(CZylQQReplyRecord::SaveHistoryRecord(kReplyFile, list), QikFileResult::Ok);
    // The stale entry shows that opening replaces the vector instead of appending, which matters
    // most for the empty list.
    std::vector<QQ_REPLY_RECORD> read{{5, "stale"}};
    EXPECT_EQ(CZylQQReplyRecord::OpenHistoryRecord(kReplyFile, read), QikFileResult::Ok);
    EXPECT_EQ(read, list);
  }
  // The file still holds the last list of the loop, one record: 12 header bytes, 4 for the number,
  // 4 for the length and 16384 of text. The literal 16384 also pins kMaxTextBytes, so changing
  // that limit fails here.
  EXPECT_EQ(ReadOnDisk(kReplyFileOnDisk), FileBytes("QRPL", 1, 1).Number(9).Text(std::string(16384, 'x')).Bytes())
      << "the layout is the documented one";
}

TEST_F(RecordFilesTest, RecentContactsReadBackAsWritten) {
  const std::vector<QQ_REC_USER> users{
      {85, "001001000002", "张三@server", "2026-01-01 08:00:00"},
      {0, "", "", ""},
      {3, "001001000003", "李四", "2025-12-31 23:59:59"},
  };
  ASSERT_EQ(CZylQQRecUserList::SaveRecUserList(kUserListFile, users), QikFileResult::Ok);
  std::vector<QQ_REC_USER> read;
  EXPECT_EQ(CZylQQRecUserList::OpenUserListRecord(kUserListFile, read), QikFileResult::Ok);
  EXPECT_EQ(read, users);

  std::vector<QQ_REPLY_RECORD> replies{{1, "stale"}};
  // The path exists and holds a well-formed file, so the answer is Damaged and not Missing. The
  // stale reply must still be cleared.
  EXPECT_EQ(CZylQQReplyRecord::OpenHistoryRecord(kUserListFile, replies), QikFileResult::Damaged)
      << "a file of another kind";
  EXPECT_TRUE(replies.empty());
}

TEST_F(RecordFilesTest, DamagedQuickReplyFilesAreRefusedWhole) {
  // One byte past the limit, the nearest length that has to be refused.
  const std::string tooLong(CZylQQReplyRecord::kMaxTextBytes + 1, 'y');
  // A text length of 0xFFFFFFFF guards the bounds check: the text starts at offset 20, and 20 +
  // 0xFFFFFFFF wraps to 19 in 32 bits, which would seem to lie inside the file. The last case is a
  // valid file plus one zero byte, built with std::string(1, '\0') because Raw("\0") would add
  // nothing.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"a header cut short", "QRPL\x01"},
      {"another magic", FileBytes("QRPX", 1, 1).Number(0).Text("a").Bytes()},
      {"another version", FileBytes("QRPL", 2, 1).Number(0).Text("a").Bytes()},
      {"more records than the kind takes", FileBytes("QRPL", 1, 1001).Bytes()},
      {"a count far past the records", FileBytes("QRPL", 1, 0xFFFFFFFF).Number(0).Text("a").Bytes()},
      {"fewer records than counted", FileBytes("QRPL", 1, 2).Number(0).Text("a").Bytes()},
      {"a record cut inside its number", FileBytes("QRPL", 1, 1).Raw("\x01\x02").Bytes()},
      {"a text past the end", FileBytes("QRPL", 1, 1).Number(0).Number(5).Raw("abc").Bytes()},
      {"a text length of -1", FileBytes("QRPL", 1, 1).Number(0).Number(0xFFFFFFFF).Raw("abc").Bytes()},
      {"a text longer than the kind takes", FileBytes("QRPL", 1, 1).Number(0).Text(tooLong).Bytes()},
      {"bytes after the last record", FileBytes("QRPL", 1, 1).Number(0).Text("a").Raw(std::string(1, '\0')).Bytes()},
  };
  for (const auto& c : cases) {
    WriteOnDisk(kReplyFileOnDisk, c.bytes);
    // Several cases hold a readable record before the damage, so an empty vector shows that no
    // partial result gets out.
    std::vector<QQ_REPLY_RECORD> read{{1, "stale"}};
    EXPECT_EQ(CZylQQReplyRecord::OpenHistoryRecord(kReplyFile, read), QikFileResult::Damaged) << c.name;
    EXPECT_TRUE(read.empty()) << c.name;
  }
}

TEST_F(RecordFilesTest, MissingUnreadableAndUnwritableFiles) {
  std::vector<QQ_REPLY_RECORD> read{{1, "stale"}};
  // The temporary root starts without the file. Missing clears the vector just as Damaged does, so
  // a caller never keeps old entries after a failed open.
  EXPECT_EQ(CZylQQReplyRecord::OpenHistoryRecord(kReplyFile, read), QikFileResult::Missing);
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(CZylQQReplyRecord::OpenHistoryRecord(nullptr, read), QikFileResult::Missing);

  // A folder in the file's place exists but can't be read or written as a file, which sets
  // ReadFailed and WriteFailed apart from Missing.
  fs::create_directories(root_ / kReplyFileOnDisk);
  EXPECT_EQ(CZylQQReplyRecord::OpenHistoryRecord(kReplyFile, read), QikFileResult::ReadFailed) << "a folder";
  EXPECT_EQ(CZylQQReplyRecord::SaveHistoryRecord(kReplyFile, std::vector<QQ_REPLY_RECORD>{{1, "a"}}),
            QikFileResult::WriteFailed);
  // The failed save must not remove what stands at the path to make room for its own file.
  EXPECT_TRUE(fs::is_directory(root_ / kReplyFileOnDisk));
}

TEST_F(RecordFilesTest, SavesBeyondTheBoundsWriteNothing) {
  // This good file is the witness: the refused saves below go to the same path and must leave its
  // content as it is.
  const std::vector<QQ_REPLY_RECORD> kept{{1, "kept"}};
  ASSERT_EQ(CZylQQReplyRecord::SaveHistoryRecord(kReplyFile, kept), QikFileResult::Ok);

  const std::vector<QQ_REPLY_RECORD> tooMany(CZylQQReplyRecord::kMaxRecords + 1);
  // The first record is fine and the second is one byte too long, so the whole list has to be
  // checked before the file is touched.
  const std::vector<QQ_REPLY_RECORD> tooLong{{1, "a"}, {2, CString(std::string(16 * 1024 + 1, 'z'))}};
  EXPECT_EQ(CZylQQReplyRecord::SaveHistoryRecord(kReplyFile, tooMany), QikFileResult::TooLarge);
  EXPECT_EQ(CZylQQReplyRecord::SaveHistoryRecord(kReplyFile, tooLong), QikFileResult::TooLarge);
  // The contact list has its own limit: a name of 1025 bytes is refused here, although a quick
  // reply may hold 16384.
  EXPECT_EQ(CZylQQRecUserList::SaveRecUserList(kUserListFile,
                                               std::vector<QQ_REC_USER>{{0, "id", CString(std::string(1025, 'n')), ""}}),
            QikFileResult::TooLarge);

  std::vector<QQ_REPLY_RECORD> read;
  EXPECT_EQ(CZylQQReplyRecord::OpenHistoryRecord(kReplyFile, read), QikFileResult::Ok);
  EXPECT_EQ(read, kept);
  // No contact list existed before, so the refused save must not leave even an empty file.
  EXPECT_FALSE(fs::exists(root_ / "c/ZylQor/users/route/001001000001/QUList.Qik"));
}

TEST_F(RecordFilesTest, OptionStoreNeedsAFolder) {
  QQOption options;
  // A value to recognise: a failed load leaves the options alone, while the reply list is emptied.
  options.dwOptions = 7;
  std::vector<CString> texts{"stale"};
  EXPECT_EQ(CZylQorQQBaseFunction::KivDB_saveOptions(options, 1), QikFileResult::NoFolder);
  EXPECT_EQ(CZylQorQQBaseFunction::KivDB_loadOptions(options), QikFileResult::NoFolder);
  EXPECT_EQ(CZylQorQQBaseFunction::KivDB_saveAutoReply({"a"}, 1), QikFileResult::NoFolder);
  EXPECT_EQ(CZylQorQQBaseFunction::KivDB_loadAutoReply(texts), QikFileResult::NoFolder);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(options.dwOptions, 7u);

  CZylQorQQBaseFunction::KivDB_setDir(kStoreFolder);
  // With a folder set but no file in it the answer changes from NoFolder to Missing, so callers
  // can tell the two states apart.
  EXPECT_EQ(CZylQorQQBaseFunction::KivDB_loadOptions(options), QikFileResult::Missing);
  EXPECT_EQ(CZylQorQQBaseFunction::KivDB_loadAutoReply(texts), QikFileResult::Missing);
  // An empty string unsets the folder just as nullptr does.
  CZylQorQQBaseFunction::KivDB_setDir("");
  EXPECT_EQ(CZylQorQQBaseFunction::KivDB_saveAutoReply({"a"}, 0), QikFileResult::NoFolder);
}

TEST_F(RecordFilesTest, OptionStoreKeepsTheOptionsAndTheRepliesInOrder) {
  CZylQorQQBaseFunction::KivDB_setDir("C:\\ZylQor\\ChatSet\\Orvik\\001001000001");  // without the last "\"
  QQOption saved;
  // The three parts combine to 0x80026C2F. The top bit is set, so a detour through a signed or
  // narrower type would show.
  saved.dwOptions = 0x22C2F | 0x4000 | 0x80000000u;
  std::strcpy(saved.szAutoReply, "你好，我现在有事不在，一会儿再和你联系");
  saved.nValue1 = 2;
  saved.nValue2 = -10;
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveOptions(saved, 0), QikFileResult::Ok);
  // The empty entry in the middle must keep its place; dropping it would shift the replies after
  // it.
  const std::vector<CString> replies{"你好，我现在有事不在，一会儿再和你联系", "工作中，请勿打扰", "", "我去吃饭了"};
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveAutoReply(replies, 0), QikFileResult::Ok);

  // The same folder, now with its closing separator. Both spellings have to lead to the same
  // files, or the loads below would answer Missing.
  CZylQorQQBaseFunction::KivDB_setDir(kStoreFolder);
  QQOption loaded;
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_loadOptions(loaded), QikFileResult::Ok);
  EXPECT_EQ(loaded.dwOptions, saved.dwOptions);
  EXPECT_STREQ(loaded.szAutoReply, saved.szAutoReply);
  EXPECT_EQ(loaded.nValue1, 2);
  EXPECT_EQ(loaded.nValue2, -10);
  std::vector<CString> texts;
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_loadAutoReply(texts), QikFileResult::Ok);
  EXPECT_EQ(texts, replies);

  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveAutoReply({"只有一条"}, 1), QikFileResult::Ok);
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_loadAutoReply(texts), QikFileResult::Ok);
  EXPECT_EQ(texts, std::vector<CString>{"只有一条"}) << "a save replaces the list";

  // The folder applies from the next call on. Nothing of the previous folder's list may be served
  // from memory here.
  CZylQorQQBaseFunction::KivDB_setDir("C:\\ZylQor\\ChatSet\\Orvik\\001001000002\\");
  EXPECT_EQ(CZylQorQQBaseFunction::KivDB_loadAutoReply(texts), QikFileResult::Missing) << "another user's folder";
}

TEST_F(RecordFilesTest, AFolderEndingInADoubleByteCharacterStillGetsItsSeparator) {
  // A test of the last byte alone would take the folder as already closed and put the file in
  // C:\Orvik under a name beginning with "乗". The end has to be judged by whole characters.
  CZylQorQQBaseFunction::KivDB_setDir("C:\\Orvik\\乗");  // the second byte of "乗" is that of "\"
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveAutoReply({"a"}, 1), QikFileResult::Ok);
  // The literals hold GBK bytes while names on disk are UTF-8, so the expected path is converted
  // first.
  EXPECT_TRUE(fs::exists(root_ / win::GbkToUtf8("c/Orvik/乗/KivAutoReply.Qik")));
}

TEST_F(RecordFilesTest, AFullReplyFieldIsStoredCutAtACharacterBoundary) {
  CZylQorQQBaseFunction::KivDB_setDir(kStoreFolder);
  QQOption full;
  std::string text;
  while (text.size() < sizeof full.szAutoReply) text += "组";  // the whole field, with no NUL
  // Copies exactly the size of the field and leaves no terminator, so saving must bound its read
  // by the field and not search for a NUL.
  std::memcpy(full.szAutoReply, text.data(), sizeof full.szAutoReply);
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveOptions(full, 1), QikFileResult::Ok);

  QQOption loaded;
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_loadOptions(loaded), QikFileResult::Ok);
  // One byte of the 500 is needed for the terminator. 499 bytes hold 249 two-byte characters, 498
  // bytes, and half a character is not kept.
  EXPECT_EQ(std::string(loaded.szAutoReply), text.substr(0, 498)) << "the whole characters that fit in 499 bytes";
}

TEST_F(RecordFilesTest, DamagedOptionFilesChangeNothing) {
  CZylQorQQBaseFunction::KivDB_setDir(kStoreFolder);
  // A valid file has exactly one record: number, reply, number, number. A reply of 500 bytes would
  // leave no room for its terminator, and one with a NUL inside would read back shorter than it
  // was stored.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no record", FileBytes("KOPT", 1, 0).Bytes()},
      {"a reply longer than the field",
       FileBytes("KOPT", 1, 1).Number(1).Text(std::string(500, 'r')).Number(2).Number(3).Bytes()},
      {"a record cut short", FileBytes("KOPT", 1, 1).Number(1).Text("r").Number(2).Bytes()},
      {"a NUL inside the reply", FileBytes("KOPT", 1, 1).Number(1).Text(std::string("a\0b", 3)).Number(2).Number(3).Bytes()},
      {"an auto-reply file", FileBytes("KARP", 1, 1).Text("r").Bytes()},
  };
  for (const auto& c : cases) {
    WriteOnDisk(kOptionsOnDisk, c.bytes);
    QQOption options;
    // Fields in front of the damage can be read before it is noticed. The 42 shows that the
    // caller's options are changed only once the whole record has proved good.
    options.nValue1 = 42;
    EXPECT_EQ(CZylQorQQBaseFunction::KivDB_loadOptions(options), QikFileResult::Damaged) << c.name;
    EXPECT_EQ(options.nValue1, 42) << c.name;
  }

  // The first reply is intact but the header promises two, so the list is refused and "one" is not
  // returned.
  WriteOnDisk(kAutoReplyOnDisk, FileBytes("KARP", 1, 2).Text("one").Bytes());
  std::vector<CString> texts;
  EXPECT_EQ(CZylQorQQBaseFunction::KivDB_loadAutoReply(texts), QikFileResult::Damaged);
  EXPECT_TRUE(texts.empty());
}

}  // namespace
