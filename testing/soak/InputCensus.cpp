/*
 * Compares the keys a program reads with the keys that generated JSON documents hold, and reports
 * the difference. `readKeysRead` parses the list of keys read, and `readUndrawnKeys` the keys
 * excused with a reason. `addPlant` then walks each document, building paths in the same notation
 * as that list, and `draw` gathers per path the plants and values seen. `report` comes last, since
 * its shares and totals cover only the plants added before it.
 */
#include "InputCensus.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace soak {

namespace {

std::string trimmedText(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// A stream writes six significant digits by default, so 1234567 becomes "1.23457e+06". Values are
// told apart by this text, while the low and high bounds keep the full number.
std::string textOf(double number) {
  std::ostringstream text;
  text << number;
  return text.str();
}

bool isFileRoot(const std::string& root) { return root.size() > 5 && root.compare(root.size() - 5, 5, ".json") == 0; }

}  // namespace

// "resource.json.singleResources[]" gives "resource.json", since the dot inside the file name must
// not end the root. A path without ".json" ends at its first "." or "[", and one with neither is
// its own root.
std::string rootOf(const std::string& path) {
  const std::size_t file = path.find(".json");
  if (file != std::string::npos) return path.substr(0, file + 5);
  return path.substr(0, path.find_first_of(".["));
}

KeysRead readKeysRead(std::istream& text) {
  KeysRead read;
  bool inKeys = false;
  for (std::string line; std::getline(text, line);) {
    if (line == "--- keys ---") {
      inKeys = true;
      continue;
    }
    // Whatever the program printed before the marker is skipped, even if it looks like a key line.
    if (!inKeys) continue;
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    // Both tabs are required, which is why a "file" line ends in a tab with nothing after it. The
    // rest after the second tab is kept whole, further tabs included.
    if (second == std::string::npos) continue;
    const std::string what = line.substr(0, first);
    const std::string name = line.substr(first + 1, second - first - 1);
    const std::string rest = line.substr(second + 1);
    if (what == "key") read.kinds[name] = rest;
    if (what == "class") read.registers[name] = rest;
    if (what == "partly") read.partly[name] = rest;
    if (what == "file") read.files.insert(name);
  }
  // A missing marker is an error, because an empty key list would otherwise report nothing missing
  // and pass.
  if (!inKeys) throw std::runtime_error("the key census printed no keys");
  return read;
}

std::map<std::string, std::string> readUndrawnKeys(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("can not read " + path);
  std::map<std::string, std::string> listed;
  unsigned number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    // The "#" cuts the line wherever it stands, so neither a path nor a reason can contain one.
    line = trimmedText(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::size_t bar = line.find('|');
    const std::string reason = bar == std::string::npos ? std::string() : trimmedText(line.substr(bar + 1));
    if (reason.empty()) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": a listed key needs \"| its reason\"");
    }
    // A path listed twice keeps its last reason.
    listed[trimmedText(line.substr(0, bar))] = reason;
  }
  return listed;
}

void InputCensus::addPlant(const std::vector<std::pair<std::string, Json::Value>>& documents) {
  // Counted before the walk, so plants are numbered from 1 and `draw` files everything in these
  // documents under the current number.
  ++plants_;
  for (const auto& document : documents) walk(document.second, document.first);
}

std::string InputCensus::kindAt(const std::string& path) const {
  const auto found = read_.kinds.find(path);
  return found == read_.kinds.end() ? std::string() : found->second;
}

void InputCensus::walk(const Json::Value& value, const std::string& path) {
  // A null counts as absent: it adds neither a plant nor a value.
  if (value.isNull()) return;
  draw(path, value);
  const std::string kind = kindAt(path);
  // The class name becomes a new root in lower case, so {"MyRule": {"x": 1}} under a dynamic key
  // is drawn as "myrule" and "myrule.x", whichever key held it. Elements that are not an object
  // with exactly one member are passed over.
  if (kind == "dynamic") {
    // {"className": {settings}}, alone or in a list: the settings are the
    // class's own keys.
    auto named = [&](const Json::Value& one) {
      if (!one.isObject() || one.size() != 1) return;
      const std::string name = one.getMemberNames().front();
      walk(one[name], lowerCase(name));
    };
    if (value.isArray()) {
      for (const Json::Value& element : value) named(element);
    } else {
      named(value);
    }
    return;
  }
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      // The names in a map are data, so its entries share one path: {"a": 1, "b": 2} under a map
      // key "m" draws 1 and 2 at "m.*".
      walk(value[name], kind == "map" ? path + ".*" : path + "." + name);
    }
  } else if (value.isArray()) {
    for (const Json::Value& element : value) walk(element, path + "[]");
  }
}

