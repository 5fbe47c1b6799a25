// The workroom's file area: the update check list file byte for byte and read back, the size texts and the
// name a download proposes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/CheckList.h"

namespace {

using atelion::CheckListFileBytes;
using atelion::ReadCheckList;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// The zero byte is added as std::string(1, '\0') because appending a "\0" literal would go through
// its C string length and add nothing.
std::string Stored(const std::string& files) { return kDeclaration + files + std::string(1, '\0'); }

TEST(CheckListTest, FileBytesAreGolden) {
  struct Case {
    const char* name;
    std::vector<CString> names;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty list", {}, Stored("<Files></Files>")},
      {"names in order",
       {"update.exe", "说明.txt"},
       Stored("<Files><File>update.exe</File><File>说明.txt</File></Files>")},
      {"entities", {"a&b<c>\"d'.txt"}, Stored("<Files><File>a&amp;b&lt;c&gt;&quot;d&apos;.txt</File></Files>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = CheckListFileBytes(c.names);
    // Both sides are std::string, so the comparison covers the full length, the zero byte at the
    // end included.
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(bytes.back(), '\0') << "the stored length counts the trailing zero byte";
    EXPECT_EQ(ReadCheckList(bytes), c.names) << "what is written reads back the same";
  }
}

TEST(CheckListTest, ReadsTheNamesOrNothing) {
  struct Case {
    const char* name;
    std::string stored;
    std::vector<CString> names;
  };
  // The hex escape \xF7 ends at the dot, which is no hex digit; a name going on with a digit or a
  // letter from a to f would be swallowed into it.
  const std::string gbkName = "\xCB\xB5\xC3\xF7.txt";  // "说明.txt" as the list stores it, in GBK
  // A refused document gives an empty vector, the same result as an empty file, and no partial
  // list: "malformed" yields nothing although its File element opens with a readable name.
  const Case cases[] = {
      {"entity reads back", Stored("<Files><File>R&amp;D.doc</File></Files>"), {"R&D.doc"}},
      {"GBK bytes despite the UTF-8 declaration", Stored("<Files><File>" + gbkName + "</File></Files>"), {gbkName}},
      {"bytes after the zero byte ignored", Stored("<Files><File>a</File></Files>") + "<garbage", {"a"}},
      {"no declaration", "<Files><File>a</File><Other>b</Other></Files>", {"a"}},
      {"empty file", "", {}},
      {"malformed", Stored("<Files><File>a</Files>"), {}},
      {"another root", Stored("<Answer><File>a</File></Answer>"), {}},
      {"document type declaration",
       "<!DOCTYPE Files [<!ENTITY x \"a\">]><Files><File>&x;</File></Files>", {}},
      {"undeclared entity", Stored("<Files><File>&x;</File></Files>"), {}},
      {"outside entity",
       "<!DOCTYPE Files [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Files><File>&x;</File></Files>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadCheckList(c.stored), c.names);
  }
}

TEST(FileAreaTest, SizeTexts) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  // The division drops the remainder, so 2047 is still 1K. 5LL << 32 is 21474836480 bytes, beyond
  // 32 bits, and 21474836480 / 1024 = 20971520.
  const Case cases[] = {{0, "0"}, {1023, "1023"}, {1024, "1K"}, {2047, "1K"}, {5LL << 32, "20971520K"}};
  for (const Case& c : cases) EXPECT_EQ(atelion::FileSizeText(c.bytes), c.text) << c.bytes;
}

TEST(FileAreaTest, DownloadProposesTheBaseNameOnly) {
  struct Case {
    const char* server;
    const char* proposed;
  };
  // Both slashes and the drive colon end a folder part, and a last part of "." or ".." leaves an
  // empty name. In the last case 0xB1 leads a two-byte character, so a bytewise search for the
  // backslash would wrongly cut the name to ".txt".
  const Case cases[] = {
      {"report.doc", "report.doc"},
      {"..\\..\\autoexec.bat", "autoexec.bat"},
      {"../etc/passwd", "passwd"},
      {"C:evil.exe", "evil.exe"},
      {"..", ""},
      {"sub\\.", ""},
      {"\xB1\x5C.txt", "\xB1\x5C.txt"},  // a character whose second byte is the backslash's
  };
  for (const Case& c : cases) EXPECT_EQ(atelion::DownloadFileName(c.server), c.proposed) << c.server;
}

}  // namespace
