// The module as a loaded library: attaching it (loading, or starting a program it is linked into) registers
// its dialog templates and tool bar pictures under its own instance handle; detaching withdraws them.
#include <dlfcn.h>

#include "core/ZylQorBrevResource.h"
#include "editors/HTickerraTxtEditWnd.h"
#include "editors/PopupMsgDlg.h"
#include "editors/SetDateDlg.h"
#include "senddlg/SendDtDlg.h"
#include "win/bitmap.h"

HINSTANCE g_hTickerraInstance = nullptr;

namespace tickerra {
namespace {

HINSTANCE InstanceOf(const void* addressInModule) {
  Dl_info info{};
  if (!::dladdr(addressInModule, &info)) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

class Attachment {
 public:
  Attachment() {
    g_hTickerraInstance = InstanceOf(this);
    RegisterEditorResources(g_hTickerraInstance);
    CSetDateDlg::RegisterTemplate(g_hTickerraInstance);
    CPopupMsgDlg::RegisterTemplate(g_hTickerraInstance);
    CSendDtDlg::RegisterTemplate(g_hTickerraInstance);
  }
  ~Attachment() { win::UnregisterResources(g_hTickerraInstance); }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
};

const Attachment g_attachment;

}  // namespace
}  // namespace tickerra
