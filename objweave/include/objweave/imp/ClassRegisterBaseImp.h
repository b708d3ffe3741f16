/*
 * Keeps a table of object factories under lower-cased class names and creates objects from JSON
 * through it. Registering and merging fill the table, and the first factory under a name stays.
 * Creation looks up the factory, lets it build the object and checks the result against the
 * requested type.
 */
#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/ClassRegisterBase.h"
#include "objweave/ObjFactory.h"
#include "objweave/KeyRecorder.h"
#include "objweave/Object.h"
#include "objweave/ParseErrorException.h"
#include "objweave/TypeKey.h"

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include <cstdio>
#include <locale>
#include <memory>
#include <string>
#include <typeinfo>

namespace objweave {

// Uses the global locale of the moment, so "FooBar" and "fooBAR" both give "foobar". Names
// registered and looked up under different global locales may not match outside ASCII.
inline std::string ClassRegisterBase::normalizeName(const std::string& name) {
  std::string key = name;
  if (!key.empty()) {
    const std::ctype<char>& ctype = std::use_facet<std::ctype<char>>(std::locale());
    ctype.tolower(&key[0], &key[0] + key.size());
  }
  return key;
}

inline void ClassRegisterBase::printDuplicate(const std::string& key, const ObjFactory& kept,
                                              const ObjFactory& refused) {
  std::printf("Error %s alread registered %s when register %s", key.c_str(),
              typeNameWithoutStar(typeid(kept)).c_str(), typeNameWithoutStar(typeid(refused)).c_str());
  std::fflush(stdout);
}

inline void ClassRegisterBase::regClassWithFactory(std::string name, ObjFactory* factory) {
  // Takes ownership at once, so a factory refused as a duplicate is deleted on return.
  boost::shared_ptr<ObjFactory> handle(factory);
  const std::string key = normalizeName(name);
  auto found = m_table.find(key);
  if (found != m_table.end()) {
    printDuplicate(key, *found->second, *handle);
    return;
  }
  m_table.emplace(key, handle);
}

// The table keeps ownership of the returned factory; callers must not delete it.
inline ObjFactory* ClassRegisterBase::getObjFactory(const std::string& name) const {
  auto found = m_table.find(normalizeName(name));
  if (found == m_table.end()) {
    std::printf("ERROR can not find class '%s'\n", name.c_str());
    std::fflush(stdout);
    throw ClassMissRegException(name);
  }
  return found->second.get();
}

template <class T>
T* ClassRegisterBase::createObj(const std::string& name, const Json::Value& settings,
                                JsonDecodeBinder* decoder) const {
  ObjFactory* factory = getObjFactory(name);
  const KeyRecorder::Root root(name, this);
  std::unique_ptr<Object> created(factory->createObj(name, settings, decoder));
  // A null result and an object of the wrong type both end in the same exception. The unique_ptr
  // deletes a mismatched object; ownership passes to the caller only after the cast succeeds.
  T* typed = created ? dynamic_cast<T*>(created.get()) : nullptr;
  if (!typed) throw ClassMissRegException(name);
  created.release();
  return typed;
}

template <class T>
T* ClassRegisterBase::createObj(const Json::Value& dynamicValue, JsonDecodeBinder* decoder) const {
  if (!dynamicValue.isObject() || dynamicValue.empty()) return nullptr;
  // The member name is the class and its value the settings: {"Circle": {"r": 2}} creates "Circle"
  // from {"r": 2}. With several members the first in sorted order counts and the rest are ignored.
  const std::string name = dynamicValue.getMemberNames().front();
  return createObj<T>(name, dynamicValue[name], decoder);
}

inline void ClassRegisterBase::merge(const ClassRegisterBase& other) {
  for (const auto& entry : other.m_table) {
    const std::string key = normalizeName(entry.first);
    auto found = m_table.find(key);
    if (found != m_table.end()) {
      printDuplicate(key, *found->second, *entry.second);
      continue;
    }
    // Both registers then share the factory through its shared pointer.
    m_table.emplace(key, entry.second);
  }
}

// Releasing the last copy of the returned pointer puts the saved table back, dropping whatever was
// registered meanwhile. Hold it as long as the changes should last, and never longer than this
// register lives.
inline boost::shared_ptr<ClassRegisterBase::Table> ClassRegisterBase::backup() {
  ClassRegisterBase* self = this;
  return boost::shared_ptr<Table>(new Table(m_table), [self](Table* saved) {
    self->m_table.swap(*saved);
    delete saved;
  });
}

}  // namespace objweave
