// Loading a request of the kernel's size limit (4 MiB) into its document: the worst shapes the XML shape
// limits let through beside plain requests of the same size, and the refusal of the shape that once took
// seconds (one element of 40,000 attributes, 0.39 MB).
//
// The worst shapes are elements that each carry up to as many attributes as allowed, with names as short as
// can be, and the same with every attribute in the namespace declared first of as many as allowed, so that
// each one also looks its namespace up through every declaration.  The time per byte grows by about a fifth
// from one attribute per element to the limit; what sets these shapes apart from a request of rows is how
// many nodes their bytes make, as a text of empty elements shows without any attribute.
#include <benchmark/benchmark.h>

#include <string>

#include "keelbrin/XmlDocument.h"
#include "zylxml/XmlShape.h"
#include "zylxml/XmlTestShapes.h"

namespace {

constexpr std::size_t kRequestBytes = CXmlDocument::kDefaultMaxBytes;

// "<Request" + rootAttributes + ">", then pieces while they fit, then "</Request>".
std::string Request(const std::string& rootAttributes, const std::string& piece) {
  const std::string end = "</Request>";
  std::string request = "<Request" + rootAttributes + ">";
  while (request.size() + piece.size() + end.size() <= kRequestBytes) request += piece;
  return request + end;
}

// The shortest distinct attribute names: one letter, then two.
std::string ShortestAttributes(std::size_t count, const std::string& prefix) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string attributes;
  for (std::size_t n = 0; n < count; ++n) {
    const std::string name = n < letters.size()
                                 ? std::string(1, letters[n])
                                 : std::string{letters[n / letters.size() - 1], letters[n % letters.size()]};
    attributes += " " + prefix + name + "=\"\"";
  }
  return attributes;
}

void Load(benchmark::State& state, const std::string& request) {
  CXmlDocument document;
  for (auto _ : state) {
    if (!document.LoadXml(request)) state.SkipWithError(document.GetParseError().reason.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * request.size()));
}

// Rows as a client sends them: GBK text, a code, a name and a flag each.
void PlainRequestOfRows(benchmark::State& state) {
  Load(state, Request("", "<Item><Code>000001</Code><Name>资讯分类1</Name><Flag>Tr</Flag></Item>"));
}

void PlainRequestOfEmptyElements(benchmark::State& state) { Load(state, Request("", "<e/>")); }

void AttributesOnEveryElement(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Load(state, Request("", "<e" + ShortestAttributes(count, "") + "/>"));
}

void MostNamespacedAttributesOnEveryElement(benchmark::State& state) {
  Load(state, Request(zylxml::testing::NamespaceDeclarations(zylxml::kMaxNamespaceDeclarations),
                      "<e" + ShortestAttributes(zylxml::kMaxAttributesPerElement, "n0:") + "/>"));
}

void RefusingFortyThousandAttributes(benchmark::State& state) {
  const std::string request = zylxml::testing::FortyThousandAttributes("Request");
  CXmlDocument document;
  for (auto _ : state) {
    if (document.LoadXml(request)) state.SkipWithError("accepted");
  }
}

BENCHMARK(PlainRequestOfRows)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRequestOfEmptyElements)->Unit(benchmark::kMillisecond);
BENCHMARK(AttributesOnEveryElement)
    ->Arg(1)
    ->Arg(16)
    ->Arg(zylxml::kMaxAttributesPerElement)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MostNamespacedAttributesOnEveryElement)->Unit(benchmark::kMillisecond);
BENCHMARK(RefusingFortyThousandAttributes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
