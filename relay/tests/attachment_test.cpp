// Command 2: the local name an attachment address gives, and the download into the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AttachmentUrl.h"
#include "transmitter_fixture.h"
#include "win/gbk.h"
#include "win/path.h"

namespace relaytest {
namespace {

// The query stays with the file part. Without a slash the file is empty, and a slash in first
// place gives an empty folder.
TEST(AttachmentUrlTest, SplitsAtTheLastSlashAndDecodesTheFilePartsEscapes) {
  const auto parts = SplitAttachmentUrl("http://h/files/a%20b.doc?InfoDtID=12");
  EXPECT_EQ(parts.folder, "http://h/files/");
  EXPECT_EQ(parts.file, "a b.doc?InfoDtID=12");
  EXPECT_EQ(SplitAttachmentUrl("noslash").file, "");
  EXPECT_EQ(SplitAttachmentUrl("/lead").folder, "");
  // Each escape runs over the result of the one before: %25 turns %253F into %3F, decoded later.
  EXPECT_EQ(SplitAttachmentUrl("h/x/%253F").file, "%3F");
}

TEST(AttachmentUrlTest, UnescapesByTheRelaysRules) {
  // A plus becomes a space and a cut-off escape stays as written. The expected values treat an
  // underscore as its own code 95 in either place, without the factor 16: "%_1" is 95 + 1 = 96,
  // the backtick, and "%1_" is 16 + 95 = 111, the letter o.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%4a%4A", "JJ"}, {"%a1%A1", "\xA1\xA1"}, {"%e9", "\xE9"}, {"a+b", "a b"}, {"%_1", "`"},
      {"%1_", "o"},     {"%4", "%4"},           {"x%", "x%"},    {"%zz", "S"},  // 16 * 35 + 35 = 595, modulo 256 = 83
  };
  for (const auto& [escaped, plain] : cases) EXPECT_EQ(UnescapeUrlText(escaped), plain) << escaped;
}

TEST(AttachmentUrlTest, TheFileNameIsCutAtItsMarkerAndUnescaped) {
  // The marker is found even when its question mark and equals sign are escaped.
  EXPECT_EQ(AttachmentFileName("http://h/f/%E6%8A%A5.txt%3FInfoDtID%3D5"), "\xE6\x8A\xA5.txt");
  // The name is decoded twice: %2B becomes a plus, and the plus then becomes a space.
  EXPECT_EQ(AttachmentFileName("http://h/f/a%2Bb?InfoDtID=5"), "a b");
  // Without the marker there is no name at all; the next case has the marker but nothing before
  // it.
  EXPECT_EQ(AttachmentFileName("http://h/f/a.doc"), "");
  EXPECT_EQ(AttachmentFileName("http://h/f/?InfoDtID=5"), "");
}

TEST(AttachmentUrlTest, OnlyPlainNamesStayInsideTheFolder) {
  // Three dots are an ordinary name; only one or two dots stand for a folder.
  for (const char* name : {"a b.doc", "报表.xls", "...", "x"}) EXPECT_TRUE(IsSafeAttachmentName(name)) << name;
  // The literal with \x01 is split because a following b would be read as part of the hex escape.
  // In the last name the slash must be seen although a GBK lead byte stands before it.
  for (const char* name : {"", ".", "..", "../x", "a/b", "a\\b", "C:x",
                           "a\x01"
                           "b",
                           "a\x7f", "a\nb", "\x81/x"}) {
    EXPECT_FALSE(IsSafeAttachmentName(name)) << name;
  }
  // A backslash is a valid second byte in GBK, so a folder ending in a lone lead byte would
  // swallow the separator added after it.
  EXPECT_TRUE(win::EndsWithLoneLeadByte("C:\\in\x81"));
  EXPECT_FALSE(win::EndsWithLoneLeadByte("C:\\报表"));
  EXPECT_FALSE(win::EndsWithLoneLeadByte(""));
}

class AttachmentCommandTest : public TransmitterTest {
 protected:
  // Sends one command and returns its first answer, or a default one when none came. The record
  // holds the address at offset 0 and the folder at 512, so each has 512 bytes. Old answers are
  // cleared so that the front one belongs to this call.
  ReceivedAnswer Download(const std::string& url, const std::string& folder) {
    m_window.answers.clear();
    Send(kCmdDownloadAttachment, Record(1024).Text(0, url).Text(512, folder).Bytes(), m_window);
    return m_window.answers.empty() ? ReceivedAnswer{} : m_window.answers.front();
  }

