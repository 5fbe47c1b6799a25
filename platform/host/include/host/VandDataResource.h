// The host's market-data module "ZylVandData", as far as modules ask it: the name of a security by code,
// from a code table.
//
// | code       | wParam                       | lParam                       | buffer                 | result     |
// |------------|------------------------------|------------------------------|------------------------|------------|
// | 0x10000053 | LPCSTR number, six digits    | LPCSTR market, "SH" or "SZ"  | ZylSecurityRecord, 136 | 0, or < 0  |
//
// Code 0x10000053 fills the record (zeroed first) for a known security; an unknown one, a bad argument or
// a buffer shorter than the record gives -1 and leaves the buffer as it was, the reason going to the log.
//
// Code table file: UTF-8 lines "<market><number> <name>" ("SH600000 名称"); blank lines and lines starting
// with '#' are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "zylfc/ZylResource.h"

namespace zylhost {

class HostLog;

inline constexpr char kZylVandDataName[] = "ZylVandData";
constexpr int kZylVandDataId = 100;
constexpr int kVandDataSecurityName = 0x10000053;

// The security record of code 0x10000053.
struct ZylSecurityRecord {
  char szMarket[3];       // "SH"
  char szCode[8];         // "600000"
  char szName[32];        // GBK, NUL-terminated
  char reserved[89];
  std::uint32_t dwExtension;  // an extension block for the caller to free; this module attaches none (0)
};
static_assert(sizeof(ZylSecurityRecord) == 136);
static_assert(offsetof(ZylSecurityRecord, szName) == 11);

class CZylVandDataResource : public CZylResource {
  DECLARE_DYNAMIC(CZylVandDataResource)

 public:
  explicit CZylVandDataResource(HostLog* log = nullptr);

  // Adds the securities of a code table; returns how many.  A line that isn't "<market><number> <name>"
  // with a two-letter market, six digits and a name that fits the record is skipped with its reason in
  // the log.
  int LoadCodeTable(const std::filesystem::path& file);
  // market: two letters, any case; number: six digits; name: GBK.  False when one doesn't fit.
  bool AddSecurity(std::string_view market, std::string_view number, std::string_view name);

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;

 private:
  LONG SecurityName(LPCSTR number, LPCSTR market, char* buffer, int length);
  void Note(std::string_view text) const;

  HostLog* m_log;
  std::map<std::string, std::string, std::less<>> m_names;  // "SH600000" -> name
};

}  // namespace zylhost
