/*
 * Tests how registered memory travels to a settings file and back. An owner registers plain
 * buffers, or arrays of records described member by member, then names the file and saves or
 * reads. Several tests build the file's bytes themselves with the encoders and put them on the
 * test disk, so that damage sits at a known offset. The main rule under test is that a bad file
 * changes nothing: buffers keep their defaults and no room for records stays granted. The channel
 * keeps addresses, so registered memory must live as long as it is saved or read.
 */
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host_services_test_support.h"
#include "zylfc/SaveData.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

// The path as the owners give it. On the test disk the same file is found under kFileOnDisk, with
// the drive and folder in lower case.
constexpr LPCSTR kFile = "C:\\ZylQor\\Test.cfg";
constexpr const char* kFileOnDisk = "c/zylqor/Test.cfg";  // a new file keeps the spelling given

// Same() compares this structure as raw bytes, which works because its members leave no padding: 4
// + 16 + 12 = 32 bytes. A new member that brings in padding would make that comparison unreliable.
struct Layout {
  int flag;
  char workroom[16];
  int columns[3];
};

class SaveDataTest : public HostServicesTest {
 protected:
  // An owner with the layout's three items registered and its file set.
  struct Owner {
    CZylDataChannelCtrl channel;
    Layout data{};
    // The addresses of data's members are registered, so an Owner must stay where it was built; a
    // copy's channel would still point into the first one.
    explicit Owner(const Layout& initial) : data(initial) {
      EXPECT_TRUE(channel.RegisterSaveData(1, &data.flag, 1, 8));
      EXPECT_TRUE(channel.RegisterSaveData(2, data.workroom, 16, 0));
      // This form takes the element size as well as the count: 4 bytes times 3 gives an entry of
      // 12 bytes. The two calls above take the size from the pointer's type.
      EXPECT_TRUE(channel.RegisterSaveData(3, data.columns, sizeof(int), 3, 8));
      channel.SetSaveDataFileName(kFile, "设置文件");
    }
  };

  // kSaved and kDefaults differ in every member, so a buffer that was wrongly read or wrongly left
  // alone shows up in Same().
  static constexpr Layout kSaved{1, "WR000123", {96, 120, 64}};
  static constexpr Layout kDefaults{0, "none", {1, 2, 3}};

  // Makes the file through a real save and returns its bytes. Some tests ignore the result and
  // call it only to have the file on disk.
  std::string SavedFile() {
    Owner owner(kSaved);
    EXPECT_TRUE(owner.channel.SaveRegistSaveData());
    return DiskBytes(kFileOnDisk);
  }
  static bool Same(const Layout& a, const Layout& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(SaveDataTest, BuffersComeBackAsSaved) {
  Owner writer(kSaved);
  // Set first so that the check after the save can show that saving clears the mark.
  writer.channel.SetDocumentModify(TRUE);
  ASSERT_TRUE(writer.channel.SaveRegistSaveData());
  EXPECT_FALSE(writer.channel.IsDocumentModify());

  Owner reader(kDefaults);
  EXPECT_TRUE(reader.channel.ReadRegistSaveData());
  EXPECT_TRUE(Same(reader.data, kSaved));
}

TEST_F(SaveDataTest, RegistrationRefusesBadItems) {
  CZylDataChannelCtrl channel;
  int value = 0;
  EXPECT_TRUE(channel.RegisterSaveData(1, &value, 1, 0));
  EXPECT_FALSE(channel.RegisterSaveData(1, &value, 1, 0)) << "id taken";
  // These three ids are free, so the refusal can only come from the null pointer, the element size
  // of 0 or the count of 0.
  EXPECT_FALSE(channel.RegisterSaveData(2, nullptr, 4, 1, 0));
  EXPECT_FALSE(channel.RegisterSaveData(3, &value, 0, 1, 0));
  EXPECT_FALSE(channel.RegisterSaveData(4, &value, 4, 0, 0));
}

// Every kind of damage reads as no data at all: each buffer keeps its default.
TEST_F(SaveDataTest, DamagedFilesReadAsDefaults) {
  const std::string good = SavedFile();
  ASSERT_GT(good.size(), 20u);
  std::string flipped = good;
  // Byte 20 follows the first item's header (8-15) and its four data bytes (16-19). A single
  // changed bit there has to be caught by the check word.
  flipped[20] ^= 0x01;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() - 5)},
      {"a byte flipped", flipped},
      {"trailing bytes", good + "x"},
      {"wrong magic", "ZSD2" + good.substr(4)},
      {"oversized", std::string(zylfc::kMaxSaveDataFileSize + 1, 'Z')},
  };
  for (const auto& c : cases) {
    WriteDisk(kFileOnDisk, c.bytes);
    // A new reader for each case starts from the defaults again, so one case can't hide what
    // another did to the buffers.
    Owner reader(kDefaults);
    EXPECT_FALSE(reader.channel.ReadRegistSaveData()) << c.what;
    EXPECT_TRUE(Same(reader.data, kDefaults)) << c.what;
  }
}

