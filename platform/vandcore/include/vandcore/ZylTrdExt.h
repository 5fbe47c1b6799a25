// The recording stand-in of the trade-extension module "ZylTrdExt", through which the workroom registers a
// channel code for an accepted applicant with the order-processing machine.
//
// Commands (ResourceData codes), every call recorded:
//   1  connect to the machine at an address: wParam 900, lParam the address text; answers 1 (connected)
//   4  connect to the default machine, all arguments zero; answers 1
//   2  hand over a request: wParam the address of its kRequestSize bytes, recorded with the call; answers 1
//   3  poll the answer: wParam the address of a kAnswerSize-byte buffer, whose status byte (kStatusOffset) gets
//      '1' (done) or '0' (failed), or stays 0 while pending; answers 1
// The answer table overrides any of them.  For command 3 the table answer's text is the status script
// "<polls> <status>": the status byte stays pending for that many polls after each request, then holds
// <status> ("1" or "0"), or stays pending for ever when <status> is "never"; without a script the first poll
// answers '1'.
//
// Threads: the host's user-interface thread.
#pragma once

#include <cstddef>
#include <string>

#include "vandcore/RecordingResource.h"

namespace vandcore {

inline constexpr char kZylTrdExtName[] = "ZylTrdExt";

class CZylTrdExt : public CZylRecordingResource {
  DECLARE_DYNCREATE(CZylTrdExt)

 public:
  static constexpr int kConnectToAddress = 1;
  static constexpr int kSendRequest = 2;
  static constexpr int kPollAnswer = 3;
  static constexpr int kConnectDefault = 4;
  static constexpr std::size_t kRequestSize = 200;
  static constexpr std::size_t kAnswerSize = 472;
  static constexpr std::size_t kStatusOffset = 470;

  CZylTrdExt();

  // The address the last command 1 named (GBK).
  const std::string& GetConnectedAddress() const { return m_address; }

 protected:
  LONG AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
  LONG AnswerFromTable(const ScriptedAnswer& answer, int code, WPARAM wParam, LPARAM lParam, char* buffer,
                       int length) override;
  std::vector<std::uint8_t> RecordOfCall(int code, WPARAM wParam, LPARAM lParam, const char* buffer) override;

 private:
  // Puts the status byte of the poll into the answer buffer at wParam, as the script says.
  void AnswerPoll(WPARAM wParam, const std::string& script);

  std::string m_address;
  int m_pollsSinceRequest = 0;
};

}  // namespace vandcore
