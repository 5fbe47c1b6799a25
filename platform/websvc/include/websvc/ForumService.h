// The forum service of the web-service stand-in: SendMsgToSvr keeps the posts in memory once its owner has
// switched the store on (Keep); until then the operation is left to the fixture files.
//
//   SendMsgToSvr(sXml)   keeps the post document as sent: SendMsgToSvrResult "true", nID its id (the number of
//                        posts kept), sError nil.  An empty document is refused: "false", nID 0 and sError why.
//                        A post carries no stamp of its own, so the document identifies it: one the same, byte
//                        for byte, as a post kept (its writer, class, text and files alike) is a re-send whose
//                        first answer may have been lost, answered with the kept post's id and not kept again.
// A missing sXml is answered with a fault naming it.
//
// Threads: every member may be called from any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "websvc/MailService.h"
#include "websvc/SoapCall.h"

namespace zylwebsvc {

class ForumService {
 public:
  // From now on SendMsgToSvr keeps posts; the posts kept before stay.
  void Keep();
  // The answer to a SendMsgToSvr call while posts are kept; nullopt otherwise.
  std::optional<MailAnswer> Answer(const SoapCall& call);
  // The post documents kept, in order (a post's id is its place from 1).
  std::vector<std::string> Posts() const;

 private:
  mutable std::mutex m_mutex;
  bool m_bKeeping = false;
  std::vector<std::string> m_posts;
};

}  // namespace zylwebsvc
