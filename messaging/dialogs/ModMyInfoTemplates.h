// The templates of the personal settings dialog and its pages, registered once under the module's instance.
#pragma once

namespace murmelo {
void RegisterModMyInfoTemplatesOnce();
}  // namespace murmelo
