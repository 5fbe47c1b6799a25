/*
 * Turns the command-line arguments into a RelayOptions, or into a message naming the argument that
 * was refused. ParseRelayOptions handles the plain flags itself and looks up every other argument
 * in a table whose entries pair an option name with a function that checks and stores the value.
 * Parsing starts from the default settings, so an option that is not given keeps its default, and
 * it stops at the first error. The help text reads its defaults from the same settings type.
 */
#include "RelayOptions.h"

#include <charconv>
#include <functional>
#include <optional>
#include <string_view>

namespace {

// Accepts only plain decimal digits that fill the whole text and give a non-zero number that fits.
// "250" gives 250; "10s" stops at the 's' and is refused, as are "", "0", "+5" and a number too
// large for Number. For the unsigned types used here "-5" is refused too, because from_chars takes
// no minus sign for them.
template <typename Number>
std::optional<Number> PositiveNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

struct ValueOption {
  std::string_view name;
  // Stores the value; false when it is not acceptable.
  std::function<bool(RelayOptions&, std::string_view)> store;
};

// Milliseconds, or any other positive count.
bool StoreMilliseconds(DWORD& target, std::string_view value) {
  const auto number = PositiveNumber<DWORD>(value);
  // A refused value leaves the target as it was.
  if (number) target = *number;
  return number.has_value();
}

// To add an option that takes a value, add an entry here and a paragraph in RelayHelpText; the
// parser itself needs no change. The std::function members are built at program start, so parsing
// must not be called from another file's static initializer.
const ValueOption kValueOptions[] = {
    {"--soap-timeout",
     [](RelayOptions& o, std::string_view v) { return StoreMilliseconds(o.settings.soap.timeoutMs, v); }},
    {"--download-timeout",
     [](RelayOptions& o, std::string_view v) { return StoreMilliseconds(o.settings.downloadTimeoutMs, v); }},
    {"--download-deadline",
     [](RelayOptions& o, std::string_view v) { return StoreMilliseconds(o.settings.downloadDeadlineMs, v); }},
    {"--download-low-speed",
     [](RelayOptions& o, std::string_view v) { return StoreMilliseconds(o.settings.downloadLowSpeedBytes, v); }},
    {"--download-low-speed-time",
     [](RelayOptions& o, std::string_view v) { return StoreMilliseconds(o.settings.downloadLowSpeedMs, v); }},
    {"--answer-timeout",
     [](RelayOptions& o, std::string_view v) { return StoreMilliseconds(o.settings.answerTimeoutMs, v); }},
    {"--max-answer-bytes",
     [](RelayOptions& o, std::string_view v) {
       // Parsed as size_t rather than DWORD, to match the type of the limit it sets.
       const auto number = PositiveNumber<std::size_t>(v);
       if (number) o.settings.soap.maxAnswerBytes = *number;
       return number.has_value();
     }},
    {"--namespace",
     [](RelayOptions& o, std::string_view v) {
       // The value is stored before it is checked; that does no harm, because a false result makes
       // ParseRelayOptions return the message instead of these options.
       o.settings.soap.serviceNamespace = v;
       return !v.empty();
     }},
    {"--windows-dir",
     [](RelayOptions& o, std::string_view v) {
       o.windowsFolder = v;
       return !v.empty();
     }},
};

const ValueOption* FindValueOption(std::string_view name) {
  for (const auto& option : kValueOptions) {
    // Names must match exactly, so an abbreviation such as "--soap" is not found. The pointer
    // stays valid because the table lives as long as the program.
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace

std::variant<RelayOptions, std::string> ParseRelayOptions(std::span<const char* const> args) {
  RelayOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after the flag, so a wrong argument later on the line still gives an error
      // rather than the help.
      options.help = true;
      continue;
    }
    if (arg == "--verbose") {
      options.verbose = true;
      continue;
    }
    // Only the first '=' splits, so "--namespace=a=b" gives the value "a=b". Without one, find
    // returns npos and the name is the whole argument. "--verbose=1" also comes through here and
    // ends as an unknown option, since that flag is not in the table.
    const auto equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const ValueOption* option = FindValueOption(name);
    if (option == nullptr) return "unknown option " + std::string(arg);
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is consumed as the value whatever it looks like, even when it starts
      // with dashes; advancing i keeps it from being parsed again as an option.
      value = args[++i];
    } else {
      return std::string(name) + " needs a value";
    }
    if (!option->store(options, value)) return "bad value for " + std::string(name) + ": " + std::string(value);
  }
  return options;
}

std::string RelayHelpText() {
  // Default-constructed just as the parser's starting settings are, so the printed defaults follow
  // any change to the member initializers.
  const RelaySettings defaults;
  return "Usage: ferrywell [options]\n"
         "\n"
         "The relay between the client modules and the web services.  It serves a hidden window captioned\n"
         "DUZUDUZIDAZ_IVIZERUZ that the mail, messaging and marquee modules of the same user find and send\n"
         "request packets to (WM_COPYDATA across processes); it calls the mail, forum, investment-management\n"
         "and offline-information SOAP services, or downloads an attachment, and answers each requester's\n"
         "window.  It runs until a module sends the close command, or until SIGTERM, SIGINT or SIGHUP.\n"
         "\n"
         "When the window is reachable it prints \"ready\" on stdout.  It logs to stderr in UTF-8: start, stop,\n"
         "service addresses (host only) and failures; never packet contents, tokens or passwords.\n"
         "\n"
         "Options:\n"
         "  --soap-timeout=MS       one web-service call: connect, send and receive together (default " +
         std::to_string(defaults.soap.timeoutMs) +
         ")\n"
         "  --download-timeout=MS   each connect, send and receive of an attachment download (default " +
         std::to_string(defaults.downloadTimeoutMs) +
         ")\n"
         "  --download-deadline=MS  a whole attachment download (default " +
         std::to_string(defaults.downloadDeadlineMs) +
         ")\n"
         "  --download-low-speed=N  an attachment download that moves fewer than N bytes a second ... (default " +
         std::to_string(defaults.downloadLowSpeedBytes) +
         ")\n"
         "  --download-low-speed-time=MS\n"
         "                          ... for MS in a row ends as failed (default " +
         std::to_string(defaults.downloadLowSpeedMs) +
         ")\n"
         "  --answer-timeout=MS     how long an answer waits for the requester's window to take it (default " +
         std::to_string(defaults.answerTimeoutMs) +
         ")\n"
         "  --max-answer-bytes=N    the largest web-service answer read (default " +
         std::to_string(defaults.soap.maxAnswerBytes) +
         ")\n"
         "  --namespace=URI         the services' namespace, also the prefix of SOAPAction (default " +
         defaults.soap.serviceNamespace +
         ")\n"
         "  --windows-dir=DIR       the folder where the user's processes meet (default: $ZYL_WINDOWS_DIR,\n"
         "                          else $XDG_RUNTIME_DIR/zylwin, else /tmp/zylwin-<uid>)\n"
         "  --verbose               also log one line per packet and per answer\n"
         "  --help                  this text\n"
         "\n"
         "A request that gives the seconds its requester waits for the answer (header bytes 18-19) is served\n"
         "only while its web-service calls and its answer can still end within them, counted from its arrival\n"
         "and looked at again just before each call that changes something; otherwise it is dropped unserved\n"
         "and unanswered.\n";
}
