// SOAP answers from web services, read for the outputs of an operation "Op" (<OpResponse>).  An answer of a
// shape libxml2 can't parse in linear time must be refused.
#include "soap/SoapAnswer.h"
#include "zylxml/XmlShape.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(soap_answer)(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = zyltest::FuzzText({data, size});
  const bool read = ReadSoapOutputs(body, "Op").has_value();
  zyltest::FuzzRequire(!read || !zylxml::XmlShapeFault(body), "an answer of an unbounded shape is refused");
  return 0;
}
