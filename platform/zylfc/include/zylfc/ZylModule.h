// The binding between the host and a module library (lib<Name>.so).
//
// The host loads a module with the dynamic loader and looks its entry functions up by name:
//
//   1. GetResourceName_DLL copies the module's registered name into a zeroed buffer of
//      ZYL_MODULE_NAME_BUFFER_SIZE bytes and returns ZYL_MODULE_CHECK_VALUE;
//   2. InitilizeResource_DLL registers the module's resource class
//      (CZylDataChannelCtrl::RegistZylExtResource), may hand back an icon and returns the check value;
//   3. InitilizeStartPage_DLL (start-page modules, optional) brands the workbench: icon, bitmap, product text
//      into a zeroed buffer of ZYL_PRODUCT_TEXT_BUFFER_SIZE bytes, the start view's and studio view's run-time
//      classes; it may register a resource class too; returns the check value;
//   4. StartPageLoadResource_DLL (optional) registers further resources after the start page;
//   5. ReleaseResource_DLL frees what the entry functions loaded, after the module's resource objects are
//      destroyed and before the library is unloaded.
//
// A module needs GetResourceName_DLL and at least one of InitilizeResource_DLL and InitilizeStartPage_DLL.
//
// A class-library extension module exports no entry functions.  It exports instead the data symbol
// ZylExtensionResourceClass, a pointer to its resource class's run-time class record; the host registers
// that class under the module's library name (libMurmelo.so is registered as "Murmelo") with an id of its
// own choosing and creates the object.  ZYL_EXTENSION_RESOURCE_CLASS(CMyResource) defines the export.
//
// Every module includes this header, so a definition with another shape does not compile.
#pragma once

#include "win/runtime_class.h"
#include "win/types.h"

// The fixed value every entry function returns; the host refuses a module that answers anything else.
constexpr int ZYL_MODULE_CHECK_VALUE = 0x5A51D170;

constexpr int ZYL_MODULE_NAME_BUFFER_SIZE = 64;
constexpr int ZYL_PRODUCT_TEXT_BUFFER_SIZE = 256;

#define ZYL_MODULE_EXPORT __attribute__((visibility("default")))

extern "C" {

// reserved: 0.  flag: the module may set it; the host reads nothing from it.
ZYL_MODULE_EXPORT int GetResourceName_DLL(char* name, int reserved, int* flag);
ZYL_MODULE_EXPORT int InitilizeResource_DLL(HINSTANCE module, HICON* icon);
// bitmap: where the module may store the workbench bitmap (an HBITMAP); reserved: null.
ZYL_MODULE_EXPORT int InitilizeStartPage_DLL(HINSTANCE module, HICON* icon, void* bitmap, char* productText,
                                             CRuntimeClass** startView, CRuntimeClass** studioView, void* reserved);
ZYL_MODULE_EXPORT void StartPageLoadResource_DLL();
ZYL_MODULE_EXPORT int ReleaseResource_DLL();

ZYL_MODULE_EXPORT extern CRuntimeClass* ZylExtensionResourceClass;

// Optional, for the headless runner: the module writes pictures of what it shows (PNG files) into a Linux
// folder and answers how many it wrote.
ZYL_MODULE_EXPORT int ZylWriteSessionPictures(const char* linuxFolder);
// Optional, for the headless runner: the module seeds the generators whose draws a session script must know
// beforehand (the verification code a login window shows), as a test seeds them.
ZYL_MODULE_EXPORT void ZylSeedSessionRandom(unsigned seed);
}

using GetResourceNameFunction = decltype(&GetResourceName_DLL);
using InitilizeResourceFunction = decltype(&InitilizeResource_DLL);
using InitilizeStartPageFunction = decltype(&InitilizeStartPage_DLL);
using StartPageLoadResourceFunction = decltype(&StartPageLoadResource_DLL);
using ReleaseResourceFunction = decltype(&ReleaseResource_DLL);
using WriteSessionPicturesFunction = decltype(&ZylWriteSessionPictures);
using SeedSessionRandomFunction = decltype(&ZylSeedSessionRandom);

// The definition takes the C linkage and visibility of the declaration above.
#define ZYL_EXTENSION_RESOURCE_CLASS(class_name) CRuntimeClass* ZylExtensionResourceClass = RUNTIME_CLASS(class_name)
