#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// Register name → the (lower-cased) names it holds; a keyed register the
// process lacks is absent.
typedef std::map<std::string, std::set<std::string>> RegisterCensus;

// What the registers hold in a process of its own: runs the census program
// (`register_census`, which prints them) in the working directory after
// copying the given plug-ins into a fresh "plugins" folder there. A program
// that fails or prints no census fails the calling test.
RegisterCensus takeRegisterCensus(const std::string& censusProgram, const std::vector<std::string>& plugins);

}  // namespace testsupport
