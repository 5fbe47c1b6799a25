// A file a peer starts sending, handed by the network thread that hears of it to the user-interface thread,
// which owns the receive list: the row to list, and the answer whether to take the file.
//
// The network thread posts the offer to the panel and waits for the answer.  A disconnect made on the
// user-interface thread waits in turn for the network thread's slot to return, so the wait also ends once
// the session is no longer connected: the offer is then refused, since nothing will be received, and is not
// listed when the user-interface thread comes to it later.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "conversation/FileDataList.h"
#include "win/types.h"

namespace murmelo {

class ReceiveOffer {
 public:
  // OnReceiveFile's answers.
  static constexpr int kRefused = 0;
  static constexpr int kTaken = 1;

  explicit ReceiveOffer(const FILE_LIST_ITEM& row) : m_row(row) {}

  // User-interface thread: lists the row with `list`, whose result is the answer, and wakes the waiting
  // thread; nothing when that thread stopped waiting.
  void Answer(const std::function<int(const FILE_LIST_ITEM&)>& list);

  // Network thread: posts the offer to the window as message (lParam a new std::shared_ptr<ReceiveOffer>, which
  // the window's handler deletes) and waits for the answer while connected() holds.  kRefused when the
  // window is gone or connected() stopped holding first.
  static int Ask(const std::shared_ptr<ReceiveOffer>& offer, HWND window, UINT message,
                 const std::function<bool()>& connected);

 private:
  const FILE_LIST_ITEM m_row;
  std::mutex m_lock;
  std::condition_variable m_answered;
  std::optional<int> m_answer;
  bool m_abandoned = false;
};

}  // namespace murmelo
