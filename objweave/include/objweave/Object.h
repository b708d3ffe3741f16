#pragma once

#include <json/value.h>

#include <string>
#include <typeinfo>

namespace objweave {

// Base of every configurable class. Objects made by a class register's
// factory answer these questions from their wrapper; a plain object knows no
// JSON form and no creation record, only its run-time type name.
class Object {
 public:
  virtual ~Object() = default;

  virtual Json::Value getJsonValue4Bind() const { return Json::Value(); }

  virtual std::string getObjGenName() const {
    const char* name = typeid(*this).name();
    return std::string(*name == '*' ? name + 1 : name);
  }

  virtual Json::Value getObjProperty() const { return Json::Value(); }
};

}  // namespace objweave
