/*
 * Fills a fresh settings record: the six window fonts in the initializer list, the list appearance
 * in the constructor's body, and the rest from the header's own start values. Each font's face
 * name goes through kestro::DefaultFace, so the test for language 950 stands in one place.
 */
#include "settings/KestroSettings.h"

#include <cstring>

#include "win/textfield.h"

namespace {

constexpr int kLanguageTraditional = 950;
// A COLORREF holds blue in its high byte (0x00BBGGRR), so this is pure blue, not red.
constexpr COLORREF kListTitleText = 0xFF0000;

constexpr char kFaceSong[] = "宋体";
constexpr char kFaceHei[] = "黑体";
constexpr char kFaceKai[] = "楷体_GB2312";

tagKestroFont Font(int height, bool bold, const char* face, int language) {
  tagKestroFont font{};
  font.nHeight = height;
  font.bBold = bold ? 1 : 0;
  win::CopyToField(font.szFace, kestro::DefaultFace(face, language));
  return font;
}

}  // namespace

const char* kestro::DefaultFace(const char* face, int language) {
  if (language != kLanguageTraditional) return face;
  for (const char* chinese : {kFaceSong, kFaceHei, kFaceKai})
    if (std::strcmp(face, chinese) == 0) return kTraditionalFace;
  return face;
}

KestroSettings::KestroSettings(int language)
    : m_fontTree(Font(12, false, kFaceSong, language)),
      m_fontPrompt(Font(14, false, kFaceSong, language)),
      m_fontStatus(Font(14, false, kFaceSong, language)),
      m_fontSystem(Font(20, true, kFaceHei, language)),
      m_fontMenu(Font(18, false, kFaceSong, language)),
      m_fontTitle(Font(18, true, kFaceKai, language)) {
  // The list appearance: the library's defaults, then the trading client's own title font and colour.
  m_ListFonts.SetDefault();
  m_ListColors.SetDefault();
  ZylLISTFONT_ITEM& title = m_ListFonts.font[ZylLISTSET_FONT::kTitle];
  title.nHeight = 18;
  title.bBold = 1;
  win::CopyToField(title.szFace, kFaceKai);
  // Runs after the title's face is set, so that under 950 "楷体_GB2312" becomes kTraditionalFace
  // there as well.
  for (ZylLISTFONT_ITEM& font : m_ListFonts.font) win::CopyToField(font.szFace, kestro::DefaultFace(font.szFace, language));
  m_ListColors.clr[ZylLISTSET_COLOR::kTitleText] = kListTitleText;
}
