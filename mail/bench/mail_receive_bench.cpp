// Receiving mail into a full mailbox beside an empty one: 5,000 mails stored one at a time as the receive loop
// stores them (MailDatabase::SaveReceivedMail: the look-up by server id, the header and the body), into a store
// that already holds 50,000 mails and into an empty one.  Each run starts from a copy of its store file; the
// time per mail is the figure to compare, and a full mailbox should cost no more than about half as much again.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/MailDatabase.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr int kReceived = 5000;
constexpr int kFullMailbox = 50000;
constexpr char kUserId[] = "001001000000";

MailRecord Mail(int serverId) {
  MailRecord mail;
  mail.strMsgId.Format("%d", serverId);
  mail.strOwner = mail.strAccount = "张三";
  mail.strSender = "001001000002";
  mail.strSubject.Format("第%d封邮件：本周行情回顾与下周展望", serverId);
  mail.strDate = "2026-12-15 09:30:00";
  mail.strTo = kUserId;
  mail.strCc = "001001000003,001001000004";
  mail.strStatus = "未读";
  mail.strContent = "<p>本周市场震荡上行，成交量温和放大。</p>";
  mail.strText = "本周市场震荡上行，成交量温和放大。";
  mail.nSize = 1000;
  return mail;
}

// The user's store in a private folder, and a copy of it as it was made: empty, or holding kFullMailbox mails.
class Mailboxes {
 public:
  Mailboxes() {
    win::SetFileSystemRoot(root_.Path().string());
    zylfc::SetClientHome("C:\\ZylQor");
    zylfc::SetUserFolders("route1", kUserId);
    std::filesystem::create_directories(
        win::MapPathForCreate(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)));
    store_.SetPassword(kUserId);
    store_.Open();
    std::filesystem::copy_file(StoreFile(), Template(0));
    std::vector<MailRecord> mails;
    for (int i = 0; i < kFullMailbox; ++i) mails.push_back(Mail(100000 + i));
    store_.SaveMails(mails.data(), kFullMailbox, true);
    store_.SaveContents(mails.data(), kFullMailbox, true);
    std::filesystem::copy_file(StoreFile(), Template(kFullMailbox));
  }

  // The store as it was made with that many mails.
  void Restore(int mails) const {
    std::filesystem::copy_file(Template(mails), StoreFile(), std::filesystem::copy_options::overwrite_existing);
  }

  MailDatabase store_;

 private:
  std::string StoreFile() const { return win::MapPath(store_.Path().GetString()); }
  std::filesystem::path Template(int mails) const { return root_.Path() / ("mailbox_" + std::to_string(mails)); }

  zyltest::TempFolder root_{"mail_receive_bench"};
};

Mailboxes& Stores() {
  static Mailboxes mailboxes;
  return mailboxes;
}

void BM_ReceiveMails(benchmark::State& state) {
  Mailboxes& mailboxes = Stores();
  const int stored = static_cast<int>(state.range(0));
  std::vector<MailRecord> received;
  for (int i = 0; i < kReceived; ++i) received.push_back(Mail(1000000 + i));
  for (auto _ : state) {
    state.PauseTiming();
    mailboxes.Restore(stored);
    std::vector<MailRecord> mails = received;
    state.ResumeTiming();
    for (MailRecord& mail : mails)
      if (!mailboxes.store_.SaveReceivedMail(mail)) state.SkipWithError("a mail was not stored");
  }
  state.SetItemsProcessed(state.iterations() * kReceived);
}

BENCHMARK(BM_ReceiveMails)->Arg(0)->Arg(kFullMailbox)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
