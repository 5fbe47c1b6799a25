/*
 * Delivers dropped files to a window as a WM_DROPFILES message and answers the receiver's
 * questions about them. DropFiles looks for a window that accepts files, stores the paths and the
 * point under a new handle, and sends that handle along. The receiver reads the drop through the
 * DragQuery functions while the message is being handled. Afterwards the handle is no longer
 * valid.
 */
#include "win/dropfiles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct Drop {
  std::vector<std::string> paths;
  POINT point;
  bool inClientArea;
};

// The drops being delivered, by handle.
class Drops {
 public:
  static Drops& Instance() {
    static Drops* drops = new Drops;
    return *drops;
  }
  HDROP Add(Drop drop) {
    std::lock_guard lock(mutex_);
    // Counting starts at 1, so a null handle never names a drop.
    const HDROP handle = reinterpret_cast<HDROP>(++last_);
    drops_.emplace(handle, std::move(drop));
    return handle;
  }
  template <typename Read>
  auto With(HDROP handle, Read read) const -> decltype(read(std::declval<const Drop*>())) {
    // The callback runs under the lock, which keeps the drop alive while it is read. It must
    // therefore not call Drops again, nor keep the pointer.
    std::lock_guard lock(mutex_);
    const auto found = drops_.find(handle);
    return read(found == drops_.end() ? nullptr : &found->second);
  }
  void Remove(HDROP handle) {
    std::lock_guard lock(mutex_);
    drops_.erase(handle);
  }

 private:
  mutable std::mutex mutex_;
  std::uintptr_t last_ = 0;
  std::map<HDROP, Drop> drops_;
};

bool AcceptsFiles(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; }

}  // namespace

UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
  return Drops::Instance().With(hDrop, [&](const Drop* drop) -> UINT {
    if (!drop) return 0;
    if (iFile == 0xFFFFFFFF) return static_cast<UINT>(drop->paths.size());
    if (iFile >= drop->paths.size()) return 0;
    const std::string& path = drop->paths[iFile];
    // A path of 8 characters with cch 5 gives 4 characters and a terminator, yet the result is
    // still 8. Testing cch first keeps cch - 1 from wrapping round at 0.
    if (lpszFile && cch > 0) {
      const std::size_t copied = std::min<std::size_t>(path.size(), cch - 1);
      std::memcpy(lpszFile, path.data(), copied);
      lpszFile[copied] = '\0';
    }
    return static_cast<UINT>(path.size());
  });
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt) {
  return Drops::Instance().With(hDrop, [&](const Drop* drop) -> BOOL {
    if (!drop || !lppt) return FALSE;
    *lppt = drop->point;
    // The point has been written even when the result is FALSE, which here says that it lies
    // outside the client area.
    return drop->inClientArea ? TRUE : FALSE;
  });
}

void DragFinish(HDROP hDrop) { Drops::Instance().Remove(hDrop); }

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
  const LONG exStyle = GetWindowLongA(hWnd, GWL_EXSTYLE);
  SetWindowLongA(hWnd, GWL_EXSTYLE, fAccept ? (exStyle | WS_EX_ACCEPTFILES) : (exStyle & ~WS_EX_ACCEPTFILES));
}

namespace win {

bool DropFiles(HWND hwnd, const std::vector<std::string>& windowsPaths, POINT clientPoint) {
  HWND target = hwnd;
  POINT point = clientPoint;
  while (target && !AcceptsFiles(target)) {
    // Only a child window passes the drop upwards: for a popup, GetParent would return its owner.
    // The point is converted at each step, so it ends up in the coordinates of the window that
    // accepts.
    const HWND parent = (GetWindowLongA(target, GWL_STYLE) & WS_CHILD) ? GetParent(target) : nullptr;
    if (parent) MapWindowPoints(target, parent, &point, 1);
    target = parent;
  }
  if (!target) return false;
  RECT client{};
  GetClientRect(target, &client);
  // The right and bottom edges are exclusive: in a client area 100 wide, x = 99 is inside and x =
  // 100 is not.
  const bool inside = point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
  const HDROP drop = Drops::Instance().Add(Drop{windowsPaths, point, inside});
  // SendMessageA returns after the message is handled, and no lock is held meanwhile, so the
  // receiver can query and finish the drop.
  SendMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  DragFinish(drop);  // in case the receiver left it
  return true;
}

}  // namespace win
