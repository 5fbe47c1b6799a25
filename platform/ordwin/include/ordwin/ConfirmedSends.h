// What a window sends on its user's Yes to a question ("确信吗?"): one confirmation is one question and one send.
//
// The window asks through Ask, which marks its question up while the question lives, and sends on the Yes only
// when Take accepts it.  Two things make a confirmation come again while its question is up: a key or command
// read before the question disabled the window (Enter pressed twice, the second posted as a command), and a
// script.  While the window's question is up, Ask gives no second question: the confirmation that came again
// asks nothing and sends nothing.  And a question is bound to what it showed: its Yes is refused when the window
// sent on another confirmation after the question was asked (one that asks no question, as a window's setting
// may have it), even once that send was answered and nothing is awaited any more.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <optional>
#include <utility>

namespace ordwin {

class ConfirmedSends {
 public:
  // A question of the window, up while it lives.
  class Question {
   public:
    Question(Question&& other) noexcept
        : m_sends(std::exchange(other.m_sends, nullptr)), m_nTakenBefore(other.m_nTakenBefore) {}
    Question& operator=(Question&&) = delete;
    ~Question() {
      if (m_sends) m_sends->m_bAsking = false;
    }

   private:
    friend class ConfirmedSends;
    Question(ConfirmedSends& sends, unsigned takenBefore) : m_sends(&sends), m_nTakenBefore(takenBefore) {
      sends.m_bAsking = true;
    }

    ConfirmedSends* m_sends;
    unsigned m_nTakenBefore;
  };

  ConfirmedSends() = default;
  ConfirmedSends(const ConfirmedSends&) = delete;
  ConfirmedSends& operator=(const ConfirmedSends&) = delete;

  // A question asked now; none while another question of the window is up.
  std::optional<Question> Ask() {
    if (m_bAsking) return std::nullopt;
    return Question(*this, m_nTaken);
  }
  bool IsAsking() const { return m_bAsking; }
  // The window sent on another confirmation after the question was asked.
  bool TakenSince(const Question& question) const { return m_nTaken != question.m_nTakenBefore; }
  // The Yes of the question: true, and counted, when the window sent on no other confirmation since it was
  // asked.
  bool Take(const Question& question) {
    if (TakenSince(question)) return false;
    ++m_nTaken;
    return true;
  }
  // A send on a confirmation that asks no question: counted, so a question up meanwhile sends nothing.
  void TakeUnasked() { ++m_nTaken; }

 private:
  unsigned m_nTaken = 0;
  bool m_bAsking = false;
};

}  // namespace ordwin
