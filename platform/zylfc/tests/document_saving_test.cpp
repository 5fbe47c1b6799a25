// What a module's document asks of its file type: texts kept in the document's file, the modified flag and
// the save before closing, the view frame, and the folder documents are named in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "win/path.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

// How a note's save answers: by the base's writing of its file, or with a fixed answer.
enum class SaveAnswer { Write, Succeed, Fail };

// What the notes did, for the test to look at: documents are made by the file type from their class.
struct NoteLog {
  // SetUp puts these defaults back before every test, so an answer changed by one test does not
  // reach the next.
  SaveAnswer saveAnswer = SaveAnswer::Write;
  BOOL createAnswer = TRUE;
  std::vector<std::string> savedPaths;
};
NoteLog g_notes;

}  // namespace

// A document keeping two texts in its file, read back when it is made.
class CTestNote : public CZylDocument {
  DECLARE_DYNCREATE(CTestNote)

 public:
  // The texts are registered by address, and that must come before ReadRegistSaveData, which fills
  // the registered strings from the file. Returning FALSE makes the file type give up the
  // document.
  BOOL OnCreate() override {
    RegisterSaveText(1, &m_strSubject);
    RegisterSaveText(2, &m_strBody);
    ReadRegistSaveData();
    return g_notes.createAnswer;
  }
  BOOL OnSaveZylDocument(LPCSTR path) override {
    // Noted before the answer is chosen, so that a save made to fail counts as asked for too.
    g_notes.savedPaths.emplace_back(path);
    // The base writes the registered texts to the path; the two fixed answers leave the disk
    // untouched.
    if (g_notes.saveAnswer == SaveAnswer::Write) return CZylDocument::OnSaveZylDocument(path);
    return g_notes.saveAnswer == SaveAnswer::Succeed;
  }

  CString m_strSubject;
  CString m_strBody;
};
IMPLEMENT_DYNCREATE(CTestNote, CZylDocument)

class CTestNoteView : public CWnd {
  DECLARE_DYNCREATE(CTestNoteView)
};
IMPLEMENT_DYNCREATE(CTestNoteView, CWnd)

class CTestNoteType : public CZylRegistZylFileType {
  DECLARE_DYNCREATE(CTestNoteType)

 public:
  int OnRegistZylFileType() override {
    // Ties the note class to its extension and view class. The file type creates both from these
    // runtime classes, so the tests never construct a note themselves.
    RegistFileType(RUNTIME_CLASS(CTestNote), 3100, 0, nullptr, ".note", "Note", "", RUNTIME_CLASS(CTestNoteView),
                   nullptr, 0, 0, 0, nullptr, 0);
    return 1;
  }
};
IMPLEMENT_DYNCREATE(CTestNoteType, CZylRegistZylFileType)

namespace {

class DocumentSavingTest : public zyltest::ClientHomeRootTest {
 protected:
  DocumentSavingTest() : ClientHomeRootTest("zylfc_document_saving") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    g_notes = NoteLog{};
    // The order matters: the document folder is derived from the user, and GetHft finds the type
    // by the name it was registered under. The folder is created last, so that saves have
    // somewhere to write.
    ASSERT_TRUE(zylfc::SetUserFolders("route", "10001"));
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylFileType("便笺", 3101, 0, RUNTIME_CLASS(CTestNoteType), 0));
    fileType_ = CZylDataChannelCtrl::GetHft("便笺");
    ASSERT_NE(fileType_, nullptr);
    folder_ = fileType_->GetDocumentPath();
    std::filesystem::create_directories(win::MapPath(folder_));
  }
  void TearDown() override {
    // The test deletes neither the file type nor the documents still open; the registrations are
    // released here, before the base class ends its own set-up.
    zylfc::ReleaseHostRegistrations();
    ClientHomeRootTest::TearDown();
  }

  std::string PathOf(const std::string& name) const { return folder_ + "\\" + name; }
  CTestNote* Create(const std::string& name, int show = 1) {
    // The cast holds because this type makes its documents from CTestNote's runtime class. A
    // refused document comes through as null.
    return static_cast<CTestNote*>(fileType_->CreateZylDocument(PathOf(name).c_str(), show));
  }

  CZylRegistZylFileType* fileType_ = nullptr;
  std::string folder_;
};

TEST_F(DocumentSavingTest, DocumentsAreNamedInTheUsersDocumentFolder) {
  EXPECT_STREQ(fileType_->GetDocumentPath(), CZylDataChannelCtrl::GetUserDocumentPath());
  EXPECT_EQ(folder_, "C:\\ZylQor\\users\\route\\10001");
  zylfc::ClearUserFolders();
  EXPECT_STREQ(fileType_->GetDocumentPath(), "") << "no user, no folder";
}

TEST_F(DocumentSavingTest, SavedTextsGoToTheDocumentsFileAndComeBack) {
  CTestNote* note = Create("Note_1.note");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->IsOpen());
  EXPECT_EQ(note->m_strSubject, "") << "a new document has no file to read";
  note->m_strSubject = "周报";
  note->m_strBody = "";
  // Assigning to the strings does not tell the document anything. The flag has to be set by hand,
  // and without it closing would skip the save.
  note->SetDocumentModify(TRUE);
  ASSERT_TRUE(fileType_->CloseZylDocument(note));
  EXPECT_EQ(g_notes.savedPaths, std::vector<std::string>{PathOf("Note_1.note")});
  EXPECT_TRUE(std::filesystem::exists(win::MapPath(PathOf("Note_1.note"))));

  // Opening runs OnCreate again on a new note, which now finds a file to read. Reading must not
  // count as a change, so the flag stays clear.
  CTestNote* again = static_cast<CTestNote*>(fileType_->OpenZylDocument(PathOf("Note_1.note").c_str()));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->m_strSubject, "周报");
  EXPECT_EQ(again->m_strBody, "");
  EXPECT_FALSE(again->IsDocumentModify());

  CString other;
  // OnCreate has taken ids 1 and 2. A second string under id 1 is refused, and so is a null string
  // under the free id 3.
  EXPECT_FALSE(again->RegisterSaveText(1, &other)) << "an id registered already";
  EXPECT_FALSE(again->RegisterSaveText(3, nullptr));
}

