/*
 * Answers the SendMsgToSvr call by storing the post's text in memory and returning its number,
 * once Keep has been called; until then, and for other operations, the answer is nullopt.
 */
#include "websvc/ForumService.h"

#include <algorithm>

#include "CallInputs.h"
#include "MailAnswers.h"

namespace zylwebsvc {

void ForumService::Keep() {
  std::lock_guard lock(m_mutex);
  m_bKeeping = true;
}

std::optional<MailAnswer> ForumService::Answer(const SoapCall& call) {
  if (call.operation != "SendMsgToSvr") return std::nullopt;
  std::lock_guard lock(m_mutex);
  if (!m_bKeeping) return std::nullopt;
  CallInputs inputs(call);
  const std::string post = inputs.Text("sXml");
  if (inputs.Fault()) return Fault(*inputs.Fault());
  if (post.empty())
    return MailAnswer{std::nullopt, {{"SendMsgToSvrResult", "false"}, {"nID", "0"}, {"sError", "the post is empty"}}};
  // The number is the position plus one, and a repeated text gets its old number: posts A, B, A
  // are answered 1, 2, 1.
  auto kept = std::ranges::find(m_posts, post);
  if (kept == m_posts.end()) kept = m_posts.insert(m_posts.end(), post);
  const std::string id = std::to_string(kept - m_posts.begin() + 1);
  return MailAnswer{std::nullopt, {{"SendMsgToSvrResult", "true"}, {"nID", id}, {"sError", std::nullopt}}};
}

std::vector<std::string> ForumService::Posts() const {
  std::lock_guard lock(m_mutex);
  return m_posts;
}

}  // namespace zylwebsvc
