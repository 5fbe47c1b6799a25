// The module as a loaded library: attaching it (loading, or starting a program it is linked into) registers
// its generated pictures and its dialog templates under its own instance handle and loads the module icon;
// detaching destroys the icon and withdraws them.
#include <utility>

#include "compose/SendDtDlg.h"
#include "compose/UserDlg.h"
#include "core/PostwickResource.h"
#include "core/ResourceIds.h"
#include "folders/MailGroupInfoDlg.h"
#include "frame/DownHistroryMailDlg.h"
#include "frame/MailCommandIds.h"
#include "win/bitmap.h"
#include "win/module_instance.h"
#include "win/gdi.h"

HINSTANCE g_hModuleInstance = nullptr;
HICON g_hModuleIcon = nullptr;

namespace postwick {
namespace {

constexpr int kMainToolBarImages = 7;
constexpr COLORREF kTransparentColour = RGB(255, 0, 255);

// A strip of count square images of size pixels for tool bars: each a placeholder inside a one-pixel border
// of the transparent colour.
void RegisterStrip(HINSTANCE instance, UINT id, int count, int size) {
  win::Picture strip(size * count, size, kTransparentColour);
  for (int image = 0; image < count; ++image) {
    const win::Picture inner = win::PlaceholderPicture(id + static_cast<UINT>(image), size - 2, size - 2);
    for (int y = 0; y < inner.Height(); ++y)
      for (int x = 0; x < inner.Width(); ++x) strip.SetPixel(image * size + 1 + x, 1 + y, inner.Pixel(x, y));
  }
  win::RegisterBitmapResource(instance, id, std::move(strip));
}

void RegisterPictures(HINSTANCE instance) {
  win::RegisterIconResource(instance, kIconModule,
                            win::PlaceholderPicture(kIconModule, kModuleIconSize, kModuleIconSize));
  for (UINT id : {kIconAttachment, kIconMailRead, kIconMailUnread})
    win::RegisterIconResource(instance, id, win::PlaceholderPicture(id, kListIconSize, kListIconSize));
  RegisterStrip(instance, kBitmapSearchBar, kSearchBarImageCount, kSearchBarImageSize);
  RegisterStrip(instance, kBitmapContactStates, kContactStateImageCount, kListIconSize);
  RegisterStrip(instance, kBitmapComposeBar, 1, kListIconSize);
  RegisterStrip(instance, kBitmapFolderTree, kFolderTreeImageCount, kFolderTreeImageSize);
  RegisterStrip(instance, kMainToolBarBitmap, kMainToolBarImages, kToolButtonImageSize);
  RegisterStrip(instance, kStatusToolBarBitmap, 1, kToolButtonImageSize);
}

class Attachment {
 public:
  Attachment() {
    g_hModuleInstance = win::ModuleInstanceOf(this);
    RegisterPictures(g_hModuleInstance);
    CDownHistroryMailDlg::RegisterTemplate(g_hModuleInstance);
    CUserDlg::RegisterTemplate(g_hModuleInstance);
    CSendDtDlg::RegisterTemplate(g_hModuleInstance);
    CMailGroupInfoDlg::RegisterTemplate(g_hModuleInstance);
    g_hModuleIcon = static_cast<HICON>(::LoadImageA(g_hModuleInstance, MAKEINTRESOURCEA(static_cast<WORD>(kIconModule)),
                                                    IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  }
  ~Attachment() {
    if (g_hModuleIcon) ::DestroyIcon(g_hModuleIcon);
    g_hModuleIcon = nullptr;
    win::UnregisterResources(g_hModuleInstance);
  }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
};

const Attachment g_attachment;

}  // namespace
}  // namespace postwick