  // Reads in binary mode, so the bytes compare exactly. A file that cannot be opened gives an
  // empty string.
  static std::string Contents(const std::string& windowsPath) {
    std::ifstream file(win::MapPath(windowsPath), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
};

TEST_F(AttachmentCommandTest, DownloadsTheWholeAddressIntoTheFolder) {
  // Drive C: of the command is the directory "c" under the test folder.
  std::filesystem::create_directories(m_folder.Path() / "c" / "inbox");
  m_services.Publish("files/a b.doc", "attachment bytes");

  const auto answer = Download(m_services.Address("files/a%20b.doc?InfoDtID=12"), "C:\\inbox");

  EXPECT_FALSE(answer.failed);
  EXPECT_EQ(answer.text, "C:\\inbox\\a b.doc");
  EXPECT_EQ(Contents("C:\\inbox\\a b.doc"), "attachment bytes");
  // The server gets the address still escaped and with its query; only the local name is decoded
  // and cut.
  EXPECT_EQ(m_services.Downloads(), std::vector<std::string>{"/files/a%20b.doc?InfoDtID=12"});
}

TEST_F(AttachmentCommandTest, AMissingSourceIsReported) {
  // The folder exists and the name is acceptable, so the unpublished file is the only reason to
  // fail.
  std::filesystem::create_directories(m_folder.Path() / "c" / "inbox");
  const auto answer = Download(m_services.Address("files/none.doc?InfoDtID=1"), "C:\\inbox");
  EXPECT_TRUE(answer.failed);
  EXPECT_EQ(Utf8(answer.text), Utf8("下载文件失败：找不到源文件"));
}

TEST_F(AttachmentCommandTest, ANameThatWouldLeaveTheFolderIsRefusedWithoutDownloading) {
  std::filesystem::create_directories(m_folder.Path() / "c" / "inbox" / "sub");
  // Most names turn bad only once decoded: "..%2Fescape" becomes "../escape", and "%252F.." needs
  // both rounds, through "%2F..", to become "/..". The others fail for a missing marker or a lone
  // lead byte at the end of the folder.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"files/..%2Fescape?InfoDtID=1", "C:\\inbox\\sub"}, {"files/%2E%2E?InfoDtID=1", "C:\\inbox\\sub"},
      {"files/%252F..?InfoDtID=1", "C:\\inbox\\sub"},     {"files/a%5Cb?InfoDtID=1", "C:\\inbox\\sub"},
      {"files/a%0Ab?InfoDtID=1", "C:\\inbox\\sub"},       {"files/C%3Ax?InfoDtID=1", "C:\\inbox\\sub"},
      {"files/nomarker.doc", "C:\\inbox\\sub"},           {"files/x?InfoDtID=1", "C:\\inbox\\sub\x81"},
      {"files/%81%2Fx?InfoDtID=1", "C:\\inbox\\sub"},
  };
  for (const auto& [path, folder] : cases) {
    SCOPED_TRACE(path);
    const auto answer = Download(m_services.Address(path), folder);
    EXPECT_TRUE(answer.failed);
    EXPECT_EQ(Utf8(answer.text), Utf8("下载文件失败：本地更新失败"));
  }
  // The refusal must come before any request, not after the file has been fetched.
  EXPECT_TRUE(m_services.Downloads().empty());
  // The two entries are inbox and sub, created above; a third would be a file written somewhere
  // under the drive.
  EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(m_folder.Path() / "c"), {}), 2);
}

}  // namespace
}  // namespace relaytest
