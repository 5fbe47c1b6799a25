/*
 * Carries out one HTTP exchange over a fresh IPv4 socket. HttpExchange resolves, connects and
 * sends, then an AnswerParser pulls the status, headers and body through an AnswerReader, which
 * buffers the socket's bytes. One Deadline, started before the lookup, supplies the waiting time
 * of every step. The reader remembers its first failure and refuses to read further after it, so
 * the parser can simply stop and report that code, or kSoapBadAnswer when the bytes arrived but
 * made no sense.
 */
#include "soap/HttpExchange.h"

#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <optional>

#include "net/LineReader.h"
#include "net/Socket.h"
#include "win/gbk.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kReaderBytes = 10240;
constexpr std::size_t kMaxLineBytes = 8192;
constexpr int kMaxHeaderLines = 100;

class Deadline {
 public:
  explicit Deadline(DWORD milliseconds) : m_end(SteadyClock::now() + std::chrono::milliseconds(milliseconds)) {}

  // Milliseconds left, rounded up; 0 once the deadline has passed.
  DWORD Left() const {
    // Rounding up keeps a remainder of, say, 0.4 ms from reading as 0, which would mean that the
    // time is already over.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - SteadyClock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 0;
  }

 private:
  SteadyClock::time_point m_end;
};

class Connection {
 public:
  Connection() : m_socket(SockCreate(AF_INET, SOCK_STREAM, 0)) {}
  // Closes the socket on every way out of HttpExchange; copying is deleted so that no second
  // object closes it again.
  ~Connection() {
    if (m_socket != INVALID_SOCKET) SockClose(m_socket, true);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  SOCKET Get() const { return m_socket; }

 private:
  SOCKET m_socket;
};

// Must be called right after the failing socket call, before another one can replace the last
// error. An error of 0 means the socket layer has no reason to give, and the answer counts as bad.
SoapCode LastSocketFailure() {
  const int error = SockGetLastError();
  return error != 0 ? SoapCodeOfSocketError(error) : kSoapBadAnswer;
}

// Reads the answer through the socket layer's ring buffer, telling a closed connection from a failed one, and
// never waiting past the deadline.
class AnswerReader {
 public:
  AnswerReader(SOCKET socket, const Deadline& deadline)
      : m_reader(LineReaderCreate(socket, kReaderBytes)), m_deadline(deadline) {}

  SoapCode Failure() const { return m_failure; }

