// The attributes of layered windows; the drawing reads them (drawing/gdi_paint.cpp).
#include "win/gdi.h"
#include "win/window.h"
#include "windows/window_registry.h"

using win::detail::LayeredAttributes;
using win::detail::WindowRecord;
using win::detail::WindowRegistry;

namespace {

// A record needs both an owner and WS_EX_LAYERED; otherwise the two calls below return FALSE.
bool IsLocalLayered(const WindowRecord& record) { return record.owner && (record.exStyle & WS_EX_LAYERED); }

}  // namespace

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
  // Stays false unless the lambda runs and accepts the record, so the result also tells whether
  // anything was stored.
  bool set = false;
  WindowRegistry::Instance().Modify(hwnd, [&](WindowRecord& record) {
    set = IsLocalLayered(record);
    if (set) record.layered = LayeredAttributes{crKey, bAlpha, dwFlags};
  });
  return set;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags) {
  // Copied out inside Inspect, so the caller's pointers are written only after the registry call
  // has ended.
  std::optional<LayeredAttributes> attributes;
  WindowRegistry::Instance().Inspect(hwnd, [&](const WindowRecord& record) {
    if (IsLocalLayered(record)) attributes = record.layered;
  });
  if (!attributes) return FALSE;
  // Any of the three pointers may be null when the caller does not want that value.
  if (pcrKey) *pcrKey = attributes->key;
  if (pbAlpha) *pbAlpha = attributes->alpha;
  if (pdwFlags) *pdwFlags = attributes->flags;
  return TRUE;
}
