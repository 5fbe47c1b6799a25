// Reading request elements by path, as handlers do, and the directory service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "KernelTest.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/XmlDocument.h"

namespace keelbrin::testing {
namespace {

// A handler with a loaded request, reading it as a derived handler would.
class Reader : public CDealBase {
 public:
  // The base class reads through a pointer to this object's own document, so the document must
  // live as long as the reader, and a copied Reader would still point into the original.
  explicit Reader(const std::string& business) {
    EXPECT_TRUE(m_document.LoadXml("<Request><Business>" + business + "</Business></Request>"));
    m_pXMLDoc = &m_document;
  }
  using CDealBase::SelectSingleNode;

 private:
  CXmlDocument m_document;
};

using RequestReadingTest = KernelTest;

// The length limit counts bytes, not characters: the two-character name takes 4 bytes in GBK, so a
// limit of 4 passes and 3 fails. With null message arguments a missing or overlong text only
// returns 0, and an empty element still counts as read.
TEST_F(RequestReadingTest, TextIsCheckedForPresenceEmptinessAndLength) {
  Reader reader("<Name>张三</Name><Empty/>");
  std::string text = "unchanged";
  EXPECT_EQ(reader.SelectSingleNode("Request/Business/Name", text, nullptr, nullptr, 4, nullptr), 1);
  EXPECT_EQ(text, "张三");
  EXPECT_EQ(reader.SelectSingleNode("Request/Business/Name", text, nullptr, nullptr, 3, nullptr), 0);
  EXPECT_EQ(reader.SelectSingleNode("Request/Business/None", text, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(reader.SelectSingleNode("Request/Business/Empty", text, nullptr, nullptr, 0, nullptr), 1);

  // With messages supplied, the same conditions throw a CDealError that carries the matching
  // message, so this helper returns the text to show which of the three was chosen.
  const auto thrownText = [&](const char* path, int maxLen) {
    try {
      reader.SelectSingleNode(path, text, "没有", "为空", maxLen, "太长");
    } catch (const CDealError& error) {
      return error.Text();
    }
    return std::string("(nothing thrown)");
  };
  EXPECT_EQ(thrownText("Request/Business/None", 0), "没有");
  EXPECT_EQ(thrownText("Request/Business/Empty", 0), "为空");
  EXPECT_EQ(thrownText("Request/Business/Name", 3), "太长");
}

// Numbers are read from the longest valid prefix: 42abc gives 42, 2.5e1x gives 25, and text
// without a leading number gives 0 and still returns success. A value too large for an int is held
// at 2147483647. A flag is true for the exact text Tr and false for both true and tr.
TEST_F(RequestReadingTest, NumbersAndFlagsAreConvertedLikeTheClientExpects) {
  Reader reader("<I1>42abc</I1><I2> -7</I2><I3>x</I3><I4>99999999999</I4><D1>2.5e1x</D1><D2>abc</D2>"
                "<B1>Tr</B1><B2>true</B2><B3>tr</B3>");
  const auto integer = [&](const char* name) {
    // Starting at -1 shows that the 0 expected for I3 was really written by the call.
    int value = -1;
    EXPECT_EQ(reader.SelectSingleNode((std::string("Request/Business/") + name).c_str(), value, nullptr, nullptr), 1);
    return value;
  };
  EXPECT_EQ(integer("I1"), 42);
  EXPECT_EQ(integer("I2"), -7);
  EXPECT_EQ(integer("I3"), 0);
  EXPECT_EQ(integer("I4"), 2147483647);
  double number = -1;
  reader.SelectSingleNode("Request/Business/D1", number, nullptr, nullptr);
  EXPECT_EQ(number, 25.0);
  reader.SelectSingleNode("Request/Business/D2", number, nullptr, nullptr);
  EXPECT_EQ(number, 0.0);
  for (const auto& [name, expected] : {std::pair{"B1", true}, {"B2", false}, {"B3", false}}) {
    // The flag starts as the opposite of the expected value, so a call that leaves it untouched
    // fails the check.
    bool flag = !expected;
    reader.SelectSingleNode((std::string("Request/Business/") + name).c_str(), flag, nullptr, nullptr);
    EXPECT_EQ(flag, expected) << name;
  }
}

// One SYSTEMTIME is reused through the whole test, so the order of the reads matters: each check
// also shows what the previous read left behind.
TEST_F(RequestReadingTest, DatesParseOrLeaveTheValueAlone) {
  Reader reader("<T1>2024-02-29 13:05:09</T1><T2>2024/3/1</T2><T3>2023-02-29</T3><T4>soon</T4>");
  SYSTEMTIME time{};
  ASSERT_EQ(reader.SelectSingleNode("Request/Business/T1", time, nullptr, nullptr), 1);
  EXPECT_EQ(time.wYear, 2024);
  EXPECT_EQ(time.wMonth, 2);
  EXPECT_EQ(time.wDay, 29);
  EXPECT_EQ(time.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(time.wHour, 13);
  EXPECT_EQ(time.wMinute, 5);
  EXPECT_EQ(time.wSecond, 9);
  ASSERT_EQ(reader.SelectSingleNode("Request/Business/T2", time, nullptr, nullptr), 1);
  EXPECT_EQ(time.wMonth, 3);
  // T2 has no time part, so the hour goes back to 0 instead of keeping the 13 from T1.
  EXPECT_EQ(time.wHour, 0);
  // 2023 is not a leap year, so February 29 is refused and the month stays at the 3 read from T2.
  EXPECT_EQ(reader.SelectSingleNode("Request/Business/T3", time, nullptr, nullptr), 0);
  EXPECT_EQ(time.wMonth, 3);
  EXPECT_THROW(reader.SelectSingleNode("Request/Business/T4", time, nullptr, "日期无效"), CDealError);
}

TEST_F(RequestReadingTest, CreatesEveryMissingLevelOfADirectory) {
  // The relative path lands in the test's folder because SetUp made that the current directory.
  // The outer spaces are trimmed, and the backslashes separate the levels.
  EXPECT_EQ(CDealBase::CreateMultiLevelDir(" upgrade\\std\\bin "), 0);
  EXPECT_TRUE(std::filesystem::is_directory(Folder() / "upgrade" / "std" / "bin"));
  EXPECT_EQ(CDealBase::CreateMultiLevelDir("upgrade\\std\\bin\\"), 0);  // all there already
  // A plain file with the name of a level can't hold a folder, so creation below it must report
  // -1.
  std::ofstream(Folder() / "file") << "x";
  EXPECT_EQ(CDealBase::CreateMultiLevelDir("file\\below"), -1);
  EXPECT_EQ(CDealBase::CreateMultiLevelDir("   "), -1);
}

}  // namespace
}  // namespace keelbrin::testing
