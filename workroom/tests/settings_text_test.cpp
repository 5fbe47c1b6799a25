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
  // Digits of either case are read. The second result is given with its length, because its first
  // byte is a null that would end a plain C string. Empty text, an odd count, a blank and a letter
  // beyond F all give no icon.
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

// Reads an answer, builds the save's body from it and parses that body again, so the checks apply
// to what a reader receives and not to one way of escaping it.
TEST(SettingsTextTest, QueryAnswerAndSaveBody) {
  CQorNode answer;
  ASSERT_TRUE(answer.LoadXML("<Workroom><Name> 龙岗工作室 </Name><Remark>一\n二]]&gt;\n三</Remark>"
                             "<AllowBrowse>Tr</AllowBrowse><ServUserID>001001000003</ServUserID><Icon>424D</Icon></Workroom>"));
  const atelion::WorkroomSettings settings = atelion::SettingsOf(answer);
  EXPECT_EQ(settings.remark, "一\r\n二]]>\r\n三");
  EXPECT_TRUE(settings.allowBrowse);
  EXPECT_EQ(settings.servUserId, "001001000003") << "a save keeps the service person";

  std::string icon;
  // Seventy bytes are more than one base64 line holds: 57 bytes fill the first 76 characters, and
  // the other 13 give 20 more after a CR LF. The run starts with a null byte, so the icon must be
  // handled by length.
  for (int byte = 0; byte < 70; ++byte) icon += static_cast<char>(byte);
  CQorNode body("Workroom");
  atelion::AddSettingsElements(body, "001001W00001", settings, icon);
  CQorNode sent;
  ASSERT_TRUE(sent.LoadXML(body.ConvertToXML())) << "the server reads what is sent";
  EXPECT_EQ(sent.GetValue("Name"), "龙岗工作室");
  EXPECT_EQ(sent.GetValue("Remark"), "一\r\n二]]>\r\n三") << "the box's CR LF and the \"]]>\" arrive as they are";
  EXPECT_EQ(sent.GetValue("Icon"),
            "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\nOTo7PD0+P0BBQkNERQ==");
  std::string order;
  // GetChild gives null past the last child, which ends the loop. The names are joined so that one
  // comparison covers both the order and the number of elements.
  for (int index = 0; const CQorNode* child = sent.GetChild(index); ++index)
    order += std::string(child->GetName()) + ";";
  EXPECT_EQ(order, "WorkroomID;Name;Remark;AllowBrowse;ServUserID;MainPath;Icon;");

  CQorNode withoutIcon("Workroom");
  atelion::AddSettingsElements(withoutIcon, "001001W00001", atelion::WorkroomSettings{}, std::nullopt);
  CQorNode* element = nullptr;
  EXPECT_FALSE(withoutIcon.SelectSingleNode("Icon", &element)) << "no icon, no element";
  EXPECT_EQ(withoutIcon.GetValue("ServUserID"), "");
}

// A bare line feed gets its carriage return, while a CR LF that is already there stays as it is
// and is not doubled.
TEST(SettingsTextTest, RemarkLinesShowWithCrLf) {
  EXPECT_EQ(atelion::WithCrLf("one\ntwo\nthree"), "one\r\ntwo\r\nthree");
  EXPECT_EQ(atelion::WithCrLf("one\r\ntwo\n"), "one\r\ntwo\r\n");
}

// The id becomes part of a file name, so separators, a drive's colon, dots, blanks, double-byte
// characters and the empty id are refused. Letters, digits, the underscore and the hyphen pass.
TEST(SettingsTextTest, OnlyPlainIdsNameAFile) {
  for (const char* id : {"001001W00001", "room_1-a"}) EXPECT_TRUE(atelion::IsPlainWorkroomId(id)) << id;
  for (const char* id : {"", "..", "a\\b", "a/b", "C:x", "a b", "\xB9\xA4"})
    EXPECT_FALSE(atelion::IsPlainWorkroomId(id)) << id;
}

}  // namespace
