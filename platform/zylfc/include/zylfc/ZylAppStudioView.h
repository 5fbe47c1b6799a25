// The application settings of the workbench, as modules read them.  The host sets them
// (zylfc/HostRegistrations.h SetApplicationInt / SetApplicationString).
#pragma once

#include "win/types.h"

// Setting 34: non-zero hides the messaging status window.
constexpr int kApplicationIntHideStatusWindow = 34;
// String 0: the application id the messaging login sends.
constexpr int kApplicationStringAppId = 0;

class CZylAppStudioView {
 public:
  // The integer setting of slot; 0 when the host set none.
  static int GetApplicationInt(int slot);
  // Copies the string setting of slot into buffer (size bytes with the NUL, cut at a character boundary);
  // "" when the host set none.  Returns the length copied; 0 for a null buffer or a size below 1.
  static int GetApplicationString(int slot, LPSTR buffer, int size);
};
