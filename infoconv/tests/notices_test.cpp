/*
 * Checks what announcements send over the network, keep as text files and put in the broadcast
 * store. PrepareHome writes settings that lead the view's broadcasts to a receiver on the loopback
 * network, and a map in memory stands for the server's files. A test then types a broker
 * announcement into the dialog or places a brand announcement on the server, and compares whole
 * datagrams with records built byte by byte. Two derived fixtures change the setup: one leaves out
 * the switch file, the other occupies the name of the shared memory first.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "UdpReceiver.h"
#include "core/SifterraModule.h"
#include "data/BroadcastStore.h"
#include "dialogs/ZylDlg_QSGGBB.h"
#include "view_test_support.h"
#include "win/filemapping.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZfcFile.h"
#include "zylfc/ZylToolBar.h"

namespace sifterra_test {
namespace {

namespace ui = win::ui;

constexpr char kCategory[] = "CAT001";
// The copies kept on this machine; the records name the same files relatively and in other letter
// case, as ..\NEWS\QSZMD.TXT.
constexpr char kBrokerFile[] = "C:\\ZylQor\\news\\qszmd.txt";
constexpr char kBrandFile[] = "C:\\ZylQor\\news\\ZylZMD.TXT";

// Lowest byte first: Le(108, 4) gives 6C 00 00 00. At most 8 bytes, since a shift by 64 or more is
// undefined.
std::string Le(std::int64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}
// Fills up with NULs but also cuts a longer text, and a text of exactly the width has no
// terminator: "Zylmar公告" takes all 10 bytes of the source field.
std::string Padded(std::string_view text, std::size_t width) {
  std::string field(text);
  field.resize(width, '\0');
  return field;
}

// The server's announcement file: a title header (mark, signature, kind 1, size 108) with count records of
// the text's length, the date and time in the last key, then the text.
std::string BrandFile(std::string_view text, int date, int time, int count = 1) {
  // The mark is 9 letters and four double-byte characters, 17 bytes, and its field holds 16, so
  // the last character is cut in half.
  const std::string mark = "ZylmarQOR标题文件";
  // The parts before the text add up to the 108 bytes that the header states as its own size: 16 +
  // 16 for the mark and the zeros, 16 for the signature, 16 for kind, size, length and count, 16
  // zeros, 8 for date and time, 20 zeros. Change one part and the text no longer begins at offset
  // 108.
  return mark.substr(0, 16) + std::string(16, '\0') + Le(510213, 4) + Le(690609283, 4) + Le(700123, 4) +
         Le(981116, 4) + Le(1, 4) + Le(108, 4) + Le(static_cast<int>(text.size()), 4) + Le(count, 4) +
         std::string(16, '\0') + Le(date, 4) + Le(time, 4) + std::string(8, '\0') + std::string(12, '\0') +
         std::string(text);
}

// The announcement record of kind 2 or 3, spelled out.
std::string NoticeRecord(int kind, int date, int time, std::string_view title, std::string_view path,
                         std::string_view source) {
  // A head of 32 bytes, then title, path and source at the widths 62, 20 and 10 that the head
  // itself names, 124 bytes in all.
  return Le(kind, 4) + Le(date, 4) + Le(time, 4) + Le(0, 8) + Le(62, 2) + Le(20, 2) + Le(10, 2) + Le(0, 4) +
         Le(12, 2) + Padded(title, 62) + Padded(path, 20) + Padded(source, 10);
}
std::string Datagram(const std::string& record) {
  // The size counts everything behind its first copy: the FF byte, the second copy and the record,
  // hence the 3. A record of 124 bytes gives 127, sent as 7F 00, in a datagram of 130 bytes.
  const std::string size = Le(static_cast<int>(record.size()) + 3, 2);
  return "\x01" + size + "\xff" + size + record;
}

// Serves files from a map keyed route\category\name, so a test has to build its key in the same
// form as Read does.
class ServerFiles : public zylfc::ServerFileStore {
 public:
  std::optional<zylfc::StampedFile> Read(const zylfc::ServerFileName& file) override {
    const auto found = files.find(file.route + "\\" + file.category + "\\" + file.name);
    if (found == files.end()) return std::nullopt;
    // One stamp for every file, later than the date inside most of the brand files here, so a test
    // can tell which of the two the view took.
    return zylfc::StampedFile{found->second, {20260316, 100000}};
  }
  bool Write(const zylfc::ServerFileName&, const zylfc::StampedFile&) override { return false; }
  std::map<std::string, std::string> files;
};

class NoticesTest : public SifterraViewTest {
 protected:
  void PrepareHome() override {
    // The store is a member of the fixture, and TearDown takes the pointer back before the member
    // is destroyed.
    zylfc::SetServerFileStore(&server_);
    // Without the files below the view has neither the switch nor an address to send to.
    if (!switchOn_) return;
    WriteHomeFile("C:\\ZylQor\\ZYLCONFIG\\IPXFLAG.REG", "");
    sifterra::QorHostSettings host{};
    // The view listens to the base plus the offset for its port, so the offset is taken off here
    // to arrive at the receiver's port.
    host.ipxSocketBase = receiver_.Port() - sifterra::kIpxSocketOffset;
    host.ipxNetworkCount = 1;
    win::CopyToField(host.ipxNetworks[0], "00000001");
    WriteHomeFile("C:\\ZylQor\\zylconfig\\zylQorset.set", {reinterpret_cast<const char*>(&host), sizeof host});
    // Maps the one network named in the host settings to the loopback broadcast address, so
    // nothing leaves the machine.
    WriteHomeFile("C:\\ZylQor\\zylconfig\\Sifterra.INI", "[播报网段]\r\n00000001=127.255.255.255\r\n");
  }
  void TearDown() override {
    // The view goes first, while the server files it may still read are installed.
    SifterraViewTest::TearDown();
    zylfc::SetServerFileStore(nullptr);
  }

  void SetBrandFile(const std::string& bytes) { server_.files[std::string(kRoute) + "\\" + kCategory + "\\ZylQor_ZMD.TTT"] = bytes; }
  int PublishBrand() {
    // Any index but -1 will do: with -1 PublishBrandNotices returns 0 and looks at no file.
    resource_->m_nBaseDataSortIndex = 0;
    return view_->PublishBrandNotices(kCategory);
  }
  std::vector<std::string> Received() const {
    // The first datagram gets the long wait and each later one the short wait; the first wait that
    // brings nothing ends the loop. The call also empties the socket, so the next call reports
    // only what was sent since.
    std::vector<std::string> datagrams;
    while (auto datagram = receiver_.Receive(datagrams.empty() ? 1000 : 100)) datagrams.push_back(*datagram);
    return datagrams;
  }
  static std::string FileText(const char* path) {
    int length = 0;
    std::unique_ptr<char[]> bytes(CZylDataChannelCtrl::read_ZfcFile(path, 0, &length));
    return bytes ? std::string(bytes.get(), static_cast<std::size_t>(length)) : "<none>";
  }
  bool AnnouncementButtonEnabled() const {
    CZylToolBar* bar = view_->GetZylToolBar(View::kToolBarName);
    // A missing toolbar counts as a button that is off.
    return bar && bar->IsButtonEnabled(View::kCmdAnnouncement) && bar->IsButtonVisible(View::kCmdAnnouncement);
  }

  // PrepareHome reads this during setup, so a derived fixture must set it in its constructor.
  bool switchOn_ = true;
  ServerFiles server_;
  // Bound when the fixture is built, so its port is known by the time PrepareHome writes it into
  // the settings.
  const nettest::UdpReceiver receiver_;
  win::UiDriver& driver_ = win::UiDriver::Instance();
};

TEST_F(NoticesTest, TheWorkersBroadcastsAndTheUserInterfacesNeverMeet) {
  // The worker's reports are sent to the user-interface thread, which may be waiting for the socket itself.
  constexpr int kEach = 40;
  const std::string fromWorker = NoticeRecord(3, 20260316, 1, "worker", "..\\NEWS\\ZylZMD.TXT", "Zylmar公告");
  const std::string fromView = NoticeRecord(2, 20260316, 2, "view", "..\\NEWS\\QSZMD.TXT", "券商公告");
  std::atomic<int> workerSent{0};
  std::thread worker([&] {
    // The counter is atomic because the main thread polls it while this thread adds to it.
    for (int i = 0; i < kEach; ++i)
      workerSent += view_->BroadcastRecord(fromWorker.data(), static_cast<int>(fromWorker.size()));
  });
  int viewSent = 0;
  for (int i = 0; i < kEach; ++i) viewSent += view_->BroadcastRecord(fromView.data(), static_cast<int>(fromView.size()));
  // Messages are pumped before the join: the worker's sends need this thread to answer them, and
  // joining at once would leave both waiting for each other.
  ASSERT_TRUE(zyltest::PumpUntil([&] { return workerSent == kEach; }));
  worker.join();
  EXPECT_EQ(viewSent, kEach);
  const std::vector<std::string> received = Received();
  // The order in which the two threads' datagrams mix is not fixed, so they are counted; each must
  // also arrive whole.
  EXPECT_EQ(std::count(received.begin(), received.end(), Datagram(fromWorker)), kEach);
  EXPECT_EQ(std::count(received.begin(), received.end(), Datagram(fromView)), kEach);
}

class NoticesWithoutSwitchTest : public NoticesTest {
 protected:
  NoticesWithoutSwitchTest() { switchOn_ = false; }
};

TEST_F(NoticesTest, TheBrokerNoticeIsSentWithItsFirst60BytesAndKeptWhole) {
  EXPECT_TRUE(AnnouncementButtonEnabled());
  // 59 letters, then a double-byte character that would cross the 60th byte.
  const std::string text = std::string(59, 'a') + "公告全文";
  driver_.Reset();
  // The answers are queued before the command, which opens the dialog and returns only after it
  // has closed.
  driver_.ExpectDialog(sifterra::kDialogAnnouncement,
                       {ui::Type(CZylDlg_QSGGBB::kTextEdit, text), ui::Press(IDOK)});
  Command(View::kCmdAnnouncement);
  EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  EXPECT_EQ(FileText(kBrokerFile), text);
  // Read after the sending, so the records agree only as long as the clock has not moved on in
  // between.
  const zylfc::FileStamp now = zylfc::CurrentFileStamp();
  const std::string record =
      NoticeRecord(2, now.date, now.time, std::string(59, 'a'), "..\\NEWS\\QSZMD.TXT", "券商公告");
  EXPECT_EQ(Received(), std::vector<std::string>{Datagram(record)});
  EXPECT_EQ(view_->BroadcastStore()->Header().count, 0) << "never stored";

  driver_.ExpectDialog(sifterra::kDialogAnnouncement, {ui::Press(IDCANCEL)});
  Command(View::kCmdAnnouncement);
  EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  EXPECT_EQ(Received(), std::vector<std::string>{}) << "cancelled";
}

TEST_F(NoticesTest, TheSameBrandNoticeIsSentOnce) {
  SetBrandFile(BrandFile("品牌公告", 20260315, 83000));
  EXPECT_EQ(PublishBrand(), 1);
  // The result is 1 again although nothing is sent; only the datagrams tell the two calls apart.
  EXPECT_EQ(PublishBrand(), 1);
  const std::string record =
      NoticeRecord(3, 20260315, 83000, "品牌公告", "..\\NEWS\\ZylZMD.TXT", "Zylmar公告");
  EXPECT_EQ(Received(), std::vector<std::string>{Datagram(record)});
  EXPECT_EQ(FileText(kBrandFile), "品牌公告");
  int date = 0, time = 0;
  // The kept copy carries the date and time from the announcement's header, not the server's stamp
  // of 2026-03-16.
  ASSERT_TRUE(CZylDataChannelCtrl::getinfo_ZfcFile(kBrandFile, nullptr, &date, &time));
  EXPECT_EQ(date, 20260315);
  EXPECT_EQ(time, 83000);
}

// An announcement file that cannot be written (a folder in its place): the broker announcement is still sent
// and the user is told; the brand announcement waits for the run that keeps its copy, and goes out once then.
TEST_F(NoticesTest, AnAnnouncementFileThatCannotBeWrittenIsNotTakenAsKept) {
  for (const char* path : {kBrokerFile, kBrandFile}) std::filesystem::create_directories(win::MapPathForCreate(path));
  driver_.Reset();
  driver_.ExpectDialog(sifterra::kDialogAnnouncement, {ui::Type(CZylDlg_QSGGBB::kTextEdit, "券商"), ui::Press(IDOK)});
  Command(View::kCmdAnnouncement);
  EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  const std::vector<zylfc::HostNotice> notices = zylfc::RecordedNotices();
  EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const zylfc::HostNotice& notice) {
    return notice.kind == zylfc::HostNotice::Kind::SystemMessage && notice.text == "保存公告文件失败!";
  }));
  EXPECT_EQ(Received().size(), 1u) << "the broker announcement";

  SetBrandFile(BrandFile("品牌公告", 20260315, 83000));
  EXPECT_EQ(PublishBrand(), 1);
  EXPECT_EQ(Received(), std::vector<std::string>{}) << "the brand announcement";
  // With the folder gone the copy can be written: the first of the two calls keeps and sends it,
  // the second finds it kept and sends nothing.
  std::filesystem::remove(win::MapPathForCreate(kBrandFile));
  EXPECT_EQ(PublishBrand(), 1);
  EXPECT_EQ(PublishBrand(), 1);
  EXPECT_EQ(Received().size(), 1u);
  EXPECT_EQ(FileText(kBrandFile), "品牌公告");
}

TEST_F(NoticesTest, ServerFilesThatAreNoAnnouncementAreIgnored) {
  const std::string good = BrandFile("品牌公告", 20260315, 83000);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string otherMark = good;
  otherMark[0] = 'X';
  // Each case breaks one condition: a count other than 1, 107 bytes where the header alone takes
  // 108, a wrong first byte in the mark, and a text one byte shorter than its stated length.
  const Case cases[] = {
      {"two records", BrandFile("品牌公告", 20260315, 83000, 2)},
      {"short", good.substr(0, 107)},
      {"another mark", otherMark},
      {"a record longer than the file", good.substr(0, good.size() - 1)},
  };
  for (const Case& c : cases) {
    SetBrandFile(c.bytes);
    // An ignored file still counts as a completed run, so the result stays 1.
    EXPECT_EQ(PublishBrand(), 1) << c.name;
    EXPECT_EQ(FileText(kBrandFile), "<none>") << c.name;
  }
  EXPECT_EQ(Received(), std::vector<std::string>{});
  resource_->m_nBaseDataSortIndex = -1;
  EXPECT_EQ(view_->PublishBrandNotices(kCategory), 0) << "no base-data category";
}

TEST_F(NoticesWithoutSwitchTest, TheBrandNoticeIsStoredAndTheButtonStaysOff) {
  EXPECT_FALSE(AnnouncementButtonEnabled());
  SetBrandFile(BrandFile("品牌公告", 20260316, 83000));
  EXPECT_EQ(PublishBrand(), 1);
  EXPECT_EQ(Received(), std::vector<std::string>{});
  const sifterra::BroadcastStore& store = *view_->BroadcastStore();
  ASSERT_EQ(store.Header().count, 1);
  // A head of 32 bytes, then the strings, whose lengths include their closing NULs: 11 for the
  // source, 19 for the path, 1 and 1 for two empty strings, 32 together. The length is passed
  // explicitly because the literal contains NULs.
  const std::string expected = Le(3, 4) + Le(20260316, 4) + Le(83000, 4) + Le(0, 4) + Le(0, 4) + Le(11, 2) +
                               Le(19, 2) + Le(1, 2) + Le(1, 2) + Le(0, 2) + Le(12, 2) +
                               std::string("Zylmar公告\0..\\NEWS\\ZylZMD.TXT\0\0\0", 32);
  EXPECT_EQ(std::string(store.Memory() + sifterra::kStoreDataOffset, expected.size()), expected);
}

class UnmappableStoreTest : public NoticesTest {
 protected:
  void PrepareHome() override {
    // The base goes first, then the name is taken before the view asks for it. The mode is set a
    // second time by fchmod because the umask may have removed bits from the one given to
    // shm_open.
    NoticesTest::PrepareHome();
    // Another user's object of the name, or one open to others, is refused.
    const int descriptor = ::shm_open(win::NamedMappingObject("QorSifterra").c_str(), O_RDWR | O_CREAT, 0644);
    ::fchmod(descriptor, 0644);
    ::close(descriptor);
  }
};

TEST_F(UnmappableStoreTest, AStoreThatCannotBeMappedIsShownAndTakesNoRecord) {
  const std::vector<zylfc::HostNotice> notices = zylfc::RecordedNotices();
  const bool shown = std::any_of(notices.begin(), notices.end(), [](const zylfc::HostNotice& notice) {
    return notice.kind == zylfc::HostNotice::Kind::SystemMessage && notice.text == "CreateFileMapping Failed...";
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(view_->BroadcastStore(), nullptr);
  const std::string record(176, '\0');
  // With no store the call must return 0 and not reach through the null pointer.
  EXPECT_EQ(view_->AddBroadcastRecord(record.c_str(), 0, "..\\x.htt", nullptr, 0), 0);
}

}  // namespace
}  // namespace sifterra_test
