// Inside ordwin: what several trading forms show alike, and the date their orders carry.
#pragma once

#include "win/types.h"
#include "win/clock.h"

namespace ordwin {

constexpr char kAccountLabel[] = "股东账号:";
constexpr char kNoAccountText[] = "没有可用的股东账号";
// An order confirmed while the form's order before is neither answered nor given up.
constexpr char kOrderPendingText[] = "上一笔委托尚未应答,请稍候...";

// Today's local date as YYYYMMDD.
inline int TodayDate() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

}  // namespace ordwin
