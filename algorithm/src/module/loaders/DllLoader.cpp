#include "algorithm/module/DllLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

#include <boost/dll/shared_library.hpp>
#include <boost/filesystem.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "objweave/Binder.h"
#include "objweave/JsonFile.h"
#include "objweave/ParseErrorException.h"

namespace algorithm {

namespace {

// A name without a directory part would make dlopen search the system
// library path; the working directory is the only place it may come from.
boost::filesystem::path pathOf(const std::string& name) {
  const boost::filesystem::path given(name);
  return given.has_parent_path() ? given : boost::filesystem::path(".") / given;
}

// Closing a handle must not unmap the library: the classes it registered stay
// in the process-wide registry, and their factories and objects run its code.
void keepMapped(const boost::dll::shared_library& library) {
  boost::system::error_code error;
  const boost::filesystem::path location = library.location(error);
  if (error) return;
  if (void* handle = dlopen(location.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) {
    dlclose(handle);
  }
}

}  // namespace

DllLoader::DllLoader() = default;

DllLoader::~DllLoader() {
  for (boost::dll::shared_library& library : libraries_) {
    library.unload();
  }
  libraries_.clear();
}

void DllLoader::setBind(objweave::Binder* binder, bool) {
  std::vector<std::string> names;
  if (!dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) {
    binder->bind("names", names, &names);
    return;
  }
  binder->bind("names", names, nullptr);

  log4cplus::Logger root = log4cplus::Logger::getRoot();
  for (const std::string& name : names) {
    // dlopen would wait for ever on a named pipe: refused, not skipped.
    struct stat status;
    if (::stat(pathOf(name).c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      throw objweave::ParseErrorException(
          "names", name + ": not a regular file (" + objweave::JsonFile::kindOf(status.st_mode) + ")");
    }
    boost::dll::shared_library library;
    boost::system::error_code error;
    dlerror();
    library.load(pathOf(name), boost::dll::load_mode::default_mode, error);
    if (error) {
      // boost.dll gives every failure the same errno text; the loader says
      // which file or symbol was the trouble.
      const char* loaderMessage = dlerror();
      const std::string reason = loaderMessage != nullptr ? std::string(loaderMessage) : error.message();
      LOG4CPLUS_INFO(root, "加载动态库:" << name << " 由于:" << reason << " 失败!");
      continue;
    }
    keepMapped(library);
    LOG4CPLUS_INFO(root, "成功加载动态库:" << name);
    libraries_.push_back(library);
  }
}

void DllLoader::processSpec(aps::ApsContext*) {}

}  // namespace algorithm
