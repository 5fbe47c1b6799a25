/*
 * Checks the text steps of a SOAP call on plain strings, without a server. OperationOfRequest
 * takes the operation from the body and lets the SOAPAction only confirm it, ReadAnswerFixture
 * turns a fixture into named outputs in file order, and AnswerBody writes such outputs as the
 * response envelope. An output without a value is nullopt and stays distinct from an empty string
 * in reading and in writing. Both readers give no value on failure and put the cause into the
 * reason string, which the tests match by its beginning.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "websvc/AnswerFixture.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/SoapCall.h"

namespace {

using zylwebsvc::SoapOutput;

// In C++20 a u8 literal consists of char8_t and doesn't convert to std::string; reading its bytes
// through a char pointer is allowed and leaves them unchanged.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A request as the relay writes one.
std::string Envelope(const std::string& bodyContent) {
  // The content goes in unescaped, and the xsi prefix is declared here so that a body may use
  // xsi:nil without declaring it again.
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>" +
         bodyContent + "</soap:Body></soap:Envelope>";
}

// A nullopt becomes a nil element, and "" an opening and a closing tag. Tab, line feed and
// carriage return are written as character references, since an XML parser would turn a bare
// carriage return into a line feed.
TEST(SoapAnswerWriter, WritesOutputsInOrderEscapedWithNils) {
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope"
      " xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>"
      "<GetOutLineInfoResponse xmlns=\"http://tempuri.org/\">"
      "<GetOutLineInfoResult>&lt;a x=&quot;1&quot;&gt;&amp;&#9;&#10;&#13;</GetOutLineInfoResult>"
      "<Error xsi:nil=\"true\"/><Empty></Empty></GetOutLineInfoResponse></soap:Body></soap:Envelope>";
  EXPECT_EQ(zylwebsvc::AnswerBody("GetOutLineInfo", {{"GetOutLineInfoResult", "<a x=\"1\">&\t\n\r"},
                                                     {"Error", std::nullopt},
                                                     {"Empty", ""}}),
            expected);
  EXPECT_EQ(zylwebsvc::FaultBody("x < y"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
            "envelope/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body><soap:Fault>"
            "<faultcode>soap:Server</faultcode><faultstring>x &lt; y</faultstring></soap:Fault></soap:Body>"
            "</soap:Envelope>");
}

TEST(AnswerFixture, ReadsOutputsInOrder) {
  // The line breaks between outputs give no output of their own, and only nil="true" makes one
  // nil: Note has nil="false" and keeps its text. CDATA content comes back with its tags as text.
  const struct {
    const char* what;
    std::string fixture;
    std::vector<SoapOutput> outputs;
  } cases[] = {
      {"texts, CDATA and nil",
       Utf8(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment -->\n<Outputs>\n"
            u8"  <Result><![CDATA[<NewDataSet><Type>离线记录</Type></NewDataSet>]]></Result>\n"
            u8"  <InfoID>7</InfoID>\n  <Error nil=\"true\"/>\n  <Note nil=\"false\">a &amp; b</Note>\n</Outputs>"),
       {{"Result", Utf8(u8"<NewDataSet><Type>离线记录</Type></NewDataSet>")},
        {"InfoID", "7"},
        {"Error", std::nullopt},
        {"Note", "a & b"}}},
      {"no outputs", "<Outputs/>", {}},
      {"an empty output", "<Outputs><Error></Error></Outputs>", {{"Error", ""}}},
  };
  for (const auto& c : cases) {
    std::string reason;
    const std::optional<std::vector<SoapOutput>> outputs = zylwebsvc::ReadAnswerFixture(c.fixture, reason);
    // This has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(outputs) << c.what << ": " << reason;
    EXPECT_EQ(*outputs, c.outputs) << c.what;
  }
}

TEST(AnswerFixture, RefusesWhatMeansMoreThanOneThing) {
  const struct {
    const char* what;
    const char* fixture;
    const char* reason;
  } cases[] = {
      {"no XML", "<Outputs><Result>", "no XML (line 1)"},
      {"a document type", "<!DOCTYPE Outputs><Outputs/>", "no XML"},
      {"another root", "<Answer><Result>1</Result></Answer>", "the root element is not <Outputs>"},
      {"an output holding elements", "<Outputs><Result><NewDataSet/></Result></Outputs>",
       "the output Result holds elements; write XML text as a CDATA section"},
      {"a nil that is neither true nor false", "<Outputs><Error nil=\"1\"/></Outputs>",
       "the output Error has nil=\"1\" (true or false)"},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_FALSE(zylwebsvc::ReadAnswerFixture(c.fixture, reason)) << c.what;
    // Position 0 makes this a prefix match, so a reason may go on after the expected text, as with
    // the bare "no XML".
    EXPECT_EQ(reason.find(c.reason), 0u) << c.what << ": " << reason;
  }
}

TEST(SoapCall, TheOperationIsTheBodysFirstElement) {
  const std::string request = Envelope(
      "<GetOutLineInfo xmlns=\"http://tempuri.org/\"><InfoID>0</InfoID><UserID xsi:nil=\"1\"/></GetOutLineInfo>");
  // The body decides, so the action may be empty, a pair of quotes, or in another namespace, as
  // long as a name it does give is that of the body's element.
  const struct {
    const char* what;
    const char* soapAction;
  } cases[] = {
      {"quoted action", "\"http://tempuri.org/GetOutLineInfo\""},
      {"unquoted action", "http://tempuri.org/GetOutLineInfo"},
      {"another namespace", "\"urn:back-office:GetOutLineInfo\""},
      {"no action", ""},
      {"an empty quoted action", "\"\""},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(zylwebsvc::OperationOfRequest(c.soapAction, request, reason), "GetOutLineInfo") << c.what << reason;
  }
}

TEST(SoapCall, MalformedRequestsAreRefusedWithTheReason) {
  const std::string action = "\"http://tempuri.org/Op\"";
  // The a.b case sends no action, so that the refusal comes from the name itself and not from an
  // action that differs.
  const struct {
    const char* what;
    std::string soapAction;
    std::string body;
    const char* reason;
  } cases[] = {
      {"no XML", action, "<soap:Envelope", "the body is no XML: "},
      {"empty", action, "", "the body is no XML: "},
      {"an envelope of another namespace", action,
       "<soap:Envelope xmlns:soap=\"urn:other\"><soap:Body><Op/></soap:Body></soap:Envelope>",
       "the body is no SOAP envelope"},
      {"no Body", action, "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><Op/>"
                          "</soap:Envelope>", "the envelope has no Body first"},
      {"an empty Body", action, Envelope(" "), "the Body names no operation"},
      {"an operation that can't name a file", "", Envelope("<a.b/>"), "\"a.b\" is no operation name"},
      {"an action of another operation", "\"http://tempuri.org/Other\"", Envelope("<Op/>"),
       "the SOAPAction \"http://tempuri.org/Other\" names another operation than Op"},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_FALSE(zylwebsvc::OperationOfRequest(c.soapAction, c.body, reason)) << c.what;
    EXPECT_EQ(reason.find(c.reason), 0u) << c.what << ": " << reason;
  }
}

}  // namespace
