// The module as a loaded library: attaching it registers the tree's images and the empty-category page under
// its own instance handle; detaching withdraws them.
#include "core/NewsmereModule.h"
#include "ticklon/HtmlResources.h"
#include "win/bitmap.h"
#include "win/module_instance.h"

HINSTANCE g_hNewsmereInstance = nullptr;

namespace newsmere {
namespace {

constexpr int kImageSize = 16;
constexpr int kTreeImages = 3;

constexpr char8_t kEmptyCategoryHtml[] =
    u8"<html><head><meta charset=\"utf-8\"><style>p, td { font-size: 12px; margin: 8px; }</style></head>"
    u8"<body><p><font face=\"宋体\">暂时还没有资讯。</font></p></body></html>";

class Attachment {
 public:
  Attachment() {
    g_hNewsmereInstance = win::ModuleInstanceOf(this);
    win::RegisterBitmapResource(g_hNewsmereInstance, kBitmapTreeImages,
                                win::PlaceholderPicture(kBitmapTreeImages, kImageSize * kTreeImages, kImageSize));
    ticklon::RegisterHtmlResource(g_hNewsmereInstance, kEmptyCategoryPage,
                                  reinterpret_cast<const char*>(kEmptyCategoryHtml));
  }
  ~Attachment() {
    ticklon::UnregisterHtmlResources(g_hNewsmereInstance);
    win::UnregisterResources(g_hNewsmereInstance);
  }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
};

const Attachment g_attachment;

}  // namespace
}  // namespace newsmere
