// The marquee send dialog's relay answers as they arrive: the dialog runs (without its modal loop) over a
// marquee, and the input is a sequence of arrivals, each a 16-bit little-endian length and that many bytes
// handed to the dialog as one WM_COPYDATA, after which one dot period of platform time passes.  Whatever
// arrives, every packet the dialog sends is the marquee's 512 packet, and no more go out than answers came
// in, plus the first.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ModuleResources.h"
#include "core/ZylQorBrevResource.h"
#include "senddlg/SendDtDlg.h"
#include "ticklon/TransmitPacket.h"
#include "win/clock.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/FuzzSupport.h"
#include "zyltest/RelayStandIn.h"

namespace {

constexpr char kMarquee[] = "<NewDataSet><OutLineInfo><Content>fuzz</Content></OutLineInfo></NewDataSet>";

struct World {
  World() : clock(win::UseManualClock()) { resource.m_strServiceUrl = "http://127.0.0.1/OutLineInfo.asmx"; }
  win::ManualClock& clock;
  CRelayStandIn relay;
  CZylQorBrevResource resource;
};

bool IsTheMarqueePacket(const std::vector<BYTE>& packet) {
  const std::string body(kMarquee);
  if (packet.size() != body.size() + 1 + kTransmitHeaderSize) return false;
  const TransmitPacketHeader header = ReadTransmitHeader(packet);
  return header.nCommand == CSendDtDlg::kCommand && header.bUrgent == CSendDtDlg::kUrgent &&
         std::equal(body.begin(), body.end(), packet.begin() + kTransmitHeaderSize) && packet.back() == 0;
}

}  // namespace

ZYL_FUZZ_TARGET(marquee_send_answer)(const std::uint8_t* data, std::size_t size) {
  static World world;
  win::UiDriver::Instance().Reset();
  zylfc::ClearNotices();
  world.relay.packets.clear();

  const tickerra::ModuleResourceScope resources;
  CSendDtDlg dialog;
  dialog.m_strBody = kMarquee;
  zyltest::FuzzRequire(dialog.Create(CSendDtDlg::kTemplateId), "the dialog is made");

  const auto arrive = [&](zyltest::FuzzBytes answer) {
    world.relay.Deliver(dialog.GetSafeHwnd(), answer);
    win::PumpMessages();
    world.clock.Advance(CSendDtDlg::kDotsMs);
    win::PumpMessages();
  };
  const std::size_t arrivals = zyltest::ForEachFuzzArrival(zyltest::FuzzBytes(data, size), arrive);
  zyltest::FuzzRequire(world.relay.packets.size() <= arrivals + 1, "one packet out per answer taken");
  zyltest::FuzzRequire(std::all_of(world.relay.packets.begin(), world.relay.packets.end(), IsTheMarqueePacket),
                       "every packet out is the marquee's 512 packet");
  dialog.DestroyWindow();
  return 0;
}
