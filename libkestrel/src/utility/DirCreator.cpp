/*
 * Makes sure a directory exists as soon as the object is constructed, creating missing ancestors
 * too; errors are logged and rethrown.
 */
#include "libkestrel/utility/DirCreator.h"

#include <exception>

#include <boost/filesystem.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

namespace libkestrel {

namespace fs = boost::filesystem;

DirCreator::DirCreator(const std::string& path, bool path_is_floder) {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  try {
    fs::path dir(path);
    if (!path_is_floder) {
      dir = dir.parent_path();
    }
    // A bare file name such as "a.txt" has an empty parent path, so there is nothing to create.
    if (dir.empty()) {
      return;
    }
    if (!fs::exists(fs::status(dir))) {
      fs::create_directories(dir);
    }
  } catch (const std::exception& e) {
    LOG4CPLUS_ERROR_FMT(root, "path:%s", path.c_str());
    LOG4CPLUS_ERROR_FMT(root, "path_is_floder: %d", path_is_floder ? 1 : 0);
    LOG4CPLUS_ERROR_FMT(root, "exception:%s", e.what());
    throw;
  } catch (...) {
    LOG4CPLUS_ERROR_FMT(root, "path:%s", path.c_str());
    LOG4CPLUS_ERROR_FMT(root, "path_is_floder: %d", path_is_floder ? 1 : 0);
    throw;
  }
}

}  // namespace libkestrel
