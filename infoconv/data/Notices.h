// The announcements sent to the branch office's workstations: the broker's own, typed in the view, and the
// brand's, published on the server as a title file ("ZylQor_ZMD.TTT") holding one record, the text.
//
// Announcement record (124 bytes, a broadcast record of kind 2 or 3, sent and never stored):
//
//   offset  width  field
//   0       20     kind, date, time, 0, 0 (int32 each)
//   20      12     six int16: 62, 20, 10, 0, 0, 12
//   32      62     the text's first 60 bytes (never ending inside a character), zero-filled
//   94      20     "..\NEWS\QSZMD.TXT" (broker) or "..\NEWS\ZylZMD.TXT" (brand), zero-filled
//   114     10     "券商公告" (broker) or "Zylmar公告" (brand, filling the field without a NUL)
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sifterra {

constexpr int kNoticeRecordSize = 124;
constexpr int kNoticeTitleBytes = 60;
constexpr char kBrokerNoticePath[] = "..\\NEWS\\QSZMD.TXT";
constexpr char kBrandNoticePath[] = "..\\NEWS\\ZylZMD.TXT";
constexpr char kBrokerNoticeSource[] = "券商公告";
constexpr char kBrandNoticeSource[] = "Zylmar公告";

// The record of an announcement of kind 2 (broker) or 3 (brand).
std::vector<char> BuildNoticeRecord(int kind, int date, int time, std::string_view text);

// The brand announcement of the server's file.
struct BrandNotice {
  int date;
  int time;
  std::string_view text;  // inside the file's bytes
};
// The announcement of a title file with exactly one record: the mark, header size 108, record count 1, and a
// record size that fits the file; the date and time are the first two words of the last key.  nullopt for
// anything else.
std::optional<BrandNotice> ParseBrandNotice(std::string_view file);

}  // namespace sifterra
