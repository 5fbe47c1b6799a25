#include "host/VandDataResource.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/HostLog.h"
#include "win/gbk.h"
#include "win/path.h"
#include "win/textfield.h"

namespace zylhost {
namespace {

constexpr std::size_t kMarketLength = 2;
constexpr std::size_t kNumberLength = 6;

bool IsMarket(std::string_view market) {
  return market.size() == kMarketLength &&
         std::ranges::all_of(market, [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

bool IsNumber(std::string_view number) {
  return number.size() == kNumberLength &&
         std::ranges::all_of(number, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

IMPLEMENT_DYNAMIC(CZylVandDataResource, CZylResource)

CZylVandDataResource::CZylVandDataResource(HostLog* log) : m_log(log) {}

bool CZylVandDataResource::AddSecurity(std::string_view market, std::string_view number, std::string_view name) {
  if (!IsMarket(market) || !IsNumber(number) || name.empty() || name.size() >= sizeof(ZylSecurityRecord::szName))
    return false;
  m_names[Upper(market) + std::string(number)] = std::string(name);
  return true;
}

int CZylVandDataResource::LoadCodeTable(const std::filesystem::path& file) {
  std::optional<std::string> text = win::ReadWholeFile(file.string());
  if (!text) {
    Note("code table " + win::Utf8ToGbk(file.string()) + " can't be read");
    return 0;
  }
  int added = 0;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::string_view code = line.substr(0, blank);
    const std::string_view name = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
    if (code.size() == kMarketLength + kNumberLength &&
        AddSecurity(code.substr(0, kMarketLength), code.substr(kMarketLength), win::Utf8ToGbk(name)))
      ++added;
    else
      Note("code table line refused: " + win::Utf8ToGbk(line));
  }
  return added;
}

LONG CZylVandDataResource::ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length,
                                        char** out) {
  if (code == kVandDataSecurityName)
    return SecurityName(reinterpret_cast<LPCSTR>(wParam), reinterpret_cast<LPCSTR>(lParam), buffer, length);
  return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
}

LONG CZylVandDataResource::SecurityName(LPCSTR number, LPCSTR market, char* buffer, int length) {
  if (!number || !market || !buffer || length < static_cast<int>(sizeof(ZylSecurityRecord))) {
    Note("security name: bad arguments");
    return -1;
  }
  const std::string key = Upper(market) + number;
  auto found = m_names.find(key);
  if (!IsMarket(market) || !IsNumber(number) || found == m_names.end()) {
    Note("security name: unknown code " + key);
    return -1;
  }
  ZylSecurityRecord record{};
  win::CopyToField(record.szMarket, Upper(market));
  win::CopyToField(record.szCode, number);
  win::CopyToField(record.szName, found->second);
  std::memcpy(buffer, &record, sizeof record);
  return 0;
}

void CZylVandDataResource::Note(std::string_view text) const {
  if (m_log) m_log->Add(HostEvent::Kind::Request, kZylVandDataName, text);
}

}  // namespace zylhost
