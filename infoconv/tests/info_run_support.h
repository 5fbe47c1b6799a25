// Runs of the information converters over canned answers: the view activated with the information-service,
// base-data and one broker category, answers built from rows, the reports and the files of the run.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "data/TitleFile.h"
#include "zyltest/FileSizeLimit.h"
#include "info_test_support.h"
#include "mapping_scope.h"
#include "sifterra_test_support.h"
#include "win/path.h"
#include "win/textfield.h"

namespace sifterra_test {

constexpr char kBrokerCategory[] = "BrkA001";

// An information of the list: its id "<sequence> 10012006", input and change time, status and type.
struct ListedInfo {
  int sequence;
  std::string time = "2006-07-15 09:30:00";
  std::string status = "正常";
  std::string type = "gg";
  // The length the list states for the text. The stored file is cut to it: of the 14 bytes of the
  // default content the first 12 are kept.
  int length = 12;
};

// InfoID comes first and NoteStatus last, and tests depend on it when they replace the id by
// position or drop the last field. One time serves as both change time and input time.
inline Fields ListRow(const ListedInfo& info) {
  return {{"InfoID", std::to_string(info.sequence) + " 10012006"},
          {"ContentLength", std::to_string(info.length)},
          {"Reserved", "2"},
          {"Title", "标题" + std::to_string(info.sequence)},
          {"LastModifyTime", info.time},
          {"InputTime", info.time},
          {"Kind", "研究报告"},
          {"Type", info.type},
          {"NoteStatus", info.status}};
}

// The information query's answer: one "Info" element with the fields.
inline zylhost::QorAnswer InfoAnswer(const Fields& fields) {
  auto answer = std::make_unique<CQorNode>("Answer");
  CQorNode* info = answer->AddNode("Info");
  for (const auto& [name, value] : fields) info->AddNode(name.c_str(), value.c_str());
  return answer;
}

class InfoRunTest : public InfoServiceTest {
 protected:
  // The answers and the broker's index file are in place before the view is activated, and
  // PrepareHome runs before it too, so the activation finds them. A fatal failure in the base
  // fixture ends the set-up here, before its null pointers could be used.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(InfoServiceTest::SetUp());
    Answer("QryChildInfoSort", "InfoSorts/InfoSort",
           {{{"Name", "Zylmar信息资讯"}, {"InfoSortID", "S00001"}},
            {{"Name", "基本资料"}, {"InfoSortID", "S00002"}},
            {{"Name", "晨会纪要"}, {"InfoSortID", kBrokerCategory}}});
    // The broker category's index file: a count of 2, then two entries of a 40-byte name and a
    // 40-byte code. It is stored under the root category, with the child's id in its name.
    server_.Put(kRootCategory, std::string("Zyl") + kBrokerCategory + ".IDX",
                Le32(2) + Field("公司公告", 40) + Field("gg", 40) + Field("研究报告摘要很长的名字", 40) + Field("yj", 40));
    Answer("SortDef!QueryList", "SortDefs/SortDef",
           {{{"ID", "11"}, {"Name", "研究报告"}, {"Type", "门类"}, {"ParentID", "0"}, {"ExportFlag", "1"}}});
    Answer("InfoIndex!QueryList", "InfoIndexs/Idx", {});
    // Answers the request for one text. It reads content_, objects_, type_ and failing_ when the
    // request comes, so a test may change them between runs without a new handler. A request is
    // counted before the failing ids are looked up, so refused ones count as well.
    client_->SetHandler("QryInfo", [this](const CClntRequest& request) -> zylhost::QorAnswer {
      const std::string id = request.m_pBody->GetValue("Info/InfoID").GetString();
      ++textQueries_[id];
      if (const auto failing = failing_.find(id); failing != failing_.end()) return failing->second;
      return InfoAnswer({{"ShortContent", content_},
                                      {"Title", "标题"},
                                      {"LastModifyTime", "2006-07-15 09:30:00"},
                                      {"InputTime", "2006-07-15 09:30:00"},
                                      {"Objects", objects_},
                                      {"Kind", "研究报告"},
                                      {"Type", type_},
                                      {"Subjects", ""},
                                      {"Source", "本所"}});
    });
    PrepareHome();
    view_ = ActivateView();
    ASSERT_NE(view_, nullptr);
    resource_->m_Settings.m_bRecvNotice = 0;
    resource_->m_bStopped = 0;
    view_->SendMessage(WM_COMMAND, CZylSifterra_View::kCmdDetails);
  }
  void TearDown() override {
    // Set before the base fixture shuts the host down, undoing the 0 the set-up wrote.
    resource_->m_bStopped = 1;
    InfoServiceTest::TearDown();
  }

