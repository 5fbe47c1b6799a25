// Packets from plug-ins, handed to a new processor as a worker hands them over: every command's payload is
// read and its service called.  No service has an address, so calls fail at once; no answer is wanted.
// Attachments are fetched from the address the packet names: no name is looked up (NoNameLookups.h), and
// fuzz.sh's network namespace ends every connection but to loopback.
#include <cstring>
#include <memory>

#include "MsgTransmitter.h"
#include "NoNameLookups.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(relay_packet)(const std::uint8_t* data, std::size_t size) {
  zyltest::FuzzRoot();  // files the commands upload or download are under it
  LookUpNoNames();
  RelaySettings settings;
  settings.soap.timeoutMs = settings.downloadTimeoutMs = settings.answerTimeoutMs = 1000;
  CMsgTransmitter transmitter(settings, [] {});
  auto packet = std::make_unique<BYTE[]>(size);
  if (size != 0) std::memcpy(packet.get(), data, size);
  transmitter.Receive(std::move(packet), static_cast<int>(size), nullptr);
  return 0;
}
