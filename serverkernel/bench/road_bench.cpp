// Requests per second through the whole request road (load, envelope, handler, answer, queue, pull by the
// frame) for a 1 KB request with a trivial handler, beside libxml2 parsing the same request alone; both on
// one thread and on eight.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstring>
#include <string>
#include <vector>

#include "keelbrin/DealBase.h"
#include "keelbrin/QorProcessor.h"
#include "keelbrin/XmlDocument.h"
#include "win/gbk.h"
#include "win/textfield.h"

namespace {

// About 1 KB of request as a client sends it: GBK text, with paging and a few items.
std::string MakeRequest() {
  std::string request =
      "<?xml version=\"1.0\" encoding=\"GB2312\"?><Request><Business><Page><PageNo>1</PageNo>"
      "<PageSize>20</PageSize><GetTotal>Tr</GetTotal></Page><Items>";
  for (int item = 0; request.size() < 1000; ++item) {
    request += "<Item><Code>00000" + std::to_string(item) + "</Code><Name>资讯分类" + std::to_string(item) +
               "</Name><Flag>Tr</Flag></Item>";
  }
  return request + "</Items></Business></Request>";
}

const std::string& RequestText() {
  static const std::string text = MakeRequest();
  return text;
}

class TrivialHandler : public CDealBase {
 public:
  int DealReq(int*) override {
    ResponseUserReq(m_pRequest, "<Ok>Tr</Ok>", 0, 1);
    return 1;
  }
};

void BareParse(benchmark::State& state) {
  const std::string utf8 = win::GbkToUtf8(RequestText());
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(utf8.size()));
}

// One connection per thread, as connections are served by the server program's threads.
void WholeRoad(benchmark::State& state) {
  CQorProcessor processor;
  CDealBase::AddProcessor(&processor);
  CXmlDocument document;
  std::vector<char> bytes(RequestText().begin(), RequestText().end());
  bytes.push_back('\0');
  for (auto _ : state) {
    CSvrRequest request;
    win::CopyToField(request.szUserID, "U1");
    win::CopyToField(request.szName, "InfoSort");
    win::CopyToField(request.szType, "Qry");
    request.pXML = bytes.data();
    request.nTotalLen = static_cast<int>(bytes.size());
    request.pProcessor = &processor;
    TrivialHandler handler;
    handler.Deal(&request, &document);

    std::string name;
    char* answer = nullptr;
    unsigned int id = 0;
    int extra1 = 0, flags = 0, extra2 = 0;
    const int length = processor.OnSendData(name, answer, id, extra1, flags, extra2);
    if (length <= 0) state.SkipWithError("no answer");
    delete[] answer;
  }
  CDealBase::RemoveProcessor(&processor);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BareParse)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(WholeRoad)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  xmlInitParser();
  CDealBase::Init(nullptr, nullptr, nullptr);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