// Files whose check word is right but whose entries don't add up.
TEST_F(SaveDataTest, DecoderRefusesWellFramedNonsense) {
  const zylfc::SaveDataEntries entries{{1, "ab"}, {2, "cd"}};
  const std::string good = zylfc::EncodeSaveData(entries);
  ASSERT_EQ(zylfc::DecodeSaveData(good), entries);
  // Layout: magic 0-3, count 4-7, id 8-11, length 12-15, "ab" 16-17, id 18-21, length 22-25, "cd" 26-27.
  const struct {
    const char* what;
    std::size_t offset;
    char value;
  } cases[] = {
      {"an id repeated", 18, '\x01'},
      {"a length beyond the end", 22, '\x09'},
      {"more entries than there are", 4, '\x03'},
      {"fewer entries than there are", 4, '\x01'},
  };
  // Each case changes one low byte. The second id turns from 2 to 1. A length of 9 from byte 26
  // would end at 35, while the body has 28 bytes. A count of 3 runs out of entries, and a count of
  // 1 leaves bytes 18-27 over.
  for (const auto& c : cases) {
    // Takes off the old check word, patches the body and computes a new one. Without this the
    // decoder would stop at the check word and the rules for entries would go untested.
    std::string body = good.substr(0, good.size() - 4);
    body[c.offset] = c.value;
    const DWORD crc = CZylDataChannelCtrl::CalCRC(body.data(), static_cast<int>(body.size()));
    // The check word is appended with its lowest byte first, which is the order the decoder reads.
    for (int shift = 0; shift < 32; shift += 8) body.push_back(static_cast<char>(crc >> shift));
    EXPECT_FALSE(zylfc::DecodeSaveData(body)) << c.what;
  }
}

// An entry whose size no longer matches its registration is passed over; the rest is read.
TEST_F(SaveDataTest, ResizedItemKeepsItsDefault) {
  SavedFile();
  Layout data = kDefaults;
  char wider[32] = "wider";
  CZylDataChannelCtrl channel;
  channel.RegisterSaveData(1, &data.flag, 1, 0);
  // The file holds 16 bytes for id 2 but 32 are registered here. Id 3 is in the file too and has
  // no registration in this channel; neither makes the read fail.
  channel.RegisterSaveData(2, wider, 32, 0);
  channel.SetSaveDataFileName(kFile, "设置文件");
  EXPECT_TRUE(channel.ReadRegistSaveData());
  EXPECT_EQ(data.flag, 1);
  EXPECT_STREQ(wider, "wider");
}

