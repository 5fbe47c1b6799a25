// The outputs a web-service stand-in answers an operation with, read from the operation's fixture file.
//
// A fixture is UTF-8 XML whose root element is <Outputs>; each child element is one output, in the order
// the answer gives them, named as the output and holding its text (character data, CDATA sections for
// text that is itself XML):
//   <Outputs>
//     <GetOutLineInfoResult><![CDATA[<NewDataSet>...</NewDataSet>]]></GetOutLineInfoResult>
//     <Error nil="true"/>
//   </Outputs>
// nil="true" makes the output xsi:nil; <Outputs/> is an answer without outputs.  An output holding elements
// of its own, or with a nil value other than "true" or "false", is refused: the fixture means one thing only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "websvc/SoapAnswerWriter.h"

namespace zylwebsvc {

// The outputs, or nullopt with the reason (UTF-8) in `reason`.
std::optional<std::vector<SoapOutput>> ReadAnswerFixture(std::string_view utf8, std::string& reason);

}  // namespace zylwebsvc
