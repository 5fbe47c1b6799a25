// The language groups of the module's texts, registered by the resource object; every user-visible text is
// looked up in its group with the Chinese text as the default.
#pragma once

namespace murmelo {

constexpr int kLngMenus = 3006;
constexpr int kLngWords = 3007;
constexpr int kLngToolBars = 3008;
constexpr int kLngDialogs = 3009;
constexpr int kLngPrompts = 3010;
constexpr int kLngHypertext = 3011;
constexpr int kLngLists = 3012;

}  // namespace murmelo
