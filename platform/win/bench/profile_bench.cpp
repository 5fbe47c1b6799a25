// Look-ups in one settings file, as the contact labels make them: 10,000 reads of the notes of 200 contacts
// from one INI file that was written earlier.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win/path.h"
#include "win/profile.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr int kContacts = 200;
constexpr int kLookups = 10000;
constexpr const char* kNotesFile = "C:\\notes.ini";

std::string ContactId(int contact) { return "00100100" + std::to_string(1000 + contact); }

// The notes file under root: one section with a note per contact, last written an hour ago.
void WriteNotesFile(const std::filesystem::path& root) {
  const std::filesystem::path file = root / "c/notes.ini";
  std::filesystem::create_directories(file.parent_path());
  {
    std::ofstream notes(file, std::ios::binary);
    notes << "[Notes]\r\n";
    for (int contact = 0; contact < kContacts; ++contact) {
      notes << ContactId(contact) << "=customer " << contact << ", calls after lunch\r\n";
    }
  }
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

void BM_ProfileLookupsInOneFile(benchmark::State& state) {
  const zyltest::TempFolder root("zylwin_profile_bench");
  win::SetFileSystemRoot(root.Path().string());
  WriteNotesFile(root.Path());
  std::vector<std::string> keys;
  for (int contact = 0; contact < kContacts; ++contact) keys.push_back(ContactId(contact));
  char note[256];
  for (auto _ : state) {
    for (int lookup = 0; lookup < kLookups; ++lookup) {
      const std::string& key = keys[static_cast<std::size_t>(lookup % kContacts)];
      benchmark::DoNotOptimize(GetPrivateProfileStringA("Notes", key.c_str(), "", note, sizeof note, kNotesFile));
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_ProfileLookupsInOneFile)->Unit(benchmark::kMillisecond);

}  // namespace