TEST_F(SaveDataTest, SavingKeepsEntriesOfOtherOwners) {
  SavedFile();
  int extra = 77;
  CZylDataChannelCtrl other;
  // This channel knows only id 9. Its save must therefore take over the entries already in the
  // file instead of writing a file of its own items, giving 3 + 1 = 4 entries.
  other.RegisterSaveData(9, &extra, 1, 0);
  other.SetSaveDataFileName(kFile, "设置文件");
  ASSERT_TRUE(other.SaveRegistSaveData());

  Owner reader(kDefaults);
  EXPECT_TRUE(reader.channel.ReadRegistSaveData());
  EXPECT_TRUE(Same(reader.data, kSaved));
  const auto entries = zylfc::DecodeSaveData(DiskBytes(kFileOnDisk));
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 4u);
}

TEST_F(SaveDataTest, MissingFileOrFolder) {
  Owner reader(kDefaults);
  EXPECT_FALSE(reader.channel.ReadRegistSaveData());
  EXPECT_TRUE(Same(reader.data, kDefaults));
  // Saving doesn't create a missing folder; it fails.
  reader.channel.SetSaveDataFileName("C:\\Missing\\Test.cfg", "设置文件");
  EXPECT_FALSE(reader.channel.SaveRegistSaveData());
  // Without a file name there is nowhere to save to, which is a failure and not a silent success.
  CZylDataChannelCtrl unnamed;
  EXPECT_FALSE(unnamed.SaveRegistSaveData());
}

}  // namespace

// ---- Arrays of structure records --------------------------------------------------------------------------

namespace {

constexpr int kNoteStruct = 5;
constexpr int kNotesItem = 10;
// Item ids and member ids are counted apart: the flag item and the kind member both use 1. The
// flag serves as a witness in the tests below, since it must stay untouched when an array in the
// same file fails.
constexpr int kFlagItem = 1;
constexpr int kKindMember = 1, kTextMember = 2, kStampMember = 3;

// One record as an owner keeps it in memory.
struct Note {
  // The defaults are values that no test saves, so a member the read passed over can be told from
  // one it filled, even with 0 or an empty text.
  int nKind = -1;
  CString strText = "unset";
  int nStamp = -1;
};
// The same members in another order: the file must not care.
struct ShuffledNote {
  CString strText = "unset";
  int nStamp = -1;
  int nKind = -1;
};

// An owner of one array of notes (and one plain buffer) that makes its records when the host asks.
template <class Record>
class NoteOwner : public CZylDataChannelCtrl {
 public:
  // The order matters: members and arrays are refused while their structure is unknown. The
  // offsets come from Record, so the same member ids describe Note and ShuffledNote alike.
  NoteOwner(int minCount, int maxCount) {
    using zylfc::SaveDataMemberKind;
    EXPECT_TRUE(RegisterSaveDataStruct(kNoteStruct, sizeof(Record)));
    EXPECT_TRUE(
        RegisterSaveDataStructMember(kNoteStruct, kKindMember, offsetof(Record, nKind), SaveDataMemberKind::Int));
    EXPECT_TRUE(
        RegisterSaveDataStructMember(kNoteStruct, kTextMember, offsetof(Record, strText), SaveDataMemberKind::Text));
    EXPECT_TRUE(
        RegisterSaveDataStructMember(kNoteStruct, kStampMember, offsetof(Record, nStamp), SaveDataMemberKind::Int));
    // The channel gets the addresses of the pointer and the count, not of the records. The owner
    // can so point at another array later, as Save() does, and the channel sees the current one.
    EXPECT_TRUE(RegisterSaveDataStructArray(kNotesItem, kNoteStruct, &records, &count, minCount, maxCount));
    EXPECT_TRUE(RegisterSaveData(kFlagItem, &flag, 1, 0));
    SetSaveDataFileName(kFile, "设置文件");
  }

