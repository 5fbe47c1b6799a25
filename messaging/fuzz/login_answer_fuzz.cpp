// Login answers from the server taken by the messaging module: the own record, the service addresses told to
// the relay, the custom face written once.  Whatever the answer, nothing crashes and the birthday keeps at
// most ten bytes.
#include "FuzzModule.h"
#include "zylfc/QorNode.h"

ZYL_FUZZ_TARGET(login_answer)(const std::uint8_t* data, std::size_t size) {
  CZylQorQQResource& resource = FuzzModule();
  CQorNode answer;
  if (!answer.LoadXML(CString(zyltest::FuzzText({data, size})))) return 0;
  resource.OnZylQorServerSet(&answer, 0);
  // What the login posted (the status blink, the queue) is handled, so nothing piles up.
  for (MSG message{}; ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) ::DispatchMessageA(&message);
  const DIRode& own = resource.GetQQDisplay(0)->m_myInfo;
  zyltest::FuzzRequire(own.strBirthday.GetLength() <= 10, "the birthday keeps at most ten bytes");
  return 0;
}
