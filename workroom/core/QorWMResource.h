// The workroom module's resource object: the host creates it from the class the module registers as
// "ZylQorWM" (module/AtelionModule.cpp).  It loads the management frame as dock view 2402 and answers code 1,
// the workroom log-in other modules ask for.
//
// Owner thread: the host's user-interface thread, ResourceData included.
#pragma once

#include "zylfc/ZylResource.h"

class CQorWMResource : public CZylResource {
  DECLARE_DYNCREATE(CQorWMResource)

 public:
  // wParam the workroom id text, lParam the user id text: the module check value after a successful
  // log-in, -1 without the frame, with a null id or after a failed log-in (reported by the log-in).
  static constexpr int kCodeLogin = 1;

  int OnCreate() override;
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
};

// The module's own instance handle, under which its templates, menus and pictures are registered; set when the
// module is attached (core/ModuleAttachment.cpp).
extern HINSTANCE g_hAtelionInstance;
