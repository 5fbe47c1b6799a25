// The basic Windows types as the system's code spells them.
//
// Widths follow 32-bit Windows where a record or a wire format depends on them (DWORD, LONG, UINT are
// 32 bits everywhere).  Message parameters are pointer-sized, as on 64-bit Windows, so a pointer travels
// in WPARAM or LPARAM.  Window handles are opaque pointers whose values fit in 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using CHAR = char;
using TCHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;

using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using INT_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct HWND__;
using HWND = HWND__*;
using HANDLE = void*;
// A loaded module library; its value is the library's handle from the dynamic loader.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HICON__;
using HICON = HICON__*;
// Cursors are icons, as on Windows; a headless cursor shows nothing.
using HCURSOR = HICON;
// A place in a list, as the class library's lists hand it out; null past the tail.
struct POSITION__;
using POSITION = POSITION__*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr std::size_t MAX_PATH = 260;

// A window handle as the 32-bit value a record stores, and back.
inline DWORD HandleToUlong(HWND hWnd) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(hWnd)); }
inline HWND UlongToHandle(DWORD value) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value)); }

constexpr WORD LOWORD(DWORD_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr DWORD MAKELONG(WORD low, WORD high) { return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct SIZE {
  LONG cx;
  LONG cy;
};

using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPSIZE = SIZE*;
