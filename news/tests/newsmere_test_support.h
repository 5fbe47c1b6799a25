// What the news viewer's tests share: a site on loopback serving the category file, index files and
// articles; index files written byte by byte from the file's layout; and the module's resource under a host
// with a server connection that answers the category query with the site's address.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/NewsmereModule.h"
#include "core/NewsmereResource.h"
#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "html/KivHtmlViewCtrl_Tyrnex.h"
#include "list/ZylTyrnListWnd.h"
#include "loopback.h"
#include "views/ZylTyrnBaseView.h"
#include "win/gbk.h"
#include "win/path.h"
#include "win/window.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/ClientHomeRoot.h"
#include "zyltest/ModuleLibraryTest.h"
#include "zyltest/WaitUntil.h"

namespace newsmere_test {

constexpr char kRoute[] = "R00001";
constexpr char kUserId[] = "R0000100001";

// The partner's site: files by path, answered with their type, every GET recorded.
class NewsSite {
 public:
  NewsSite() {
    m_server.Routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(m_mutex);
      m_requests.push_back(request.path);
      const auto file = m_files.find(request.path);
      if (file == m_files.end()) {
        response.status = 404;
        return;
      }
      response.set_content(file->second.first, file->second.second);
    });
    m_server.Start();
  }
  void Put(const std::string& path, std::string bytes, std::string type = "application/octet-stream") {
    std::lock_guard lock(m_mutex);
    m_files[path] = {std::move(bytes), std::move(type)};
  }
  std::string Url(const std::string& path) const { return m_server.Url(path); }
  std::vector<std::string> Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
  }
  void ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
  }

 private:
  nettest::HttpServer m_server;
  std::mutex m_mutex;
  std::map<std::string, std::pair<std::string, std::string>> m_files;
  std::vector<std::string> m_requests;
};

// One record of an index file.
struct IndexRecord {
  std::int32_t time;
  std::string path;
  std::string title;
};

// An index file as the partner writes it, from the layout's offsets: the signature at 0 (64 bytes), the marks
// at 64, 68, 72, 76, the count at 80 (16 bits), records of 124 bytes from 96 (time at 0, path at 12 in 44
// bytes, title at 56 in 68 bytes).
inline std::string IndexFile(int count, const std::vector<IndexRecord>& records,
                             const std::string& signature = "Zylmar新闻索引文件，(c) Tyrn news index format v1",
                             std::uint32_t firstMark = 0x0007C905) {
  std::string bytes(96 + 124 * records.size(), '\0');
  const auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  std::memcpy(bytes.data(), signature.data(), std::min<std::size_t>(signature.size(), 64));
  put32(64, firstMark);
  put32(68, 0x2929DC83);
  put32(72, 0x000AAEDB);
  put32(76, 0x000EF87C);
  bytes[80] = static_cast<char>(count & 0xFF);
  bytes[81] = static_cast<char>((count >> 8) & 0xFF);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t at = 96 + 124 * i;
    put32(at, static_cast<std::uint32_t>(records[i].time));
    std::memcpy(&bytes[at + 12], records[i].path.data(), std::min<std::size_t>(records[i].path.size(), 44));
    std::memcpy(&bytes[at + 56], records[i].title.data(), std::min<std::size_t>(records[i].title.size(), 68));
  }
  return bytes;
}

// n records "r1".."rn", published 1..n, at "2007\n.htm".
inline std::vector<IndexRecord> Records(int n) {
  std::vector<IndexRecord> records;
  for (int i = 1; i <= n; ++i)
    records.push_back({i, "2007\\" + std::to_string(i) + ".htm", "r" + std::to_string(i)});
  return records;
}

