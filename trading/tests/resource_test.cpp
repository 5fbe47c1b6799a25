// The resource object's trading servers from the login answer, by the interface language.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/KestroResource.h"
#include "win/gdi.h"
#include "win/gdi_classes.h"
#include "win/gdi_picture.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylAppStudioView.h"
#include "zyltest/LoginAnswer.h"

namespace {

using zyltest::Service;
using Server = std::tuple<std::string, std::string, int>;  // IP, Name, Port

// Feeds login answers to a resource object and compares the servers it keeps. The interface
// language is shared by the whole process, so TearDown sets it back; otherwise a test that ends
// under 950 or 1252 would change the result of the next.
class KestroServerListTest : public testing::Test {
 protected:
  void TearDown() override { zylfc::SetHostLanguage(zylfc::kLanguageSimplifiedChinese); }

  // Copies the fields into tuples, so whole lists can be compared at once, order included. The
  // braces around Port make a temporary int that cannot narrow.
  static std::vector<Server> Servers(const CKestro_Resource& resource) {
    std::vector<Server> servers;
    for (int i = 0; i < resource.m_nServerCount; ++i) {
      const tagTradeServer& s = resource.m_pServers[i];
      servers.emplace_back(win::FieldText(s.IP), win::FieldText(s.Name), int{s.Port});
    }
    return servers;
  }