  // Called during a read with the item id and the number of records wanted. It answers with room
  // for n records holding their defaults, or null to refuse. It leaves count alone; the channel
  // sets that when the read succeeds.
  void* NewRegisterSaveDataStruct(int id, int n) override {
    calls.push_back("new " + std::to_string(id) + " " + std::to_string(n));
    if (refuseRoom) return nullptr;
    made = std::make_unique<Record[]>(static_cast<std::size_t>(n));
    records = made.get();
    return records;
  }
  // The counterpart of the hook above, called when a read fails after room was granted. The
  // pointer is cleared along with the memory, so records does not dangle.
  int DeleteRegisterSaveDataStruct(int id) override {
    calls.push_back("delete " + std::to_string(id));
    made.reset();
    records = nullptr;
    return 1;
  }

  // Saves the notes as the array (a copy the owner keeps pointing at) with the flag.
  bool Save(std::vector<Record> notes, int flagValue) {
    // records points into kept, so kept has to hold the notes until the next Save or read replaces
    // the pointer.
    kept = std::move(notes);
    records = kept.data();
    count = static_cast<int>(kept.size());
    flag = flagValue;
    return SaveRegistSaveData() != FALSE;
  }

  Record* records = nullptr;
  int count = 0;
  int flag = 0;
  bool refuseRoom = false;
  std::vector<std::string> calls;

