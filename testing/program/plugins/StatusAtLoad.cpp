// Preloaded into a run of the scheduler (LD_PRELOAD): copies what
// "./status.txt" holds when the first library initialiser runs, before the
// libraries fill their registers, into "status-at-load.txt".
#include <fstream>
#include <sstream>

namespace {

struct StatusAtLoad {
  StatusAtLoad() {
    std::ifstream in("status.txt", std::ios::binary);
    std::ostringstream seen;
    seen << in.rdbuf();
    std::ofstream("status-at-load.txt", std::ios::binary) << seen.str();
  }
} statusAtLoad;

}  // namespace
