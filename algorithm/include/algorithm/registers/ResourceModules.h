#pragma once

#include "kernel/utility/Singleton.h"
#include "objweave/ClassRegister.h"

namespace algorithm {

// The resource kinds by the names of the resource file's lists
// ("singleResources", "continuousResources", "furnanceResources",
// "multipleResources"), for code that creates a resource by its kind name.
// One object per process, like every register of the library.
class ResourceModules : public objweave::ClassRegister, public aps::Singleton<ResourceModules> {
 public:
  virtual ~ResourceModules();

  ResourceModules(const ResourceModules&) = delete;
  ResourceModules& operator=(const ResourceModules&) = delete;

 private:
  friend class aps::Singleton<ResourceModules>;
  ResourceModules();
};

}  // namespace algorithm
