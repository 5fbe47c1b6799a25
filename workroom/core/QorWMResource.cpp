/*
 * Connects the host to the management frame. OnCreate loads the frame as a dock view and floats
 * it; ResourceData later finds that frame by the same number and passes a log-in to it. A request
 * that arrives before the frame exists therefore fails with -1.
 */
#include "core/QorWMResource.h"

#include "core/ModuleResources.h"
#include "core/ResourceIds.h"
#include "frame/QorWMFrame.h"
#include "win/msgbox.h"
#include "zylfc/ZylModule.h"

IMPLEMENT_DYNCREATE(CQorWMResource, CZylResource)

namespace {

constexpr char kViewCaption[] = "证券营业部或工作室管理";
constexpr char kViewCaption2[] = "网上营业部";
constexpr DWORD kViewStyle = 0x40;
constexpr RECT kViewRect = {0, 0, 300, 300};
constexpr int kViewNumbers[6] = {3, 1, 1, 0, 1, 1};
constexpr char kIllegalCommandText[] = "非法的命令！";
constexpr LONG kFailed = -1;

}  // namespace

int CQorWMResource::OnCreate() {
  // Must stay a named local: it keeps the module's resources current until OnCreate returns, which
  // covers the loading of the frame.
  atelion::ModuleResourceScope resources;
  const auto& n = kViewNumbers;
  LoadDockView(kViewCaption, kViewCaption2, kViewStyle, atelion::kModuleResourceId, 0, kViewRect,
               RUNTIME_CLASS(CQorWMFrame), nullptr, n[0], n[1], n[2], n[3], n[4], n[5]);
  ShowFloatFrame();
  return 1;
}

LONG CQorWMResource::ResourceData(int code, WPARAM wParam, LPARAM lParam, char*, int, char**) {
  if (code != kCodeLogin) {
    AfxMessageBox(kIllegalCommandText, MB_OK);
    return kFailed;
  }
  const auto* workroomId = reinterpret_cast<LPCSTR>(wParam);
  const auto* userId = reinterpret_cast<LPCSTR>(lParam);
  CQorWMFrame* frame = CQorWMFrame::Of(GetZylWnd(atelion::kModuleResourceId, -1, -1, nullptr));
  // Both pointers come from another module as plain integers, so they are tested before the log-in
  // reads them.
  if (!workroomId || !userId || !frame) return kFailed;
  if (!frame->Login(workroomId, userId)) return kFailed;
  // Reached only after a successful log-in, so a failed one does not bring up a hidden view.
  if (!frame->IsWindowVisible()) ActiveZylView(atelion::kModuleResourceId, 1, 1, 1);
  return ZYL_MODULE_CHECK_VALUE;
}
