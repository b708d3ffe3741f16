#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "libkestrel/module/Module.h"
#include "libkestrel/module/ModuleData.h"

namespace libkestrel {

// Lets a module work on its concrete data class. The downcast is checked: a
// module handed data of another class (or none) refuses to run rather than
// calling its work with a null pointer.
template <class In, class Out>
class ModuleProcessor : public Module {
 public:
  virtual void processSpec(In* data) = 0;

  void processImp(ModuleData* data) override {
    In* in = dynamic_cast<In*>(data);
    if (in == nullptr) {
      throw std::runtime_error("module " + getModuleName() + " expects module data of type " +
                               typeid(In).name() + " but got " +
                               (data == nullptr ? std::string("none") : std::string(typeid(*data).name())));
    }
    processSpec(in);
  }
};

}  // namespace libkestrel
