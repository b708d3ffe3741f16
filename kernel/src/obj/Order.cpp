#include "kernel/obj/Order.h"

#include <algorithm>
#include <string>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <json/value.h>

#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecList.h"
#include "objweave/Binder.h"

namespace aps {

using boost::posix_time::ptime;

Order::Order()
    : dueDate(boost::gregorian::date(9999, 1, 1)), earliestBeginTime(boost::gregorian::date(1990, 1, 1)) {}

Order::~Order() = default;

int Order::getType() const { return 3; }

void Order::setBind(objweave::Binder* binder, bool decoding) {
  static const int kZero = 0;
  binder->bind("id", id, nullptr);
  binder->bind("priority", priority, &kZero);
  binder->bind("quantity", quantity, &kZero);
  // An order for less than nothing is a slip of the pen that no plan can
  // meet; refused here, where the error names the record and the key.
  if (decoding && quantity < 0) {
    throw objweave::ParseErrorException("quantity", "[" + std::to_string(quantity) + "] must not be negative");
  }
  binder->bind("earliestBeginTime", earliestBeginTime, &earliestBeginTime);
  binder->bind("type", type, &type);
  // A due date given as a day keeps the time of day the order had.
  const ptime previous = dueDate;
  try {
    binder->bind("dueDate", dueDate, &dueDate);
  } catch (const objweave::ParseErrorException&) {
    boost::gregorian::date day;
    binder->bind("dueDate", day, nullptr);
    const boost::posix_time::time_duration timeOfDay =
        previous.is_special() ? boost::posix_time::time_duration(0, 0, 0) : previous.time_of_day();
    dueDate = ptime(day, timeOfDay);
  }
  bindSpecList(binder, "spec", spec);
  sortAndIndexSpecs();
}

void Order::sortAndIndexSpecs() {
  std::stable_sort(spec.begin(), spec.end(), SpecKey::Comparator());
  for (Spec* s : spec) specIndex.emplace(s->name, s);  // emplace keeps an existing entry
}

Spec* Order::getSpec(const std::string& name, const std::string& key) const {
  for (Spec* s : spec) {
    if (s->name == name && (key.empty() || s->key == key)) return s;
  }
  return nullptr;
}

Spec* Order::getSpec(const SpecKey& key) const { return getSpec(key.name, key.key); }

bool Order::hasSpec(const std::string& name, const Json::Value& value) const {
  for (const Spec* s : spec) {
    if (s->name == name && s->value == value) return true;
  }
  return false;
}

}  // namespace aps
