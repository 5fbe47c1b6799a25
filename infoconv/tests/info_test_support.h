// What the tests of the information service share: the module under a host whose server connection answers
// by handlers, the server's files held in memory, and answers built from rows of fields.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/SifterraResource.h"
#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "hosted_module.h"
#include "win/clock.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZfcFile.h"
#include "zyltest/ClientHomeRoot.h"

namespace sifterra_test {

constexpr char kInfoRoute[] = "R00001";
constexpr char kRootCategory[] = "2001";
// 2006-07-15 10:00:00 UTC.
constexpr std::time_t kJuly15th2006 = 1152957600;

using Fields = std::vector<std::pair<std::string, std::string>>;

// An answer with one element at path per row, each holding the row's fields.
inline zylhost::QorAnswer ElementsAnswer(const char* path, const std::vector<Fields>& rows) {
  auto answer = std::make_unique<CQorNode>("Answer");
  answer->AddMultiLevelNode(std::string(path).substr(0, std::string(path).find('/')).c_str());
  for (const Fields& row : rows) {
    CQorNode* element = answer->AddMultiLevelNode(path);
    for (const auto& [name, value] : row) element->AddNode(name.c_str(), value.c_str());
  }
  return answer;
}

// The server's files by "route/category/name".
class MemoryServerFiles : public zylfc::ServerFileStore {
 public:
  std::optional<zylfc::StampedFile> Read(const zylfc::ServerFileName& file) override {
    const auto found = files.find(file.route + "/" + file.category + "/" + file.name);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  bool Write(const zylfc::ServerFileName&, const zylfc::StampedFile&) override { return false; }
  void Put(const std::string& category, const std::string& name, std::string bytes) {
    files[std::string(kInfoRoute) + "/" + category + "/" + name] = {std::move(bytes), {20060715, 100000}};
  }
  std::map<std::string, zylfc::StampedFile> files;
};

// The module with its view not yet activated; the service query answers the root category 2001.
class InfoServiceTest : public zyltest::ClientHomeRootTest {
 protected:
  InfoServiceTest() : ClientHomeRootTest("sifterra-info") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock(kJuly15th2006);
    zylfc::SetServerFileStore(&server_);
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    client_ = client.get();
    client_->SetHandler("Service!QueryList", [](const CClntRequest&) {
      return ElementsAnswer("Services/Service", {{{"Name", "Zylmar信息资讯"}, {"SetInfoSortID", kRootCategory}}});
    });
    resource_ = StartModule(host_, std::move(client), kInfoRoute);
    ASSERT_NE(resource_, nullptr);
    resource_->TakeHomeDir();
    resource_->TakeCurrentBranch();
  }
  void TearDown() override {
    host_.Shutdown();
    zylfc::SetServerFileStore(nullptr);
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // The operation answers the rows as elements at path; body (when given) keeps each request's body as XML.
  void Answer(const std::string& operation, const char* path, std::vector<Fields> rows, std::string* body = nullptr) {
    client_->SetHandler(operation, [path, rows, body](const CClntRequest& request) -> zylhost::QorAnswer {
      if (body) *body = request.m_pBody ? request.m_pBody->ConvertToXML().GetString() : "";
      return ElementsAnswer(path, rows);
    });
  }
  void Fail(const std::string& operation, std::string text) {
    client_->SetHandler(operation, [text](const CClntRequest&) -> zylhost::QorAnswer { return text; });
  }

  zylhost::ZylHost host_;
  win::ManualClock* clock_ = nullptr;
  zylhost::CZylQorClientResource* client_ = nullptr;
  CZylResource_Sifterra* resource_ = nullptr;
  MemoryServerFiles server_;
};

}  // namespace sifterra_test
