#include "algorithm/strategy/operationCompare/OperationExprComparator.h"

#include <boost/dll/shared_library.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <stdexcept>
#include <system_error>

#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "objweave/Binder.h"

namespace algorithm {

const char* const OperationExprComparator::kLibraryName = "exprBridge";
const char* const OperationExprComparator::kSymbol = "createStrategy";

namespace {

std::runtime_error creationError(const std::string& path, const std::string& reason) {
  return std::runtime_error("exprComparator: " + path + ": " + reason);
}

}  // namespace

boost::shared_ptr<OperationExprComparator::Strategy> OperationExprComparator::makeDelegate() {
  // The working directory, made absolute here: a bare or relative name would
  // let the dynamic loader pick a library of that name from elsewhere.
  const boost::filesystem::path directory = boost::filesystem::current_path();
  const std::string path = (directory / (std::string(kLibraryName) + ".so")).string();
  // A load failure already names the path ("shared library:<path> err:...").
  const boost::dll::shared_library* library =
      aps::Singleton<libkestrel::DllManager>::instance().findOrCreateDll(kLibraryName, directory.string());
  if (!library || !library->is_loaded()) {
    throw creationError(path, "boost::dll::shared_library::get() failed: no library was loaded");
  }
  CreateStrategy create = nullptr;
  try {
    create = library->get<CreateStrategy>(kSymbol);
  } catch (const std::exception& e) {
    throw creationError(path, std::string("no symbol \"") + kSymbol + "\": " + e.what());
  }
  if (!create) {
    throw creationError(
        path, std::string("\"") + kSymbol + "\" holds a null function pointer (call to empty boost::function)");
  }
  boost::shared_ptr<Strategy> made = create();
  if (!made) {
    throw creationError(path, std::string("\"") + kSymbol + "\" made no strategy");
  }
  return made;
}

void OperationExprComparator::setBind(objweave::Binder* binder, bool decoding) {
  // Writing the settings out must describe the delegate in use, not a fresh
  // one with default settings that would then replace it.
  const bool writing = dynamic_cast<objweave::JsonEncodeBinder*>(binder->getBinderImp()) != nullptr;
  if (!writing || !delegate_) delegate_ = makeDelegate();
  delegate_->setBind(binder, decoding);
}

bool OperationExprComparator::natureLess(const aps::OperationCompareParameter& parameter) const {
  return delegate_ && delegate_->natureLess(parameter);
}

}  // namespace algorithm
