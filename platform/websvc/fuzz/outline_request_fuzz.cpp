// Requests to the web-service stand-in's offline-information service: the input is the request's body.  The
// service holds a store of two marquees; an insert keeps at most one record more, and only when it succeeds (a
// document kept before is answered without a second record), and every selection answers a document that reads
// as XML.  Other operations are left to the fixtures.
#include <fstream>
#include <optional>
#include <string>

#include "websvc/OutlineService.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/SoapCall.h"
#include "zylxml/XmlReader.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kStore[] =
    "<Outlines><Business><SubOperation>m</SubOperation><UserID>1</UserID><ReciverID/><Title>1</Title>"
    "<Info><ShortContent>a &amp; b</ShortContent><Time>2026-12-14 09:00:00</Time></Info></Business>"
    "<Business><SubOperation>m</SubOperation><UserID>2</UserID><ReciverID>3</ReciverID><Title>3</Title>"
    "<Info><ShortContent><![CDATA[<p>c</p>]]></ShortContent><Time>2026-12-14T10:00:00</Time></Info></Business>"
    "</Outlines>";

const std::filesystem::path& StoreFile() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path path = zyltest::FuzzRoot() / "Outlines.xml";
    if (!(std::ofstream(path) << kStore)) zyltest::FuzzSetupFailed("the store could not be written");
    return path;
  }();
  return file;
}

bool ReadsAsXml(const std::optional<std::string>& text) {
  return text && zylxml::XmlReader().Read(*text) != nullptr;
}

}  // namespace

ZYL_FUZZ_TARGET(outline_request)(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const std::optional<zylwebsvc::SoapCall> call = zylwebsvc::ReadSoapCall("", zyltest::FuzzText({data, size}), reason);
  if (!call) return 0;
  zylwebsvc::OutlineService service;
  if (!service.Load(StoreFile(), reason)) zyltest::FuzzSetupFailed("the store did not load");
  const std::size_t recordsBefore = service.Records().size();
  const std::optional<zylwebsvc::MailAnswer> answer = service.Answer(*call);
  zyltest::FuzzRequire(answer.has_value() == zylwebsvc::OutlineService::IsOutlineOperation(call->operation),
                       "the offline-information operations and only they are answered");
  if (!answer) return 0;
  if (answer->fault) {
    zyltest::FuzzRequire(!answer->fault->empty(), "a fault says why");
    return 0;
  }
  const std::optional<std::string>& result = answer->outputs.front().second;
  if (call->operation == "InsertOutLineByXml")
    zyltest::FuzzRequire(service.Records().size() <= recordsBefore + (result == "true" ? 1 : 0),
                         "an insert keeps at most one record, and only when it succeeds");
  else
    zyltest::FuzzRequire(ReadsAsXml(result), "a selection is an XML document");
  zylwebsvc::AnswerBody(call->operation, answer->outputs);
  return 0;
}
