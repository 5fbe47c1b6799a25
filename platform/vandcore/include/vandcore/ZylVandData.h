// The market-data module "ZylVandData" as far as modules ask it: the name of a security by code, from a code
// table, and a recording stand-in for every other code (RecordingResource.h).
//
// | code       | wParam                       | lParam                       | buffer                 | result     |
// |------------|------------------------------|------------------------------|------------------------|------------|
// | 0x10000053 | LPCSTR number, six digits    | LPCSTR market, "SH" or "SZ"  | ZylSecurityRecord, 136 | 0, or < 0  |
// | any other  | recorded                     |                              |                        | the table's|
//
// Code 0x10000053 fills the record (zeroed first) for a known security; an unknown one, a bad argument or
// a buffer shorter than the record gives -1 and leaves the buffer as it was, the reason noted.
//
// Code table file: UTF-8 lines "<market><number> <name>" ("SH600000 名称"); blank lines and lines starting
// with '#' are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "vandcore/RecordingResource.h"

namespace vandcore {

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

class CZylVandData : public CZylRecordingResource {
  DECLARE_DYNCREATE(CZylVandData)

 public:
  CZylVandData();

  // Adds the securities of a code table; returns how many.  A line that isn't "<market><number> <name>"
  // with a two-letter market, six digits and a name that fits the record is skipped with its reason noted.
  int LoadCodeTable(const std::filesystem::path& file);
  // The same from the text (UTF-8).
  int LoadCodeText(std::string_view utf8);
  // market: two letters, any case; number: six digits; name: GBK.  False when one doesn't fit.
  bool AddSecurity(std::string_view market, std::string_view number, std::string_view name);

 protected:
  LONG AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;

 private:
  LONG SecurityName(LPCSTR number, LPCSTR market, char* buffer, int length);

  std::mutex m_mutex;  // the table is read on any thread that asks
  std::map<std::string, std::string, std::less<>> m_names;  // "SH600000" -> name
};

}  // namespace vandcore
