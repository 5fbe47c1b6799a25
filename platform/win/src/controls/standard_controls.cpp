#include "win/control.h"

namespace win {

// Each family of standard controls registers its classes here.
void RegisterStandardControls() {}

}  // namespace win
