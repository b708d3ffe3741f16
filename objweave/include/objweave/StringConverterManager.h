#pragma once

#include "objweave/ParseErrorException.h"
#include "objweave/StringConverter.h"
#include "objweave/TypeKey.h"

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

namespace objweave {

// The converters one binder uses, found by the value type's type key. A
// binder fills it once when it is built; a missing converter is a bug of the
// program, reported as such rather than guessed around.
class StringConverterManager {
 public:
  template <class T>
  void regStringConverter(const boost::shared_ptr<StringConverter>& converter) {
    m_converters[typeKey<T>()] = converter;
  }

  template <class T>
  boost::shared_ptr<StringConverter> getStringConverter() const {
    auto found = m_converters.find(typeKey<T>());
    return found == m_converters.end() ? boost::shared_ptr<StringConverter>() : found->second;
  }

  template <class T>
  T fromString(const std::string& text) const {
    StringConverter* converter = converterOf<T>();
    if (!converter) throw ParseErrorException("BUG,  please register converter for " + typeKey<T>());
    return boost::any_cast<T>(converter->fromString(text));
  }

  template <class T>
  std::string toString(const T& value) const {
    StringConverter* converter = converterOf<T>();
    if (!converter) throw ParseErrorException("BUG,  please register converter for " + typeKey<T>());
    return converter->toString(boost::any(value));
  }

 private:
  // The converter the manager holds, without a copy of its handle.
  template <class T>
  StringConverter* converterOf() const {
    auto found = m_converters.find(typeKey<T>());
    return found == m_converters.end() ? nullptr : found->second.get();
  }

  std::map<std::string, boost::shared_ptr<StringConverter>> m_converters;
};

}  // namespace objweave
