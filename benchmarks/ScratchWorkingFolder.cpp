// Modules run by the benchmarks write their statistics ("module_stat.json")
// and dumps into the working directory, as the program does in a planner's
// folder. The benchmark process therefore works in a temporary folder of its
// own, made before any benchmark runs and removed at exit, so a run started
// from the source tree or the build folder leaves no file behind. Paths the
// benchmarks open are absolute (plug-ins, generated plants).
#include <boost/filesystem.hpp>

namespace {

class ScratchWorkingFolder {
 public:
  ScratchWorkingFolder()
      : previous_(boost::filesystem::current_path()),
        folder_(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("bench-%%%%%%%%")) {
    boost::filesystem::create_directories(folder_);
    boost::filesystem::current_path(folder_);
  }
  ~ScratchWorkingFolder() {
    boost::system::error_code ignored;
    boost::filesystem::current_path(previous_, ignored);
    boost::filesystem::remove_all(folder_, ignored);
  }

 private:
  boost::filesystem::path previous_;
  boost::filesystem::path folder_;
};

const ScratchWorkingFolder scratch;

}  // namespace
