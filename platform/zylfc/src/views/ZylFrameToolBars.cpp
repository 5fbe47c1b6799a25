// Tool bar resources of modules and the tool bars of the host's main frame.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "win/bitmap.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylDockCtrl.h"
#include "zylfc/ZylToolBar.h"

namespace zylfc {
namespace {

constexpr COLORREF kStripTransparent = RGB(255, 0, 255);

struct ToolBarResource {
  std::vector<UINT> buttons;
  int cx;
  int cy;
  UINT bitmapId;
};

struct ToolBarResources {
  std::mutex mutex;
  std::map<std::pair<HINSTANCE, UINT>, ToolBarResource> byModuleAndId;
};

ToolBarResources& Resources() {
  static ToolBarResources* resources = new ToolBarResources;  // reached from module libraries unloading at any time
  return *resources;
}

std::optional<ToolBarResource> FindToolBarResource(HINSTANCE module, UINT id) {
  ToolBarResources& resources = Resources();
  std::lock_guard lock(resources.mutex);
  auto found = resources.byModuleAndId.find({module, id});
  if (found == resources.byModuleAndId.end()) return std::nullopt;
  return found->second;
}

// The main frame's bars: a dock of the frame window, which the frame lays out through LayoutFrameToolBars.
class FrameDock : public CZylDockCtrl {
 public:
  explicit FrameDock(CWnd* frame) : CZylDockCtrl(frame), m_hFrame(frame->GetSafeHwnd()) {}
  bool Serves(CWnd* frame) const { return frame && frame->GetSafeHwnd() == m_hFrame && ::IsWindow(m_hFrame); }
  CRect Layout(CRect rect) { return RecalcToolBarLayout(rect); }

 private:
  HWND m_hFrame;
};

// The user-interface thread's frame bars (windows belong to one thread).
std::unique_ptr<FrameDock>& TheFrameDock() {
  static auto* dock = new std::unique_ptr<FrameDock>;  // outlives the statics of the modules
  return *dock;
}

// The dock of the frame as it is now: made again when the frame window changed (the host made a new one).
FrameDock* FrameDockOf(CWnd* frame) {
  std::unique_ptr<FrameDock>& dock = TheFrameDock();
  if (!dock || !dock->Serves(frame)) dock = std::make_unique<FrameDock>(frame);
  return dock.get();
}

}  // namespace

void RegisterToolBarResource(HINSTANCE module, UINT id, std::vector<UINT> buttons, int cx, int cy, UINT bitmapId) {
  ToolBarResources& resources = Resources();
  std::lock_guard lock(resources.mutex);
  resources.byModuleAndId[{module, id}] = ToolBarResource{std::move(buttons), cx, cy, bitmapId ? bitmapId : id};
}

void UnregisterToolBarResources(HINSTANCE module) {
  ToolBarResources& resources = Resources();
  std::lock_guard lock(resources.mutex);
  std::erase_if(resources.byModuleAndId, [module](const auto& entry) { return entry.first.first == module; });
}

CZylToolBar* FrameToolBar(LPCSTR caption) {
  const std::unique_ptr<FrameDock>& dock = TheFrameDock();
  return dock && dock->Serves(CZylDataChannelCtrl::GetZylMainWnd()) ? dock->GetZylToolBar(caption) : nullptr;
}

CRect LayoutFrameToolBars(CRect rect) {
  const std::unique_ptr<FrameDock>& dock = TheFrameDock();
  return dock && dock->Serves(CZylDataChannelCtrl::GetZylMainWnd()) ? dock->Layout(rect) : rect;
}

void ReleaseFrameToolBars() { TheFrameDock().reset(); }

}  // namespace zylfc

CZylToolBar* CZylToolBar::LoadToolBarToFrame(UINT toolBarId, LPCSTR caption, int, int, int) {
  const HINSTANCE module = AfxGetResourceHandle();
  const std::optional<zylfc::ToolBarResource> resource = zylfc::FindToolBarResource(module, toolBarId);
  CWnd* frame = CZylDataChannelCtrl::GetZylMainWnd();
  if (!resource || !frame || !frame->GetSafeHwnd()) return nullptr;
  zylfc::FrameDock* dock = zylfc::FrameDockOf(frame);
  if (CZylToolBar* loaded = dock->GetZylToolBar(caption)) return loaded;
  // The frame is the target until the bar is associated with the window that takes its commands.
  CZylToolBar* bar = dock->LoadToolBar(resource->bitmapId, zylfc::kStripTransparent, resource->buttons.data(),
                                       static_cast<int>(resource->buttons.size()), resource->cx, resource->cy,
                                       caption, frame, frame);
  if (bar) bar->EnableDocking(1);
  return bar;
}

CZylToolBar* CZylDockCtrl::LoadToolBar(UINT toolBarId, LPCSTR name, int languageGroup, UINT languageKeyId,
                                       CWnd* target) {
  const std::optional<zylfc::ToolBarResource> resource = zylfc::FindToolBarResource(AfxGetResourceHandle(), toolBarId);
  if (!resource) return nullptr;
  CZylToolBar* bar = LoadToolBar(resource->bitmapId, zylfc::kStripTransparent, resource->buttons.data(),
                                 static_cast<int>(resource->buttons.size()), resource->cx, resource->cy, name, nullptr,
                                 target);
  if (bar) bar->RegisterLanguageKeyID(languageGroup, languageKeyId, name);
  return bar;
}
