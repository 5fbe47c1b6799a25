// Every plug-in the runner is built with, on a workbench its users share: A logs in, each of the module's dock
// views is shown and each of its window templates opened (drawn from what it registered), A logs off, B logs in
// and opens them again, A logs in again, the workbench ends.  Every module is held to the same
// rules on what it writes on the way: nothing into A's folder after he left, nothing naming A in B's folder, and
// nothing outside the users' own folders but the client home's shared folders.  The users do no more than open
// the views here: what each user does in a module, and what of it must not reach the next, is driven by the
// module's own tests and by the runner's sessions of two users (session_user_change_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "win/path.h"
#include "win/window.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ModuleLibraryTest.h"

namespace {

namespace fs = std::filesystem;

constexpr char kRoute[] = "000001";
constexpr char kFirstUser[] = "001001000001";
constexpr char kNextUser[] = "001001000009";

// Every file under the folder: its path and contents.
std::map<fs::path, std::string> FilesUnder(const fs::path& folder) {
  std::map<fs::path, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path()] = win::ReadWholeFile(entry.path().string()).value_or("");
  return files;
}

bool IsWithin(const fs::path& path, const fs::path& folder) {
  const std::string text = path.lexically_normal().string();
  const std::string prefix = folder.lexically_normal().string() + "/";
  return text.starts_with(prefix);
}

class UserChangeTest : public zyltest::ModuleLibraryTest, public testing::WithParamInterface<const char*> {
 protected:
  UserChangeTest() : ModuleLibraryTest("user-change") {}

  fs::path UserFolder(const char* user) const { return root_ / "c/zylqor/users" / kRoute / user; }
  // Every dock view shown and every window template opened, as the module registered them.
  static void ShowEveryWindow() {
    for (const auto& [idAndName, values] : Registered(Kind::DockView))
      CZylDataChannelCtrl::ActiveZylView(std::stoi(idAndName));
    for (const auto& [idAndName, values] : Registered(Kind::WndTemplate)) zylfc::OpenTemplateWindow(std::stoi(idAndName));
    win::PumpMessages();
  }
};

TEST_P(UserChangeTest, WritesNothingForAUserWhoLeftNorOutsideTheUsersFolders) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(std::string("bin/") + GetParam())));
  host_.Start();
  const std::map<fs::path, std::string> beforeAnyLogin = FilesUnder(root_);

  ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, kFirstUser));
  ShowEveryWindow();  // A works with each of the module's windows
  host_.CloseUserDocument();
  const std::map<fs::path, std::string> firstUsersFiles = FilesUnder(UserFolder(kFirstUser));
  ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, kNextUser));
  ShowEveryWindow();

  EXPECT_EQ(FilesUnder(UserFolder(kFirstUser)), firstUsersFiles) << "nothing written for A after he left";
  for (const auto& [path, contents] : FilesUnder(UserFolder(kNextUser)))
    EXPECT_EQ(contents.find(kFirstUser), std::string::npos) << path << " names A";

  ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, kFirstUser));
  host_.Shutdown();
  for (const auto& [path, contents] : FilesUnder(root_)) {
    if (beforeAnyLogin.contains(path)) continue;
    EXPECT_TRUE(IsWithin(path, UserFolder(kFirstUser)) || IsWithin(path, UserFolder(kNextUser)) ||
                (IsWithin(path, root_ / "c/zylqor") && !IsWithin(path, root_ / "c/zylqor/users")))
        << path << ": written in no user's folder, or in another route's";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModule, UserChangeTest,
                         testing::Values("libPostwick.so", "libMurmelo.so", "libDawnpad.so", "libTickerra.so", "libKestro.so",
                                         "libAtelion.so", "libNewsmere.so", "libPairboard.so", "libSifterra.so"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(3, name.size() - 6);
                         });

}  // namespace
