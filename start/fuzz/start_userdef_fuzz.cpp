// An installation's UserDef.ini, as the start module brands the workbench from it: whatever the file holds,
// binding neither crashes nor reaches outside the picture folder, the start picture is the file named there
// or the built-in one, and the text colour stays a colour.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/StartBinding.h"
#include "core/StartModule.h"
#include "core/UserDefSettings.h"
#include "win/gdi.h"
#include "win/path.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylModule.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kInstallationUserDef[] = "C:\\ZylQor\\zylconfig\\UserDef.ini";
constexpr std::string_view kPictureFolder = "C:\\ZylQor\\zylconfig\\ZylQorICO\\FACE\\";

// The client home, with one picture in the picture folder and one just outside it.
void SetUpInstallation() {
  static const bool done = [] {
    std::filesystem::create_directories(zyltest::FuzzRoot() / "c/zylqor/zylconfig/zylqorico/face");
    zylfc::SetClientHome("C:\\ZylQor");
    const std::optional<std::string> png = win::EncodePng(win::Picture(8, 8, RGB(1, 2, 3)));
    if (!png) zyltest::FuzzSetupFailed("no picture");
    zyltest::WriteFuzzFile(std::string(kPictureFolder) + "face.png", *png);
    zyltest::WriteFuzzFile("C:\\ZylQor\\zylconfig\\ZylQorICO\\outside.png", *png);
    return true;
  }();
  (void)done;
}

bool InsidePictureFolder(std::string_view path) {
  return path.starts_with(kPictureFolder) && win::IsPlainFileName(path.substr(kPictureFolder.size()));
}

}  // namespace

ZYL_FUZZ_TARGET(start_userdef)(const std::uint8_t* data, std::size_t size) {
  SetUpInstallation();
  const std::string_view input = zyltest::FuzzText({data, size});
  zyltest::WriteFuzzFile(kInstallationUserDef, input);
  zylfc::ResetApplicationSlots();
  dawnpad::g_module = {};

  HICON icon = nullptr;
  char productText[ZYL_PRODUCT_TEXT_BUFFER_SIZE] = {};
  CRuntimeClass* startView = nullptr;
  CRuntimeClass* studioView = nullptr;
  zyltest::FuzzRequire(dawnpad::BindStartPage(&icon, productText, &startView, &studioView) == ZYL_MODULE_CHECK_VALUE,
                       "binding answers the check value");
  zylfc::UnregisterResource("StartPage");

  const std::optional<zylfc::StartPicture> picture = zylfc::StartPictureArguments();
  zyltest::FuzzRequire(picture.has_value(), "a start picture is always asked for");
  zyltest::FuzzRequire(picture->resourceId == 2012 || (picture->resourceId == -1 && InsidePictureFolder(picture->path)),
                       "the start picture is the built-in one or a file of the picture folder");
  zyltest::FuzzRequire(picture->textColour <= 0xFFFFFF, "the text colour is a colour");
  for (const int code : {zylfc::kInformationLoginBitmapFile, zylfc::kInformationMessageBitmapFile}) {
    const auto* path = reinterpret_cast<LPCSTR>(CZylAppStudioView::GetApplicationInformation(code));
    zyltest::FuzzRequire(!path || InsidePictureFolder(path), "login and message pictures come from the folder");
  }
  const std::string colour = dawnpad::userdef::ReadText(dawnpad::userdef::kStartBmpTextColour, 64).GetString();
  zyltest::FuzzRequire(dawnpad::StartTextColour(colour.c_str()) <= 0xFFFFFF, "any setting gives a colour");
  return 0;
}
