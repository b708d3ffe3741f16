#pragma once

#include <string>

namespace probe {

// A process-wide value owned by a shared library that both the test binary
// and the probe plug-in link, the way they link the kernel. It stands in for
// the kernel's own process-wide objects, so the build can prove that the
// executable and every plug-in opened at run time reach one object rather
// than private copies, without the real kernel carrying a hook for it.
std::string& processProbe();

}  // namespace probe
