#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Json {
class Value;
}

namespace objweave {
class Binder;
}

namespace aps {

class Spec;
class SpecKey;

// Demand as the input states it: an id, priority, quantity, a time window
// from the earliest begin to the due date, a free type text and the specs
// the demand asks for. Customer orders and work orders share this record.
// The specs are kept sorted by name, then key, so that "the first spec of a
// name" means the same thing to every reader; the index maps each name to
// that first spec. Spec records live for the whole run and are shared with
// the order's operations by plain pointer; the order does not free them.
class Order {
 public:
  Order();
  // Virtual although the context only destroys orders through shared
  // pointers made from the concrete kind: any holder of an Order pointer may
  // release it.
  virtual ~Order();

  virtual void setBind(objweave::Binder* binder, bool decoding);
  // 3 for an order of the input, overridden by the kinds that differ.
  virtual int getType() const;

  // The first spec, in sorted order, with `name` and, when `key` is not
  // empty, with that key part; null when there is none.
  Spec* getSpec(const std::string& name, const std::string& key) const;
  Spec* getSpec(const SpecKey& key) const;
  bool hasSpec(const std::string& name, const Json::Value& value) const;

  std::string id;
  std::string type;
  boost::posix_time::ptime dueDate;
  boost::posix_time::ptime earliestBeginTime;
  int priority = 0;
  int quantity = 0;
  std::vector<Spec*> spec;
  std::unordered_map<std::string, Spec*> specIndex;

 protected:
  // Sorts the specs and enters each name not yet indexed with its first spec.
  void sortAndIndexSpecs();
};

}  // namespace aps