 private:
  // Two separate stores: made holds room granted for a read, kept holds notes to be saved. records
  // points into whichever was set last.
  std::unique_ptr<Record[]> made;
  std::vector<Record> kept;
};

std::vector<Note> NumberedNotes(int n) {
  std::vector<Note> notes(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    notes[static_cast<std::size_t>(i)] = Note{i, CString("note ") + std::to_string(i).c_str(), 1000 + i};
  return notes;
}

// The file as an owner of n numbered notes with the flag 1 would have saved it.
std::string NotesFile(int n) {
  zylfc::SaveDataArray array{kNoteStruct, {}};
  // The records carry the kind and the stamp but no text; a reader keeps its default for a member
  // that an entry lacks.
  for (int i = 0; i < n; ++i) array.records.push_back({{kKindMember, i}, {kStampMember, 1000 + i}});
  const int flag = 1;
  // The flag goes in as the raw bytes of an int, just as a plain buffer is stored.
  return zylfc::EncodeSaveData({{kNotesItem, zylfc::EncodeSaveDataArray(array)},
                                {kFlagItem, std::string(reinterpret_cast<const char*>(&flag), sizeof flag)}});
}

}  // namespace

TEST_F(SaveDataTest, ArrayRecordsComeBackByMemberIdInAnotherLayout) {
  NoteOwner<Note> writer(1, 10);
  // The texts cover double-byte characters, an empty text and one with a zero byte inside. The
  // last needs the string_view with length 3, since a plain literal would end after "a".
  ASSERT_TRUE(writer.Save({{1, "价格 <up>", 100}, {0, "", 0}, {7, CString(std::string_view("a\0b", 3)), -5}}, 1));

  NoteOwner<ShuffledNote> reader(1, 10);
  ASSERT_TRUE(reader.ReadRegistSaveData());
  EXPECT_EQ(reader.calls, std::vector<std::string>{"new 10 3"});
  ASSERT_EQ(reader.count, 3);
  const ShuffledNote* notes = reader.records;
  EXPECT_EQ(std::string(notes[0].strText), "价格 <up>");
  EXPECT_EQ(notes[0].nKind, 1);
  EXPECT_EQ(notes[0].nStamp, 100);
  EXPECT_EQ(notes[1].strText.GetLength(), 0);
  // A saved 0 has to arrive as 0 and not be taken for a missing member, which would leave -1.
  EXPECT_EQ(notes[1].nStamp, 0);
  EXPECT_EQ(notes[2].strText.GetLength(), 3) << "a text is kept whole";
  EXPECT_EQ(notes[2].nStamp, -5);
  EXPECT_EQ(reader.flag, 1);
}

// A count outside the bounds fails the whole read: no room is asked for and the plain buffer keeps its value.
TEST_F(SaveDataTest, ArrayCountOutsideItsBoundsFailsTheRead) {
  // Both bounds belong to the range: with 1 to 200, the counts 1 and 200 are read while 0 and 201
  // fail.
  const struct {
    const char* what;
    int saved;
    bool read;
  } cases[] = {{"the fewest", 1, true}, {"the most", 200, true}, {"one too many", 201, false}, {"none", 0, false}};
  for (const auto& c : cases) {
    WriteDisk(kFileOnDisk, NotesFile(c.saved));
    NoteOwner<Note> reader(1, 200);
    EXPECT_EQ(reader.ReadRegistSaveData() != FALSE, c.read) << c.what;
    EXPECT_EQ(reader.count, c.read ? c.saved : 0) << c.what;
    EXPECT_EQ(reader.flag, c.read ? 1 : 0) << c.what;
    EXPECT_EQ(reader.calls.size(), c.read ? 1u : 0u) << c.what;
    if (c.read) {
      // Looks at the last record to show that the whole array was filled: with 200 records, index
      // 199 has the stamp 1199.
      EXPECT_EQ(reader.records[c.saved - 1].nStamp, 1000 + c.saved - 1) << c.what;
    }
  }
}

TEST_F(SaveDataTest, RefusedRoomFailsTheReadAndGivesBackWhatWasGranted) {
  WriteDisk(kFileOnDisk, NotesFile(2));
  NoteOwner<Note> refusing(1, 10);
  refusing.refuseRoom = true;
  EXPECT_FALSE(refusing.ReadRegistSaveData());
  EXPECT_EQ(refusing.count, 0);
  EXPECT_EQ(refusing.flag, 0);

  // Two arrays in one read: the second refuses, the first one's room is given back.
  struct TwoArrays : NoteOwner<Note> {
    TwoArrays() : NoteOwner<Note>(1, 10) {
      // A second array may use the same structure; only its item id has to be new.
      EXPECT_TRUE(RegisterSaveDataStructArray(11, kNoteStruct, &second, &secondCount, 1, 10));
    }
    void* NewRegisterSaveDataStruct(int id, int n) override {
      // Other ids get their room from the base hook, so the refusal of item 11 comes when item 10
      // already has its room.
      if (id != 11) return NoteOwner<Note>::NewRegisterSaveDataStruct(id, n);
      calls.push_back("refuse 11");
      return nullptr;
    }
    Note* second = nullptr;
    int secondCount = 0;
  };
  // Declared outside the block because only its address is registered; it must still be there when
  // writer saves.
  std::vector<Note> secondNotes = NumberedNotes(2);
  {
    TwoArrays writer;
    writer.second = secondNotes.data();
    writer.secondCount = 2;
    ASSERT_TRUE(writer.Save(NumberedNotes(3), 1));
  }
  TwoArrays reader;
  EXPECT_FALSE(reader.ReadRegistSaveData());
  // The order is the point here: item 10 gets room for its 3 records, item 11 refuses, and the
  // room of item 10 is given back. count and flag also stay 0, so no half-read state is left.
  EXPECT_EQ(reader.calls, (std::vector<std::string>{"new 10 3", "refuse 11", "delete 10"}));
  EXPECT_EQ(reader.records, nullptr);
  EXPECT_EQ(reader.count, 0);
  EXPECT_EQ(reader.flag, 0);
}

TEST_F(SaveDataTest, ArrayMembersTheStructureLacksOrOfAnotherKindArePassedOver) {
  // Three kinds of member: a text where the structure has an integer, one that fits, and the
  // unknown id 99. A mismatch costs only that member and the read still succeeds.
  const zylfc::SaveDataRecord record{
      {kKindMember, std::string("not a number")}, {kTextMember, std::string("kept")}, {99, 5}};
  const zylfc::SaveDataArray array{kNoteStruct, {record}};
  WriteDisk(kFileOnDisk, zylfc::EncodeSaveData({{kNotesItem, zylfc::EncodeSaveDataArray(array)}}));
  NoteOwner<Note> reader(1, 10);
  ASSERT_TRUE(reader.ReadRegistSaveData());
  ASSERT_EQ(reader.count, 1);
  EXPECT_EQ(reader.records[0].nKind, -1) << "a text for an integer member";
  EXPECT_EQ(std::string(reader.records[0].strText), "kept");
  EXPECT_EQ(reader.records[0].nStamp, -1) << "a member the entry lacks";
}

// Array entries in well-framed files that don't hold what they say.  Every one fails the read.
TEST_F(SaveDataTest, DamagedArrayEntriesFailTheRead) {
  const zylfc::SaveDataRecord record{{kKindMember, 1}, {kTextMember, std::string("ab")}};
  const std::string good = zylfc::EncodeSaveDataArray({kNoteStruct, {record}});
  ASSERT_EQ(zylfc::DecodeSaveDataArray(good, 10)->records.size(), 1u);
  // Layout: tag 0-3, structure 4-7, count 8-11, members 12-15, id 16-19, kind 20-23, value 24-27,
  // id 28-31, kind 32-35, length 36-39, "ab" 40-41.
  const auto patched = [&good](std::size_t offset, char value) {
    std::string bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  // The patched values break one rule each. Two records or three members ask for more than the 42
  // bytes hold; one member leaves bytes 28-41 over; a text of length 9 from byte 40 would end at
  // 49.
  const struct {
    const char* what;
    std::string entry;
  } cases[] = {
      {"another layout tag", patched(3, '2')},
      {"another structure", patched(4, 6)},
      {"more records than there are", patched(8, 2)},
      {"more members than there are", patched(12, 3)},
      {"fewer members than there are", patched(12, 1)},
      {"an unknown kind", patched(20, 3)},
      {"a member id repeated", patched(28, kKindMember)},
      {"a text past the end", patched(36, 9)},
      {"truncated", good.substr(0, good.size() - 1)},
      {"trailing bytes", good + "x"},
      {"a plain buffer's bytes", std::string(4, '\0')},
  };
  for (const auto& c : cases) {
    // EncodeSaveData gives each bad entry a file with a correct check word, so it is the array's
    // own decoding that must fail. The flag's bytes are not zero, so a flag of 0 afterwards proves
    // it was not written.
    WriteDisk(kFileOnDisk, zylfc::EncodeSaveData({{kNotesItem, c.entry}, {kFlagItem, std::string(4, '\1')}}));
    NoteOwner<Note> reader(1, 10);
    EXPECT_FALSE(reader.ReadRegistSaveData()) << c.what;
    // No call at all means that entries are decoded before any room is asked for.
    EXPECT_TRUE(reader.calls.empty()) << c.what;
    EXPECT_EQ(reader.flag, 0) << c.what;
  }
}

TEST_F(SaveDataTest, OlderFilesWithoutTheArrayStillRead) {
  int flag = 1;
  {
    CZylDataChannelCtrl older;
    older.RegisterSaveData(kFlagItem, &flag, 1, 0);
    older.SetSaveDataFileName(kFile, "设置文件");
    ASSERT_TRUE(older.SaveRegistSaveData());
  }
  // A registered array that the file doesn't mention is no error, unlike one whose entry is
  // damaged or has a bad count.
  NoteOwner<Note> reader(1, 10);
  EXPECT_TRUE(reader.ReadRegistSaveData());
  EXPECT_EQ(reader.flag, 1);
  EXPECT_TRUE(reader.calls.empty());
  EXPECT_EQ(reader.records, nullptr);
}

// Saving an array whose count is outside its bounds removes its entry, so older records can't come back.
TEST_F(SaveDataTest, ArrayOutsideItsBoundsIsNotSaved) {
  NoteOwner<Note> owner(1, 3);
  ASSERT_TRUE(owner.Save(NumberedNotes(2), 1));
  ASSERT_TRUE(zylfc::DecodeSaveData(DiskBytes(kFileOnDisk))->contains(kNotesItem));
  // 0 and 4 lie just outside the bounds of 1 to 3. Save still succeeds and writes the flag, but
  // the entry from the save before must be gone.
  for (int count : {0, 4}) {
    ASSERT_TRUE(owner.Save(NumberedNotes(count), 1));
    EXPECT_FALSE(zylfc::DecodeSaveData(DiskBytes(kFileOnDisk))->contains(kNotesItem)) << count;
  }
  // With a least count of 0 an empty array is a valid value, so it gets an entry with no records
  // instead of being removed.
  NoteOwner<Note> emptyAllowed(0, 3);
  ASSERT_TRUE(emptyAllowed.Save({}, 1));
  EXPECT_EQ(zylfc::DecodeSaveData(DiskBytes(kFileOnDisk))->at(kNotesItem),
            zylfc::EncodeSaveDataArray({kNoteStruct, {}}))
      << "an empty array within its bounds is saved";
}

TEST_F(SaveDataTest, StructureRegistrationRefusesBadLayouts) {
  using zylfc::SaveDataMemberKind;
  CZylDataChannelCtrl channel;
  Note* records = nullptr;
  int count = 0;
  int value = 0;
  ASSERT_TRUE(channel.RegisterSaveDataStruct(1, sizeof(Note)));
  ASSERT_TRUE(channel.RegisterSaveData(3, &value, 1, 0));
  // The calls run while the table is built, from top to bottom, all on one channel. Because each
  // is refused, none of them gets in the way of the next.
  const struct {
    const char* what;
    BOOL registered;
  } cases[] = {
      {"a structure id taken", channel.RegisterSaveDataStruct(1, 8)},
      {"an empty record", channel.RegisterSaveDataStruct(2, 0)},
      {"a member of an unknown structure", channel.RegisterSaveDataStructMember(9, 1, 0, SaveDataMemberKind::Int)},
      {"a member past the record", channel.RegisterSaveDataStructMember(1, 1, sizeof(Note), SaveDataMemberKind::Int)},
      {"a text member misaligned", channel.RegisterSaveDataStructMember(1, 1, 4, SaveDataMemberKind::Text)},
      {"a negative offset", channel.RegisterSaveDataStructMember(1, 1, -4, SaveDataMemberKind::Int)},
      {"an array of an unknown structure", channel.RegisterSaveDataStructArray(4, 9, &records, &count, 1, 10)},
      {"an array on a buffer's id", channel.RegisterSaveDataStructArray(3, 1, &records, &count, 1, 10)},
      {"bounds admitting nothing", channel.RegisterSaveDataStructArray(4, 1, &records, &count, 5, 4)},
      {"a negative least count", channel.RegisterSaveDataStructArray(4, 1, &records, &count, -1, 4)},
      {"no count", channel.RegisterSaveDataStructArray(4, 1, &records, static_cast<int*>(nullptr), 1, 4)},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.registered) << c.what;
  EXPECT_TRUE(channel.RegisterSaveDataStructMember(1, 1, 0, SaveDataMemberKind::Int));
  // Offset 4 would suit an integer, so the id is the only reason for the refusal.
  EXPECT_FALSE(channel.RegisterSaveDataStructMember(1, 1, 4, SaveDataMemberKind::Int)) << "a member id taken";
  // Item id 4 was tried in several of the refused calls above. That it can be taken now shows that
  // a refusal does not reserve the id.
  EXPECT_TRUE(channel.RegisterSaveDataStructArray(4, 1, &records, &count, 0, 4));
  EXPECT_FALSE(channel.RegisterSaveData(4, &value, 1, 0)) << "a buffer on an array's id";
}
