#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>

namespace objweave {

class ClassRegisterBase;

// The census of the keys a process reads: while it is on, every key a
// decoding binder asks for is noted under a normalised path, present in the
// JSON or not, so the keys read come from the code that reads them. A path
// starts at its root: the base name of an input file, "conf.json", or the
// (lower-cased) name of a registered class, whose settings are the same
// wherever a configuration puts the class; list elements add "[]", members
// of a map "*". A key that names the class of its value (a dynamic type)
// is noted as such, so that a reader of the JSON knows where a class name
// starts a path of its own.
//
// It is also a probe: records a decoding never meets (an absent member, an
// empty list) are decoded from an empty object, and a required key that is
// missing there is passed over, so that their keys are noted too. Such a
// probe runs a record's setBind on nothing; where that throws, the path is
// noted as probed only in part.
//
// Process-wide and off by default: the census program turns it on before it
// decodes anything. Off, the binder pays one relaxed load and a branch per
// key. The flag and the notes are static members of a class template, which
// the compiler emits once per process, so a plug-in's setBind notes into the
// same census. Paths are kept per thread; the notes take a lock.
class KeyRecorder {
 public:
  enum class Kind { value, record, list, map, dynamic };

  static bool isOn() { return State<>::on.load(std::memory_order_relaxed); }
  static void start() { State<>::on.store(true); }
  static void stop() { State<>::on.store(false); }

  // Path -> kind of every key noted.
  static std::map<std::string, Kind> keys() {
    std::lock_guard<std::mutex> guard(State<>::lock);
    return State<>::keys;
  }
  // Class root -> the registers it was created from.
  static std::map<std::string, std::set<const ClassRegisterBase*>> classes() {
    std::lock_guard<std::mutex> guard(State<>::lock);
    return State<>::classes;
  }
  // Paths whose probe threw part way, with what it threw.
  static std::map<std::string, std::string> partlyProbed() {
    std::lock_guard<std::mutex> guard(State<>::lock);
    return State<>::partly;
  }
  static void clear() {
    std::lock_guard<std::mutex> guard(State<>::lock);
    State<>::keys.clear();
    State<>::classes.clear();
    State<>::partly.clear();
  }

  // Notes `key` under the current path (an empty key: the path itself).
  static void note(std::string_view key, Kind kind) {
    std::string path = State<>::path;
    if (!key.empty()) {
      if (!path.empty()) path += '.';
      path.append(key.data(), key.size());
    }
    std::lock_guard<std::mutex> guard(State<>::lock);
    auto found = State<>::keys.emplace(std::move(path), kind).first;
    // A list of records is also a list: the stronger kind stays.
    if (kind == Kind::dynamic) found->second = kind;
  }

  static void notePartlyProbed(const std::string& what) {
    std::lock_guard<std::mutex> guard(State<>::lock);
    State<>::partly.emplace(State<>::path, what);
  }

  // Whether a probe is decoding an empty record on this thread.
  static bool probing() { return State<>::probeDepth > 0; }

  // One step down the path while the recorder is on: a key (joined with
  // "."), or "[]" and "*", which join as they are.
  class Node {
   public:
    explicit Node(std::string_view segment) : active_(isOn()) {
      if (!active_) return;
      std::string& path = State<>::path;
      length_ = path.size();
      if (!path.empty() && segment != "[]") path += '.';
      path.append(segment.data(), segment.size());
    }
    ~Node() {
      if (active_) State<>::path.resize(length_);
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

   private:
    bool active_;
    std::size_t length_ = 0;
  };

  // A path of its own while the recorder is on: a file, conf.json, or a
  // class created from `classes` (the name is lower-cased).
  class Root {
   public:
    explicit Root(std::string_view root, const ClassRegisterBase* classes = nullptr) : active_(isOn()) {
      if (!active_) return;
      saved_.swap(State<>::path);
      State<>::path = root;
      if (classes) {
        std::string& path = State<>::path;
        for (char& c : path) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        std::lock_guard<std::mutex> guard(State<>::lock);
        State<>::classes[path].insert(classes);
      }
    }
    ~Root() {
      if (active_) State<>::path.swap(saved_);
    }
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

   private:
    bool active_;
    std::string saved_;
  };

  // Entered while a probe decodes an empty record of type `type`; false (and
  // no probe) when one of that type is already being probed on this thread,
  // which ends the walk through records that hold their own kind.
  class Probe {
   public:
    explicit Probe(std::type_index type) : entered_(State<>::probing.insert(type).second), type_(type) {
      if (entered_) ++State<>::probeDepth;
    }
    ~Probe() {
      if (!entered_) return;
      --State<>::probeDepth;
      State<>::probing.erase(type_);
    }
    bool entered() const { return entered_; }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

   private:
    bool entered_;
    std::type_index type_;
  };

 private:
  template <class Unused = void>
  struct State {
    static std::atomic<bool> on;
    static std::mutex lock;
    static std::map<std::string, Kind> keys;
    static std::map<std::string, std::set<const ClassRegisterBase*>> classes;
    static std::map<std::string, std::string> partly;
    static thread_local std::string path;
    static thread_local std::set<std::type_index> probing;
    static thread_local int probeDepth;
  };
};

template <class U>
std::atomic<bool> KeyRecorder::State<U>::on{false};
template <class U>
std::mutex KeyRecorder::State<U>::lock;
template <class U>
std::map<std::string, KeyRecorder::Kind> KeyRecorder::State<U>::keys;
template <class U>
std::map<std::string, std::set<const ClassRegisterBase*>> KeyRecorder::State<U>::classes;
template <class U>
std::map<std::string, std::string> KeyRecorder::State<U>::partly;
template <class U>
thread_local std::string KeyRecorder::State<U>::path;
template <class U>
thread_local std::set<std::type_index> KeyRecorder::State<U>::probing;
template <class U>
thread_local int KeyRecorder::State<U>::probeDepth = 0;

}  // namespace objweave
