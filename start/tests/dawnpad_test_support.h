// The start module's pieces driven by a host of the test's own, as the runner drives them.
//
// DawnpadRootTest: a private root with the client home "C:\ZylQor", its settings folder and the picture folder
// "zylconfig\ZylQorICO\FACE", the manual clock at dawnpad_test::kNow (clock_), the module's globals and edition
// table reset, the host's recorded calls cleared, and registrations no host object serves forgotten before and
// after the test.  "UserDef.ini" does not exist until WriteUserDef.
//
// DawnpadUnderHost: a host with the start resource "StartPage" (its object the host owns and starts), and,
// when asked, the studio view made as the host makes it from the class the module hands back.  One at a time:
// the resource object is one per process.  Make it inside a DawnpadRootTest.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Editions.h"
#include "core/StartModule.h"
#include "host/ZylHost.h"
#include "resource/ZylStartResource.h"
#include "studio/ZylQorStudioView.h"
#include "win/clock.h"
#include "win/gdi.h"
#include "win/path.h"
#include "win/profile.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/ClientHomeRoot.h"

namespace dawnpad_test {

// The manual clock's time of day: 2026-01-01 12:00:00 UTC.
constexpr std::time_t kNow = 1767268800;

inline constexpr char kConfigFolder[] = "C:\\ZylQor\\zylconfig";
inline constexpr char kUserDefFile[] = "C:\\ZylQor\\zylconfig\\UserDef.ini";
inline constexpr char kPictureFolder[] = "C:\\ZylQor\\zylconfig\\ZylQorICO\\FACE";

// The arguments of each recorded host call named name, in order (zylfc::RecordedHostCalls).
inline std::vector<std::string> HostCallsOf(std::string_view name) {
  std::vector<std::string> arguments;
  for (const zylfc::HostCall& call : zylfc::RecordedHostCalls())
    if (call.name == name) arguments.push_back(call.arguments);
  return arguments;
}

}  // namespace dawnpad_test

class DawnpadRootTest : public zyltest::ClientHomeRootTest {
 protected:
  explicit DawnpadRootTest(std::string_view prefix = "dawnpad") : ClientHomeRootTest(prefix) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    std::filesystem::create_directories(root_ / "c/zylqor/zylconfig/zylqorico/face");
    clock_ = &win::UseManualClock(dawnpad_test::kNow);
    dawnpad::g_module = {};
    dawnpad::SetEditionTable({});
    zylfc::ClearHostCalls();
    ForgetRegistrationsWithoutObjects();
  }
  void TearDown() override {
    ForgetRegistrationsWithoutObjects();
    dawnpad::SetEditionTable({});
    dawnpad::g_module = {};
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // The module's registrations (RegistZylExtResource) outlive a host that made no object for them.
  static void ForgetRegistrationsWithoutObjects() {
    for (const zylfc::RegisteredResource& entry : zylfc::RegisteredResources())
      if (!entry.object) zylfc::UnregisterResource(entry.name);
  }

  // A key of the host's section in "UserDef.ini".
  static void WriteUserDef(LPCSTR key, LPCSTR value) {
    ASSERT_TRUE(WritePrivateProfileString(zylfc::kUserDefSection, key, value, dawnpad_test::kUserDefFile));
  }

  // A key of a settings file in the client home's settings folder ("template.ini", ...).
  static void WriteConfigKey(LPCSTR fileName, LPCSTR section, LPCSTR key, LPCSTR value) {
    const std::string path = std::string(dawnpad_test::kConfigFolder) + "\\" + fileName;
    ASSERT_TRUE(WritePrivateProfileString(section, key, value, path.c_str()));
  }

  // A file of the test's own bytes at a Windows path (folders made as needed).
  static void WriteFile(const std::string& windowsPath, std::string_view bytes) {
    const std::filesystem::path file = win::MapPathForCreate(windowsPath);
    std::filesystem::create_directories(file.parent_path());
    std::FILE* stream = std::fopen(file.c_str(), "wb");
    ASSERT_NE(stream, nullptr) << file;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
    std::fclose(stream);
  }

  // A PNG of one colour in the picture folder; its Windows path.
  static std::string WritePicture(const std::string& name, int width, int height, COLORREF colour = RGB(0, 128, 255)) {
    const std::string path = std::string(dawnpad_test::kPictureFolder) + "\\" + name;
    const std::optional<std::string> png = win::EncodePng(win::Picture(width, height, colour));
    EXPECT_TRUE(png.has_value());
    if (png) WriteFile(path, *png);
    return path;
  }

  win::ManualClock* clock_ = nullptr;
};

class DawnpadUnderHost {
 public:
  static constexpr int kStartResourceId = 0;

  struct Options {
    bool studioView = false;  // make the studio view after the start
  };

  DawnpadUnderHost() : DawnpadUnderHost(Options{}) {}
  explicit DawnpadUnderHost(Options options) {
    auto resource = std::make_unique<CZylStartResource>();
    m_resource = resource.get();
    if (!host.AddHostResource(kStartResourceId, CZylStartResource::kResourceName, "QOR起始页", std::move(resource)))
      m_resource = nullptr;
    host.Start();
    if (options.studioView) MakeStudioView();
  }
  ~DawnpadUnderHost() { host.Shutdown(); }
  DawnpadUnderHost(const DawnpadUnderHost&) = delete;
  DawnpadUnderHost& operator=(const DawnpadUnderHost&) = delete;

  // The studio view as the host makes it (view 999 "工作台", owned by the host); null when it can't be made.
  CZylQorStudioView* MakeStudioView() {
    CWnd* view = zylfc::AddHostView(zylfc::kStudioViewId, zylfc::kStudioViewName, RUNTIME_CLASS(CZylQorStudioView),
                                    CZylStartResource::kResourceName);
    return dynamic_cast<CZylQorStudioView*>(view);
  }

  // A code sent to "StartPage" as other modules send it.
  LONG Send(int code, WPARAM wParam = 0, LPARAM lParam = 0, char* buffer = nullptr, int length = 0,
            char** out = nullptr) {
    return CZylDataChannelCtrl::GetResourceData(CZylStartResource::kResourceName, code, wParam, lParam, buffer, length,
                                                out);
  }

  // Null when the host refused the object.
  CZylStartResource* Resource() const { return m_resource; }
  // The live studio view (the module's global), or null.
  static CZylQorStudioView* StudioView() { return g_pStudioView; }

  zylhost::ZylHost host;

 private:
  CZylStartResource* m_resource = nullptr;
};
