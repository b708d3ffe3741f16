// Loads plug-ins as the executable does and reports, on standard output,
// what they left in the process-wide registry, for the loading tests to
// read. Prints nothing of its own before main.
//
//   torven_load_check <logging> <library>[,<library>...] [<key> <class json>]...
//
// <logging>: "before" sets logging up before loading, as the executable
// does; "after" sets it up after loading; "none" leaves it alone. The
// libraries load in order, each under its file name. Then:
//   "kept <n> of <m>": of the m names the first library added to the
//     registers, n still have the factory it registered;
//   per <key> <class json>: "created <key> <name>" when the register of
//     <key> creates the class, else "refused <key> <name>" (a missing
//     register counts as refused).
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/json/JsonHelpers.h"
#include "libkestrel/log/Log.h"
#include "libkestrel/module/DllManager.h"
#include "objweave/ClassRegister.h"

namespace {

typedef std::map<std::pair<std::string, std::string>, const objweave::ObjFactory*> Factories;

// Every (key, name) of the registry with its factory.
Factories factoriesNow() {
  static const char* const kKeys[] = {"Continuous Strategy",        "Evaluation Function Strategy",
                                      "Operation Compare Strategy", "Post Process",
                                      "Resource Compare Strategy",  "Spec",
                                      "Spec Request",               "Module"};
  Factories found;
  for (const char* key : kKeys) {
    const objweave::ClassRegister* classes = aps::RegistersManager::getRegister(key);
    if (!classes) continue;
    for (const auto& entry : classes->getTable()) found[{key, entry.first}] = entry.second.get();
  }
  return found;
}

void load(const std::string& path) {
  const boost::filesystem::path file(path);
  aps::Singleton<libkestrel::DllManager>::instance().findOrCreateDll(file.stem().string(),
                                                                     file.parent_path().string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string logging = argv[1];
  if (logging == "before") InitRootLogger("./log.conf");

  std::vector<std::string> libraries;
  std::stringstream list(argv[2]);
  for (std::string library; std::getline(list, library, ',');) libraries.push_back(library);

  const Factories before = factoriesNow();
  Factories added;
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    load(libraries[i]);
    if (i != 0) continue;
    for (const auto& entry : factoriesNow()) {
      if (before.count(entry.first) == 0) added.insert(entry);
    }
  }
  std::cout << std::endl;
  const Factories after = factoriesNow();
  std::size_t kept = 0;
  for (const auto& entry : added) kept += after.count(entry.first) != 0 && after.at(entry.first) == entry.second;
  std::cout << "kept " << kept << " of " << added.size() << std::endl;

  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const Json::Value json = libkestrel::Str2Json(argv[i + 1]);
    const std::string name = json.getMemberNames().front();
    try {
      const boost::shared_ptr<objweave::Object> made =
          aps::RegistersManager::createObj<boost::shared_ptr<objweave::Object>>(key, argv[i + 1]);
      std::cout << (made ? "created " : "refused ") << key << " " << name << std::endl;
    } catch (const std::exception&) {
      std::cout << "refused " << key << " " << name << std::endl;
    }
  }

  if (logging == "after") InitRootLogger("./log.conf");
  return 0;
}
