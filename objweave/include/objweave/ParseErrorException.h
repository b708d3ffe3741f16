#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace objweave {

// The error of a failed decoding. It carries the path of nodes (keys, list
// positions, map member names, the file path) from the outermost to the
// failing one, so a user can find the bad value in a nested configuration;
// every layer the error leaves puts its own node in front.
class ParseErrorException : public std::exception {
 public:
  explicit ParseErrorException(std::string reason) : m_reason(std::move(reason)) { buildErrorStr(); }
  ParseErrorException(const std::string& key, std::string reason) : m_keyPath{key}, m_reason(std::move(reason)) {
    buildErrorStr();
  }
  ParseErrorException(const ParseErrorException&) = default;
  ParseErrorException& operator=(const ParseErrorException&) = default;
  ~ParseErrorException() override = default;

  void addParentNodeName(const std::string& name) {
    m_keyPath.insert(m_keyPath.begin(), name);
    buildErrorStr();
  }

  void buildErrorStr() {
    std::string text;
    for (std::size_t i = 0; i < m_keyPath.size(); ++i) {
      if (i) text += '.';
      text += m_keyPath[i];
    }
    text += ' ';
    text += m_reason;
    m_message = std::move(text);
  }

  const char* what() const noexcept override { return m_message.c_str(); }
  const std::vector<std::string>& getKeyPath() const { return m_keyPath; }
  const std::string& getReason() const { return m_reason; }

 private:
  std::vector<std::string> m_keyPath;
  std::string m_reason;
  std::string m_message;
};

// Runs `work` as the binding of one node (a key, a file path): a binding
// error leaving it gets the node in front of its key path and travels on as a
// plain ParseErrorException (derived kinds are not kept past this layer); any
// other standard exception becomes a binding error of that node.
// The node is taken as a view and copied only on the way out of a failure:
// binding functions name a node for every member they bind.
template <class Work>
auto bindUnderNode(std::string_view node, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const ParseErrorException& error) {
    ParseErrorException wrapped(error);
    wrapped.addParentNodeName(std::string(node));
    throw wrapped;
  } catch (const std::exception& error) {
    throw ParseErrorException(std::string(node), error.what());
  }
}

// A class name that no factory of the register answers to. Kept as its own
// kind only until the first binder wraps it, so lenient list decoding can
// tell "unknown class" from every other failure.
class ClassMissRegException : public ParseErrorException {
 public:
  explicit ClassMissRegException(const std::string& name) : ParseErrorException(name + " miss register") {}
  ~ClassMissRegException() override = default;
};

// An identifier (or a whole foreign table) that a foreign key points to but
// that was never loaded.
class ForeginKeyMissingException : public ParseErrorException {
 public:
  explicit ForeginKeyMissingException(const std::string& text) : ParseErrorException(text + " foregin key missing") {}
  ~ForeginKeyMissingException() override = default;
};

}  // namespace objweave
