/*
 * Runs the open and save dialogs against a scripted driver and checks what comes back in the
 * OPENFILENAME, in CFileDialog and in the driver's records. A test queues the user's choice with
 * an Expect call, opens the dialog, which then returns at once, and reads the records or errors.
 * The driver is one shared instance, so it is reset around each test and between the cases of a
 * table. The fixture's temporary folder holds the one file that exists, C:\faces\smile.bmp.
 */
#include "win/filedialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "win/msgbox.h"
#include "win/uidriver.h"
#include "zyltest/TempRoot.h"

namespace {

using win::UiDriver;
using win::UiKind;

// Pairs of a name and a pattern, each ended by a NUL. The list ends with an empty string, for
// which the literal's own terminator supplies the last NUL.
constexpr const char* kBmpFilter = "头像文件 (*.bmp)\0*.bmp\0所有文件 (*.*)\0*.*\0";

class FileDialogTest : public zyltest::TempRootTest {
 protected:
  FileDialogTest() : TempRootTest("zylwin_filedialog") {}

  void SetUp() override {
    // A fatal failure in the base class only leaves its own function; the macro makes this one
    // stop too, before files are written under a root that was not set up.
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    driver.Reset();
    // The folder c under the root is what the dialogs see as drive C.
    std::filesystem::create_directories(root_ / "c/faces");
    std::ofstream(root_ / "c/faces/smile.bmp") << "x";
  }
  void TearDown() override {
    driver.Reset();
    TempRootTest::TearDown();
  }

  // An OPENFILENAME over `buffer` as the system fills one in.
  OPENFILENAMEA Request(std::vector<char>& buffer, DWORD flags, LPCSTR defaultExtension = nullptr) const {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kBmpFilter;
    // The structure only borrows the buffer, so the caller's vector must outlive it and must not
    // be resized meanwhile.
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrDefExt = defaultExtension;
    ofn.Flags = flags;
    return ofn;
  }

  UiDriver& driver = UiDriver::Instance();
};

TEST_F(FileDialogTest, TheScriptedFileIsWrittenAsWindowsWritesIt) {
  const struct {
    const char* name;
    bool save;
    std::vector<std::string> script;
    DWORD flags;
    LPCSTR defaultExtension;
    // The expected strings are built with explicit lengths because NULs inside would otherwise cut
    // them short. For two files of C:\faces the count is 9 for the folder with its NUL, 6 for each
    // name with its NUL and 1 for the closing NUL: 22.
    std::string bytes;  // the buffer up to and including its last NUL
    // Where the file name starts, counted from 0: 9 behind "C:\faces\", and 4 for the drive's
    // root, as "D:\" and its NUL come first.
    WORD fileOffset;
    // Where the extension starts, behind the dot: 9 + 6 = 15 for smile.bmp. It is 0 when there is
    // no extension or when several files were chosen.
    WORD extension;
  } cases[] = {
      {"one file to open", false, {"C:\\faces\\smile.bmp"}, OFN_FILEMUSTEXIST, nullptr,
       std::string("C:\\faces\\smile.bmp\0", 19), 9, 15},
      {"a save gets the default extension", true, {"C:\\faces\\new"}, OFN_OVERWRITEPROMPT, "bmp",
       std::string("C:\\faces\\new.bmp\0", 17), 9, 13},
      {"a wildcard default extension is left out", true, {"C:\\faces\\new"}, 0, "*.*",
       std::string("C:\\faces\\new\0", 13), 9, 0},
      {"several files: the folder, then the names", false, {"C:\\faces\\a.bmp", "C:\\faces\\b.bmp"},
       OFN_ALLOWMULTISELECT | OFN_EXPLORER, nullptr, std::string("C:\\faces\0a.bmp\0b.bmp\0\0", 22), 9, 0},
      {"one file of a multiple choice ends with two NULs", false, {"C:\\faces\\a.bmp"}, OFN_ALLOWMULTISELECT,
       nullptr, std::string("C:\\faces\\a.bmp\0\0", 16), 9, 11},
      {"a file in a drive's root", false, {"D:\\a.txt", "D:\\b.txt"}, OFN_ALLOWMULTISELECT, nullptr,
       std::string("D:\\\0a.txt\0b.txt\0\0", 17), 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    if (c.save)
      driver.ExpectSaveFile(c.script.front());
    else
      driver.ExpectOpenFile(c.script);
    // Filled with '?' and not zeros, so that a terminator the dialog fails to write shows up in
    // the comparison.
    std::vector<char> buffer(MAX_PATH, '?');
    OPENFILENAMEA ofn = Request(buffer, c.flags, c.defaultExtension);
    ASSERT_TRUE(c.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn));
    EXPECT_EQ(std::string(buffer.data(), c.bytes.size()), c.bytes);
    EXPECT_EQ(ofn.nFileOffset, c.fileOffset);
    EXPECT_EQ(ofn.nFileExtension, c.extension);
    const auto records = driver.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, c.save ? UiKind::SaveFile : UiKind::OpenFile);
    EXPECT_EQ(records[0].answer, TRUE);
    // The filter as the dialog understood it: names and patterns in turn, without the empty string
    // that ends the list.
    EXPECT_EQ(records[0].options, (std::vector<std::string>{"头像文件 (*.bmp)", "*.bmp", "所有文件 (*.*)", "*.*"}));
    EXPECT_TRUE(driver.Finish().empty());
  }
}

