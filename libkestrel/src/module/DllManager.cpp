#include "libkestrel/module/DllManager.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <exception>
#include <memory>
#include <stdexcept>

#include <boost/dll/runtime_symbol_info.hpp>
#include <boost/dll/shared_library.hpp>
#include <boost/filesystem.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "objweave/JsonFile.h"

namespace libkestrel {

namespace fs = boost::filesystem;

namespace {

typedef void (*InitModuleFunction)();

void keepMapped(const std::string& path) {
  if (void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) {
    dlclose(handle);
  }
}

}  // namespace

DllManager::DllManager() {}

DllManager::~DllManager() {
  for (auto it = loadOrder_.rbegin(); it != loadOrder_.rend(); ++it) {
    if ((*it)->is_loaded()) {
      (*it)->unload();
    }
    delete *it;
  }
  loadOrder_.clear();
  dlls_.clear();
}

void DllManager::autoLoad(std::string const& dir) {
  // A plug-in directory that cannot be looked at is treated like a missing
  // one: nothing to load, nothing to report.
  fs::path folder(dir);
  boost::system::error_code error;
  if (folder.is_relative() && fs::status(folder, error).type() == fs::file_not_found) {
    folder = boost::dll::program_location().parent_path() / dir;
  }
  if (fs::status(folder, error).type() != fs::directory_file) {
    return;
  }
  error.clear();
  fs::directory_iterator it(folder, error);
  if (error) {
    return;
  }
  for (fs::directory_iterator end; it != end; ++it) {
    if (fs::is_directory(it->status())) {
      continue;
    }
    const fs::path& file = it->path();
    if (file.extension().string() != ".so") {
      continue;
    }
    findOrCreateDll(file.stem().string(), file.parent_path().string());
  }
}

const boost::dll::shared_library* DllManager::findOrCreateDll(std::string const& name,
                                                              std::string const& dir) {
  if (boost::dll::shared_library* held = findDll(name)) {
    return held;
  }
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  LOG4CPLUS_INFO(root, "开始加载动态库:" << name);

  fs::path path(dir);
  path /= name + ".so";
  // dlopen would wait for ever on a named pipe.
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    throw std::runtime_error("shared library:" + path.string() + " err: not a regular file (" +
                             objweave::JsonFile::kindOf(status.st_mode) + ")!");
  }
  std::unique_ptr<boost::dll::shared_library> library(new boost::dll::shared_library());
  boost::system::error_code error;
  library->load(path, boost::dll::load_mode::append_decorations, error);
  if (error) {
    // boost.dll reports every dlopen failure as the same errno text; the
    // loader's own message says what went wrong.
    const char* loaderMessage = dlerror();
    throw std::runtime_error("shared library:" + path.string() + " err:" +
                             (loaderMessage != nullptr ? std::string(loaderMessage) : error.message()) + "!");
  }

  // From here on the library's static initialisers have run: it stays loaded
  // whatever its start-up function does. Its code also stays mapped after the
  // manager unloads it at exit, because registers and singletons destroyed
  // after the manager may still hold objects whose code lives in it.
  keepMapped(library->location().string());
  boost::dll::shared_library* loaded = library.release();
  dlls_[name] = loaded;
  loadOrder_.push_back(loaded);

  if (loaded->has("initModule")) {
    InitModuleFunction init = loaded->get<InitModuleFunction>("initModule");
    try {
      if (init != nullptr) {
        init();
      }
    } catch (const std::exception& e) {
      failedInits_.push_back(name);
      throw std::runtime_error("initModule of shared library " + name + " (" + path.string() +
                               ") failed: " + e.what());
    } catch (...) {
      failedInits_.push_back(name);
      throw std::runtime_error("initModule of shared library " + name + " (" + path.string() +
                               ") failed with an unknown exception");
    }
  }
  LOG4CPLUS_INFO(root, "成功加载动态库:" << name);
  return loaded;
}

boost::dll::shared_library* DllManager::findDll(std::string const& name) const {
  auto found = dlls_.find(name);
  return found == dlls_.end() ? nullptr : found->second;
}

std::string DllManager::nativeName(std::string const& name) { return name; }

}  // namespace libkestrel
