/*
 * Checks the request and response objects that carry an operation to its answer. A CClntRequest
 * takes its operation and route as bounded texts and its body as a copy, and in wait mode it owns
 * the CResponse put into it. A CResponse is made by factory functions, as a success with or
 * without a tree or as a failure with a reason. A posted response travels as a raw pointer in a
 * message parameter, and a flag in it tells the receiver to delete it.
 */
#include "zylfc/ClntRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zylfc/QorNode.h"

namespace {

TEST(ClntRequest, FixedTextFieldsTakeWholeTextsOnly) {
  CClntRequest request;
  EXPECT_EQ(request.m_nTimeOut, 30);
  EXPECT_TRUE(request.IsWaitMode());

  // One place of the field is kept for the closing NUL, so kOperationSize - 1 is the longest text
  // that fits. One character more is refused, not cut, and the operation set before stays.
  const std::string longestOperation(CClntRequest::kOperationSize - 1, 'o');
  EXPECT_TRUE(request.SetOperation("Workroom!Login"));
  EXPECT_FALSE(request.SetOperation((longestOperation + "!").c_str()));
  EXPECT_FALSE(request.SetOperation(nullptr));
  EXPECT_STREQ(request.m_szOperation, "Workroom!Login");
  EXPECT_TRUE(request.SetOperation(longestOperation.c_str()));
  EXPECT_EQ(request.m_szOperation, longestOperation);

  const std::string longestRoute(CClntRequest::kRouteSize - 1, 'r');
  EXPECT_TRUE(request.SetRoute("100001"));
  EXPECT_FALSE(request.SetRoute((longestRoute + "r").c_str()));
  EXPECT_STREQ(request.m_szRoute, "100001");
  EXPECT_TRUE(request.SetRoute(longestRoute.c_str()));
  EXPECT_EQ(request.m_szRoute, longestRoute);
}

TEST(ClntRequest, RawBodyIsCopiedAndFlagged) {
  CClntRequest request;
  // A flag is set beforehand to show that SetRawText adds to the flags: 0x80 together with 0x41
  // gives 0xC1.
  request.m_dwFlags = 0x80;
  std::string text = "<Business/>trailing";
  // 11 is the length of "<Business/>", so what follows in the source must not be taken.
  request.SetRawText(text.c_str(), 11);
  // Overwriting the source at the same length changes its buffer in place. A request that had kept
  // just the pointer would now read x's.
  text.assign(text.size(), 'x');
  EXPECT_EQ(request.m_strRawText, "<Business/>");
  EXPECT_EQ(request.m_dwFlags, 0xC1u);
  EXPECT_FALSE(request.IsPostMode());
  request.m_nMode = CClntRequest::kPostModeAlt;
  EXPECT_TRUE(request.IsPostMode());
}

TEST(Response, WaitModeResponseBelongsToTheRequest) {
  auto request = std::make_unique<CClntRequest>();
  request->SetResponse(CResponse::CreateFailed("First", "replaced"));
  // The second response takes the place of the first, which the request must then free itself,
  // because nobody else holds it.
  request->SetResponse(CResponse::CreateFromXML("QryInfo", "<Business><Info>1</Info></Business>"));
  ASSERT_NE(request->GetResponse(), nullptr);
  EXPECT_TRUE(request->GetResponse()->IsSucceeded());
  // Values are looked up below the root element, so the path is "Info" and does not name
  // "Business".
  EXPECT_EQ(request->GetResponse()->GetAnswer()->GetValue("Info"), "1");
  request.reset();  // the sanitizer's leak check proves both responses and the tree went
}

TEST(Response, AnswersCarryNameTreeOrReason) {
  const auto succeeded = CResponse::CreateFromXML("Workroom!Login", "<Workroom><Name>营业部</Name></Workroom>");
  EXPECT_TRUE(succeeded->IsSucceeded());
  EXPECT_EQ(succeeded->m_nResult, 0);
  EXPECT_STREQ(succeeded->m_szError, "");
  EXPECT_TRUE(succeeded->IsResponseOf("Workroom!Login"));
  // Names have to match as a whole: neither a shorter beginning nor a longer name counts, and null
  // matches nothing.
  EXPECT_FALSE(succeeded->IsResponseOf("Workroom!Log"));
  EXPECT_FALSE(succeeded->IsResponseOf("Workroom!Login2"));
  EXPECT_FALSE(succeeded->IsResponseOf(nullptr));
  EXPECT_EQ(succeeded->GetAnswer()->GetValue("Name"), "营业部");

  const auto noTree = CResponse::CreateSucceeded("DelInfo", nullptr);
  EXPECT_TRUE(noTree->IsSucceeded());
  // Success does not promise a tree, so a caller has to check GetAnswer for null even after
  // IsSucceeded.
  EXPECT_EQ(noTree->GetAnswer(), nullptr);

  // XML that cannot be parsed still yields a response under the operation's name. The asker gets a
  // failure with the parser's position in place of a null pointer.
  const auto malformed = CResponse::CreateFromXML("QryInfo", "<Business><Info></Business>");
  EXPECT_FALSE(malformed->IsSucceeded());
  EXPECT_EQ(malformed->GetAnswer(), nullptr);
  EXPECT_EQ(malformed->m_nResult, CResponse::kFailedResult);
  EXPECT_NE(std::string(malformed->m_szError).find("line 1, column "), std::string::npos) << malformed->m_szError;
  EXPECT_TRUE(malformed->IsResponseOf("QryInfo"));

  CString chinese;
  // Two bytes to a character make 400 bytes, more than the error field holds. What stays is 254
  // bytes, 127 whole characters.
  for (int i = 0; i < 200; ++i) chinese += "错";
  const auto linkDown = CResponse::CreateFailed("QryInfo", chinese, -100, 0x10);
  EXPECT_FALSE(linkDown->IsSucceeded());
  EXPECT_TRUE(linkDown->IsLinkDown());
  EXPECT_EQ(linkDown->m_nResult, -100);
  EXPECT_EQ(std::string(linkDown->m_szError), std::string(chinese.Left(254)));  // cut between characters
  EXPECT_FALSE(CResponse::CreateFailed("QryInfo", nullptr)->IsLinkDown());
}

// What a reply window does with message 0x1401: read the answer, delete it when the flag says so.
CString ReceivePostedAnswer(WPARAM wParam) {
  auto* response = reinterpret_cast<CResponse*>(wParam);
  // The name is copied into a CString before the delete, because m_szName lies inside the
  // response.
  CString name = response->IsResponseOf("QryGroupUser") && response->m_dwContext == 7 ? response->m_szName : "";
  // Without the flag the response still belongs to its sender, and deleting it here would free it
  // twice.
  if (response->m_dwFlags & CResponse::kDeletedByReceiver) delete response;
  return name;
}

TEST(Response, PostedAnswerIsDeletedByItsReceiver) {
  std::unique_ptr<CResponse> response = CResponse::CreateSucceeded("QryGroupUser", std::make_unique<CQorNode>("Users"));
  response->m_dwContext = 7;
  response->m_dwFlags |= CResponse::kDeletedByReceiver;
  // release() hands ownership to the receiver. With get() the unique_ptr would delete the response
  // a second time at the end of the test.
  EXPECT_EQ(ReceivePostedAnswer(reinterpret_cast<WPARAM>(response.release())), "QryGroupUser");
}

}  // namespace
