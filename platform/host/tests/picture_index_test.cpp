#include "host/PictureIndex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "win/clock.h"
#include "win/path.h"
#include "win/window.h"
#include "zyltest/TempFolder.h"
#include "zyltest/Utf8.h"

namespace fs = std::filesystem;

namespace {

using zyltest::Utf8;

// A folder an earlier session wrote into: its numbered pictures and index go, the modules' pictures and
// anything else stay, and the modules' pictures are listed after the session's own.
TEST(PictureIndex, ReplacesAnEarlierSessionsPicturesAndListsTheModulesOnes) {
  win::UseManualClock();
  const zyltest::TempFolder folder("zylhost_pictures");
  for (const char* name : {"001-window.png", "index.html", "faces-large.png", "notes.txt", "1-window.png"})
    std::ofstream(folder.Path() / name) << "earlier";

  zylhost::PictureIndex pictures(folder.Path(), zylhost::SessionTime());
  EXPECT_FALSE(fs::exists(folder.Path() / "001-window.png"));
  EXPECT_FALSE(fs::exists(folder.Path() / "index.html"));
  for (const char* kept : {"faces-large.png", "notes.txt", "1-window.png"})
    EXPECT_TRUE(fs::exists(folder.Path() / kept)) << kept;

  pictures.OnPicture(win::UiKind::Dialog, 101, "<设置> & \"a\"", win::Picture(4, 3, 0xFFFFFF));
  pictures.OnPicture(win::UiKind::Menu, 0, "", win::Picture(2, 2));
  EXPECT_EQ(pictures.AddFolderPictures(), 2);  // faces-large.png and 1-window.png
  ASSERT_TRUE(pictures.WriteIndex());

  const auto entries = pictures.Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].file, "001-dialog-101.png");
  EXPECT_EQ(entries[1].file, "002-pop-up-menu.png");
  EXPECT_EQ(entries[2].kind, "module picture");
  const std::optional<std::string> index = win::ReadWholeFile((folder.Path() / "index.html").string());
  ASSERT_TRUE(index);
  const std::string escaped = Utf8(u8"dialog 101 &ldquo;&lt;设置&gt; &amp; &quot;a&quot;&rdquo;");
  EXPECT_NE(index->find(escaped), std::string::npos) << *index;
  EXPECT_NE(index->find("<img src=\"faces-large.png\""), std::string::npos);
  EXPECT_EQ(index->find("<script"), std::string::npos);
}

// PNG keeps its height big-endian at bytes 20 to 23 of the file.
int PngHeight(const fs::path& file) {
  const std::optional<std::string> bytes = win::ReadWholeFile(file.string());
  if (!bytes || bytes->size() < 24) return -1;
  int height = 0;
  for (int i = 20; i < 24; ++i) height = height * 256 + static_cast<unsigned char>((*bytes)[i]);
  return height;
}

// A window's top band (a header strip) is a picture of its own; a band as high as the window is the window.
TEST(PictureIndex, TakesTheTopBandOfAWindow) {
  win::UseManualClock();
  const zyltest::TempFolder folder("zylhost_pictures");
  HWND window = CreateWindowExA(0, "STATIC", "band", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, 0, nullptr);
  ASSERT_NE(window, nullptr);
  zylhost::PictureIndex pictures(folder.Path(), zylhost::SessionTime());
  ASSERT_TRUE(pictures.AddWindow(window, 10));
  ASSERT_TRUE(pictures.AddWindow(window, 300));
  DestroyWindow(window);

  const auto entries = pictures.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].kind, "window top");
  EXPECT_EQ(PngHeight(folder.Path() / entries[0].file), 10);
  EXPECT_EQ(entries[1].kind, "window");
  EXPECT_EQ(PngHeight(folder.Path() / entries[1].file), 30);
}

}  // namespace
