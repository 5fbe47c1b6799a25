// The mail module "Postwick" as the messaging module asks it: it keeps every call of its three codes with
// their values and answers 1, as the mail module does whatever happens.  Other codes get the base's answer.
#pragma once

#include <vector>

#include "zylfc/ZylResource.h"

inline constexpr char kMailModuleName[] = "Postwick";
constexpr int kMailModuleId = 7301;

class CMailModuleStub : public CZylResource {
 public:
  static constexpr int kShowNewMail = 0x30002030;
  static constexpr int kOpenMailView = 0x30002031;
  static constexpr int kCompose = 0x30002039;

  struct Call {
    int code;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    if (code != kShowNewMail && code != kOpenMailView && code != kCompose)
      return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
    calls.push_back({code, wParam, lParam});
    return 1;
  }
};
