#pragma once

#include <string>
#include <vector>

#include "tests/support/harness/Process.h"

namespace harness {

// A program the test talks to in lines (the test probe, or the program itself) on a display;
// killed if still running when the object goes (a failed assertion), so the next test starts
// clean.
class Probe : public Process {
public:
    // Qt on the X server of that name.
    Probe(const std::string& program, const std::vector<std::string>& arguments, const std::string& displayName);
    // On any display: `environment` ("NAME=value") replaces what the test's own environment
    // says of those names.
    Probe(const std::string& program, const std::vector<std::string>& arguments,
          const std::vector<std::string>& environment);
};

} // namespace harness
