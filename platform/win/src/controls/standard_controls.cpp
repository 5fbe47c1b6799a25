#include "win/control.h"

#include "classic_control.h"
#include "item_views.h"

namespace win {

// Each family of standard controls registers its classes here.
void RegisterStandardControls() {
  views::RegisterItemViewClasses();
  classic::RegisterClassicControls();
}

}  // namespace win
