// The module as a loaded library: attaching it registers its pictures, tool bar and dialog templates under its
// own instance handle; detaching withdraws them.
#include "core/SifterraModule.h"
#include "dialogs/ZylDialog_SetTrans.h"
#include "dialogs/ZylDialog_ExtraTimes.h"
#include "dialogs/ZylDlg_QSGGBB.h"
#include "views/ZylSifterra_View.h"
#include "win/bitmap.h"
#include "win/module_instance.h"
#include "zylfc/ZylToolBar.h"

// Null until the attachment below is constructed; the icon and bitmap loads of the binding
// functions depend on it.
HINSTANCE g_hSifterraInstance = nullptr;
HICON g_hSifterraIcon = nullptr;

namespace sifterra {
namespace {

constexpr int kIconSize = 32;
constexpr int kButtonSize = 17;
constexpr int kStartPictureWidth = 120;
constexpr int kStartPictureHeight = 60;
constexpr UINT kSeparator = 0;

class Attachment {
 public:
  Attachment() {
    // This object is a static of the module, so its own address identifies the module's instance.
    // It has to come first, since every registration below uses the handle.
    g_hSifterraInstance = win::ModuleInstanceOf(this);
    win::RegisterIconResource(g_hSifterraInstance, kIconModule,
                              win::PlaceholderPicture(kIconModule, kIconSize, kIconSize));
    win::RegisterBitmapResource(g_hSifterraInstance, kBitmapStartPage,
                                win::PlaceholderPicture(kBitmapStartPage, kStartPictureWidth, kStartPictureHeight));
    // Five commands with a separator between neighbours. Separators take no room in the picture,
    // which is 5 * 17 = 85 wide; a further button needs the factor 5 raised as well.
    const std::vector<UINT> buttons = {CZylSifterra_View::kCmdStart, kSeparator, CZylSifterra_View::kCmdStop,
                                       kSeparator, CZylSifterra_View::kCmdSettings, kSeparator,
                                       CZylSifterra_View::kCmdDetails, kSeparator,
                                       CZylSifterra_View::kCmdAnnouncement};
    win::RegisterBitmapResource(g_hSifterraInstance, kToolBarView,
                                win::PlaceholderPicture(kToolBarView, kButtonSize * 5, kButtonSize));
    zylfc::RegisterToolBarResource(g_hSifterraInstance, kToolBarView, buttons, kButtonSize, kButtonSize);
    CZylDialog_SetTrans::RegisterTemplate(g_hSifterraInstance);
    CZylDialog_SpecSet::RegisterTemplate(g_hSifterraInstance);
    CZylDlg_QSGGBB::RegisterTemplate(g_hSifterraInstance);
  }
  ~Attachment() {
    zylfc::UnregisterToolBarResources(g_hSifterraInstance);
    win::UnregisterResources(g_hSifterraInstance);
  }
  // A copy's destructor would withdraw the resources while the first object still stands for them.
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
};

// Construction runs when the library is loaded and destruction when it is unloaded. The handle's
// null is a constant initialisation, so it cannot overwrite what the constructor stored.
const Attachment g_attachment;

}  // namespace
}  // namespace sifterra
