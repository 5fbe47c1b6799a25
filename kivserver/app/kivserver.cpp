// The messaging server program: serves the accounts of a file on 127.0.0.1 until SIGINT or SIGTERM.
//
//   kivserver --accounts FILE [--port N]       serve (port 0 or none: a free one); the file must be readable
//                                              by its owner only
//   kivserver --account-line ACCOUNT USERID ADDRESS [--iterations N]
//                                              reads a password from standard input and prints the account's
//                                              line for the accounts file (a fresh salt, the stored key derived
//                                              with N iterations, at least and by default 10,000)
//
// Serving, it prints "ready PORT" on a line of its own once it listens, or the reason it can't and exits with 1;
// stopped, it prints what it routed: "routed N head command(s), N package(s), N file(s)".
#include <signal.h>
#include <sys/resource.h>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "kivserver/AccountFile.h"
#include "kivserver/KivServer.h"

namespace {

int Fail(const std::string& reason) {
  std::cout << "kivserver: " << reason << std::endl;
  return 1;
}

// The iteration count of a new account line; nullopt when the text is no count in bounds.
std::optional<std::uint32_t> IterationsOf(std::string_view text) {
  std::uint32_t iterations = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), iterations);
  if (error != std::errc() || end != text.data() + text.size() || iterations < kivnet::kProofIterations ||
      iterations > kivnet::kMaxProofIterations) {
    return std::nullopt;
  }
  return iterations;
}

int PrintAccountLine(const char* account, const char* userID, const char* address, std::string_view iterationsText) {
  const std::optional<std::uint32_t> iterations =
      iterationsText.empty() ? std::optional(kivnet::kProofIterations) : IterationsOf(iterationsText);
  if (!iterations) {
    return Fail("the iteration count must be a number from " + std::to_string(kivnet::kProofIterations) + " to " +
                std::to_string(kivnet::kMaxProofIterations));
  }
  std::string password;
  if (!std::getline(std::cin, password) || password.empty()) return Fail("no password on standard input");
  const kivserver::Account made = kivserver::MakeAccount(account, userID, address, password, *iterations);
  const std::string line = kivserver::AccountLine(made);
  if (!kivserver::ParseAccountLine(line)) {
    return Fail("the account, user id or net address does not fit an account line");
  }
  std::cout << line << std::endl;
  return 0;
}

// Thousands of links may wait for their login at once: the process may open as many descriptors as its hard
// limit allows.  The limit then in force.
std::uint64_t RaiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;  // the usual soft limit
  if (limit.rlim_cur < limit.rlim_max) {
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) limit.rlim_cur = before;
  }
  return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(limit.rlim_cur);
}

int Serve(const char* accountsPath, std::string_view portText) {
  WORD port = 0;
  if (!portText.empty()) {
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size()) return Fail("a bad port");
  }
  std::string why;
  std::optional<std::vector<kivserver::Account>> accounts = kivserver::ReadAccountsFile(accountsPath, why);
  if (!accounts) return Fail(why);
  const kivserver::ServerLimits limits = kivserver::ServerLimits::ForDescriptorLimit(RaiseDescriptorLimit());

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // the server's threads inherit the mask

  kivserver::CKivServer server(std::move(*accounts), limits);
  if (!server.Start(port)) return Fail("can't listen on 127.0.0.1:" + std::to_string(port));
  std::cout << "ready " << server.Port() << std::endl;
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  const kivserver::CKivServer::Routed routed = server.RoutedSoFar();
  std::cout << "routed " << routed.headCommands << " head command(s), " << routed.packages << " package(s), "
            << routed.files << " file(s)" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--account-line" && argc == 5) return PrintAccountLine(argv[2], argv[3], argv[4], "");
  if (mode == "--account-line" && argc == 7 && std::string_view(argv[5]) == "--iterations") {
    return PrintAccountLine(argv[2], argv[3], argv[4], argv[6]);
  }
  if (mode == "--accounts" && argc == 3) return Serve(argv[2], "");
  if (mode == "--accounts" && argc == 5 && std::string_view(argv[3]) == "--port") return Serve(argv[2], argv[4]);
  return Fail(
      "usage: kivserver --accounts FILE [--port N] | kivserver --account-line ACCOUNT USERID ADDRESS [--iterations N]");
}
