/*
 * Exercises the registry that ties resource names and ids to live objects. A class is registered
 * under an id and a name, an object of exactly that class is attached to the name, and calls by
 * name then end in that object's ResourceData. Registrations outlast a single test, so the fixture
 * takes them all out again in TearDown, while echo_ is still alive. A negative result stands for
 * failure throughout, and the reason goes into the caller's buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylResource.h"

namespace {

// Answers code 7 with wParam + lParam and the text "echo" in the buffer; the rest as the base does.
class CEchoResource : public CZylResource {
  DECLARE_DYNCREATE(CEchoResource)

 public:
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    if (code != 7) return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
    // "echo" and its terminator need five bytes. With a shorter or null buffer the text is dropped
    // but the sum is still returned.
    if (buffer && length > 4) std::strcpy(buffer, "echo");
    return static_cast<LONG>(wParam + lParam);
  }
};
IMPLEMENT_DYNCREATE(CEchoResource, CZylResource)

class CNotAResource : public CCmdTarget {
  DECLARE_DYNCREATE(CNotAResource)
};
IMPLEMENT_DYNCREATE(CNotAResource, CCmdTarget)

class ResourceChannelTest : public testing::Test {
 protected:
  void TearDown() override {
    // Entries are removed while the result is being walked, so the result of RegisteredResources()
    // has to stay valid as the registry shrinks.
    for (const zylfc::RegisteredResource& entry : zylfc::RegisteredResources()) zylfc::UnregisterResource(entry.name);
  }
  CEchoResource echo_;
};

TEST_F(ResourceChannelTest, RegistrationRefusesDuplicatesAndForeignClasses) {
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(3008, "Tickerra", "滚动", RUNTIME_CLASS(CEchoResource)));
  struct Case {
    int id;
    LPCSTR name;
    CRuntimeClass* runtimeClass;
  };
  const Case refused[] = {
      {3008, "Other", RUNTIME_CLASS(CEchoResource)},     // id taken
      {3009, "Tickerra", RUNTIME_CLASS(CZylResource)},   // name taken by another class
      {3008, "Tickerra", RUNTIME_CLASS(CEchoResource)},  // the same registration again
      {3010, "Plain", RUNTIME_CLASS(CNotAResource)},     // not a resource class
      {3011, "", RUNTIME_CLASS(CEchoResource)},
      {3012, nullptr, RUNTIME_CLASS(CEchoResource)},
      {3013, "NoClass", nullptr},
  };
  for (const Case& c : refused)
    EXPECT_FALSE(CZylDataChannelCtrl::RegistZylExtResource(c.id, c.name, "", c.runtimeClass))
        << c.id << " " << (c.name ? c.name : "(null)");
  // The refused calls must leave no trace: one entry with the first id and caption, and no object,
  // because registering stores only the class.
  const auto registered = zylfc::RegisteredResources();
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].id, 3008);
  EXPECT_EQ(registered[0].caption, "滚动");
  EXPECT_EQ(registered[0].object, nullptr);
}

TEST_F(ResourceChannelTest, TheSameNameAndClassUnderAnotherIdNamesTheSameObject) {
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(4033, "Sifterra", "信息转换", RUNTIME_CLASS(CEchoResource)));
  // Unlike an exact repeat, a new id for a known name and class is accepted. 4033 stays the
  // entry's id and 4035 joins furtherIds.
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(4035, "Sifterra", "信息转换", RUNTIME_CLASS(CEchoResource)));
  EXPECT_FALSE(CZylDataChannelCtrl::RegistZylExtResource(4035, "Other", "", RUNTIME_CLASS(CEchoResource)))
      << "a further id is taken too";
  const auto registered = zylfc::RegisteredResources();
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].id, 4033);
  EXPECT_EQ(registered[0].furtherIds, std::vector<int>{4035});
  ASSERT_TRUE(zylfc::AttachResourceObject("Sifterra", &echo_));
  EXPECT_EQ(zylfc::RegisteredNameOfId(4033), "Sifterra");
  EXPECT_EQ(zylfc::RegisteredNameOfId(4035), "Sifterra");
  // 4034 lies between the two ids, so this shows that ids are matched exactly and not as a range.
  EXPECT_EQ(zylfc::RegisteredNameOfId(4034), "");
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("Sifterra"), &echo_) << "one object for both";
}

TEST_F(ResourceChannelTest, CallsReachTheAttachedObjectByName) {
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(1, "Echo", "", RUNTIME_CLASS(CEchoResource)));
  char buffer[16] = {};
  EXPECT_LT(CZylDataChannelCtrl::GetResourceData("Echo", 7, 1, 2, buffer, sizeof buffer, nullptr), 0)
      << "registered but no object yet";
  ASSERT_TRUE(zylfc::AttachResourceObject("Echo", &echo_));
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("Echo"), &echo_);
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("Echo", 7, 40, 2, buffer, sizeof buffer, nullptr), 42);
  EXPECT_STREQ(buffer, "echo");
  // A null buffer is allowed: the copy is skipped and 1 + 1 still comes back.
  EXPECT_EQ(echo_.GetResourceData("Echo", 7, 1, 1, nullptr, 0, nullptr), 2);

  EXPECT_LT(CZylDataChannelCtrl::GetResourceData("Echo", 8, 0, 0, buffer, sizeof buffer, nullptr), 0);
  EXPECT_STRNE(buffer, "") << "the base answers other codes with a reason";

  zylfc::UnregisterResource("Echo");
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("Echo"), nullptr);
}

TEST_F(ResourceChannelTest, AttachNeedsARegistrationOfTheObjectsClass) {
  // Attaching does not create an entry, so it fails until the name is registered.
  EXPECT_FALSE(zylfc::AttachResourceObject("Echo", &echo_));
  CZylResource plain;
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(1, "Echo", "", RUNTIME_CLASS(CEchoResource)));
  // plain is of the base class of the registered CEchoResource, and that is not enough.
  EXPECT_FALSE(zylfc::AttachResourceObject("Echo", &plain));
  EXPECT_TRUE(zylfc::AttachResourceObject("Echo", &echo_));
  EXPECT_FALSE(zylfc::AttachResourceObject("Echo", &echo_)) << "one object per registration";
}

// An unknown name fails with its reason cut to the caller's buffer, never past it.
TEST_F(ResourceChannelTest, UnknownNameGivesTheReasonWithinTheBuffer) {
  const std::string full = "没有找到资源模块：Nobody";
  // One byte goes to the terminator. Length 6 leaves five bytes, so at most two double-byte
  // characters (4 bytes) fit; 7 leaves room for three; 64 takes the whole text of 24 bytes.
  for (int length : {0, 1, 2, 6, 7, 64}) {
    std::string buffer(72, 'X');
    EXPECT_LT(CZylDataChannelCtrl::GetResourceData("Nobody", 1, 0, 0, buffer.data(), length, nullptr), 0);
    EXPECT_EQ(buffer.substr(static_cast<std::size_t>(length)), std::string(72 - length, 'X')) << length;
    // With length 0 not even a terminator may be written, so there is no string to read.
    if (length == 0) continue;
    const std::string text = buffer.c_str();
    EXPECT_LT(text.size(), static_cast<std::size_t>(length));
    EXPECT_EQ(full.compare(0, text.size(), text), 0) << length;
    EXPECT_EQ(text.size() % 2, 0u) << "cut between the double-byte characters, length " << length;
  }
  EXPECT_LT(CZylDataChannelCtrl::GetResourceData(nullptr, 1, 0, 0, nullptr, 0, nullptr), 0);
}

}  // namespace
