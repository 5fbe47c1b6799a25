// The byte layout of answers as the client reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "KernelTest.h"
#include "ServerHarness.h"
#include "keelbrin/DealBase.h"
#include "win/textfield.h"

namespace keelbrin::testing {
namespace {

// The using declaration makes the inherited AssembleXML public, and the call through the class
// name needs no handler object, so the byte layout can be examined without a server or a running
// request.
struct AnswerBuilder : CDealBase {
  using CDealBase::AssembleXML;
};

class AnswerTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    win::CopyToField(m_request.szName, "User");
    win::CopyToField(m_request.szType, "Qry");
    m_request.nID = 42;
  }

  // Wraps one assembled answer in a string built from the returned total, not from the first zero
  // byte, so padding and block bytes survive. The fixed arguments 3 and 0 come back as the
  // attributes no="3" and last="false".
  std::string Assemble(const std::string& business, const char* block, int blockLength) {
    char* out = nullptr;
    const int total = AnswerBuilder::AssembleXML(&m_request, business.c_str(), block, blockLength, &out, 3, 0);
    // The buffer is handed to the caller, who has to release it as an array. Taking it over before
    // the copy means that it is freed even if building the string throws.
    std::unique_ptr<char[]> owned(out);
    return std::string(out, static_cast<std::size_t>(total));
  }

  CSvrRequest m_request;
};

struct LayoutCase {
  std::size_t businessLength;
  bool withBlock;
};

class AnswerLayout : public AnswerTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(AnswerLayout, BlockStartsAtTheXmlLengthButNotBefore512) {
  // The tags add seven characters, so the two sizes give 47 and 347 bytes of business text.
  const std::string business = "<B>" + std::string(GetParam().businessLength, 'x') + "</B>";
  const std::string block = "0123456789";
  // The block length stays 10 even when the pointer is null, so the null pointer alone has to mean
  // that there is no block.
  const std::string answer = Assemble(business, GetParam().withBlock ? block.data() : nullptr, 10);
  // strlen stops at the first zero byte, which is where the text ends. The length attribute
  // reaches further, and the bytes in between must all be zero.
  const std::size_t textLength = std::strlen(answer.c_str());
  const auto document = LoadAnswer(answer);
  const CXmlNode response = document->SelectSingleNode("Response");
  const int length = std::stoi(*response.GetAttribute("length"));
  const int offset = std::stoi(*response.GetAttribute("contentoffset"));

  EXPECT_GT(static_cast<std::size_t>(length), textLength);
  EXPECT_EQ(answer.substr(textLength, static_cast<std::size_t>(length) - textLength),
            std::string(static_cast<std::size_t>(length) - textLength, '\0'));
  if (!GetParam().withBlock) {
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(answer.size(), static_cast<std::size_t>(length));
    EXPECT_EQ(response.GetAttribute("incdata"), "false");
    return;
  }
  // A short answer has its block moved out to 512, while one whose length exceeds 512 has it
  // directly at that length. The total is then the offset plus the ten block bytes.
  EXPECT_EQ(offset, std::max(512, length));
  EXPECT_EQ(answer.size(), static_cast<std::size_t>(offset) + 10);
  EXPECT_EQ(answer.substr(static_cast<std::size_t>(offset)), block);
  EXPECT_EQ(answer.substr(textLength, static_cast<std::size_t>(offset) - textLength),
            std::string(static_cast<std::size_t>(offset) - textLength, '\0'));
}

// About 300 and 600 characters of XML, with and without a block.
INSTANTIATE_TEST_SUITE_P(Cases, AnswerLayout,
                         ::testing::Values(LayoutCase{40, true}, LayoutCase{340, true}, LayoutCase{40, false},
                                           LayoutCase{340, false}));

TEST_F(AnswerTest, SuccessAnswerCarriesTheRequestFields) {
  const auto document = LoadAnswer(Assemble("<Item>1</Item>", nullptr, 0));
  const CXmlNode response = document->SelectSingleNode("Response");
  EXPECT_EQ(response.GetAttribute("name"), "User!Qry");
  EXPECT_EQ(response.GetAttribute("id"), "42");
  EXPECT_EQ(response.GetAttribute("no"), "3");
  EXPECT_EQ(response.GetAttribute("last"), "false");
  EXPECT_EQ(document->SelectSingleNode("Response/Head/Code").GetText(), "1");
  EXPECT_EQ(document->SelectSingleNode("Response/Head/DealID").GetText(), "");
  EXPECT_EQ(document->SelectSingleNode("Response/Business/Item").GetText(), "1");
}

// With an empty type the name attribute is "User" alone, without the "!" that otherwise joins the
// two parts.
TEST_F(AnswerTest, EmptyBusinessHasCodeZeroAndABareRequestItsObjectName) {
  win::CopyToField(m_request.szType, "");
  const auto document = LoadAnswer(Assemble("", nullptr, 0));
  EXPECT_EQ(document->SelectSingleNode("Response/Head/Code").GetText(), "0");
  EXPECT_EQ(document->SelectSingleNode("Response").GetAttribute("name"), "User");
}

TEST_F(AnswerTest, FailureAnswerIsItsTextAndOneZeroByteWithEveryTextEscaped) {
  ServerHarness server;
  CQorProcessor* processor = server.Connect();
  m_request.pProcessor = processor;
  win::CopyToField(m_request.szName, "a'b");
  // The message covers markup characters and a control character, which XML 1.0 cannot carry even
  // when escaped and which comes back as "?". The extra argument is inserted as markup, so it must
  // be well-formed itself.
  CDealBase::ResponseDealReqFailedSt(&m_request, -1, "x<y>&\"z\x01", "<Extra/>", 0, 1);
  const FrameBlock answer = server.Pull(processor);
  ASSERT_GT(answer.result, 0);
  // The frame receives the text plus its terminating zero and no padding, unlike a success answer.
  EXPECT_EQ(answer.bytes.size(), std::strlen(answer.bytes.c_str()) + 1);
  const auto document = LoadAnswer(answer.bytes);
  EXPECT_EQ(document->SelectSingleNode("Response").GetAttribute("name"), "a'b!Qry");
  EXPECT_EQ(document->SelectSingleNode("Response").GetAttribute("last"), "true");
  EXPECT_EQ(document->SelectSingleNode("Response/Head/Code").GetText(), "-1");
  EXPECT_EQ(document->SelectSingleNode("Response/Head/Msg").GetText(), "x<y>&\"z?");
  EXPECT_TRUE(document->SelectSingleNode("Response/Business/Extra"));
}

}  // namespace
}  // namespace keelbrin::testing
