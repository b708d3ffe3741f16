#pragma once

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include <map>
#include <string>

namespace objweave {

class JsonDecodeBinder;
class ObjFactory;

// Maps class names to factories. Names are matched without regard to letter
// case, because configurations are written by hand; the first registration of
// a name wins, so a plug-in cannot silently replace a class the program
// already has. A backup handle restores the whole table when released, which
// lets a binding function extend the register for just its own members.
class ClassRegisterBase {
 public:
  using Table = std::map<std::string, boost::shared_ptr<ObjFactory>>;

  void regClassWithFactory(std::string name, ObjFactory* factory);
  ObjFactory* getObjFactory(const std::string& name) const;

  template <class T>
  T* createObj(const std::string& name, const Json::Value& settings, JsonDecodeBinder* decoder) const;
  // From the dynamic-type form; null for a value without members.
  template <class T>
  T* createObj(const Json::Value& dynamicValue, JsonDecodeBinder* decoder) const;

  void merge(const ClassRegisterBase& other);
  boost::shared_ptr<Table> backup();

  const Table& getTable() const { return m_table; }

  static std::string normalizeName(const std::string& name);

 private:
  static void printDuplicate(const std::string& key, const ObjFactory& kept, const ObjFactory& refused);

  Table m_table;
};

}  // namespace objweave

#include "objweave/Binder.h"
