#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "objweave/Binder.h"

namespace algorithm {

// A lenient decoding (that of "conf.json") drops list elements whose class
// no register knows. For lists whose every element changes what a run does
// (optimisers, validators) a dropped name would be a misspelling that
// silently changes the plan: it fails the binding instead, at the element's
// index under `key`, as " miss register". Which element was dropped is told
// by the name each object was created under.
template <class T>
void requireEveryCreated(const objweave::Binder& binder, const std::string& key,
                         const std::vector<boost::shared_ptr<T>>& created) {
  const Json::Value* settings = binder.getJsonValue();
  if (!settings || !settings->isObject() || !settings->isMember(key)) return;
  const Json::Value& list = (*settings)[key];
  if (!list.isArray() || list.size() == created.size()) return;
  std::size_t next = 0;
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    if (!list[i].isObject() || list[i].size() != 1) continue;
    const std::string name = list[i].getMemberNames().front();
    if (next < created.size() && created[next]->getObjGenName() == name) {
      ++next;
      continue;
    }
    objweave::ParseErrorException error(std::to_string(i), name + " miss register");
    error.addParentNodeName(key);
    throw error;
  }
}

}  // namespace algorithm
