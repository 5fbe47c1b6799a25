// A module library for the host's tests, built in several shapes (see the host's CMakeLists.txt):
//   PROBE_NAME / PROBE_ID        the registered name and id
//   PROBE_CHECK_VALUE            the check value its entry functions answer
//   PROBE_START_PAGE             bound by InitilizeStartPage_DLL and StartPageLoadResource_DLL: hands back a
//                                start view and a studio view and publishes application slots and the start
//                                picture (its bitmap kProbeStartPicture)
//   PROBE_PLUGIN_PAGE            a plug-in with a start page of its own: InitilizeResource_DLL and then
//                                InitilizeStartPage_DLL, which registers the name again under PROBE_ID + 2
//                                and hands back a start view
//   PROBE_EXTENSION              no entry functions; exports ZylExtensionResourceClass
#include "probe_module.h"

#include <cstring>
#include <string>

#include "win/bitmap.h"
#include "win/textfield.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylView.h"
#include "zylfc/ZylModule.h"
#include "zylfc/ZylResource.h"

#ifndef PROBE_CHECK_VALUE
#define PROBE_CHECK_VALUE ZYL_MODULE_CHECK_VALUE
#endif

namespace {

std::string g_journal;

void Note(const std::string& step) {
  if (!g_journal.empty()) g_journal += ',';
  g_journal += step;
}

}  // namespace

class CProbeResource : public CZylResource {
  DECLARE_DYNCREATE(CProbeResource)

 public:
  ~CProbeResource() override { Note("deleted"); }
  int OnCreate() override { return Noted("OnCreate", kProbeOnCreate); }
  int OnInitResource() override { return Noted("OnInitResource", kProbeOnInitResource); }
  void OnZylQorServerSet(CQorNode* loginAnswer, int) override {
    Note(loginAnswer ? "OnZylQorServerSet" : "OnZylQorServerSet(null)");
  }
  int OnOpenUserDocument() override { return Noted("OnOpenUserDocument", kProbeOnOpenUserDocument); }
  int OnAfterOpenUserDocument() override { return Noted("OnAfterOpenUserDocument", kProbeOnAfterOpenUserDocument); }
  int OnProcessSystemMessage(int, LPCSTR name, int, LPCSTR, HICON, WPARAM, LPARAM) override {
    return name && std::strcmp(name, "探针消息") == 0 ? Noted("OnProcessSystemMessage", kProbeSystemMessage) : 0;
  }
  int OnBeforeCloseUserDocument() override {
    return Noted("OnBeforeCloseUserDocument", kProbeOnBeforeCloseUserDocument);
  }
  int OnCloseUserDocument() override { return Noted("OnCloseUserDocument", kProbeOnCloseUserDocument); }
  int OnReleaseResource() override { return Noted("OnReleaseResource", kProbeOnReleaseResource); }

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    switch (code) {
      case kProbeJournal:
        if (buffer && length > 0) win::CopyToField(buffer, static_cast<std::size_t>(length), g_journal);
        return static_cast<LONG>(g_journal.size());
      case kProbeSum: return static_cast<LONG>(wParam + static_cast<WPARAM>(lParam));
      default: return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
    }
  }

 private:
  static int Noted(const char* step, int answer) {
    Note(step);
    return answer;
  }
};
IMPLEMENT_DYNCREATE(CProbeResource, CZylResource)

#ifdef PROBE_EXTENSION

ZYL_EXTENSION_RESOURCE_CLASS(CProbeResource);

#else

int GetResourceName_DLL(char* name, int, int*) {
  std::strcpy(name, PROBE_NAME);
  return PROBE_CHECK_VALUE;
}

#if defined(PROBE_START_PAGE) || defined(PROBE_PLUGIN_PAGE)

// The start view (the workbench's, or the plug-in's own); notes in the journal when the host makes it and when
// the object goes.
class CProbeStartView : public CZylView {
  DECLARE_DYNCREATE(CProbeStartView)

 public:
  CProbeStartView() { Note("start view made"); }
  ~CProbeStartView() override { Note("start view deleted"); }
};
IMPLEMENT_DYNCREATE(CProbeStartView, CZylView)

#endif

#ifdef PROBE_START_PAGE

class CProbeStudioView : public CZylView {
  DECLARE_DYNCREATE(CProbeStudioView)

 public:
  CProbeStudioView() { Note("studio view made"); }
  ~CProbeStudioView() override { Note("studio view deleted"); }
};
IMPLEMENT_DYNCREATE(CProbeStudioView, CZylView)

namespace {
HINSTANCE g_startModule = nullptr;
}  // namespace

int InitilizeStartPage_DLL(HINSTANCE module, HICON*, void*, char* productText, CRuntimeClass** startView,
                           CRuntimeClass** studioView, void*) {
  g_startModule = module;
  std::strcpy(productText, "探针起始页");
  win::RegisterBitmapResource(module, kProbeStartPicture, win::PlaceholderPicture(kProbeStartPicture, 50, 30));
  const HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(module);
  CZylAppStudioView::SetApplicationString(kProbeSlot, "探针");
  CZylAppStudioView::SetApplicationInformation(kProbeInformation, 1);
  const int values[4] = {5, 3, 25, 30604};
  CZylAppStudioView::LoadStartApplicationBitmap(kProbeStartPicture, "", SIZE{500, 300}, "探针托盘", nullptr, nullptr,
                                                values, 8, 267, kProbeTrayTextColour);
  AfxSetResourceHandle(previous);
  *startView = RUNTIME_CLASS(CProbeStartView);
  *studioView = RUNTIME_CLASS(CProbeStudioView);
  CZylDataChannelCtrl::RegistZylExtResource(PROBE_ID, PROBE_NAME, "探针", RUNTIME_CLASS(CProbeResource));
  return PROBE_CHECK_VALUE;
}

// Reaches the object registered a moment ago, then registers a second resource.
void StartPageLoadResource_DLL() {
  const LONG sum = CZylDataChannelCtrl::GetResourceData(PROBE_NAME, kProbeSum, 2, 3, nullptr, 0, nullptr);
  Note("StartPageLoadResource:" + std::to_string(sum));
  CZylDataChannelCtrl::RegistZylExtResource(PROBE_ID + 1, PROBE_NAME "Extra", "", RUNTIME_CLASS(CProbeResource));
}

#else

int InitilizeResource_DLL(HINSTANCE module, HICON*) {
  Note(module ? "InitilizeResource_DLL" : "InitilizeResource_DLL(null)");
  CZylDataChannelCtrl::RegistZylExtResource(PROBE_ID, PROBE_NAME, "探针", RUNTIME_CLASS(CProbeResource));
  return PROBE_CHECK_VALUE;
}

#ifdef PROBE_PLUGIN_PAGE

int InitilizeStartPage_DLL(HINSTANCE, HICON*, void*, char* productText, CRuntimeClass** startView,
                           CRuntimeClass** studioView, void*) {
  Note("InitilizeStartPage_DLL");
  std::strcpy(productText, "探针插件页");
  CZylDataChannelCtrl::RegistZylExtResource(PROBE_ID + 2, PROBE_NAME, "探针", RUNTIME_CLASS(CProbeResource));
  *startView = RUNTIME_CLASS(CProbeStartView);
  *studioView = nullptr;
  return PROBE_CHECK_VALUE;
}

#endif

#endif

int ReleaseResource_DLL() {
#ifdef PROBE_START_PAGE
  win::UnregisterResources(g_startModule);
#endif
  return kProbeReleaseResource;
}

#endif
