// The workroom settings' texts: the icon's hexadecimal bytes, the CDATA sections of the save, the remark's
// line breaks and the ids that may name a local icon file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/SettingsText.h"
#include "zylfc/QorNode.h"

namespace {

TEST(SettingsTextTest, IconBytes) {
  struct Case {
    const char* hex;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"424D", std::string("\x42\x4D")},
      {"00ff7F", std::string("\x00\xFF\x7F", 3)},
      {"", std::nullopt},
      {"424", std::nullopt},
      {"42 4D", std::nullopt},
      {"4G4D", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(atelion::IconBytesOf(c.hex), c.bytes) << c.hex;
}

TEST(SettingsTextTest, CDataSectionsReadBackTheText) {
  struct Case {
    const char* text;
    const char* sections;
    const char* readBack;  // XML reads every line end as a line feed
  };
  const Case cases[] = {
      {"", "<![CDATA[]]>", ""},
      {"line 1\r\nline 2\r\nline 3", "<![CDATA[line 1\r\nline 2\r\nline 3]]>", "line 1\nline 2\nline 3"},
      {"a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>", "a]]>b"},
      {"]]>]]>", "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>", "]]>]]>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CString sections = atelion::CDataSections(c.text);
    EXPECT_EQ(sections, c.sections);
    CQorNode remark;
    ASSERT_TRUE(remark.LoadXML("<Remark>" + sections + "</Remark>"));
    EXPECT_EQ(remark.GetValue(), c.readBack);
  }
}

TEST(SettingsTextTest, RemarkLinesShowWithCrLf) {
  EXPECT_EQ(atelion::WithCrLf("one\ntwo\nthree"), "one\r\ntwo\r\nthree");
  EXPECT_EQ(atelion::WithCrLf("one\r\ntwo\n"), "one\r\ntwo\r\n");
}

TEST(SettingsTextTest, OnlyPlainIdsNameAFile) {
  for (const char* id : {"001001W00001", "room_1-a"}) EXPECT_TRUE(atelion::IsPlainWorkroomId(id)) << id;
  for (const char* id : {"", "..", "a\\b", "a/b", "C:x", "a b", "\xB9\xA4"}) EXPECT_FALSE(atelion::IsPlainWorkroomId(id)) << id;
}

}  // namespace
