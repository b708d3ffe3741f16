// A test plug-in that registers something when loaded and whose start-up
// function then fails.
#include <stdexcept>

#include <boost/dll/runtime_symbol_info.hpp>
#include <boost/filesystem/operations.hpp>

#include "DllLoadLog.h"

namespace {

struct RecordLoad {
  RecordLoad() {
    dlltest::DllLoadLog::instance().events.push_back(
        "static:" + boost::filesystem::absolute(boost::dll::this_line_location()).string());
  }
} recordLoad;

void failInit() { throw std::runtime_error("plug-in refused to start"); }

}  // namespace

extern "C" {
void (*initModule)() = &failInit;
}
