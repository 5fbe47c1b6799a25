// The workbench's menus under a test host: the studio view with the outside modules it asks (the analysis
// modules' recording stand-ins and recording objects for the others), and menus as text lines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dawnpad_test_support.h"
#include "vandcore/RecordingResource.h"
#include "vandcore/StandInRecorder.h"
#include "vandcore/ZylVandChart.h"
#include "vandcore/ZylVandData.h"
#include "vandcore/ZylVandIndex.h"
#include "zylfc/MenuXP.h"
#include "zylfc/ZylMainMenuBar.h"

namespace menu_test {

// The lines of zylfc::DescribeMenu; without the items' pictures unless asked for.
inline std::vector<std::string> MenuLines(HMENU menu, bool withPictures = false) {
  static const std::regex kPicture(" (button|toolbar image|image) [0-9]+( drawn)?$");
  std::vector<std::string> lines;
  std::istringstream text(zylfc::DescribeMenu(menu));
  for (std::string line; std::getline(text, line);) {
    lines.push_back(withPictures ? line : std::regex_replace(line, kPicture, ""));
  }
  return lines;
}

// The picture the item of id in menu was given, as zylfc::DescribeMenuItemImage; "" without one.
inline std::string PictureOf(HMENU menu, UINT id) {
  const std::optional<zylfc::MenuItemImage> image = zylfc::MenuItemImageOf(menu, id);
  return image ? zylfc::DescribeMenuItemImage(*image) : "";
}

// Modules the host registers besides the start resource.
struct Modules {
  bool chart = true;  // "ZylVandChart" (and its view "分析图表")
  bool index = true;  // "ZylVandIndex"
  std::vector<std::string> others = {"Murmelo", "ZylBaseView", "ZylTradCtrl", "VandBSTask"};
};

}  // namespace menu_test

class StudioMenusTest : public DawnpadRootTest {
 protected:
  explicit StudioMenusTest(std::string_view prefix) : DawnpadRootTest(prefix) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DawnpadRootTest::SetUp());
    vandcore::ResetAnswers();
  }
  void TearDown() override {
    m_menu.DestroyMenu();
    m_host.reset();
    vandcore::ClearRecordedCalls();
    vandcore::ResetAnswers();
    zylfc::SetWindowsNT2000XP(1);
    DawnpadRootTest::TearDown();
  }

  // The host with the studio view, the market-data stand-in and the modules given; every record is
  // cleared and m_menu is an empty popup.
  CZylQorStudioView& Start(const menu_test::Modules& modules = {}) {
    m_host = std::make_unique<DawnpadUnderHost>(DawnpadUnderHost::Options{.studioView = true});
    zylhost::ZylHost& host = m_host->host;
    EXPECT_TRUE(host.AddHostResource(vandcore::kZylVandDataId, vandcore::kZylVandDataName, "",
                                     std::make_unique<vandcore::CZylVandData>()));
    if (modules.index) {
      EXPECT_TRUE(host.AddHostResource(vandcore::kZylVandIndexId, vandcore::kZylVandIndexName, "",
                                       std::make_unique<vandcore::CZylVandIndex>()));
    }
    if (modules.chart) {
      EXPECT_TRUE(host.AddHostResource(vandcore::kZylVandChartId, vandcore::kZylVandChartName, "",
                                       std::make_unique<vandcore::CZylVandChart>()));
    }
    int id = 7000;
    for (const std::string& name : modules.others) {
      EXPECT_TRUE(host.AddHostResource(id++, name, "", std::make_unique<vandcore::CZylRecordingResource>(name)))
          << name;
    }
    m_view = DawnpadUnderHost::StudioView();
    EXPECT_NE(m_view, nullptr);
    vandcore::ClearRecordedCalls();
    zylfc::ClearHostCalls();
    m_menu.DestroyMenu();
    m_menu.CreatePopupMenu();
    return *m_view;
  }

  // The calls one module got: "fill <caption>" for a menu handed to it, else "<code in hexadecimal>/<lParam>".
  static std::vector<std::string> CallsOf(std::string_view module) {
    std::vector<std::string> calls;
    for (const vandcore::RecordedCall& call : vandcore::RecordedCallsOf(module)) {
      std::ostringstream line;
      line << std::hex << std::uppercase << "0x" << call.code << std::dec << "/" << call.lParam;
      if (call.kind == vandcore::CallKind::AppStudioMenuFill) line.str("fill " + call.text);
      calls.push_back(line.str());
    }
    return calls;
  }

  zylhost::ZylHost& Host() { return m_host->host; }

  CZylQorStudioView* m_view = nullptr;
  CMenu m_menu;

 private:
  std::unique_ptr<DawnpadUnderHost> m_host;
};
