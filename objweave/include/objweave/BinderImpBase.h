#pragma once

#include "objweave/ForeignTable.h"
#include "objweave/ParseErrorException.h"
#include "objweave/StringConverterManager.h"
#include "objweave/TimeConverters.h"
#include "objweave/TypeKey.h"

#include <boost/any.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <type_traits>

namespace objweave {

class ClassRegisterBase;
class JsonDecodeBinder;
class JsonEncodeBinder;

namespace detail {

// What a resolved foreign object may be: a raw pointer must point somewhere,
// a shared pointer and a plain value are handed over as the table holds them.
template <class T>
struct ForeignObjCheck {
  static const T& check(const T& value, const std::string&) { return value; }
};

template <class X>
struct ForeignObjCheck<X*> {
  static X* check(X* value, const std::string& id) {
    if (!value) {
      std::printf("can not find foreign obj %s", id.c_str());
      std::fflush(stdout);
      throw ForeginKeyMissingException(id);
    }
    return value;
  }
};

}  // namespace detail

// What every binder carries for one pass: the string converters of the value
// types JSON has no kind for, the foreign tables that resolve identifiers, and
// the class register in which dynamic-type members are created. Nested
// binders share one base, so a binding function that scopes the register
// scopes it for everything it binds beneath it.
class BinderImpBase {
 public:
  BinderImpBase() {
    m_converters.regStringConverter<boost::shared_ptr<std::string>>(
        boost::make_shared<StringConverterT<boost::shared_ptr<std::string>, StringPtrConverter>>());
    m_converters.regStringConverter<boost::posix_time::ptime>(
        boost::make_shared<StringConverterT<boost::posix_time::ptime, BoostPTimeConverter>>());
    m_converters.regStringConverter<boost::posix_time::time_duration>(
        boost::make_shared<StringConverterT<boost::posix_time::time_duration, BoostTimeDurationConverter>>());
    m_converters.regStringConverter<boost::gregorian::date>(
        boost::make_shared<StringConverterT<boost::gregorian::date, BoostGDateConverter>>());
  }
  virtual ~BinderImpBase() = default;

  // The direction of the pass, asked once per bound object; a virtual call
  // where a cast through the type hierarchy cost many times more.
  virtual JsonDecodeBinder* asDecoder() { return nullptr; }
  virtual JsonEncodeBinder* asEncoder() { return nullptr; }

  BinderImpBase(const BinderImpBase&) = delete;
  BinderImpBase& operator=(const BinderImpBase&) = delete;

  StringConverterManager& getStringConverterManager() { return m_converters; }
  const StringConverterManager& getStringConverterManager() const { return m_converters; }

  ClassRegisterBase* getClassRegister() const { return m_classRegister; }
  void setClassRegister(ClassRegisterBase* classRegister) { m_classRegister = classRegister; }

  // Puts the previous register back when the last copy of the handle goes,
  // also when the binding that holds it throws.
  struct Backup {
    BinderImpBase* binder;
    ClassRegisterBase* previous;
  };

  boost::shared_ptr<Backup> regClassRegisterWithAutoRollBack(ClassRegisterBase* classRegister) {
    boost::shared_ptr<Backup> handle(new Backup{this, m_classRegister}, [](Backup* backup) {
      backup->binder->m_classRegister = backup->previous;
      delete backup;
    });
    m_classRegister = classRegister;
    return handle;
  }

  template <class T>
  void regForeignTable(const std::map<std::string, T>* table) {
    boost::shared_ptr<SimpleMapTable<T>> simple = boost::make_shared<SimpleMapTable<T>>(table);
    boost::shared_ptr<ForeignTableInterface> foreign =
        boost::make_shared<ForeginTableT<T, SimpleMapTable<T>>>(simple);
    m_foreignTables[typeKey<T>()] = foreign;
  }

  template <class T>
  T getForeignObj(std::string id) {
    const std::string& key = typeKey<T>();
    auto found = m_foreignTables.find(key);
    if (found == m_foreignTables.end()) throw ForeginKeyMissingException(key);
    boost::any object = found->second->getAnyObj(id);
    return detail::ForeignObjCheck<T>::check(boost::any_cast<T>(object), id);
  }

 private:
  StringConverterManager m_converters;
  std::map<std::string, boost::shared_ptr<ForeignTableInterface>> m_foreignTables;
  ClassRegisterBase* m_classRegister = nullptr;
};

}  // namespace objweave
