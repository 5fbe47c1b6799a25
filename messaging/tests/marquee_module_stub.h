// The marquee module "Tickerra" as the messaging module asks it: it keeps every call of its four codes with
// their values and answers 1 (the messaging module ignores what the marquee module answers).  Other codes get
// the base's answer.
//
// The texts a call points to are copied when the call comes, since the caller's objects may be gone by the
// time a test looks:
// - 0x30003044: wParam the CString* of a group id (or 0), lParam 1;
// - 0x30003045: wParam the publish result (-1, -2, -3, or -(context + 1)), lParam 0;
// - 0x30003047: wParam the CString* of a pushed marquee message, lParam the CString* of its receipt time;
// - 0x30003051: all values 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zylfc/ZylResource.h"

inline constexpr char kMarqueeModuleName[] = "Tickerra";
constexpr int kMarqueeModuleId = 7302;

class CMarqueeModuleStub : public CZylResource {
 public:
  static constexpr int kShowGroups = 0x30003044;
  static constexpr int kPublishResult = 0x30003045;
  static constexpr int kPushedMessage = 0x30003047;
  static constexpr int kStartOfflineFetch = 0x30003051;

  struct Call {
    int code;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;  // 0x30003044: the group id; 0x30003047: the message
    std::string time;  // 0x30003047: the receipt time
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    switch (code) {
      case kShowGroups: calls.push_back({code, wParam, lParam, TextAt(wParam), {}}); return 1;
      case kPushedMessage: calls.push_back({code, wParam, lParam, TextAt(wParam), TextAt(lParam)}); return 1;
      case kPublishResult:
      case kStartOfflineFetch: calls.push_back({code, wParam, lParam, {}, {}}); return 1;
      default: return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
    }
  }

 private:
  static std::string TextAt(std::uintptr_t address) {
    const auto* text = reinterpret_cast<const CString*>(address);
    return text ? std::string(text->GetString(), static_cast<std::size_t>(text->GetLength())) : std::string();
  }
};