  // Returns void because ASSERT_TRUE can only be used in such a function; a failed parse ends this
  // helper, not the calling test.
  static void Answer(CKestro_Resource& resource, const std::string& services) {
    CQorNode answer;
    ASSERT_TRUE(answer.LoadXML(zyltest::LoginAnswer(services, "u1", "a1").c_str()));
    resource.OnZylQorServerSet(&answer, 0);
  }
};

TEST_F(KestroServerListTest, TheLoginAnswerNamesTheTradingServers) {
  const std::string trading = Service("WTServer", "深圳一部", "10.0.0.1", "7708");
  const std::string outline = Service("OutlineSvr", "资讯", "10.0.0.2", "80");
  // Under 936 only the WTServer entry is taken; under 950 and 1252 the information service counts
  // too, in the answer's order. A port that is missing, empty, not wholly a number or outside 0 to
  // 65535 becomes 0, and its server stays in the list. An address of 150 characters keeps its
  // first 99.
  struct Case {
    const char* what;
    int language;
    std::string services;
    std::vector<Server> servers;
  } cases[] = {
      {"trading servers only", 936, trading + outline, {{"10.0.0.1", "深圳一部", 7708}}},
      {"only an information service", 936, outline, {}},
      {"every service under 950", 950, outline + trading, {{"10.0.0.2", "资讯", 80}, {"10.0.0.1", "深圳一部", 7708}}},
      {"every service under 1252", 1252, outline, {{"10.0.0.2", "资讯", 80}}},
      {"no Port", 936, Service("WTServer", "A", "10.0.0.3", std::nullopt), {{"10.0.0.3", "A", 0}}},
      {"a port that is no number", 936, Service("WTServer", "B", "10.0.0.4", "77x"), {{"10.0.0.4", "B", 0}}},
      {"an empty port", 936, Service("WTServer", "C", "10.0.0.5", ""), {{"10.0.0.5", "C", 0}}},
      {"a port beyond 65535", 936, Service("WTServer", "C", "10.0.0.6", "65536"), {{"10.0.0.6", "C", 0}}},
      {"a negative port", 936, Service("WTServer", "C", "10.0.0.7", "-1"), {{"10.0.0.7", "C", 0}}},
      {"no services", 936, "", {}},
      {"an address longer than its field", 936, Service("WTServer", "D", std::string(150, '9'), "1"),
       {{std::string(99, '9'), "D", 1}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(zylfc::SetHostLanguage(c.language));
    CKestro_Resource resource;
    // An earlier answer is loaded first, so the comparison shows that the second one replaces the
    // list. With "no services" the old entry must be gone, not kept.
    Answer(resource, Service("WTServer", "old", "10.9.9.9", "1"));
    Answer(resource, c.services);
    // The mark tells that an answer came, not that it named a server: it is 1 for the empty lists
    // too.
    EXPECT_EQ(resource.m_bServerSettings, 1) << c.what;
    EXPECT_EQ(Servers(resource), c.servers) << c.what;
  }
}

TEST_F(KestroServerListTest, NoAnswerKeepsTheServersAndClearsTheMark) {
  CKestro_Resource resource;
  Answer(resource, Service("WTServer", "A", "10.0.0.1", "7708"));
  // A null answer differs from an answer without services: the list stays as it was and only the
  // mark drops to 0.
  resource.OnZylQorServerSet(nullptr, 0);
  EXPECT_EQ(resource.m_bServerSettings, 0);
  // The outer parentheses keep the commas inside the braces from being read as further macro
  // arguments.
  EXPECT_EQ(Servers(resource), (std::vector<Server>{{"10.0.0.1", "A", 7708}}));
}

TEST_F(KestroServerListTest, DefaultFacesFollowTheInterfaceLanguage) {
  struct Case {
    int language;
    std::vector<std::string> faces;  // tree, system, title, list title, list text
  } cases[] = {
      {936, {"宋体", "黑体", "楷体_GB2312", "楷体_GB2312", "宋体"}},
      {950, std::vector<std::string>(5, "Ms Sans Serif")},
  };
  for (const Case& c : cases) {
    // Must come before the resource is built, since the constructor chooses the faces by the
    // language set at that time.
    ASSERT_TRUE(zylfc::SetHostLanguage(c.language));
    const CKestro_Resource r;
    EXPECT_EQ((std::vector<std::string>{win::FieldText(r.m_fontTree.szFace), win::FieldText(r.m_fontSystem.szFace),
                                        win::FieldText(r.m_fontTitle.szFace),
                                        win::FieldText(r.m_ListFonts.font[ZylLISTSET_FONT::kTitle].szFace),
                                        win::FieldText(r.m_ListFonts.font[ZylLISTSET_FONT::kText].szFace)}),
              c.faces)
        << c.language;
    // Height and colour are the same under both languages. A COLORREF holds blue in its high byte,
    // so 0xFF0000 is blue.
    EXPECT_EQ(r.m_ListFonts.font[ZylLISTSET_FONT::kTitle].nHeight, 18);
    EXPECT_EQ(r.m_ListColors.clr[ZylLISTSET_COLOR::kTitleText], 0xFF0000u);
  }
}

// DrawTitleFrame on a black 200 x 100 picture: the frame from (10, 20) to (150, 90).
class KestroTitleFrameTest : public testing::Test {
 protected:
  KestroTitleFrameTest() : bitmap_(win::CreateBitmapFromPicture(win::Picture(200, 100))) {
    dc_.Attach(::CreateCompatibleDC(nullptr));
    previous_ = ::SelectObject(dc_, bitmap_);
  }
  // The bitmap is deselected before it is deleted, because GDI does not delete an object still
  // selected into a device context. The body runs before dc_ is destroyed, so the context is still
  // valid here.
  ~KestroTitleFrameTest() override {
    ::SelectObject(dc_, previous_);
    ::DeleteObject(bitmap_);
  }

  void Draw(const char* title, int length) { resource_.DrawTitleFrame(&dc_, 10, 20, 150, 90, title, length); }
  COLORREF Pixel(int x, int y) const { return ::GetPixel(dc_, x, y); }

  CKestro_Resource resource_;
  const COLORREF shadow_ = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF highlight_ = ::GetSysColor(COLOR_BTNHIGHLIGHT);

 private:
  HBITMAP bitmap_;
  CDC dc_;
  HGDIOBJ previous_ = nullptr;
};

TEST_F(KestroTitleFrameTest, TwoRectanglesInOppositeColours) {
  Draw(nullptr, 0);
  // The outer rectangle has its left and top in shadow and its right and bottom in highlight; the
  // inner one, a pixel further in, swaps them. Right 150 and bottom 90 are themselves drawn, so
  // the edges are inclusive. The inside keeps the picture's black.
  struct Edge {
    const char* what;
    int x, y;
    COLORREF colour;
  } edges[] = {
      {"outer left", 10, 50, shadow_},   {"inner left", 11, 50, highlight_},  {"outer top", 45, 20, shadow_},
      {"inner top", 45, 21, highlight_}, {"outer right", 150, 50, highlight_}, {"inner right", 149, 50, shadow_},
      {"outer bottom", 80, 90, highlight_}, {"inner bottom", 80, 89, shadow_},  {"inside", 80, 50, 0},
  };
  for (const Edge& e : edges) EXPECT_EQ(Pixel(e.x, e.y), e.colour) << e.what;
}

TEST_F(KestroTitleFrameTest, TheTitleSitsInAGapOfTheTopEdges) {
  // Half the prompt font's height (14) per title byte: the gap runs from left + 20 to left + 40 + 7 x 2.
  resource_.m_clrPromptOther = 0x00FF00;
  Draw("组", 99);  // a length that differs from the title's is taken from the text
  // With left at 10 the gap starts at x = 30 and the edge resumes at 10 + 40 + 14 = 64. So 29 and
  // 64 must show the edge and 63 must not. Using the passed length 99 would have pushed the end
  // far past 64.
  EXPECT_EQ(Pixel(29, 20), shadow_);
  EXPECT_NE(Pixel(35, 20), shadow_);
  EXPECT_NE(Pixel(35, 21), highlight_);
  EXPECT_NE(Pixel(63, 20), shadow_);
  EXPECT_EQ(Pixel(64, 20), shadow_);
  bool titleDrawn = false;
  // Searches the 14 x 14 box where the two-byte title is drawn. One strongly green pixel with
  // little red is enough, which keeps the check free of the glyph's shape; grey, white and black
  // pixels do not match.
  for (int y = 13; y < 27; ++y)
    for (int x = 40; x < 54; ++x) titleDrawn |= GetGValue(Pixel(x, y)) == 0xFF && GetRValue(Pixel(x, y)) < 0x40;
  EXPECT_TRUE(titleDrawn) << "the title in the prompt colour at (left + 30, top - 7)";
}

}  // namespace
