#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>

namespace objweave {

// Carries an enumeration as the name of its value, so configuration files say
// "forward" instead of 0. The descriptor E declares the enumeration `Type`
// (values 0, 1, 2 ...) and the name table `enum_str_info` of length
// `enum_str_info_len`. Names are matched exactly: a name in another letter
// case is a configuration error, not a guess.
template <class E>
class EnumHelper {
 public:
  using Type = typename E::Type;

  EnumHelper() : m_value(static_cast<Type>(0)) {}
  EnumHelper(Type value) : m_value(value) {}  // NOLINT: implicit on purpose, helpers stand in for values

  Type getValue() const { return m_value; }
  void setValue(Type value) { m_value = value; }

  void fromStr4Bind(const std::string& text) {
    for (int i = 0; i < static_cast<int>(E::enum_str_info_len); ++i) {
      if (text == E::enum_str_info[i]) {
        m_value = static_cast<Type>(i);
        return;
      }
    }
    throw std::runtime_error(std::string(typeid(Type).name()) + " value is [" + text + "]");
  }

  // The name of the value; a value outside the table has no name and is an
  // error rather than a read past the table's end.
  std::string toStr4Bind() const {
    const int index = static_cast<int>(m_value);
    if (index < 0 || index >= static_cast<int>(E::enum_str_info_len)) {
      throw std::runtime_error(std::string(typeid(Type).name()) + " value [" + std::to_string(index) +
                               "] has no name");
    }
    return E::enum_str_info[index];
  }

  friend bool operator<(const EnumHelper& a, const EnumHelper& b) {
    return static_cast<int>(a.m_value) < static_cast<int>(b.m_value);
  }
  friend bool operator==(const EnumHelper& a, const EnumHelper& b) { return a.m_value == b.m_value; }
  friend bool operator!=(const EnumHelper& a, const EnumHelper& b) { return !(a == b); }

 private:
  Type m_value;
};

}  // namespace objweave
