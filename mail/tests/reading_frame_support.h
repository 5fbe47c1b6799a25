// The fixture of the tests that work the mail frame's reading side (the mail list, the folder tree): the module
// logged in under a host of the test's own, with the mail frame the host made (GetMailFrame(1)), its reading view
// and the view's mail list, the view's start-up done.  The UI driver must have nothing left at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/ZylMailBaseWnd.h"
#include "postwick_test_support.h"
#include "views/ZylMailInfoView.h"
#include "views/ZylMailListWnd.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "win/window.h"

namespace postwick_test {

// "id text" per menu item, "-" for a separator, "text>" for a sub-menu.
inline std::vector<std::string> MenuItems(const std::vector<win::MenuItemShown>& shown) {
  std::vector<std::string> items;
  for (const auto& item : shown) {
    if (item.separator)
      items.emplace_back("-");
    else if (item.popup)
      items.push_back(item.text + ">");
    else
      items.push_back(std::to_string(item.id) + " " + item.text);
  }
  return items;
}

}  // namespace postwick_test

class ReadingFrameTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    driver_.Reset();
    host_ = std::make_unique<PostwickUnderHost>();
    ASSERT_NE(host_->Resource(), nullptr);
    ASSERT_TRUE(host_->LogIn());
    frame_ = host_->Resource()->GetMailFrame(1);
    ASSERT_NE(frame_, nullptr);
    view_ = frame_->m_pInfoView;
    ASSERT_NE(view_, nullptr);
    list_ = &view_->m_MailList;
    Pump();  // the view's start-up: the store made, the folders loaded, the inbox listed
    ASSERT_TRUE(list_->GetSafeHwnd());
  }
  void TearDown() override {
    host_.reset();
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    PostwickRootTest::TearDown();
  }

  static void Pump() {
    while (win::PumpMessages() > 0) {
    }
  }

  // The items of the last menu shown (postwick_test::MenuItems); none when no menu was shown.
  std::vector<std::string> LastMenu() const {
    const auto menus = driver_.Records(win::UiKind::Menu);
    return menus.empty() ? std::vector<std::string>{} : postwick_test::MenuItems(menus.back().items);
  }

  // The subjects on the list's lines, top to bottom.
  std::vector<std::string> ListedSubjects() {
    std::vector<std::string> subjects;
    for (int line = 0; line < list_->GetLineCount(); ++line) {
      const auto* row = reinterpret_cast<const MAIL_LIST_ROW*>(list_->GetItemData(list_->GetDataBufferRecord(line)));
      subjects.push_back(win::FieldText(row->szSubject));
    }
    return subjects;
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  std::unique_ptr<PostwickUnderHost> host_;
  CZylMailBaseWnd* frame_ = nullptr;
  CZylMailInfoView* view_ = nullptr;
  CZylMailListWnd* list_ = nullptr;
};
