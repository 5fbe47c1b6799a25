// Inside the drawing layer: the objects behind the handles, and the table that maps handles to them.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win/gdi.h"

namespace win::gdi {

class Object {
 public:
  virtual ~Object() = default;
};

// The objects DeleteObject takes.
class GdiObject : public Object {};

struct Pen : GdiObject {
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct Brush : GdiObject {
  UINT style = BS_SOLID;
  COLORREF colour = 0;
};

struct Font : GdiObject {
  LOGFONTA logFont{};
};

struct Bitmap : GdiObject {
  Picture picture;
  bool monochrome = false;
};

// The stock default palette, the only palette there is; its colour tables are the DIB functions'.
struct Palette : GdiObject {};

struct Icon : Object {
  Picture picture;
};

struct ImageList : Object {
  int cx = 0;
  int cy = 0;
  bool masked = false;
  std::vector<Picture> images;
  std::vector<int> overlays = std::vector<int>(15, -1);  // the image of overlay n at n - 1; -1 none
};

// An object selected into a DC: the handle SelectObject answers back, and the object itself, kept alive
// while selected even if its handle is deleted.
template <typename T>
struct Selection {
  HGDIOBJ handle = nullptr;
  std::shared_ptr<T> object;
};

struct DcState {
  Selection<Pen> pen;
  Selection<Brush> brush;
  Selection<Font> font;
  Selection<Bitmap> bitmap;  // memory DCs only
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF bkColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  POINT position{0, 0};  // logical
  POINT windowOrigin{0, 0};
};

class DeviceContext : public Object {
 public:
  // A memory DC, with the default bitmap selected.
  DeviceContext();
  // A window DC drawing into `surface`.  makeOnFirstUse, when given, makes the surface's picture the first
  // time it is drawn on or read: most callers of a window's or the screen's DC only measure with it, and the
  // screen's picture takes every window's painting.
  using PictureMaker = std::function<Picture()>;
  explicit DeviceContext(std::shared_ptr<Bitmap> surface, PictureMaker makeOnFirstUse = {});

  bool IsMemory() const { return !windowSurface_; }
  // Logical coordinates, as callers give them, to the surface's: minus the window origin.
  POINT ToDevice(POINT logical) const;
  RECT ToDevice(const RECT& logical) const;
  // The bitmap drawn into.
  Bitmap& Target() {
    if (makeOnFirstUse_) windowSurface_->picture = std::exchange(makeOnFirstUse_, nullptr)();
    return windowSurface_ ? *windowSurface_ : *state.bitmap.object;
  }

  DcState state;
  std::vector<DcState> saved;

 private:
  std::shared_ptr<Bitmap> windowSurface_;
  PictureMaker makeOnFirstUse_;
};

// Every live handle of the drawing layer.  Handle values are never reused.
class HandleTable {
 public:
  static HandleTable& Instance();

  void* Add(std::shared_ptr<Object> object, bool stock = false);
  std::shared_ptr<Object> Find(const void* handle) const;
  template <typename T>
  std::shared_ptr<T> Find(const void* handle) const {
    return std::dynamic_pointer_cast<T>(Find(handle));
  }
  // Removes a handle that holds a T and is not a stock object; false otherwise.
  template <typename T>
  bool Remove(const void* handle) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(handle);
    if (it == entries_.end() || it->second.stock || !dynamic_cast<T*>(it->second.object.get())) return false;
    entries_.erase(it);
    return true;
  }
  bool IsStock(const void* handle) const;

 private:
  struct Entry {
    std::shared_ptr<Object> object;
    bool stock = false;
  };

  mutable std::mutex mutex_;
  std::unordered_map<const void*, Entry> entries_;
  std::uintptr_t next_ = 0x00200000;  // apart from window handles and from system colour numbers (FillRect)
};

template <typename Handle, typename T>
Handle AddHandle(std::shared_ptr<T> object) {
  return static_cast<Handle>(HandleTable::Instance().Add(std::move(object)));
}

template <typename T>
std::shared_ptr<T> Find(const void* handle) {
  return HandleTable::Instance().Find<T>(handle);
}

std::shared_ptr<Bitmap> NewBitmap(Picture picture, bool monochrome = false);

// Stock objects, made on first use and never deleted.
HGDIOBJ StockObject(int index);
HBITMAP DefaultBitmap();

// The selection of a stock object or another handle of type T, for a DC's initial state and SelectObject.
template <typename T>
Selection<T> SelectionOf(HGDIOBJ handle) {
  return {handle, Find<T>(handle)};
}

}  // namespace win::gdi
