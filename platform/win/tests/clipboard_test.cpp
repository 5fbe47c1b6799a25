/*
 * Checks global memory blocks and the clipboard that passes them on. CopyText and PastedText make
 * the round trip a program makes: fill a block, open, empty, set, close, then open again and read.
 * The clipboard is shared state, so a text stays until the next copy.
 */
#include "win/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

// Puts text on the clipboard as a program's copy command does.
bool CopyText(const std::string& text) {
  // One byte more for the terminating NUL, which CF_TEXT needs.
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // Once this succeeds the clipboard owns the block, so it is not freed here.
  const bool set = SetClipboardData(CF_TEXT, block) != nullptr;
  CloseClipboard();
  return set;
}

std::string PastedText() {
  if (!OpenClipboard(nullptr)) return "<closed>";
  const HANDLE block = GetClipboardData(CF_TEXT);
  // Copied into a string before closing, since the block belongs to the clipboard.
  const std::string text = block ? static_cast<const char*>(GlobalLock(block)) : "<none>";
  CloseClipboard();
  return text;
}

TEST(GlobalMemory, BlocksHaveTheirSizeUntilFreed) {
  const HGLOBAL fixed = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 8);
  EXPECT_EQ(GlobalLock(fixed), fixed) << "a fixed block's handle is its address";
  EXPECT_EQ(static_cast<const char*>(GlobalLock(fixed))[7], 0);
  const HGLOBAL movable = GlobalAlloc(GHND, 3);
  EXPECT_NE(GlobalLock(movable), nullptr);
  EXPECT_NE(GlobalLock(movable), movable);
  EXPECT_EQ(GlobalSize(movable), 3u);
  EXPECT_EQ(GlobalFree(movable), nullptr);
  EXPECT_EQ(GlobalSize(movable), 0u);
  EXPECT_EQ(GlobalLock(movable), nullptr);
  EXPECT_EQ(GlobalFree(movable), movable) << "freed twice";
  EXPECT_EQ(GlobalFree(fixed), nullptr);
}

TEST(Clipboard, TextCopiedIsPastedUntilReplaced) {
  ASSERT_TRUE(CopyText("第一段"));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(PastedText(), "第一段");
  ASSERT_TRUE(CopyText("second"));
  EXPECT_EQ(PastedText(), "second");
}

TEST(Clipboard, OnlyTheOpenerChangesIt) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2);
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr) << "not open";
  EXPECT_FALSE(EmptyClipboard());
  ASSERT_TRUE(OpenClipboard(nullptr));
  bool otherOpened = true;
  // Joined at once, so the other thread tries while this one holds the clipboard open.
  std::thread([&] { otherOpened = OpenClipboard(nullptr) != FALSE; }).join();
  EXPECT_FALSE(otherOpened);
  EXPECT_EQ(SetClipboardData(CF_TEXT, reinterpret_cast<HANDLE>(0x12345)), nullptr) << "no block";
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  // Still owned here, as no call accepted it.
  GlobalFree(block);
}

}  // namespace