TEST_F(DocumentSavingTest, AFileOfOtherDataFillsNothingAndIsLeftAlone) {
  const std::string path = PathOf("Note_2.note");
  {
    std::FILE* file = win::OpenFile(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not saved data", file);
    std::fclose(file);
  }
  CTestNote* note = static_cast<CTestNote*>(fileType_->OpenZylDocument(path.c_str()));
  ASSERT_NE(note, nullptr) << "the document opens with its texts as they were";
  EXPECT_EQ(note->m_strSubject, "");
  ASSERT_TRUE(fileType_->CloseZylDocument(note));
  EXPECT_TRUE(g_notes.savedPaths.empty()) << "an unmodified document is not saved";
  // The 14 bytes are still there: nothing was written, neither at opening nor at closing.
  EXPECT_EQ(std::filesystem::file_size(win::MapPath(path)), std::string("not saved data").size());
}

TEST_F(DocumentSavingTest, AModifiedDocumentIsSavedBeforeItCloses) {
  struct Case {
    const char* name;
    bool modified;
    SaveAnswer answer;
    bool closed;
  };
  // The unmodified case is given a failing save on purpose: if closing asked for one, the document
  // would stay open and the case would fail.
  const Case cases[] = {
      {"unmodified: closes without a save", false, SaveAnswer::Fail, true},
      {"modified, saved: closes", true, SaveAnswer::Succeed, true},
      {"modified, the save fails: stays open and modified", true, SaveAnswer::Fail, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_notes.saveAnswer = c.answer;
    g_notes.savedPaths.clear();
    CTestNote* note = Create("Note_3.note");
    ASSERT_NE(note, nullptr);
    // Taken before closing, because a successful close destroys the view and the note can no
    // longer be asked for it.
    HWND view = note->GetFirstView()->GetSafeHwnd();
    note->SetDocumentModify(c.modified ? TRUE : FALSE);

    EXPECT_EQ(fileType_->CloseZylDocument(note), c.closed ? TRUE : FALSE);
    EXPECT_EQ(g_notes.savedPaths.size(), c.modified ? 1u : 0u);
    EXPECT_EQ(fileType_->FindZylDocument(PathOf("Note_3.note").c_str()) != nullptr, !c.closed);
    EXPECT_EQ(IsWindow(view) != FALSE, !c.closed);
    if (!c.closed) {
      EXPECT_TRUE(note->IsDocumentModify());
      // With the flag cleared, closing asks for no save, so the document can go although the
      // answer is still Fail.
      note->SetDocumentModify(FALSE);
      EXPECT_TRUE(fileType_->CloseZylDocument(note));
    }
  }
}

TEST_F(DocumentSavingTest, ClosingEverythingAsksEachModifiedDocumentOnceAndClosesItAnyway) {
  g_notes.saveAnswer = SaveAnswer::Fail;
  CTestNote* kept = Create("Note_4.note");
  ASSERT_NE(kept, nullptr);
  kept->SetDocumentModify(TRUE);
  // Stays unmodified, so its path must not show up among the saves.
  ASSERT_NE(Create("Note_5.note"), nullptr);

  // Unlike CloseZylDocument, this does not let a failed save keep a document open: the changes of
  // Note_4 are given up.
  fileType_->CloseAllZylDocuments();
  EXPECT_EQ(fileType_->GetDocumentCount(), 0);
  EXPECT_EQ(g_notes.savedPaths, std::vector<std::string>{PathOf("Note_4.note")});
}

TEST_F(DocumentSavingTest, ADocumentItsOwnCreationRefusesIsNotMade) {
  g_notes.createAnswer = FALSE;
  EXPECT_EQ(Create("Note_6.note"), nullptr);
  EXPECT_EQ(fileType_->GetDocumentCount(), 0);
}

TEST_F(DocumentSavingTest, TheViewFrameIsMadeWhenMissingAndShown) {
  // With show 0 the view is made together with the document but stays hidden.
  CTestNote* note = Create("Note_7.note", 0);
  ASSERT_NE(note, nullptr);
  CWnd* hidden = note->GetFirstView();
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->IsWindowVisible());

  EXPECT_EQ(fileType_->CreateNewDocViewFrame(note, 1), hidden) << "the view there is shown";
  EXPECT_TRUE(hidden->IsWindowVisible());

  // Only the window goes; the document stays open, so the next call has to make a new view and
  // attach it as the first one.
  hidden->DestroyWindow();  // the user closed it
  CWnd* made = fileType_->CreateNewDocViewFrame(note, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTestNoteView)));
  EXPECT_TRUE(made->IsWindowVisible());
  EXPECT_EQ(note->GetFirstView(), made);

  // It never made or registered this note, so it must not create a view for it, although the note
  // itself is valid and open.
  CZylRegistZylFileType stranger;
  EXPECT_EQ(stranger.CreateNewDocViewFrame(note, 1), nullptr) << "a document of another type";
  EXPECT_EQ(fileType_->CreateNewDocViewFrame(nullptr, 1), nullptr);
}

}  // namespace
