// Bitmaps and icons from BMP files and from numbered resources, and drawing icons.
//
// Resources: no resource files of the original modules exist, so a module registers its numbered bitmaps
// and icons as pictures (usually generated in code, see PlaceholderPicture) under its instance handle,
// before anything loads them.  A load looks for the number under the given module, then under no module
// (a picture registered with a null module serves every module that has none of its own under that number).
// An unregistered number fails (null), as a missing resource does: nothing draws in its place, so a
// forgotten registration shows in tests instead of hiding behind a stand-in.
//
// BMP files: uncompressed 1, 4, 8, 16, 24 and 32 bits a pixel (16 and 32 also with bit-field masks),
// bottom-up or top-down, with the core, info and later headers.  Every size is checked against the real
// length of the file before a pixel is read; anything else (run-length compression, a palette index past
// the palette, a truncated or malformed file) fails with a reason.
//
// Icons are pictures with a transparency mask.  DrawIcon draws at the default icon size (32 x 32, stretched
// if the icon has another); DrawIconEx at the icon's own size unless told otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "win/gdi.h"

inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline LPCSTR MAKEINTRESOURCE(WORD id) { return MAKEINTRESOURCEA(id); }
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_COPYDELETEORG = 0x0008;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;

constexpr UINT DI_MASK = 0x1;
constexpr UINT DI_IMAGE = 0x2;
constexpr UINT DI_NORMAL = 0x3;
constexpr UINT DI_DEFAULTSIZE = 0x8;

// An icon from bitmaps: hbmColor with hbmMask, whose white pixels are transparent (null: opaque everywhere).
struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

// name is a resource number (MAKEINTRESOURCE); names given as text are not resources here and fail.
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
// IMAGE_BITMAP or IMAGE_ICON, from a resource number or, with LR_LOADFROMFILE, from a BMP, PNG or JPEG file
// named by a Windows path (win::ReadPictureFile; an icon from a file is the opaque picture, save for a PNG's
// transparent pixels).  cx, cy of 0 keep the picture's size (with
// LR_DEFAULTSIZE an icon gets the default icon size); others stretch it.  Returns an HBITMAP or HICON.
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
// A copy of a bitmap or icon, stretched when cx, cy are not 0; LR_COPYDELETEORG deletes the original.
HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags);

HICON CreateIconIndirect(const ICONINFO* piconinfo);
HICON CopyIcon(HICON hIcon);
BOOL DestroyIcon(HICON hIcon);
BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);
// cx, cy of 0: the icon's size (DI_DEFAULTSIZE: 32 x 32).  DI_IMAGE alone draws the picture without its
// mask.  istepIfAniCur and hbrFlickerFreeDraw are accepted and ignored.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);

// The module whose resources the class library loads (CBitmap::LoadBitmap, CImageList::Create); module code
// sets it around its work.  One for the process; null at first.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

inline HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) { return LoadBitmapA(instance, name); }
inline HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return LoadIconA(instance, name); }
// A module's numbered string (else the null module's) into buffer, cut to max - 1 bytes with its NUL; its
// length.  0, and an empty buffer, when there is no such string.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int max);
inline int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int max) {
  return LoadStringA(instance, id, buffer, max);
}
inline HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT load) {
  return LoadImageA(instance, name, type, cx, cy, load);
}

namespace win {

// Decodes a BMP file's bytes.  nullopt with the reason in *error (when given) for anything unsupported or
// malformed.
std::optional<Picture> DecodeBmp(std::span<const std::uint8_t> file, std::string* error = nullptr);
// Reads and decodes the BMP file at a Windows path.
std::optional<Picture> ReadBmpFile(std::string_view windowsPath, std::string* error = nullptr);

// Registers (or replaces) a module's numbered bitmap or icon.  An icon's mask is kept; a bitmap's dropped.
void RegisterBitmapResource(HINSTANCE module, UINT id, Picture picture);
void RegisterIconResource(HINSTANCE module, UINT id, Picture picture);
// Registers (or replaces) a module's numbered string (GBK), which LoadStringA reads.
void RegisterStringResource(HINSTANCE module, UINT id, std::string text);
// Forgets every numbered resource a module registered, of every kind (bitmaps, icons, menus, dialog templates,
// strings), for its unloading.
void UnregisterResources(HINSTANCE module);

// A generated stand-in picture for resource number id: a field in a colour made from the number inside a
// one-pixel dark grey frame; the same number always gives the same picture.
Picture PlaceholderPicture(UINT id, int width, int height);

// A new icon holding a picture (with its mask, if any), and a copy of an icon's picture.
HICON CreateIconFromPicture(const Picture& picture);
std::optional<Picture> PictureOfIcon(HICON icon);

}  // namespace win
