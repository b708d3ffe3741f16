// A test plug-in without a start-up function: loading it only runs its
// static initialisers.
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

}  // namespace
