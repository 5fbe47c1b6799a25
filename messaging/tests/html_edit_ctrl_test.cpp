// The message editor bound to a peer: the receiver's id in file links, the send list, the pending compose
// text, the typing notice to the peer and the send menu's item for the peer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversation/FileDataList.h"
#include "conversation/TSHtmlEditCtrl.h"
#include "files/TransferRows.h"
#include "peers_test_support.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/uidriver.h"

namespace {

// SetUp stores kPeerId as the single contact, so this id matches no row of the panel.
constexpr char kUnknownSenderId[] = "001009999999";
constexpr char kFile[] = "C:\\files\\报表.txt";

class HtmlEditCtrlTest : public PeersTest {
 protected:
  // The folder is made before the file because an ofstream creates no directories. The editor
  // comes last: it is a child of panel_, which has to exist and know its contact by then.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    FRIEND_INFO peer = ContactRow(kPeerId, 1, kPeerAddress);
    peer.strAccount = kPeerAccount;
    SetContacts({peer});
    std::filesystem::create_directories(root_ / "c/files");
    std::ofstream(win::MapPathForCreate(kFile)) << "data";
    ASSERT_TRUE(editor_.Create(RECT{0, 0, 300, 200}, panel_, 7100));
  }
  // The editor goes before the fixture's own teardown, while its parent panel_ is still there.
  void TearDown() override {
    editor_.DestroyWindow();
    PeersTest::TearDown();
  }

  // The file links of the editor's text, as written.
  std::vector<std::string> Links() const {
    // The +6 skips the six characters of href=" to reach the value. In <a href="app:x"> the marker
    // is at 3, the value starts at 9 and the next quote is at 14, so five characters are taken.
    std::vector<std::string> links;
    const std::string text = editor_.GetSrcMsg().GetString();
    for (std::size_t at = text.find("href=\""); at != std::string::npos; at = text.find("href=\"", at + 1)) {
      const std::size_t start = at + 6;
      links.push_back(text.substr(start, text.find('"', start) - start));
    }
    return links;
  }
  // The peers of the send list's rows.
  std::vector<std::string> SendListPeers() {
    CZylWndFileDataList& list = *murmelo::TransferList(panel_->GetArchivesWnd(CKivCtrlView::kSendTab));
    std::vector<std::string> peers;
    for (int i = 0; i < list.GetItemCount(); ++i) peers.push_back(win::FieldText(list.GetItemData(i)->szPeer));
    return peers;
  }

  CTSHtmlEditCtrl editor_;
};

