// Peer ids from outside naming history tables.  The input's first two lines are two peer ids; a message is
// saved for each in a new store.  Each peer must read back its own message and never the other's, and
// must be listed among the peers with a history when its id is of the kind the list shows.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ado/AdoDatabase.h"
#include "db/KivDBManager.h"
#include "db/KivDBSchema.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/FuzzSupport.h"

namespace {

// The client home and a logged-in user whose data folder, where the store lives, exists.
void LogInOnce() {
  static const bool loggedIn = [] {
    std::filesystem::create_directories(zyltest::FuzzRoot() / "c/zylqor/zylconfig");
    zylfc::SetClientHome("C:\\ZylQor");
    return zylfc::SetUserFolders("route1", "001001000001");
  }();
  zyltest::FuzzRequire(loggedIn, "the user's folders are set");
}

// A line as the C interface sees it: up to its first NUL.
std::string TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string line(text.substr(0, end));
  line.resize(std::min(line.size(), line.find('\0')));
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

bool SaveMessage(CKivDBManager& store, const std::string& peer) {
  std::vector<MSG_RECORD> records(1);
  records[0].strText = ("to " + peer).c_str();
  return store.SaveHistory(peer.c_str(), records, -1) == 1;
}

std::vector<std::string> MessagesOf(CKivDBManager& store, const std::string& peer) {
  std::vector<MSG_RECORD> records;
  store.ReadHistoryPage(peer.c_str(), records, 0, true, 10);
  std::vector<std::string> texts;
  for (const MSG_RECORD& record : records) texts.emplace_back(record.strText.GetString());
  return texts;
}

bool IsListed(CKivDBManager& store, const std::string& peer) {
  CStringArray peers;
  store.GetHistoryUserList(peers);
  for (int i = 0; i < peers.GetSize(); ++i) {
    if (peers[i] == peer.c_str()) return true;
  }
  return false;
}

void CheckOwnHistory(CKivDBManager& store, const std::string& peer, const std::string& other) {
  const std::vector<std::string> expected =
      peer == other ? std::vector<std::string>{"to " + peer, "to " + peer} : std::vector<std::string>{"to " + peer};
  zyltest::FuzzRequire(MessagesOf(store, peer) == expected, "a peer reads its own messages and no other's");
  if (IsListedPeerId(peer.c_str())) zyltest::FuzzRequire(IsListed(store, peer), "a peer with messages is listed");
}

}  // namespace

ZYL_FUZZ_TARGET(history_store)(const std::uint8_t* data, std::size_t size) {
  std::string_view input = zyltest::FuzzText({data, size});
  const std::string first = TakeLine(input);
  const std::string second = TakeLine(input);

  LogInOnce();
  CKivDBManager store;
  const std::string messageFile = win::MapPathForCreate(store.DatabasePath("msg.mdb").GetString());
  std::filesystem::create_directories(std::filesystem::path(messageFile).parent_path());
  std::filesystem::remove(messageFile);
  store.CreateDatabases();
  const bool firstSaved = SaveMessage(store, first);
  const bool secondSaved = SaveMessage(store, second);
  if (firstSaved && secondSaved) {
    CheckOwnHistory(store, first, second);
    CheckOwnHistory(store, second, first);
  }
  return 0;
}
