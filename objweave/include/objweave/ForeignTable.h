#pragma once

#include "objweave/ParseErrorException.h"

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace objweave {

// The foreign tables a decoding binder resolves identifiers through. A table
// refers to the caller's map instead of copying it: objects loaded after the
// registration are found too, and the caller's map must outlive the decoding.

class ForeignTableInterface {
 public:
  // Virtual although the registry deletes through the derived type: a table
  // may be held and released by any code that only knows this interface.
  virtual ~ForeignTableInterface() = default;
  virtual boost::any getAnyObj(std::string id) = 0;
};

template <class T>
class SimpleMapTable {
 public:
  explicit SimpleMapTable(const std::map<std::string, T>* table) : m_table(table) {}
  const std::map<std::string, T>* getTable() const { return m_table; }

 private:
  const std::map<std::string, T>* m_table;
};

template <class T, class Table>
class ForeginTableT;

template <class T>
class ForeginTableT<T, SimpleMapTable<T>> : public ForeignTableInterface {
 public:
  explicit ForeginTableT(boost::shared_ptr<SimpleMapTable<T>> table) : m_table(std::move(table)) {}

  boost::any getAnyObj(std::string id) override {
    const std::map<std::string, T>* table = m_table->getTable();
    auto found = table->find(id);
    if (found == table->end()) {
      std::printf("ERROR, Can not found %s", id.c_str());
      std::fflush(stdout);
      throw ForeginKeyMissingException(id);
    }
    return boost::any(found->second);
  }

 private:
  boost::shared_ptr<SimpleMapTable<T>> m_table;
};

}  // namespace objweave
