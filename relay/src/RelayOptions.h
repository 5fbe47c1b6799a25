// The relay program's command line.
#pragma once

#include <span>
#include <string>
#include <variant>

#include "RelaySettings.h"

struct RelayOptions {
  RelaySettings settings;
  std::string windowsFolder;  // empty: the platform's default folder
  bool verbose = false;
  bool help = false;
};

// The options, or the reason the command line is wrong.  args excludes the program name.
std::variant<RelayOptions, std::string> ParseRelayOptions(std::span<const char* const> args);

// What `ferrywell --help` prints.
std::string RelayHelpText();
