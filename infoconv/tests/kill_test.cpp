// The files written in place, killed at random writes over a fixed seed: after every kill the file
// reads, and every record whose filing was confirmed before is in it, unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/BroadcastStore.h"
#include "data/TitleFile.h"
#include "kill_at_system_call.h"
#include "sifterra_test_support.h"
#include "win/textfield.h"

namespace sifterra_test {
namespace {

namespace field = sifterra::info_record;

constexpr char kIndexPath[] = "C:\\data\\info_011.hti";
constexpr char kBroadcastPath[] = "C:\\data\\NMemInfo.htb";
// The index is trimmed to this many records after each merge, as the view's writers trim theirs.
constexpr int kIndexKept = 24;
constexpr unsigned kSeed = 20100813;

// The information record i: its key orders it after every record before it; a new directory every third.
std::string IndexRecord(int i) {
  std::string record(field::kSize, '\0');
  field::SetInt(record.data(), field::kInputDate, kAugust13th2010Date);
  field::SetInt(record.data(), field::kInputTime, i);
  field::SetInt(record.data(), field::kInfoKey, i);
  field::SetInt(record.data(), field::kChangeDate, kAugust13th2010Date);
  win::CopyToField(record.data() + field::kTitle, field::kTitleSize, "标题" + std::to_string(i));
  win::CopyToField(record.data() + field::kTextFileName, field::kTextFileNameSize, std::to_string(i) + ".htt");
  return record;
}

std::string DirectoryOf(int i) {
  char name[48];
  std::snprintf(name, sizeof name, "..\\basedata\\info\\10012006\\id%06d\\", i / 3);
  return name;
}

std::vector<char> BroadcastRecord(int i) {
  const std::string source = IndexRecord(i);
  return sifterra::BuildBroadcastRecord(source.data(), sifterra::kInfoRecord,
                                        "..\\news\\n\\id000000\\" + std::to_string(i) + ".htt", nullptr, 0);
}

// The records a child confirmed, read from the pipe it wrote them to.
class Confirmations {
 public:
  Confirmations() {
    EXPECT_EQ(::pipe(ends_), 0);
    ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
  }
  ~Confirmations() {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  void Confirm(int record) const {
    if (::write(ends_[1], &record, sizeof record) != sizeof record) ::_exit(1);
  }
  // The records confirmed since the last call joined to all, in order.
  void Take() {
    for (int record = 0; ::read(ends_[0], &record, sizeof record) == sizeof record;) confirmed.push_back(record);
  }
  int Next() const { return confirmed.empty() ? 0 : confirmed.back() + 1; }

  std::vector<int> confirmed;

 private:
  int ends_[2] = {-1, -1};
};

// What a kill left of the index: empty when it reads and holds the newest confirmed records (all but the
// one the trim may have let the record still being filed displace) and nothing but records filed up to filing.
std::string IndexDamage(const std::vector<int>& confirmed, int filing) {
  int count = 0;
  sifterra::TitleFileHeader header{};
  std::unique_ptr<sifterra::NameIndexEntry[]> names;
  const std::unique_ptr<char[]> records = sifterra::ReadIndexedTitleFile(kIndexPath, count, &header, names);
  if (!records) return confirmed.empty() ? "" : "the file does not read";
  std::vector<bool> present(static_cast<std::size_t>(filing) + 1);
  for (int r = 0; r < count; ++r) {
    const char* record = records.get() + static_cast<std::size_t>(r) * field::kSize;
    const int i = field::Int(record, field::kInfoKey);
    if (i < 0 || i > filing) return "a record that was never filed: " + std::to_string(i);
    std::string expected = IndexRecord(i);
    field::SetInt(expected.data(), field::kNameKey, field::Int(record, field::kNameKey));
    field::SetCheckWord(expected.data());
    if (std::string(record, field::kSize) != expected) return "record " + std::to_string(i) + " changed";
    bool named = false;
    for (int n = 0; n < header.nameCount; ++n)
      named |= names[n].id == field::Int(record, field::kNameKey) && win::FieldText(names[n].name) == DirectoryOf(i);
    if (!named) return "record " + std::to_string(i) + " names another directory";
    present[static_cast<std::size_t>(i)] = true;
  }
  const std::size_t newest = std::min<std::size_t>(confirmed.size(), kIndexKept - 1);
  for (std::size_t c = confirmed.size() - newest; c < confirmed.size(); ++c)
    if (!present[static_cast<std::size_t>(confirmed[c])]) return "confirmed record " + std::to_string(confirmed[c]) + " lost";
  return "";
}

std::string BroadcastDamage(const std::vector<int>& confirmed, int filing) {
  const sifterra::BroadcastFile file = sifterra::ReadBroadcastFile(kBroadcastPath);
  if (file.index.size() < confirmed.size()) return "the file holds fewer records than were confirmed";
  for (std::size_t r = 0; r < file.index.size(); ++r) {
    const int i = static_cast<int>(r);
    const sifterra::BroadcastIndexEntry entry = file.index[r];
    const std::string stored(file.data.data() + (entry.offset - file.header.dataOffset),
                             static_cast<std::size_t>(entry.length));
    const std::vector<char> expected = BroadcastRecord(i);
    if (i > filing || stored != std::string(expected.begin(), expected.end()))
      return "entry " + std::to_string(i) + " is not the record filed";
  }
  return "";
}

class KillTest : public SifterraFilesTest {};

TEST_F(KillTest, AFileWrittenInPlaceKeepsEveryConfirmedRecord) {
  Confirmations confirmations;
  const auto fileIndexRecord = [&](int i) {
    std::string record = IndexRecord(i);
    const int merged = sifterra::MergeIndexFile(kIndexPath, DirectoryOf(i).c_str(), record.data(), 0);
    if (merged == 1) sifterra::TrimTitleFile(kIndexPath, -1, kIndexKept, 1, 0);
    if (merged != sifterra::kMergeFailed) confirmations.Confirm(i);
  };
  const auto appendBroadcast = [&](int i) {
    const std::vector<char> record = BroadcastRecord(i);
    if (sifterra::AppendBroadcastRecord(kBroadcastPath, kAugust13th2010Date, record.data(),
                                        static_cast<int>(record.size())) >= 0)
      confirmations.Confirm(i);
  };
  const struct {
    const char* name;
    int kills;
    int latestStop;  // kills fall on the first to this change of a file in a run
    int recordsPerRun;
    std::function<void()> prepare;  // in the child, before its calls are counted
    std::function<void(int)> file;
    std::function<std::string(const std::vector<int>&, int)> damage;
  } cases[] = {
      {"an index filed under new directories, merged and trimmed", 30, 60, 12, [] {}, fileIndexRecord,
       IndexDamage},
      {"the day's broadcast file growing its index", 30, 20, 4,
       // Each run begins with a full file, written compact as the day's reset writes it, so its first record
       // grows the index.
       [] {
         const std::string bytes = Bytes(kBroadcastPath);
         if (bytes.size() >= sizeof(sifterra::tagBroadcastHeader))
           sifterra::WriteBroadcastFile(kBroadcastPath, bytes.data());
       },
       appendBroadcast, BroadcastDamage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    confirmations.confirmed.clear();
    std::mt19937 random(kSeed);
    int killed = 0;
    for (int kill = 0; kill < c.kills; ++kill) {
      const int stop = 1 + static_cast<int>(random() % static_cast<unsigned>(c.latestStop));
      const int before = static_cast<int>(confirmations.confirmed.size());
      const int first = confirmations.Next();
      killed += KilledAtSystemCall(c.prepare, [&] {
        for (int i = first; i < first + c.recordsPerRun; ++i) c.file(i);
      }, stop) ? 1 : 0;
      confirmations.Take();
      // Records are filed in order, each confirmed before the next is begun.
      const std::string damage = c.damage(confirmations.confirmed, confirmations.Next());
      ASSERT_EQ(damage, "") << "kill " << kill << " at change " << stop << ", " << before << " records before";
    }
    EXPECT_GT(killed, c.kills / 2) << "the runs were killed midway (a child that cannot be traced never is)";
    EXPECT_GT(confirmations.confirmed.size(), static_cast<std::size_t>(c.kills / 2)) << "the runs filed records";
  }
}

}  // namespace
}  // namespace sifterra_test
