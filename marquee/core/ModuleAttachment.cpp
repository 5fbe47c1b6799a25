// The module as a loaded library: attaching it (loading, or starting a program it is linked into) registers
// its dialog templates and tool bar pictures under its own instance handle; detaching withdraws them.
#include "core/ZylQorBrevResource.h"
#include "editors/HTickerraTxtEditWnd.h"
#include "editors/PopupMsgDlg.h"
#include "editors/SetDateDlg.h"
#include "senddlg/SendDtDlg.h"
#include "win/bitmap.h"
#include "win/module_instance.h"

HINSTANCE g_hTickerraInstance = nullptr;

namespace tickerra {
namespace {

class Attachment {
 public:
  Attachment() {
    g_hTickerraInstance = win::ModuleInstanceOf(this);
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