// The script names choices that the real dialog would not let through. Each must make the call
// fail, leave the buffer alone and give exactly one error that says why.
TEST_F(FileDialogTest, WhatAUserCouldNotChooseIsRefusedWithAnError) {
  const struct {
    const char* name;
    std::vector<std::string> script;
    DWORD flags;
    const char* error;
  } cases[] = {
      {"a missing file that must exist", {"C:\\faces\\gone.bmp"}, OFN_FILEMUSTEXIST, "does not exist"},
      {"a missing folder", {"C:\\nowhere\\a.bmp"}, OFN_PATHMUSTEXIST, "the folder of"},
      {"several files for a single choice", {"C:\\faces\\a.bmp", "C:\\faces\\b.bmp"}, 0, "takes one"},
      {"files of different folders", {"C:\\faces\\a.bmp", "C:\\other\\b.bmp"}, OFN_ALLOWMULTISELECT,
       "different folders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    driver.ExpectOpenFile(c.script);
    std::vector<char> buffer(MAX_PATH, '\0');
    OPENFILENAMEA ofn = Request(buffer, c.flags);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(buffer[0], '\0') << "nothing written";
    const auto errors = driver.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
}

TEST_F(FileDialogTest, UnscriptedOrCancelledDialogsReturnFalseAndAreRecorded) {
  std::vector<char> buffer(MAX_PATH, '\0');
  // copy writes no NUL; the zeros in the buffer end the string. The name is 8 bytes long in GBK,
  // two for each Chinese character and four for ".xls".
  std::string("默认.xls").copy(buffer.data(), 8);
  OPENFILENAMEA ofn = Request(buffer, 0);
  // Nothing is scripted yet, so the dialog counts as cancelled. The empty Finish at the end shows
  // that this is recorded but is no error.
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  driver.ExpectFileDialogCancel();
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";
  const auto records = driver.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_FALSE(records[0].scripted);
  EXPECT_EQ(records[0].caption, "另存为");
  EXPECT_EQ(records[0].text, "默认.xls") << "the initial name";
  EXPECT_TRUE(records[1].scripted);
  EXPECT_EQ(records[1].answer, FALSE);
  EXPECT_TRUE(driver.Finish().empty());
}

TEST_F(FileDialogTest, ATooSmallBufferGetsTheSizeItNeeds) {
  driver.ExpectOpenFile({"C:\\faces\\smile.bmp"});
  std::vector<char> buffer(8, '\0');
  OPENFILENAMEA ofn = Request(buffer, 0);
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  WORD needed = 0;
  // When the buffer is too small, its first two bytes receive the size needed: 18 characters and
  // the NUL make 19. They are copied out because a char buffer need not be aligned for a WORD.
  std::memcpy(&needed, buffer.data(), sizeof needed);
  EXPECT_EQ(needed, 19);
}

// SetUp has created smile.bmp, so OFN_OVERWRITEPROMPT leads to a question in a message box. The
// file dialog's result follows the answer to that box, and the box is recorded even when it was
// not scripted.
TEST_F(FileDialogTest, SavingOverAFileAsksFirst) {
  const struct {
    const char* name;
    bool scripted;
    int answer;
    BOOL saved;
  } cases[] = {
      {"Yes replaces", true, IDYES, TRUE},
      {"No cancels", true, IDNO, FALSE},
      {"unscripted, the default No cancels", false, 0, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.Reset();
    driver.ExpectSaveFile("C:\\faces\\smile.bmp");
    if (c.scripted) driver.ExpectMessageBox(c.answer);
    std::vector<char> buffer(MAX_PATH, '\0');
    OPENFILENAMEA ofn = Request(buffer, OFN_OVERWRITEPROMPT);
    EXPECT_EQ(GetSaveFileNameA(&ofn), c.saved);
    const auto boxes = driver.Records(UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    // The mask leaves only the button set, so icon and default button bits do not matter here.
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_NE(boxes[0].text.find("smile.bmp"), std::string::npos);
    EXPECT_TRUE(driver.Finish().empty());
  }
}

TEST_F(FileDialogTest, CFileDialogAnswersNamesPartsAndEachFileOfAMultipleChoice) {
  driver.ExpectOpenFile({"C:\\faces\\smile.bmp"});
  // This constructor takes the filter with bars in place of NULs and a double bar at the end; the
  // recorded options below show it split in the same way.
  CFileDialog single(TRUE, "*.bmp", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "头像文件 (*.bmp)|*.bmp||");
  ASSERT_EQ(single.DoModal(), IDOK);
  EXPECT_EQ(std::string(single.GetPathName()), "C:\\faces\\smile.bmp");
  EXPECT_EQ(std::string(single.GetFileName()), "smile.bmp");
  EXPECT_EQ(std::string(single.GetFileExt()), "bmp");
  EXPECT_EQ(std::string(single.GetFileTitle()), "smile");
  POSITION position = single.GetStartPosition();
  EXPECT_EQ(std::string(single.GetNextPathName(position)), "C:\\faces\\smile.bmp");
  // The position turns null once the last path has been handed out, which also ends the loop over
  // several files below.
  EXPECT_EQ(position, nullptr);
  EXPECT_EQ(driver.Records()[0].options, (std::vector<std::string>{"头像文件 (*.bmp)", "*.bmp"}));

  driver.ExpectOpenFile({"C:\\faces\\a.bmp", "C:\\faces\\b.bmp"});
  CFileDialog several(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
  std::vector<char> buffer(1024, '\0');
  // Gives the dialog a larger buffer for several names. It belongs to the test and has to stay
  // alive until the last GetNextPathName, which reads the paths from it.
  several.m_ofn.lpstrFile = buffer.data();
  several.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ASSERT_EQ(several.DoModal(), IDOK);
  std::vector<std::string> paths;
  for (POSITION pos = several.GetStartPosition(); pos;) paths.emplace_back(several.GetNextPathName(pos));
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\faces\\a.bmp", "C:\\faces\\b.bmp"}));

  CFileDialog save(FALSE, "xls", "报表", OFN_OVERWRITEPROMPT, "Excel文件 (*.xls)|*.xls;*.xlsx||");
  // No script is left at this point, so the dialog is cancelled; its record still holds the
  // initial name, without the default extension.
  EXPECT_EQ(save.DoModal(), IDCANCEL);
  EXPECT_EQ(driver.Records().back().text, "报表");
  EXPECT_TRUE(driver.Finish().empty());
}

}  // namespace
