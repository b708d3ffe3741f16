#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "objweave/ClassRegisterBase.h"

namespace bench {

// A customer plug-in's names in the class registers it fills, for the life
// of the object; afterwards the registers hold what they held before. The
// plug-in is opened once per process through the plug-in manager, as the
// program opens it, and the tables it left are kept aside whole and put in
// place again for every later object. So one benchmark binary can time a
// plug-in's classes while its other benchmarks see the libraries' names
// alone (and a stand-in of the same name, registered by the binary itself,
// stays the one they see).
class PluginNames {
 public:
  PluginNames(const std::string& plugin, const std::vector<std::string>& keys) {
    const std::vector<objweave::ClassRegisterBase::Table>& loaded = tablesWith(plugin, keys);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      objweave::ClassRegisterBase& family = aps::RegistersManager::getOrCreateRegister(keys[k]);
      restores_.push_back(family.backup());
      // A handle's saved table goes back into the register when the handle
      // is released: writing the plug-in's table into it installs that.
      const boost::shared_ptr<objweave::ClassRegisterBase::Table> install = family.backup();
      *install = loaded[k];
    }
  }

  PluginNames(const PluginNames&) = delete;
  PluginNames& operator=(const PluginNames&) = delete;

 private:
  static const std::vector<objweave::ClassRegisterBase::Table>& tablesWith(const std::string& plugin,
                                                                          const std::vector<std::string>& keys) {
    static std::map<std::string, std::vector<objweave::ClassRegisterBase::Table>> loaded;
    const auto found = loaded.find(plugin);
    if (found != loaded.end()) return found->second;
    std::vector<boost::shared_ptr<objweave::ClassRegisterBase::Table>> before;
    for (const std::string& key : keys) before.push_back(aps::RegistersManager::getOrCreateRegister(key).backup());
    const boost::filesystem::path path(plugin);
    aps::Singleton<libkestrel::DllManager>::instance().findOrCreateDll(path.stem().string(),
                                                                      path.parent_path().string());
    std::vector<objweave::ClassRegisterBase::Table>& tables = loaded[plugin];
    for (const std::string& key : keys) tables.push_back(aps::RegistersManager::getOrCreateRegister(key).getTable());
    return tables;
  }

  std::vector<boost::shared_ptr<objweave::ClassRegisterBase::Table>> restores_;
};

// The registers the TorVen plug-in fills.
inline std::vector<std::string> torVenKeys() {
  return {aps::RegistersKey::CONTINUOUES_STRATEGY, aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY,
          aps::RegistersKey::OPERATION_COMPARE, aps::RegistersKey::POST_PROCESS, aps::RegistersKey::RESOURCE_COMPARE};
}

}  // namespace bench
