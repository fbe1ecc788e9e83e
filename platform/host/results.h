// The host's 16-bit result codes, with their names for messages.
#pragma once

#include <array>
#include <string>

#include "platform/host/types.h"

namespace plat::host {

// Zero means success and the failure codes are negative. A code added here also needs an entry in
// kResultNames, or messages show it as plain "error".
inline constexpr OSErr noErr = 0;
inline constexpr OSErr ioErr = -36;
inline constexpr OSErr paramErr = -50;
inline constexpr OSErr memFullErr = -108;
inline constexpr OSErr nilHandleErr = -109;
inline constexpr OSErr memWZErr = -111;
inline constexpr OSErr userCanceledErr = -128;
inline constexpr OSErr errMissingParameter = -1715;
inline constexpr OSErr errPlugInHostInsufficient = -30900;
inline constexpr OSErr errReportString = -30904;

struct ResultName {
  OSErr code;
  const char* name;
};

// The size is written out: an eleventh entry does not compile until it is raised. An entry removed
// without lowering it leaves a zeroed one, whose code 0 repeats noErr and trips the assertion
// below.
inline constexpr std::array<ResultName, 10> kResultNames{{
    {noErr, "noErr"},
    {ioErr, "ioErr"},
    {paramErr, "paramErr"},
    {memFullErr, "memFullErr"},
    {nilHandleErr, "nilHandleErr"},
    {memWZErr, "memWZErr"},
    {userCanceledErr, "userCanceledErr"},
    {errMissingParameter, "errMissingParameter"},
    {errPlugInHostInsufficient, "errPlugInHostInsufficient"},
    {errReportString, "errReportString"},
}};

// Compares each pair once, since j starts behind i. The lookup below stops at the first match, so
// a repeated code would hide the later name.
constexpr bool ResultCodesAreUnique() {
  for (std::size_t i = 0; i < kResultNames.size(); ++i) {
    for (std::size_t j = i + 1; j < kResultNames.size(); ++j) {
      if (kResultNames[i].code == kResultNames[j].code) return false;
    }
  }
  return true;
}
static_assert(ResultCodesAreUnique());

// The code's name, or null for a code the interface does not name.
constexpr const char* ResultCodeName(OSErr code) {
  for (const ResultName& entry : kResultNames) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

// "ioErr (-36)"; an unnamed code reads "error (-5)".
inline std::string DescribeResult(OSErr code) {
  // The null of an unnamed code must be replaced before it reaches std::string, which cannot be
  // built from a null pointer.
  const char* name = ResultCodeName(code);
  return std::string(name ? name : "error") + " (" + std::to_string(code) + ")";
}

}  // namespace plat::host
