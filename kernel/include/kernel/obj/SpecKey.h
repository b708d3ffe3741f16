#pragma once

#include <string>

#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {

// What names a specification: its name and, to tell several specs of one
// name apart, a key part (empty when the spec has none). Specs, requests and
// batch-limit rules all find "their" spec by this pair. A copy takes only the
// name and the key part.
class SpecKey : public objweave::Object {
 public:
  std::string name;
  std::string key;

  // "name" is required, "key" keeps its current value when absent.
  void setBind(objweave::Binder* binder, bool encode);

  // Strict order by name, then key part (byte-wise), for sets and maps of specs.
  struct Comparator {
    bool operator()(const SpecKey* a, const SpecKey* b) const;
  };
};

}  // namespace aps
