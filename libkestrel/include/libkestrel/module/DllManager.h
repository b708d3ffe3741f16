#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace boost {
namespace dll {
class shared_library;
}
}  // namespace boost

namespace libkestrel {

// Loads plug-in and other shared libraries and keeps each loaded under its
// name (file name without directory and ".so") for the life of the process:
// loading runs a plug-in's static initialisers, which register its classes,
// and those registrations must never point into unmapped code. A library's
// exported "initModule" function pointer is called once, when it is loaded.
// Libraries are unloaded in reverse load order when the manager is destroyed
// at exit. Reached through aps::Singleton<libkestrel::DllManager>::instance();
// loading is done on the main thread only.
class DllManager {
 public:
  DllManager();
  ~DllManager();

  DllManager(const DllManager&) = delete;
  DllManager& operator=(const DllManager&) = delete;

  // Loads every "*.so" file of `dir`, in directory order. A relative `dir`
  // that does not exist is looked up beside the executable; a missing or
  // unreadable directory loads nothing. The first failure ends the walk with
  // its error; libraries loaded before it stay loaded.
  void autoLoad(std::string const& dir);

  // The library held under `name`, or dir/name.so loaded now and its
  // "initModule" run. Throws std::runtime_error "shared library:<path>
  // err:<loader message>!" when it cannot be loaded. When "initModule" throws,
  // the library stays loaded and recorded (its static initialisers have run)
  // and std::runtime_error naming the library is thrown.
  const boost::dll::shared_library* findOrCreateDll(std::string const& name, std::string const& dir);

  boost::dll::shared_library* findDll(std::string const& name) const;

  // Names of libraries whose "initModule" threw, in load order.
  const std::vector<std::string>& failedInitModules() const { return failedInits_; }

  std::string nativeName(std::string const& name);

 private:
  std::unordered_map<std::string, boost::dll::shared_library*> dlls_;
  std::vector<boost::dll::shared_library*> loadOrder_;
  std::vector<std::string> failedInits_;
};

}  // namespace libkestrel
