/*
 * Keeps global memory blocks and a clipboard inside the process, behind the Win32 functions for
 * them. GlobalBlocks owns the memory and maps handles to it, while Clipboard stores just one
 * handle per format and the thread that has it open. Changing or reading the data requires
 * OpenClipboard on the same thread first; asking whether a format is present does not. A block
 * that SetClipboardData accepts belongs to the clipboard, which frees it when the format is
 * replaced or the clipboard emptied.
 */
#include "win/clipboard.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

struct Block {
  std::unique_ptr<std::byte[]> bytes;
  SIZE_T size;
};

// Every global block, by handle.  A fixed block's handle is its address; a movable one's is a number of its own.
class GlobalBlocks {
 public:
  static GlobalBlocks& Instance() {
    // Never deleted, so the blocks can still be reached while other static objects are being
    // destroyed.
    static GlobalBlocks* blocks = new GlobalBlocks;
    return *blocks;
  }
  HGLOBAL Add(UINT flags, SIZE_T size) {
    // An empty block still gets one byte, so that a fixed one has an address of its own as handle;
    // the recorded size stays 0.
    Block block{std::make_unique<std::byte[]>(size == 0 ? 1 : size), size};
    if (flags & GMEM_ZEROINIT) std::memset(block.bytes.get(), 0, block.size);
    std::lock_guard lock(mutex_);
    // The counter starts at 1, so movable handles run 3, 5, 7. The handle must be taken before the
    // move below, which leaves block.bytes null.
    const HGLOBAL handle = (flags & GMEM_MOVEABLE) ? reinterpret_cast<HGLOBAL>(nextMovable_ += kMovableStep)
                                                   : static_cast<HGLOBAL>(block.bytes.get());
    blocks_.emplace(handle, std::move(block));
    return handle;
  }
  // The lock covers the lookup alone; the returned pointer stays valid until Remove is called for
  // the handle.
  std::optional<std::pair<LPVOID, SIZE_T>> Find(HGLOBAL handle) const {
    std::lock_guard lock(mutex_);
    const auto found = blocks_.find(handle);
    if (found == blocks_.end()) return std::nullopt;
    return std::make_pair(static_cast<LPVOID>(found->second.bytes.get()), found->second.size);
  }
  bool Remove(HGLOBAL handle) {
    std::lock_guard lock(mutex_);
    return blocks_.erase(handle) > 0;
  }

 private:
  // Movable handles are odd numbers of a range no allocation gives out as an address.
  static constexpr std::uintptr_t kMovableStep = 2;
  mutable std::mutex mutex_;
  std::uintptr_t nextMovable_ = 1;
  std::map<HGLOBAL, Block> blocks_;
};

class Clipboard {
 public:
  static Clipboard& Instance() {
    static Clipboard* clipboard = new Clipboard;
    return *clipboard;
  }
  bool Open() {
    std::lock_guard lock(mutex_);
    // The opening thread may open again, but opens are not counted: a single Close ends them all.
    if (opener_ && *opener_ != std::this_thread::get_id()) return false;
    opener_ = std::this_thread::get_id();
    return true;
  }
  bool Close() {
    std::lock_guard lock(mutex_);
    if (!OpenHere()) return false;
    opener_.reset();
    return true;
  }
  bool Empty() {
    std::lock_guard lock(mutex_);
    if (!OpenHere()) return false;
    // GlobalFree takes the lock of GlobalBlocks while this one is held. That order is sound as
    // long as GlobalBlocks never calls into Clipboard.
    for (const auto& [format, block] : data_) GlobalFree(block);
    data_.clear();
    return true;
  }
  HANDLE Set(UINT format, HANDLE block) {
    std::lock_guard lock(mutex_);
    if (!OpenHere() || !GlobalBlocks::Instance().Find(block)) return nullptr;
    // Setting the same handle again must not free it, or the format would keep a handle to a
    // released block.
    if (const auto old = data_.find(format); old != data_.end() && old->second != block) GlobalFree(old->second);
    data_[format] = block;
    return block;
  }
  HANDLE Get(UINT format) const {
    std::lock_guard lock(mutex_);
    const auto found = data_.find(format);
    return OpenHere() && found != data_.end() ? found->second : nullptr;
  }
  bool Has(UINT format) const {
    std::lock_guard lock(mutex_);
    return data_.contains(format);
  }

 private:
  bool OpenHere() const { return opener_ && *opener_ == std::this_thread::get_id(); }

  mutable std::mutex mutex_;
  std::optional<std::thread::id> opener_;
  std::map<UINT, HANDLE> data_;
};

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return GlobalBlocks::Instance().Add(uFlags, dwBytes); }

LPVOID GlobalLock(HGLOBAL hMem) {
  const auto block = GlobalBlocks::Instance().Find(hMem);
  return block ? block->first : nullptr;
}

BOOL GlobalUnlock(HGLOBAL) { return FALSE; }  // no lock counts: a block never moves here

// Zero stands both for an unknown handle and for a block allocated with size 0.
SIZE_T GlobalSize(HGLOBAL hMem) {
  const auto block = GlobalBlocks::Instance().Find(hMem);
  return block ? block->second : 0;
}

// Null means success; a handle that is unknown or already freed comes back unchanged.
HGLOBAL GlobalFree(HGLOBAL hMem) { return GlobalBlocks::Instance().Remove(hMem) ? nullptr : hMem; }

BOOL OpenClipboard(HWND) { return Clipboard::Instance().Open() ? TRUE : FALSE; }
BOOL CloseClipboard() { return Clipboard::Instance().Close() ? TRUE : FALSE; }
BOOL EmptyClipboard() { return Clipboard::Instance().Empty() ? TRUE : FALSE; }
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) { return Clipboard::Instance().Set(uFormat, hMem); }
HANDLE GetClipboardData(UINT uFormat) { return Clipboard::Instance().Get(uFormat); }
BOOL IsClipboardFormatAvailable(UINT format) { return Clipboard::Instance().Has(format) ? TRUE : FALSE; }
