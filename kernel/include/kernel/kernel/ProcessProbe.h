#pragma once

#include <string>

namespace kernel {

// A process-wide value owned by the kernel library. It exists so the build can
// prove, in a test, that the executable and every plug-in opened at run time
// see one and the same kernel object rather than private copies.
std::string& processProbe();

}  // namespace kernel
