// A test plug-in with a start-up function, exported like the real plug-ins'.
#include <boost/dll/runtime_symbol_info.hpp>
#include <boost/filesystem/operations.hpp>

#include "DllLoadLog.h"

namespace {

void recordInit() {
  dlltest::DllLoadLog::instance().events.push_back(
      "init:" + boost::filesystem::absolute(boost::dll::this_line_location()).string());
}

}  // namespace

extern "C" {
void (*initModule)() = &recordInit;
}
