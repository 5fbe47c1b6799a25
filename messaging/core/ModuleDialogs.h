// The dialog templates of the module's dialogs, registered under the module's instance.
#pragma once

#include "core/ModuleAttachment.h"
#include "win/dialog.h"

namespace murmelo {

// Registers Dialog's template (numbered Dialog::kTemplateId), built by makeTemplate, the first time it is called
// for a Dialog.
template <class Dialog>
void RegisterTemplateOnce(win::DialogTemplate (*makeTemplate)()) {
  static const bool registered = [makeTemplate] {
    win::RegisterDialogTemplate(ModuleInstance(), Dialog::kTemplateId, makeTemplate());
    return true;
  }();
  (void)registered;
}

}  // namespace murmelo
