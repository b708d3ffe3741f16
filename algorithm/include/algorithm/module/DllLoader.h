#pragma once

#include <vector>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace boost {
namespace dll {
class shared_library;
}
}  // namespace boost

namespace objweave {
class Binder;
}

namespace algorithm {

// Opens the shared libraries a chain names under "names" while "conf.json"
// is being read, so that the elements after it can name the classes those
// libraries register; running it does nothing. A library that does not open
// is logged and skipped rather than failing the chain: the element that needs
// its class fails by itself, with the class name. A bare name is opened from
// the working directory only, never from the system search path, so a
// configuration cannot pull in whatever library of that name the machine
// has. The handles close with the module, but the libraries stay mapped: the
// registry keeps factories whose code lives in them until the process ends.
class DllLoader : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  DllLoader();
  ~DllLoader() override;
  DllLoader(const DllLoader&) = delete;
  DllLoader& operator=(const DllLoader&) = delete;

  // Decoding loads the libraries; encoding writes "names" as an empty list,
  // because the names are not kept.
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

 private:
  std::vector<boost::dll::shared_library> libraries_;
};

}  // namespace algorithm
