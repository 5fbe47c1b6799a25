// The trading control "ZylTradCtrl" as the trading plug-in meets it in its tests: the path of its settings
// file (code -14), the rewrites it is told of (-15), the password's stored form (-16, a reversible transform
// of the stand-in's own) and the titles (-11) and windows (6) it is given.  Other codes answer as the base.
// Register it as kResourceName under kResourceId (zylhost::ZylHost::AddHostResource).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tradectrl/TradeCtrl.h"
#include "win/textfield.h"
#include "zylfc/ZylResource.h"

namespace zyltest {

class CTradeCtrlStandIn : public CZylResource {
 public:
  static constexpr int kResourceId = 90100;
  static constexpr char kResourceName[] = "ZylTradCtrl";
  // What the stored form of a password starts with; the rest is its bytes, each changed and in hex.
  static constexpr std::string_view kStoredPrefix = "enc:";

  // settingsPath: the Windows path code -14 answers ("" names no file).
  explicit CTradeCtrlStandIn(std::string settingsPath) : m_settingsPath(std::move(settingsPath)) {}

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    switch (code) {
      case tradectrl::kSettingsPath:
        zylfc::PutReplyText(buffer, length, m_settingsPath);
        return 1;
      case tradectrl::kSettingsRewritten:
        ++rewrites;
        return 1;
      case tradectrl::kPasswordForm:
        return ConvertPassword(wParam == 0, buffer, length);
      case tradectrl::kPluginTitle:
        titles.emplace_back(static_cast<int>(wParam), buffer ? buffer : "");
        return 1;
      case tradectrl::kUnregisterNotify:
        unregistered.push_back(wParam);
        return 1;
      default:
        return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
    }
  }

  static std::string StoredForm(std::string_view clear) {
    std::string stored(kStoredPrefix);
    for (const char c : clear) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c) ^ kMask);
      stored += hex;
    }
    return stored;
  }

  int rewrites = 0;
  std::vector<std::pair<int, std::string>> titles;  // view id and title of each -11
  std::vector<WPARAM> unregistered;

 private:
  static constexpr unsigned char kMask = 0x5A;

  // -1, with the buffer untouched, for a text that is no stored form or a result that doesn't fit.
  static LONG ConvertPassword(bool toStored, char* buffer, int length) {
    if (!buffer || length < 1) return -1;
    const std::string text = win::FieldText(buffer, static_cast<std::size_t>(length));
    std::string converted;
    if (toStored) {
      converted = StoredForm(text);
    } else {
      if (!text.starts_with(kStoredPrefix) || (text.size() - kStoredPrefix.size()) % 2 != 0) return -1;
      for (std::size_t i = kStoredPrefix.size(); i < text.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + i, "%2x", &value) != 1) return -1;
        converted += static_cast<char>(value ^ kMask);
      }
    }
    if (converted.size() >= static_cast<std::size_t>(length)) return -1;
    win::CopyToField(buffer, static_cast<std::size_t>(length), converted);
    return static_cast<LONG>(converted.size());
  }

  std::string m_settingsPath;
};

}  // namespace zyltest
