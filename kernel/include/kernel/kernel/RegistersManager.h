#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "libkestrel/json/JsonHelpers.h"
#include "objweave/Binder.h"

namespace aps {

// The one registry of the process: maps a register key (the texts of
// aps::RegistersKey, compared byte for byte, so keys are case-sensitive) to
// the class register of one family of configurable classes. The executable,
// both libraries and every plug-in must reach the same map, so the object
// lives in the kernel library (instance() is defined there) while the rest is
// inline and compiled into whoever uses it.
//
// Registers are created on first registration and kept until exit; nothing
// removes a key, so a register pointer stays valid for the life of the
// process. There is no lock: every registration happens while libraries are
// being loaded on the main thread, after which the registry is only read.
//
// Creating objects: a configuration names a class by a one-member JSON object
// {"className": {settings}}; decoding is strict (keys the class does not bind
// are errors), an object without members creates nothing (an empty pointer
// the caller must test), and every failure is thrown to the caller: an
// unknown class name as objweave::ClassMissRegException (after printing
// "ERROR can not find class '<name>'"), settings that do not bind as
// objweave's parse errors, a key that has no register at all as a parse
// error naming the class and the key.
class RegistersManager {
 public:
  using Registers = std::map<std::string, boost::shared_ptr<objweave::ClassRegister>>;

  RegistersManager(const RegistersManager&) = delete;
  RegistersManager& operator=(const RegistersManager&) = delete;

  static RegistersManager& instance();

  // The register kept under `key`, or null; never adds a key.
  static objweave::ClassRegister* getRegister(const std::string& key) {
    const Registers& registers = instance().m_registers;
    auto found = registers.find(key);
    return found == registers.end() ? nullptr : found->second.get();
  }

  // The register kept under `key`, made empty first when there is none; for
  // registration groups that register classes under literal names.
  static objweave::ClassRegister& getOrCreateRegister(const std::string& key) {
    boost::shared_ptr<objweave::ClassRegister>& slot = instance().m_registers[key];
    if (!slot) slot.reset(new objweave::ClassRegister());
    return *slot;
  }

  // Registers T under the name T declares (T::ClassName()); a name already
  // present keeps its first class. The trailing arguments are accepted and
  // ignored.
  template <class T, class... Args>
  static void regist(const std::string& key, Args&&...) {
    getOrCreateRegister(key).template regClass<T>(std::string(T::ClassName()), Json::Value());
  }

  // P is a boost::shared_ptr to the family base.
  template <class P>
  static P createObj(const std::string& key, const std::string& jsonText) {
    const Json::Value json = libkestrel::Str2Json(jsonText);
    objweave::JsonDecodeBinder decoder;
    return createOne<P>(key, json, decoder);
  }

  // Table is the foreign-key table handed to the decoder
  // (std::map<std::string, X>); a null table provides no names, so a foreign
  // key of the created object fails as a missing table.
  template <class P, class Table>
  static P createObj(const std::string& key, const Json::Value& json, const Table* foreignTable) {
    objweave::JsonDecodeBinder decoder;
    if (foreignTable) decoder.regForeignTable(foreignTable);
    return createOne<P>(key, json, decoder);
  }

  // One object per element of `list`, in order; an element without members
  // gives an empty pointer. A failure names the element's position.
  template <class V, class Table>
  static V createObjs(const std::string& key, const Json::Value& list, const Table* foreignTable) {
    using P = typename V::value_type;
    if (!list.isNull() && !list.isArray()) throw objweave::ParseErrorException("should be a object array");
    objweave::JsonDecodeBinder decoder;
    if (foreignTable) decoder.regForeignTable(foreignTable);
    V created;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
      try {
        created.push_back(createOne<P>(key, list[i], decoder));
      } catch (objweave::ParseErrorException& error) {
        // in place, so the exception keeps its own kind
        error.addParentNodeName(std::to_string(i));
        throw;
      }
    }
    return created;
  }

 private:
  RegistersManager() = default;

  template <class P>
  static P createOne(const std::string& key, const Json::Value& json, objweave::JsonDecodeBinder& decoder) {
    using Base = typename P::element_type;
    if (json.isNull() || (json.isObject() && json.empty())) return P();
    if (!json.isObject()) throw objweave::ParseErrorException("should be a object");
    const std::string name = json.getMemberNames().front();
    const objweave::ClassRegister* classRegister = getRegister(key);
    if (!classRegister) throw objweave::ParseErrorException(name, "no class register under key [" + key + "]");
    return P(classRegister->template createObj<Base>(name, json[name], &decoder));
  }

  Registers m_registers;
};

}  // namespace aps
