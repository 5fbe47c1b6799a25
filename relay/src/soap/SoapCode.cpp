/*
 * Prints a result code through a local buffer: eight digits at most, so it fits.
 */
#include "soap/SoapCode.h"

#include <cstdio>

std::string HexCode(SoapCode code) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", code);
  return text;
}
