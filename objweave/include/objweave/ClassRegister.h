#pragma once

#include "objweave/Binder.h"
#include "objweave/ClassRegisterBase.h"
#include "objweave/ObjFactory.h"

#include <json/value.h>

#include <string>

namespace objweave {

// The register every family of configurable classes is kept in; it adds the
// one-line registration of a class under its configuration name.
class ClassRegister : public ClassRegisterBase {
 public:
  template <class T>
  void regClass(const std::string& name, Json::Value defaultSettings = Json::Value()) {
    regClassWithFactory(name, new ObjFactoryT<T>(std::move(defaultSettings)));
  }
};

}  // namespace objweave
