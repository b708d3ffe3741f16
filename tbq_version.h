#pragma once

#include <string>

// The executable's version banner, logged once logging is set up.
std::string tbq_version();