// The module's resource object under a host of the test's own, its server connection answering the category
// query with the site's category file, and the user's folders set.  The view is made by Start().
class NewsViewTest : public zyltest::ClientHomeRootTest {
 protected:
  NewsViewTest() : ClientHomeRootTest("newsmere") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kUserId));
    for (const char* folder : {"C:\\ZylQor\\users", "C:\\ZylQor\\users\\R00001", "C:\\ZylQor\\users\\R00001\\R0000100001"})
      ::CreateDirectoryA(folder, nullptr);
    zylfc::ClearNotices();
    categoryAddress_ = site_.Url("/news/Tyrn_NEWS.ini");
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    if (WithBranch()) client->AddServer({"营业部", kRoute, kUserId, "", true});
    client->SetHandler("Service!QueryList", [this](const CClntRequest& request) -> zylhost::QorAnswer {
      serviceTypes_.push_back(request.m_pBody ? std::string(request.m_pBody->GetValue("Service/Type").GetString())
                                              : std::string());
      auto answer = std::make_unique<CQorNode>("Answer");
      answer->AddMultiLevelNode("Services/Service/Reserved", categoryAddress_.c_str());
      return answer;
    });
    if (!WithBranch()) client->SetHandler("Service!QueryList", nullptr);
    client_ = client.get();
    ASSERT_TRUE(host_.AddHostResource(10, kZylQorClientName, "", std::move(client)));
  }
  void TearDown() override {
    host_.Shutdown();
    ClientHomeRootTest::TearDown();
  }

  // Whether the server connection has a current branch.
  virtual bool WithBranch() const { return true; }

  // The category file of the site with these categories (name, dir, file).
  void PutCategories(const std::vector<std::array<std::string, 3>>& categories) {
    std::string ini = "[NewsConfigInfo]\r\nUrlItem=" + std::to_string(categories.size()) + "\r\n";
    for (std::size_t i = 0; i < categories.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      ini += "NAME_" + n + "=" + categories[i][0] + "\r\nDIR_" + n + "=" + categories[i][1] + "\r\nFILE_" + n + "=" +
             categories[i][2] + "\r\n";
    }
    site_.Put("/news/Tyrn_NEWS.ini", ini);
  }

  // Adds the module's resource, set up by prepare when given, and starts the host, which makes the view and
  // starts building its tree.
  void StartHost(const std::function<void(CNewsmereResource&)>& prepare = {}) {
    auto resource = std::make_unique<CNewsmereResource>();
    if (prepare) prepare(*resource);
    ASSERT_TRUE(host_.AddHostResource(newsmere::kResourceId, newsmere::kModuleName, newsmere::kCaption,
                                      std::move(resource)));
    host_.Start();
    view_ = dynamic_cast<CZylTyrnBaseView*>(CZylDataChannelCtrl::GetZylView(newsmere::kDockViewId));
    ASSERT_NE(view_, nullptr);
    win::PumpMessages();
  }
  // The same, until the tree and the first category's list have arrived.
  void Start() {
    ASSERT_NO_FATAL_FAILURE(StartHost());
    ASSERT_NO_FATAL_FAILURE(Settle(*view_));
  }
  // Runs the thread's messages until the view's downloads have arrived and what they led to was handled.
  static void Settle(CZylTyrnBaseView& view) {
    ASSERT_TRUE(zyltest::PumpUntil([&view] { return !view.GetTreeWnd().IsDownloading(); }));
    win::PumpMessages();
  }

  CZylTyrnTreeCtrl& Tree() { return view_->GetTreeWnd().GetTreeCtrl(); }
  CZylTyrnListWnd& List() { return *view_->GetListWnd(); }
  CKivHtmlViewCtrl_Tyrnex& Html() { return *view_->GetHtmlView(); }

  // A new view in a window of the template "TyrnWnd", as another module opens it, its downloads arrived.
  static CZylTyrnBaseView* OpenTemplateView() {
    const HWND frame = zylfc::OpenTemplateWindow(newsmere::kTemplateId);
    if (!frame) return nullptr;
    auto* window = dynamic_cast<CZylTyrnWnd*>(CWnd::FromHandlePermanent(::GetDlgItem(frame, zylfc::kTemplateWindowChildId)));
    auto* view = window ? dynamic_cast<CZylTyrnBaseView*>(window->GetZylWndView()) : nullptr;
    if (view) Settle(*view);
    return view;
  }

  // A tree's items, depth first: "text data".
  static std::vector<std::string> TreeItems(CTreeCtrl& tree) {
    std::vector<std::string> items;
    const auto add = [&](HTREEITEM item) {
      items.push_back(std::string(tree.GetItemText(item)) + " " + std::to_string(static_cast<int>(tree.GetItemData(item))));
    };
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
      add(root);
      for (HTREEITEM child = tree.GetChildItem(root); child; child = tree.GetNextSiblingItem(child)) add(child);
    }
    return items;
  }
  std::vector<std::string> TreeItems() { return TreeItems(Tree()); }
  // The list's titles, in display order.
  std::vector<std::string> ListTitles() {
    std::vector<std::string> titles;
    for (int line = 0; line < List().GetLineCount(); ++line) titles.push_back(List().GetCellText(1, line));
    return titles;
  }
  std::vector<std::string> NoticeTexts() {
    std::vector<std::string> texts;
    for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) texts.push_back(notice.text);
    return texts;
  }
  bool ShowsEmptyCategoryPage() {
    return std::string(Html().GetDocumentSource()).find("暂时还没有资讯。") != std::string::npos;
  }
  // The Linux path of a file of the user's "ChatSet" folder.
  static std::string LocalFile(const std::string& name) {
    return win::MapPath(std::string(CZylTyrnTreeWnd::LocalFolder().GetString()) + name);
  }

  NewsSite site_;
  zylhost::ZylHost host_;
  zylhost::CZylQorClientResource* client_ = nullptr;
  std::string categoryAddress_;
  std::vector<std::string> serviceTypes_;
  CZylTyrnBaseView* view_ = nullptr;
};

}  // namespace newsmere_test
