// A page control for the tests that writes down its navigation hooks, one line each: "navigate <url>" (with
// " post <data>" for a post) and "complete <url>".  A test's view adds the hooks it watches besides.
#pragma once

#include <string>
#include <vector>

#include "ticklon/TicklonHtmlViewCtrl.h"

namespace ticklon_test {

class HookRecordingView : public CTicklonHtmlViewCtrl {
 public:
  std::vector<std::string> calls;
  BOOL cancelNavigation = FALSE;  // what OnBeforeNavigate2 answers

  BOOL OnBeforeNavigate2(LPCSTR url, LPCSTR postData) override {
    calls.push_back(std::string("navigate ") + url + (postData != nullptr ? std::string(" post ") + postData : ""));
    return cancelNavigation;
  }
  void OnDocumentComplete(LPCSTR url) override { calls.push_back(std::string("complete ") + url); }
};

}  // namespace ticklon_test
