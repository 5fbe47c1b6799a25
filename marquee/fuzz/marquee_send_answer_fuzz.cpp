// The marquee send dialog's relay answers as they arrive: the dialog runs (without its modal loop) over a
// marquee, and the input is a sequence of arrivals, each a 16-bit little-endian length and that many bytes
// handed to the dialog as one WM_COPYDATA, after which one dot period of platform time passes.  Whatever
// arrives, every packet the dialog sends is the marquee's 512 packet, and no more go out than answers came
// in, plus the first.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ModuleResources.h"
#include "core/ZylQorBrevResource.h"
#include "senddlg/SendDtDlg.h"
#include "ticklon/TransmitPacket.h"
#include "win/clock.h"
#include "win/uidriver.h"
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

void Pump() {
  MSG message{};
  while (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessage(&message);
  }
}

void Deliver(CWnd& dialog, HWND relay, std::span<const std::uint8_t> bytes) {
  COPYDATASTRUCT data{0, static_cast<DWORD>(bytes.size()), const_cast<std::uint8_t*>(bytes.data())};
  dialog.SendMessage(WM_COPYDATA, reinterpret_cast<WPARAM>(relay), reinterpret_cast<LPARAM>(&data));
}

bool IsTheMarqueePacket(const std::vector<BYTE>& packet) {
  const std::string body(kMarquee);
  if (packet.size() != body.size() + 1 + kTransmitHeaderSize) return false;
  const TransmitPacketHeader header = ReadTransmitHeader(packet);
  return header.nCommand == CSendDtDlg::kCommand && header.bUrgent == CSendDtDlg::kUrgent &&
         std::equal(body.begin(), body.end(), packet.begin() + kTransmitHeaderSize) && packet.back() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  win::UiDriver::Instance().Reset();
  zylfc::ClearNotices();
  world.relay.packets.clear();

  const tickerra::ModuleResourceScope resources;
  CSendDtDlg dialog;
  dialog.m_strBody = kMarquee;
  zyltest::FuzzRequire(dialog.Create(CSendDtDlg::kTemplateId), "the dialog is made");

  std::span<const std::uint8_t> rest(data, size);
  std::size_t arrivals = 0;
  while (rest.size() >= 2) {
    const std::size_t length = std::min<std::size_t>(rest[0] | rest[1] << 8, rest.size() - 2);
    Deliver(dialog, world.relay.GetSafeHwnd(), rest.subspan(2, length));
    rest = rest.subspan(2 + length);
    ++arrivals;
    Pump();
    world.clock.Advance(CSendDtDlg::kDotsMs);
    Pump();
  }
  zyltest::FuzzRequire(world.relay.packets.size() <= arrivals + 1, "one packet out per answer taken");
  zyltest::FuzzRequire(std::all_of(world.relay.packets.begin(), world.relay.packets.end(), IsTheMarqueePacket),
                       "every packet out is the marquee's 512 packet");
  dialog.DestroyWindow();
  return 0;
}