  // One line without its line end; nullopt on failure or when the connection ends first.
  std::optional<std::string> Line() {
    std::string line;
    while (EnsureData() == Fill::Data) {
      // A wait of 0 is enough, since EnsureData has just made sure that a byte is buffered.
      const int byte = LineReaderGetByte(*m_reader, 0);
      if (byte == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      // Ends a line that never stops, so a peer cannot make the string grow without bound; a '\r'
      // before the line end counts towards the limit.
      if (line.size() == kMaxLineBytes) break;
      line += static_cast<char>(byte);
    }
    // Reached when the line is too long, the connection closed or a read failed; in the last case
    // Fail keeps the more exact code already recorded.
    Fail(kSoapBadAnswer);
    return std::nullopt;
  }

  // Exactly `count` more bytes onto `body`.
  bool Append(std::string& body, std::size_t count) {
    while (count > 0) {
      if (EnsureData() != Fill::Data) return Fail(kSoapBadAnswer);
      count -= Take(body, count);
    }
    return true;
  }

  // Everything up to the end of the connection onto `body`, failing past `limit` bytes in all.
  bool AppendToEnd(std::string& body, std::size_t limit) {
    // Here a closed connection is the normal end of the body, whereas in Line and Append it is a
    // failure.
    for (Fill fill = EnsureData(); fill != Fill::Closed; fill = EnsureData()) {
      if (fill == Fill::Failed) return false;
      Take(body, m_reader->bytesAvailable);
      // Checked after each buffered piece, so the body can pass the limit by no more than that
      // piece before the exchange fails.
      if (body.size() > limit) return Fail(kSoapBadAnswer);
    }
    return true;
  }

 private:
  enum class Fill { Data, Closed, Failed };

  Fill EnsureData() {
    // Failures stick: once one is recorded, no later read touches the socket.
    if (m_failure != kSoapOk) return Fill::Failed;
    // The constructor cannot report that the reader was not created, so the first read does.
    if (!m_reader) {
      m_failure = LastSocketFailure();
      return Fill::Failed;
    }
    if (m_reader->bytesAvailable > 0) return Fill::Data;
    // Recomputed before every fill, so a server that sends a few bytes at a time cannot stretch
    // the exchange past the deadline.
    const DWORD left = m_deadline.Left();
    if (left == 0) {
      m_failure = SoapCodeOfSocketError(WSAETIMEDOUT);
      return Fill::Failed;
    }
    const int filled = LineReaderFill(*m_reader, left);
    if (filled > 0) return Fill::Data;
    if (filled == 0) return Fill::Closed;
    m_failure = LastSocketFailure();
    return Fill::Failed;
  }

  std::size_t Take(std::string& body, std::size_t most) {
    const std::size_t count = std::min(most, m_reader->bytesAvailable);
    const std::size_t start = body.size();
    body.resize(start + count);
    const int got = LineReaderRead(*m_reader, std::span(body.data() + start, count), 0);
    // Trims the body to what was really read, so the space reserved above never leaves filler
    // bytes behind.
    body.resize(start + static_cast<std::size_t>(std::max(got, 0)));
    return static_cast<std::size_t>(std::max(got, 0));
  }

  // Records the failure unless an earlier one says more; always false.
  bool Fail(SoapCode code) {
    if (m_failure == kSoapOk) m_failure = code;
    return false;
  }

  std::unique_ptr<LineReader> m_reader;
  const Deadline& m_deadline;
  SoapCode m_failure = kSoapOk;
};

// How the body of an answer ends.
struct BodyFraming {
  bool chunked = false;
  std::optional<std::size_t> contentLength;
};

// Expects a line that IsHeader has accepted, so a colon is present.
std::string_view HeaderValue(std::string_view line) {
  const auto colon = line.find(':');
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

bool IsHeader(std::string_view line, std::string_view name) {
  return line.size() > name.size() && line[name.size()] == ':' &&
         win::GbkEqualsIgnoreCase(line.substr(0, name.size()), name);
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, int base) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// "HTTP/1.x SSS reason" → SSS.
std::optional<int> ParseStatusLine(std::string_view line) {
  if (line.substr(0, 5) != "HTTP/") return std::nullopt;
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // For "HTTP/1.1 200 OK" the space is at 8 and the three characters from 9 give 200. A short code
  // such as "20 " parses as 20 and falls to the range check.
  const auto status = ParseNumber<int>(line.substr(space + 1, 3), 10);
  return status && *status >= 100 && *status <= 999 ? status : std::nullopt;
}

class AnswerParser {
 public:
  AnswerParser(AnswerReader& reader, std::size_t maxBodyBytes) : m_reader(reader), m_maxBodyBytes(maxBodyBytes) {}

  HttpAnswer Read() {
    HttpAnswer answer;
    BodyFraming framing;
    do {
      const auto status = ReadHead(framing);
      if (!status) return Failed();
      // A status below 200 is interim: its head is dropped and the next one read from the same
      // connection.
      answer.status = *status;
    } while (answer.status < 200);
    if (!ReadBody(framing, answer.body)) return Failed();
    return answer;
  }

 private:
  HttpAnswer Failed() const {
    // The reader's own code, such as a timeout, comes first; without one, the bytes were read but
    // could not be understood.
    return {m_reader.Failure() != kSoapOk ? m_reader.Failure() : kSoapBadAnswer, 0, {}, false};
  }

  std::optional<int> ReadHead(BodyFraming& framing) {
    const auto statusLine = m_reader.Line();
    if (!statusLine) return std::nullopt;
    const auto status = ParseStatusLine(*statusLine);
    if (!status) return std::nullopt;
    // Reset for each head, so headers of an interim answer do not decide how the final body is
    // read.
    framing = {};
    // The closing blank line counts as one of the lines, so at most 99 headers fit.
    for (int lines = 0; lines < kMaxHeaderLines; ++lines) {
      const auto line = m_reader.Line();
      if (!line) return std::nullopt;
      if (line->empty()) return status;
      if (!TakeHeader(*line, framing)) return std::nullopt;
    }
    return std::nullopt;
  }

  static bool TakeHeader(std::string_view line, BodyFraming& framing) {
    if (IsHeader(line, "Transfer-Encoding")) {
      framing.chunked = win::GbkEqualsIgnoreCase(HeaderValue(line), "chunked");
    } else if (IsHeader(line, "Content-Length")) {
      framing.contentLength = ParseNumber<std::size_t>(HeaderValue(line), 10);
      if (!framing.contentLength) return false;
    }
    return true;
  }

  bool ReadBody(const BodyFraming& framing, std::string& body) {
    // Chunked framing wins over a Content-Length when both are present.
    if (framing.chunked) return ReadChunks(body);
    if (framing.contentLength)
      return *framing.contentLength <= m_maxBodyBytes && m_reader.Append(body, *framing.contentLength);
    return m_reader.AppendToEnd(body, m_maxBodyBytes);
  }

  bool ReadChunks(std::string& body) {
    while (true) {
      const auto sizeLine = m_reader.Line();
      if (!sizeLine) return false;
      const auto size = ParseNumber<std::size_t>(std::string_view(*sizeLine).substr(0, sizeLine->find(';')), 16);
      // Subtracting avoids an overflow in the sum, and cannot wrap because the body never exceeds
      // the limit here. With a limit of 100 and 60 bytes read, a chunk of "28" (40) passes and
      // "29" (41) fails.
      if (!size || *size > m_maxBodyBytes - body.size()) return false;
      if (*size == 0) return SkipTrailer();
      if (!m_reader.Append(body, *size)) return false;
      // Each chunk's data is followed by an empty line; anything else there means the size and the
      // data disagree.
      const auto chunkEnd = m_reader.Line();
      if (!chunkEnd || !chunkEnd->empty()) return false;
    }
  }

  bool SkipTrailer() {
    for (int lines = 0; lines < kMaxHeaderLines; ++lines) {
      const auto line = m_reader.Line();
      if (!line) return false;
      if (line->empty()) return true;
    }
    return false;
  }

  AnswerReader& m_reader;
  std::size_t m_maxBodyBytes;
};

}  // namespace

HttpAnswer HttpExchange(const SoapEndpoint& endpoint, std::string_view request, const HttpExchangeLimits& limits) {
  const Deadline deadline(limits.timeoutMs);
  const Connection connection;
  if (connection.Get() == INVALID_SOCKET) return {LastSocketFailure(), 0, {}, false};
  // The lookup and the connect share the deadline: the connect gets what the lookup left.
  const auto address = SockResolveHost(endpoint.host, std::max<DWORD>(deadline.Left(), 1));
  if (!address) return {LastSocketFailure(), 0, {}, false};
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(endpoint.port);
  target.sin_addr.s_addr = *address;
  if (SockConnect(connection.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target,
                  std::max<DWORD>(deadline.Left(), 1)) != 0) {
    return {LastSocketFailure(), 0, {}, false};
  }
  if (SockSendAll(connection.Get(), request, std::max<DWORD>(deadline.Left(), 1)) != request.size()) {
    return {LastSocketFailure(), 0, {}, false};
  }
  AnswerReader reader(connection.Get(), deadline);
  HttpAnswer answer = AnswerParser(reader, limits.maxBodyBytes).Read();
  // Set even when reading failed, because by now the whole request has been handed over and the
  // server may have acted on it.
  answer.requestSent = true;
  return answer;
}
