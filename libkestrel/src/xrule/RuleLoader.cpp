/*
 * Builds Rule objects from a JSON file or value, using the factories of a class register. The root
 * is dispatched at level 1 to the object or array loader; these two call each other for nested
 * lists, and each named rule ends up in loadOneRuleByJsonObj. Rules are handed out as raw pointers
 * that the caller must delete. Parse errors gather member names, list indexes and finally the file
 * name on their way out, so the message can locate the faulty node.
 */
#include "libkestrel/xrule/RuleLoader.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "libkestrel/backtrace/BackTraceException.h"
#include "libkestrel/xrule/Rule.h"
#include "objweave/ClassRegister.h"
#include "objweave/JsonFile.h"
#include "objweave/ObjFactory.h"
#include "objweave/Object.h"
#include "objweave/ParseErrorException.h"

namespace libkestrel {

namespace {

// Rules made so far are owned here until the whole value has loaded, so an
// error half way deletes them instead of handing out half a rule set.
using OwnedRules = std::vector<std::unique_ptr<Rule>>;

const char* const kRuleLevel = "rule_level";
const char* const kRuleList = "rule_list";

log4cplus::Logger root() { return log4cplus::Logger::getRoot(); }

void requireRegister(const objweave::ClassRegister* classRegister) {
  if (classRegister == nullptr) {
    throw std::invalid_argument("RuleLoader: no class register to create rules with");
  }
}

std::vector<Rule*> release(OwnedRules& owned) {
  std::vector<Rule*> result;
  // Reserving first means push_back cannot throw from lack of memory after a rule has been
  // released from its owner.
  result.reserve(owned.size());
  for (auto& rule : owned) {
    result.push_back(rule.release());
  }
  return result;
}

std::unique_ptr<Rule> loadOne(const RuleLoader& loader, const std::string& name, const Json::Value& settings,
                              const objweave::ClassRegister* classRegister, int level) {
  return std::unique_ptr<Rule>(loader.loadOneRuleByJsonObj(name, settings, classRegister, level));
}

void loadArray(const RuleLoader& loader, const Json::Value& array,
               const objweave::ClassRegister* classRegister, int level, OwnedRules& out);

void loadObject(const RuleLoader& loader, const Json::Value& object,
                const objweave::ClassRegister* classRegister, int level, OwnedRules& out) {
  if (object.isNull()) {
    return;
  }
  if (!object.isObject()) {
    throw objweave::ParseErrorException("should be a rule object");
  }
  // Read before the loop, so the level applies to all rules of this object wherever the key is
  // written. In {"rule_level": 3, "A": {}, "rule_list": [{"B": {}}, {"rule_level": 5, "C": {}}]} A
  // and B get 3 and C gets 5; level is passed by value, so the 5 does not reach siblings.
  if (object.isMember(kRuleLevel)) {
    const Json::Value& value = object[kRuleLevel];
    // isIntegral rejects 2.5, true and strings but accepts 3.0; the second test rejects numbers
    // outside the int range, on which asInt would throw.
    if (!value.isIntegral() || !value.isConvertibleTo(Json::intValue)) {
      throw objweave::ParseErrorException(kRuleLevel, "should be an integer");
    }
    level = value.asInt();
  }
  // JsonCpp returns member names sorted, so rules within one object load in name order. A
  // rule_list keeps the order in which it is written.
  for (const std::string& name : object.getMemberNames()) {
    if (name == kRuleLevel) {
      continue;
    }
    try {
      if (name == kRuleList) {
        loadArray(loader, object[name], classRegister, level, out);
      } else {
        out.push_back(loadOne(loader, name, object[name], classRegister, level));
      }
    } catch (objweave::ParseErrorException& e) {
      // Names are added from the innermost node outwards: an error in C of the second list entry
      // collects "C", then "[1]", then "rule_list".
      e.addParentNodeName(name);
      throw;
    }
  }
}

void loadArray(const RuleLoader& loader, const Json::Value& array,
               const objweave::ClassRegister* classRegister, int level, OwnedRules& out) {
  if (array.isNull()) {  // an absent list, like an empty one
    return;
  }
  if (!array.isArray()) {
    throw objweave::ParseErrorException("should be a list");
  }
  for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
    try {
      loadObject(loader, array[i], classRegister, level, out);
    } catch (objweave::ParseErrorException& e) {
      // The index counts from zero, and null entries count too although they yield no rule.
      e.addParentNodeName("[" + std::to_string(i) + "]");
      throw;
    }
  }
}

}  // namespace

