// Document file types and their documents, the host's message box with custom buttons and its file dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/QorFileDialog.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zylfc/ZylResource.h"
#include "zyltest/ClientHomeRoot.h"

// Document class the file type below creates by its runtime class when a matching path is opened,
// so it must stay dynamically creatable.
class CTestConversation : public CZylDocument {
  DECLARE_DYNCREATE(CTestConversation)

 public:
  CTestConversation() {
    // Left, top, right and bottom, so a view of 400 by 400 whose corner is at 300, 200. The
    // opening test compares the view's window rectangle with these same numbers; change both
    // together.
    m_rcDefault = RECT{300, 200, 700, 600};
    m_bUseDefaultRect = 1;
  }
};
IMPLEMENT_DYNCREATE(CTestConversation, CZylDocument)

class CTestChatView : public CWnd {
  DECLARE_DYNCREATE(CTestChatView)
};
IMPLEMENT_DYNCREATE(CTestChatView, CWnd)

// A module's file type: its registration hook names the conversation document and view.
class CTestConversationType : public CZylRegistZylFileType {
  DECLARE_DYNCREATE(CTestConversationType)

 public:
  // Registers the type on the object itself. The result of RegistFileType is not looked at here,
  // so the hook answers 1 either way and tests have to ask IsRegistered or look the type up.
  int OnRegistZylFileType() override {
    RegistFileType(RUNTIME_CLASS(CTestConversation), 3000, 0, nullptr, ".kivq", "QQ", "", RUNTIME_CLASS(CTestChatView),
                   nullptr, 0x80000001, 0, 2, nullptr, 0);
    return 1;
  }
};
IMPLEMENT_DYNCREATE(CTestConversationType, CZylRegistZylFileType)

class ZylDocumentsTest : public zyltest::ClientHomeRootTest {
 protected:
  ZylDocumentsTest() : ClientHomeRootTest("zylfc_documents") {}
  void SetUp() override {
    // A fatal assertion in the base SetUp leaves only that function; the wrapper makes this one
    // stop too, before the driver is touched.
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    driver_.Reset();
  }
  void TearDown() override {
    // Registrations are let go first, while the driver and the client's home still exist. Finish
    // must then come back empty, which fails a test even if its own expectations held.
    zylfc::ReleaseHostRegistrations();
    EXPECT_TRUE(driver_.Finish().empty());
    ClientHomeRootTest::TearDown();
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
};

TEST_F(ZylDocumentsTest, ARegisteredFileTypeOpensOneDocumentAPathAndRemovesIt) {
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylFileType("ZylmarPyxtalk", 3001, 0, RUNTIME_CLASS(CTestConversationType),
                                                     0x50000000));
  CZylRegistZylFileType* fileType = CZylDataChannelCtrl::GetHft("ZylmarPyxtalk");
  ASSERT_NE(fileType, nullptr);
  // The type answers the name its hook gave, not the one it was registered under, so this also
  // shows that the host made the object and ran its hook.
  EXPECT_EQ(fileType->GetTypeName(), "QQ");
  EXPECT_EQ(CZylDataChannelCtrl::GetZylRegistFileType("C:\\ZylQor\\users\\10001.KIVQ"), fileType) << "case ignored";
  EXPECT_EQ(CZylDataChannelCtrl::GetZylRegistFileType("C:\\ZylQor\\users\\10001.txt"), nullptr);
  EXPECT_EQ(CZylDataChannelCtrl::OpenZylRegistFile("C:\\ZylQor\\notes.txt"), nullptr);

  const char path[] = "C:\\ZylQor\\users\\10001.kivq";
  CZylDocument* document = CZylDataChannelCtrl::OpenZylRegistFile(path);
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(document->IsKindOf(RUNTIME_CLASS(CTestConversation)));
  EXPECT_EQ(document->GetZylFileType(), fileType);
  EXPECT_EQ(document->GetTitle(), "10001");
  ASSERT_NE(document->GetFirstView(), nullptr);
  EXPECT_TRUE(document->GetFirstView()->IsKindOf(RUNTIME_CLASS(CTestChatView)));
  EXPECT_TRUE(document->GetFirstView()->IsWindowVisible());
  CRect placed;
  document->GetFirstView()->GetWindowRect(&placed);
  EXPECT_EQ(placed, CRect(300, 200, 700, 600)) << "at the document's default rectangle";

  // Paths are matched without regard to case. Opening again hands back the document already open,
  // whereas CreateZylDocument below refuses such a path with null.
  EXPECT_EQ(CZylDataChannelCtrl::OpenZylRegistFile("c:\\zylqor\\users\\10001.kivq"), document) << "open twice: one";
  EXPECT_EQ(fileType->GetDocumentCount(), 1);
  EXPECT_EQ(fileType->FindZylDocument(path), document);
  EXPECT_EQ(fileType->CreateZylDocument(path), nullptr) << "a second document of an open path";