  // Files the view finds at its first activation.
  virtual void PrepareHome() {}
  static void WriteHomeFile(const std::string& windowsPath, std::string_view bytes) {
    const std::filesystem::path path(win::MapPathForCreate(windowsPath));
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Replaces the operation's handler, so a later call changes what the next run sees. The rows
  // keep the order given, which is the order the tests expect resume points to follow.
  void List(const std::string& operation, const std::vector<ListedInfo>& infos) {
    std::vector<Fields> rows;
    for (const ListedInfo& info : infos) rows.push_back(ListRow(info));
    Answer(operation, "Infos/Info", rows);
  }
  int RowOf(int type) {
    for (int row = 0; row < view_->ItemList().GetItemCount(); ++row)
      if (view_->ItemList().Item(row)->type == type) return row;
    return -1;
  }
  // The reports of the run, oldest first.
  std::vector<std::string> Reports() { return ReportTexts(*view_); }
  int Reported(const std::string& text) {
    const std::vector<std::string> texts = Reports();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  static std::string Home(const std::string& relative) { return "C:\\ZylQor\\" + relative; }
  static bool Exists(const std::string& relative) { return std::filesystem::exists(win::MapPath(Home(relative))); }
  // A file that cannot be opened gives an empty string, the same as an empty file; use Exists to
  // tell them apart.
  static std::string Bytes(const std::string& relative) {
    std::ifstream in(win::MapPath(Home(relative)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The records of an indexed file; -1 when there is none.
  static int Records(const std::string& relative) {
    // A null result from the reader becomes -1, so tests can tell an index that was taken away
    // from one with a count of records.
    int count = 0;
    sifterra::TitleFileHeader header{};
    std::unique_ptr<sifterra::NameIndexEntry[]> index;
    return sifterra::ReadIndexedTitleFile(Home(relative).c_str(), count, &header, index) ? count : -1;
  }

  // The index files (".hti", the topic indexes "tp*" aside, which list texts never fetched) holding a record
  // whose text file is not there, as "<index>: <text>".
  static std::vector<std::string> TextsIndexedButMissing() {
    const std::filesystem::path home = win::MapPath(Home(""));
    std::vector<std::string> missing;
    for (const auto& file : std::filesystem::recursive_directory_iterator(home)) {
      const std::string name = file.path().filename().string();
      if (file.path().extension() != ".hti" || name.rfind("tp", 0) == 0) continue;
      std::string relative = std::filesystem::relative(file.path(), home).string();
      std::replace(relative.begin(), relative.end(), '/', '\\');
      int count = 0;
      sifterra::TitleFileHeader header{};
      std::unique_ptr<sifterra::NameIndexEntry[]> names;
      const std::unique_ptr<char[]> bytes =
          sifterra::ReadIndexedTitleFile(Home(relative).c_str(), count, &header, names);
      const auto* records = reinterpret_cast<const sifterra::tagInfoIndex*>(bytes.get());
      for (int i = 0; i < count; ++i) {
        // A record holds just the file name; its folder is found through NameKey in the index's
        // name table. The first three characters of that folder, "..\", are cut off because Home
        // starts at the client's root. A key without a name leaves this text, which names no file,
        // so the record is reported as well.
        std::string text = "(no name)";
        // Bounded by the smaller of the two numbers, so a count above the capacity does not read
        // past the table.
        for (int n = 0; n < std::min(header.nameCount, header.nameCapacity); ++n)
          if (names[static_cast<std::size_t>(n)].id == records[i].NameKey)
            text = win::FieldText(names[static_cast<std::size_t>(n)].name).substr(3) +
                   win::FieldText(records[i].TextFile);
        if (!Exists(text)) missing.push_back(relative + ": " + text);
      }
    }
    return missing;
  }

  CZylSifterra_View* view_ = nullptr;
  std::string content_ = "正文600000内容";
  std::string objects_ = "600000@SH";
  std::string type_ = "gg";
  // Requests by full id, such as "5 10012006", added up over the runs of a test until it clears
  // them. Reading an id with [] inserts it with 0, which then changes size().
  std::map<std::string, int> textQueries_;
  std::map<std::string, std::string> failing_;
  PrivateMappingScope mappingScope_;
};

}  // namespace sifterra_test