void InputCensus::draw(const std::string& path, const Json::Value& value) {
  // Only this key is left out; `walk` still goes on to its members, which may be keys that are
  // read.
  if (!read_.kinds.count(path)) return;  // drawn, read by nothing
  Drawn& drawn = drawn_[path];
  // A set, so a key repeated across list elements still counts its plant once.
  drawn.plants.insert(plants_);
  const bool container = value.isObject() || value.isArray();
  double number = 0;
  std::string text;
  // Containers are measured by their number of members, so a list of varying length shows a range
  // of sizes.
  if (container) {
    number = value.size();
    text = "size " + textOf(number);
  } else if (value.isNumeric() && !value.isBool()) {
    number = value.asDouble();
    text = textOf(number);
  } else {
    // One value that is not a number turns the range off for this key for good; `valuesOf` then
    // gives a count.
    drawn.allNumbers = false;
    text = value.isString() ? "\"" + value.asString() + "\"" : trimmedText(value.toStyledString());
  }
  if (drawn.allNumbers) {
    // The first number sets both bounds, otherwise the initial 0 would stay in the range of a key
    // that only holds, say, 5 to 9.
    if (drawn.values.empty() && !drawn.many) {
      drawn.low = drawn.high = number;
    } else {
      drawn.low = std::min(drawn.low, number);
      drawn.high = std::max(drawn.high, number);
    }
  }
  // Once 16 texts are kept, a new one only sets `many`, but the bounds above still follow every
  // number.
  if (drawn.values.size() < kKeptValues) {
    drawn.values.insert(text);
  } else if (!drawn.values.count(text)) {
    drawn.many = true;
  }
}

unsigned InputCensus::plantsHolding(const std::string& path) const {
  const auto found = drawn_.find(path);
  return found == drawn_.end() ? 0 : static_cast<unsigned>(found->second.plants.size());
}

std::string InputCensus::valuesOf(const std::string& path) const {
  const auto found = drawn_.find(path);
  if (found == drawn_.end()) return "absent";
  const Drawn& drawn = found->second;
  const bool sizes = !drawn.values.empty() && drawn.values.begin()->compare(0, 5, "size ") == 0;
  if (drawn.values.size() == 1 && !drawn.many) {
    std::string one = *drawn.values.begin();
    if (one.size() > 40) one = one.substr(0, 37) + "...";
    return "constant " + one;
  }
  const std::string count = std::to_string(drawn.values.size()) + (drawn.many ? "+" : "");
  // Two distinct numbers give "2 values"; three, such as 1, 4 and 9, give "range 1..9". Texts
  // beyond the kept ones show as "16+ values".
  if (drawn.allNumbers && (drawn.values.size() >= 3 || drawn.many)) {
    return std::string(sizes ? "sizes " : "range ") + textOf(drawn.low) + ".." + textOf(drawn.high);
  }
  return count + " values";
}

unsigned InputCensus::report(std::ostream& out, const std::map<std::string, std::string>& undrawn) const {
  // Files first, then each register's classes.
  struct Totals {
    unsigned read = 0, drawn = 0, listed = 0, missing = 0;
  };
  // The number in the group key sorts files (0) before classes (1). A class in several registers
  // is grouped under its joined register text, so each key is counted in exactly one group.
  std::map<std::pair<int, std::string>, std::vector<std::string>> groups;
  for (const auto& key : read_.kinds) {
    const std::string root = rootOf(key.first);
    if (isFileRoot(root)) {
      groups[{0, root}].push_back(key.first);
    } else {
      const auto registers = read_.registers.find(root);
      groups[{1, registers == read_.registers.end() || registers->second.empty() ? "other classes"
                                                                                  : registers->second}]
          .push_back(key.first);
    }
  }
  Totals all;
  std::vector<std::string> totals;
  out << "key | kind | plants holding it | values drawn | drawn\n";
  for (const auto& group : groups) {
    Totals sum;
    out << "# " << (group.first.first == 0 ? group.first.second : "settings of the classes of " + group.first.second)
        << "\n";
    for (const std::string& path : group.second) {
      ++sum.read;
      const unsigned holding = plantsHolding(path);
      std::string status = "yes";
      if (holding == 0) {
        const auto reason = undrawn.find(path);
        if (reason != undrawn.end()) {
          ++sum.listed;
          status = "no, listed: " + reason->second;
        } else {
          ++sum.missing;
          status = "NO, not listed";
        }
      } else {
        ++sum.drawn;
      }
      std::ostringstream share;
      // With 3 of 8 plants holding the key this prints "37.5 %"; without plants it prints 0.0
      // instead of dividing by zero.
      share << std::fixed << std::setprecision(1) << (plants_ ? 100.0 * holding / plants_ : 0.0) << " %";
      out << path << " | " << kindAt(path) << " | " << share.str() << " | " << valuesOf(path) << " | " << status
          << "\n";
    }
    totals.push_back((group.first.first == 0 ? group.first.second : "classes of " + group.first.second) + ": " +
                     std::to_string(sum.read) + " read, " + std::to_string(sum.drawn) + " drawn, " +
                     std::to_string(sum.listed) + " listed undrawn, " + std::to_string(sum.missing) +
                     " undrawn and not listed");
    all.read += sum.read;
    all.drawn += sum.drawn;
    all.listed += sum.listed;
    all.missing += sum.missing;
  }
  out << "totals per file:\n";
  for (const std::string& line : totals) out << "  " << line << "\n";
  // Points out list entries that have gone stale, because the key is no longer read or is now
  // drawn. They are only printed and do not change the returned number.
  for (const auto& listed : undrawn) {
    if (!read_.kinds.count(listed.first)) {
      out << "listed undrawn, read by nothing: " << listed.first << "\n";
    } else if (plantsHolding(listed.first) > 0) {
      out << "listed undrawn, drawn: " << listed.first << "\n";
    }
  }
  for (const auto& partly : read_.partly) {
    out << "probed in part (keys after the failure are not known): " << partly.first << ": " << partly.second
        << "\n";
  }
  out << "census: " << plants_ << " plants; " << all.read << " keys read, " << all.drawn << " drawn, " << all.listed
      << " listed undrawn, " << all.missing << " undrawn and not listed\n";
  return all.missing;
}

}  // namespace soak