  // Taken before the close, because the document and its view are not to be asked afterwards; a
  // bare handle can still be given to IsWindow.
  HWND view = document->GetFirstView()->GetSafeHwnd();
  EXPECT_TRUE(fileType->CloseZylDocument(document));
  EXPECT_FALSE(IsWindow(view));
  EXPECT_EQ(fileType->FindZylDocument(path), nullptr);
  EXPECT_EQ(fileType->GetDocumentCount(), 0);
}

TEST_F(ZylDocumentsTest, OnlyAFileTypeWhoseHookRegistersOpensDocuments) {
  // The base class itself is accepted as a file type and can be found by name; it merely stays
  // unregistered, since its hook names no document or extension.
  ASSERT_TRUE(
      CZylDataChannelCtrl::RegistZylFileType("plain", 3002, 0, RUNTIME_CLASS(CZylRegistZylFileType), 0x50000000));
  ASSERT_NE(CZylDataChannelCtrl::GetHft("plain"), nullptr);
  EXPECT_FALSE(CZylDataChannelCtrl::GetHft("plain")->IsRegistered()) << "the base hook registers nothing";

  CTestConversationType fileType;
  EXPECT_FALSE(fileType.IsRegistered()) << "registered only when the host runs the hook";
  EXPECT_EQ(fileType.OnRegistZylFileType(), 1);
  // Another extension and type name do not help: an object that has registered once refuses a
  // second registration.
  EXPECT_FALSE(fileType.RegistFileType(RUNTIME_CLASS(CTestConversation), 3000, 0, nullptr, ".msl", "Mail", "",
                                       RUNTIME_CLASS(CTestChatView), nullptr, 0, 0, 0, nullptr, 0))
      << "once";
  // A fresh object with no successful registration behind it, so the once-only rule cannot be what
  // refuses these two calls.
  CZylRegistZylFileType wrong;
  EXPECT_FALSE(wrong.RegistFileType(RUNTIME_CLASS(CTestChatView), 1, 0, nullptr, ".x", "", "", nullptr, nullptr, 0, 0,
                                    0, nullptr, 0))
      << "not a document class";
  EXPECT_FALSE(wrong.RegistFileType(RUNTIME_CLASS(CTestConversation), 1, 0, nullptr, "kivq", "", "", nullptr, nullptr,
                                    0, 0, 0, nullptr, 0))
      << "an extension without its dot";
}

TEST_F(ZylDocumentsTest, ZylMessageBoxAnswersWithItsButtons) {
  struct Case {
    const char* name;
    UINT type;
    const char* buttons;
    std::vector<win::UiStep> script;  // empty: unscripted
    int answer;
    std::vector<std::string> shown;
  };
  // Custom buttons are split at the semicolons and numbered from the left. Pressing
  // kFirstCustomButton + 1 is the second button and answers 1002; the unscripted box falls back to
  // the first, 1001.
  const std::vector<Case> cases = {
      {"OK/Cancel, OK pressed", 0x21, nullptr, {win::ui::Press(IDOK)}, IDOK, {}},
      {"OK/Cancel, Esc", 0x21, nullptr, {win::ui::Key(VK_ESCAPE)}, IDCANCEL, {}},
      {"custom, second pressed", 0x44, "发送(&Y);不发送(&S);取消(&N)", {win::ui::Press(win::kFirstCustomButton + 1)}, 1002,
       {"发送(&Y)", "不发送(&S)", "取消(&N)"}},
      {"custom, unscripted: the default", 0x44, "发送(&Y);不发送(&S);取消(&N)", {}, 1001,
       {"发送(&Y)", "不发送(&S)", "取消(&N)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The driver keeps its records between turns, so without this the count of one box below would
    // fail from the second case on.
    driver_.Reset();
    if (!c.script.empty()) driver_.ExpectMessageBox(c.script);
    EXPECT_EQ(CZylResource::ZylMessageBox(nullptr, "发送这条消息吗？", "Kiv提示", c.type, nullptr, c.buttons), c.answer);
    const auto boxes = driver_.Records(win::UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kiv提示");
    // The cases with standard buttons list none, and their options are left unchecked.
    if (!c.shown.empty()) {
      EXPECT_EQ(boxes[0].options, c.shown);
    }
  }
}

TEST_F(ZylDocumentsTest, QorFileDialogAnswersThroughTheDriver) {
  driver_.ExpectSaveFile("C:\\ZylQor\\face");
  CQorFileDialog save(FALSE, "bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "头像文件 (*.bmp)|*.bmp||");
  ASSERT_EQ(save.DoModal(), IDOK);
  // The scripted path has no extension, so the dialog adds the default one: face becomes face.bmp.
  EXPECT_EQ(save.GetPathName(), "C:\\ZylQor\\face.bmp");
  // The caller did not pass this flag; the dialog class adds it, so that browsing does not leave
  // the process in another current folder.
  EXPECT_TRUE(save.m_ofn.Flags & OFN_NOCHANGEDIR);

  CQorFileDialog open(TRUE, "bmp", nullptr, OFN_HIDEREADONLY, "头像文件 (*.bmp)|*.bmp||");
  EXPECT_EQ(open.DoModal(), IDCANCEL) << "unscripted";
}
