/*
 * Converts between decimal-packed integers and SYSTEMTIME by splitting off and rejoining two-digit
 * groups, passing the values on as they are.
 */
#include "dialogs/PickerTimes.h"

namespace sifterra {

namespace {
constexpr WORD kZeroYear = 1899, kZeroMonth = 12, kZeroDay = 30;
}  // namespace

SYSTEMTIME PickerTimeOf(int packedTime) {
  SYSTEMTIME time{};
  time.wYear = kZeroYear;
  time.wMonth = kZeroMonth;
  time.wDay = kZeroDay;
  time.wHour = static_cast<WORD>(packedTime / 10000);
  // 93005 gives hour 9, minute 930 % 100 = 30 and second 5.
  time.wMinute = static_cast<WORD>(packedTime / 100 % 100);
  time.wSecond = static_cast<WORD>(packedTime % 100);
  return time;
}

SYSTEMTIME PickerDateOf(int packedDate) {
  SYSTEMTIME date{};
  date.wYear = static_cast<WORD>(packedDate / 10000);
  date.wMonth = static_cast<WORD>(packedDate / 100 % 100);
  date.wDay = static_cast<WORD>(packedDate % 100);
  return date;
}

// The date fields are ignored, so the zero date set by PickerTimeOf drops out.
int PackedTimeOf(const SYSTEMTIME& time) { return time.wHour * 10000 + time.wMinute * 100 + time.wSecond; }

int PackedDateOf(const SYSTEMTIME& date) { return date.wYear * 10000 + date.wMonth * 100 + date.wDay; }

}  // namespace sifterra