std::vector<Rule*> RuleLoader::loadRules(const char* path,
                                         const objweave::ClassRegister* classRegister) const {
  // A null path becomes an empty file name, since a std::string must not be built from a null
  // pointer.
  const std::string file = path != nullptr ? path : "";
  objweave::JsonFile read = objweave::JsonFile::read(file);
  std::string errors;
  switch (read.state) {
    case objweave::JsonFile::State::parsed:
      break;
    case objweave::JsonFile::State::notOpened:
      errors = "can not open the file\n";
      break;
    case objweave::JsonFile::State::notRead:
      errors = "can not read the file\n";
      break;
    case objweave::JsonFile::State::notRegular:
      errors = read.messages + "\n";
      break;
    case objweave::JsonFile::State::malformed:
      errors = read.messages;
      break;
  }
  if (!errors.empty()) {
    const std::string message = "Failed to parse " + file + ", " + errors;
    LOG4CPLUS_ERROR(root(), message << "\n");
    throw BackTraceException() << message;
  }

  try {
    return loadRules(std::move(read.value), classRegister);
  } catch (objweave::ParseErrorException& e) {
    // The file is the outermost node, so its name is added last, after those collected by
    // loadObject and loadArray.
    e.addParentNodeName(file);
    throw;
  } catch (BackTraceException& e) {
    // This exception has no node names, so the file is appended to its text.
    e << " in rule file " + file;
    throw;
  }
}

std::vector<Rule*> RuleLoader::loadRules(Json::Value value,
                                         const objweave::ClassRegister* classRegister) const {
  std::vector<Rule*> rules;
  // A null root is valid and yields an empty rule list; other scalars are rejected.
  if (value.isObject()) {
    rules = loadRulesByJsonObj(value, classRegister, 1);
  } else if (value.isArray()) {
    rules = loadRulesByJsonArrary(value, classRegister, 1);
  } else if (!value.isNull()) {
    throw BackTraceException() << "the root of a rule file must be a rule object, an array of them or null";
  }

  std::string dump = "\n<<<<<<\n";
  for (Rule* rule : rules) {
    dump += rule->dumpStr() + "\n";
  }
  dump += "<<<<<<\n";
  LOG4CPLUS_DEBUG(root(), dump);
  return rules;
}

std::vector<Rule*> RuleLoader::loadRulesByJsonObj(Json::Value object,
                                                  const objweave::ClassRegister* classRegister,
                                                  int level) const {
  requireRegister(classRegister);
  OwnedRules owned;
  loadObject(*this, object, classRegister, level, owned);
  // Reached only if the whole object has loaded; an exception before this point destroys owned and
  // the rules in it.
  return release(owned);
}

std::vector<Rule*> RuleLoader::loadRulesByJsonArrary(Json::Value array,
                                                     const objweave::ClassRegister* classRegister,
                                                     int level) const {
  requireRegister(classRegister);
  OwnedRules owned;
  loadArray(*this, array, classRegister, level, owned);
  return release(owned);
}

// Creates a single rule through the factory registered under its name; the caller owns the
// returned pointer. The level is only logged here and is not passed to the factory.
Rule* RuleLoader::loadOneRuleByJsonObj(std::string name, Json::Value settings,
                                       const objweave::ClassRegister* classRegister, int level) const {
  requireRegister(classRegister);
  LOG4CPLUS_DEBUG(root(), "rule_name: " << name << "\n");
  LOG4CPLUS_DEBUG(root(), "rule_parameter: " << settings.toStyledString() << "\n");
  LOG4CPLUS_DEBUG(root(), "rule_level: " << level << "\n");

  objweave::ObjFactory* factory = classRegister->getObjFactory(name);
  // Owned as a plain Object until the cast has succeeded, so an instance of a registered class
  // that is not a rule is deleted when the exception leaves.
  std::unique_ptr<objweave::Object> object(factory->createObj(name, settings, nullptr));
  Rule* rule = dynamic_cast<Rule*>(object.get());
  if (rule == nullptr) {
    throw objweave::ParseErrorException("class " + name + " is registered but is not a rule");
  }
  // rule points into the same object, so from here on the returned pointer carries the ownership.
  object.release();

  LOG4CPLUS_DEBUG(root(), "Created rule " << rule->dumpStr() << "\n");
  return rule;
}

}  // namespace libkestrel
