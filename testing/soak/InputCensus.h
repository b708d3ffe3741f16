#pragma once

#include <json/value.h>

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace soak {

// The keys the program reads, as the key census program prints them: each
// key's path (rooted at an input file, "conf.json" or a registered class)
// and kind, and the registers of each class root.
struct KeysRead {
  std::map<std::string, std::string> kinds;     // path -> value, record, list, map or dynamic
  std::map<std::string, std::string> registers; // class root -> its register(s)
  std::map<std::string, std::string> partly;    // probed only in part: path -> what it threw
  std::set<std::string> files;                  // the files the classes' default settings name
};

// Reads the key census program's output.
KeysRead readKeysRead(std::istream& text);

// Keys read and never drawn that have a reason: "path | reason" lines, '#'
// starts a comment.
std::map<std::string, std::string> readUndrawnKeys(const std::string& path);

// The census of the input: which keys the soak's plants hold, over how many
// plants, and with what values, against the keys the program reads. A
// plant is a set of JSON documents, each under its root (an input file's
// name, "conf.json" for the plant's own conf.json and every row's): where
// the reading code names the class of a value (a dynamic type), the walk
// goes on under that class's root, as the reader's notes do.
class InputCensus {
 public:
  explicit InputCensus(KeysRead read) : read_(std::move(read)) {}

  // One plant's documents: root -> JSON.
  void addPlant(const std::vector<std::pair<std::string, Json::Value>>& documents);

  // One line per key read, totals per file or register, the keys listed
  // undrawn with their reasons; returns the number of keys read, never
  // drawn and not on `undrawn` (the census fails when it is not 0).
  unsigned report(std::ostream& out, const std::map<std::string, std::string>& undrawn) const;

  // What one key's values were over the plants: "absent", "constant X",
  // "N values", or "range LOW..HIGH" for three or more numbers.
  std::string valuesOf(const std::string& path) const;
  // The plants that hold `path` (present and not null).
  unsigned plantsHolding(const std::string& path) const;

 private:
  struct Drawn {
    std::set<unsigned> plants;
    std::set<std::string> values;  // up to kKeptValues texts
    bool allNumbers = true;
    double low = 0;
    double high = 0;
    bool many = false;  // more distinct values than were kept
  };
  static constexpr std::size_t kKeptValues = 16;

  void walk(const Json::Value& value, const std::string& path);
  void draw(const std::string& path, const Json::Value& value);
  std::string kindAt(const std::string& path) const;

  KeysRead read_;
  std::map<std::string, Drawn> drawn_;
  unsigned plants_ = 0;
};

// The root of a key's path: the input file ("….json"), or the class.
std::string rootOf(const std::string& path);

}  // namespace soak