TEST_F(HtmlEditCtrlTest, AFileLinkCarriesTheIdOfAKnownPeerOnce) {
  const struct {
    const char* name;
    const char* peer;
    const char* link;
    // Rows stay in the send list from case to case, so the contact has to be the last case; placed
    // earlier, its row would break the emptiness checks that follow.
    std::vector<std::string> listedFor;
  } cases[] = {
      {"an unknown peer", kUnknownSenderId, "app:hfile[C:\\files\\报表.txt]", {}},
      {"no peer", "", "app:hfile[C:\\files\\报表.txt]", {}},
      {"a contact", kPeerId, "app:hfile(UserID:001001000002)[C:\\files\\报表.txt]", {kPeerAccount}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without clearing, the link dropped in the previous case would still be in the text and
    // Links() would return two.
    editor_.ClearSendMsg();
    editor_.SetPeer(c.peer);
    ASSERT_EQ(editor_.DropFiles({kFile}), 1);
    EXPECT_EQ(Links(), std::vector<std::string>{c.link});
    EXPECT_TRUE(SendListPeers().empty()) << "dropping lists nothing";

    CString sent;
    ASSERT_GT(editor_.GetSendMsg(sent), 0);
    // The quotes around the link make this a match of the whole attribute value, so an id added a
    // second time while sending would fail here.
    EXPECT_NE(std::string(sent.GetString()).find(std::string("\"") + c.link + "\""), std::string::npos)
        << "the link goes as it is: " << sent.GetString();
    // It is GetSendMsg that fills the send list. The row carries the peer's account, not the id
    // that stands in the link.
    EXPECT_EQ(SendListPeers(), c.listedFor);
  }
  CZylWndFileDataList& list = *murmelo::TransferList(panel_->GetArchivesWnd(CKivCtrlView::kSendTab));
  // The one row left by the loop holds the plain path, without the link name, the id or the
  // brackets.
  EXPECT_EQ(win::FieldText(list.GetItemData(0)->szLocalPath), kFile);
}

TEST_F(HtmlEditCtrlTest, ALinkIsTaggedOnlyWhereItHasNoId) {
  editor_.SetPeer(kPeerId);
  const struct {
    const char* name;
    const char* link;
    const char* checked;
  } cases[] = {
      {"a file link", "app:hfile[C:\\a.txt]", "app:hfile(UserID:001001000002)[C:\\a.txt]"},
      {"already tagged", "app:hfile(UserID:001001000007)[C:\\a.txt]", "app:hfile(UserID:001001000007)[C:\\a.txt]"},
      {"shorter than a link name", "app:x", "app:x"},
  };
  for (const auto& c : cases) {
    CString link = c.link;
    // The link is rewritten in place: the id goes between the link name and the opening bracket,
    // and an id that is already there stays even though it is not the current peer's.
    editor_.OnCheckHtmlStr(0, link);
    EXPECT_EQ(link, c.checked) << c.name;
  }
  // A sent link without its closing bracket names no file.
  CString broken = "app:hfile[C:\\files\\报表.txt";
  editor_.OnCheckHtmlStr(1, broken);
  // This also shows that the three calls with 0 above listed nothing.
  EXPECT_TRUE(SendListPeers().empty());
}

TEST_F(HtmlEditCtrlTest, APendingComposeTextIsShownOnce) {
  panel_->m_strPendingHtml = "<p>转发的内容</p>";
  editor_.SetPeer(kPeerId);
  EXPECT_EQ(editor_.GetSrcMsg(), "<p>转发的内容</p>");
  EXPECT_TRUE(panel_->m_strPendingHtml.IsEmpty());

  // SetPeer took the text out of the panel's field for the first editor, so a second one for the
  // same peer starts blank.
  CTSHtmlEditCtrl second;
  second.SetPeer(kPeerId);
  EXPECT_EQ(second.GetSrcMsg(), "");
}

TEST_F(HtmlEditCtrlTest, ThePeerHearsOfTypingOnlyWhileTheTextChanges) {
  editor_.SetPeer(kPeerId);
  editor_.BeginScanMsg(300);
  editor_.SendMessage(WM_CHAR, 'o');
  editor_.SendMessage(WM_CHAR, 'k');
  // Taken after the typing and before the clock moves, so whatever is counted beyond it comes from
  // the scan.
  const int before = peer_.m_nHeard;
  clock_->Advance(300);
  win::PumpMessages();
  ASSERT_TRUE(zyltest::WaitUntil([&] { return peer_.m_nHeard > before; }));
  EXPECT_EQ(peer_.m_lastCommand, 259);

  // Unchanged since the last scan: the next tick tells nothing, so the marker is the next thing heard.
  clock_->Advance(300);
  win::PumpMessages();
  const int heard = peer_.m_nHeard;
  ASSERT_EQ(panel_->sendqqcmd(kPeerAddress, 265, 0), CKivNet_Send::kSendOk);
  ASSERT_TRUE(zyltest::WaitUntil([&] { return peer_.m_nHeard > heard; }));
  // A notice from the second scan would be counted besides the marker and make this heard + 2.
  EXPECT_EQ(peer_.m_nHeard, heard + 1);
  EXPECT_EQ(peer_.m_lastCommand, 265);
}

TEST_F(HtmlEditCtrlTest, TheSendMenuOffersThePeerOutsideDialogMode) {
  const struct {
    const char* name;
    const char* peer;
    BOOL dialogMode;
    bool offered;
  } cases[] = {
      {"a contact", kPeerId, FALSE, true},
      {"dialog mode", kPeerId, TRUE, false},
      {"an unknown peer", kUnknownSenderId, FALSE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the records of the previous case, so that exactly one menu is found below.
    win::UiDriver::Instance().Reset();
    editor_.SetPeer(c.peer);
    editor_.SetDlgMode(c.dialogMode);
    // The answer is queued before the menu opens, and dismissing it means that no command runs.
    win::UiDriver::Instance().ExpectMenu(win::ui::MenuDismissed());
    editor_.ShowSendMenu(CPoint(10, 10));
    const auto menus = win::UiDriver::Instance().Records(win::UiKind::Menu);
    ASSERT_EQ(menus.size(), 1u);
    bool offered = false;
    // Id and text have to match on the same item. The text is made of the contact's nickname,
    // which ends in its id.
    for (const auto& item : menus[0].items)
      offered |= item.id == CTSHtmlEditCtrl::kCmdSendToPeer && item.text == "对昵称001001000002发送";
    EXPECT_EQ(offered, c.offered);
  }
}

}  // namespace
