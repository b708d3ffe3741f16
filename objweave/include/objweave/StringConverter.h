#pragma once

#include <boost/any.hpp>

#include <string>

namespace objweave {

// A value type that JSON has no kind for travels as text; a converter is the
// one place that decides that text, in both directions.
class StringConverter {
 public:
  virtual std::string toString(boost::any value) = 0;
  virtual boost::any fromString(const std::string& text) = 0;
  virtual ~StringConverter() = default;
};

// Adapts a stateless policy C (toString(const T&), fromString(text) -> T) to
// the type-erased converter interface the registries hold.
template <class T, class C>
class StringConverterT : public StringConverter {
 public:
  std::string toString(boost::any value) override { return m_policy.toString(boost::any_cast<T>(value)); }
  boost::any fromString(const std::string& text) override { return boost::any(m_policy.fromString(text)); }

 private:
  C m_policy;
};

}  // namespace objweave
