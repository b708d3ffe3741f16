/*
 * Compares two ways of reading a JSON list file: as a whole through JsonBind, and record by record
 * through JsonListFile. Both helpers reduce a read to a ListFileOutcome, and the whole-file result
 * serves as the expected one. Records are parsed on request, so an error may surface after earlier
 * records were handed out, yet its text must equal that of the whole-file read. The tests also
 * cover reading into a reused value and asking for records out of order.
 */
#include "objweave/JsonBind.h"
#include "objweave/JsonListFile.h"
#include "testsupport/TempDirTest.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <exception>
#include <filesystem>
#include <string>

namespace {

using JsonListFileRead = testsupport::TempDirTest;

// What a reader made of a file: its records, or the error it threw.
struct ListFileOutcome {
  bool isList = false;
  Json::Value records{Json::arrayValue};
  std::string error;
};

// `over`: every record is read into one value, over the record before it.
ListFileOutcome listFileByRecords(const std::string& path, bool over = false) {
  ListFileOutcome outcome;
  try {
    objweave::JsonListFile file = objweave::JsonListFile::read(path);
    outcome.isList = file.isList();
    // When the file is not a list, its whole value is taken from root(), and the loop below must
    // add nothing for the outcomes to agree.
    if (!outcome.isList) outcome.records = file.root();
    // Lives outside the loop on purpose: in the `over` mode it still holds the previous record
    // when the next one is read into it.
    Json::Value record;
    for (Json::ArrayIndex i = 0; i < file.size(); ++i) {
      if (over) {
        file.readRecord(i, record);
        outcome.records.append(record);
      } else {
        outcome.records.append(file.record(i));
      }
    }
  } catch (const std::exception& error) {
    // Drops the records gathered before the failure, because the whole-file reader yields nothing
    // but the error in that case.
    outcome = ListFileOutcome();
    outcome.error = error.what();
  }
  return outcome;
}

ListFileOutcome listFileWhole(const std::string& path) {
  ListFileOutcome outcome;
  try {
    objweave::JsonBind bind;
    const Json::Value root = bind.decodeFile(path);
    outcome.isList = root.isArray();
    outcome.records = root;
  } catch (const std::exception& error) {
    outcome = ListFileOutcome();
    outcome.error = error.what();
  }
  return outcome;
}

// Read record by record, every file gives what the whole-file reader gives:
// the same records (their comments too), or the same error word for word.
TEST_F(JsonListFileRead, GivesWhatTheWholeFileReaderGives) {
  // The first record is itself 301 levels deep, counting the outer list, and a plain 1 follows, so
  // the end of the nested part has to be found correctly.
  const std::string deep = "[" + std::string(300, '[') + std::string(300, ']') + ", 1]";
  // Several texts put brackets, commas and quotes inside strings, where they must not end a
  // record. In ["a\\"] the backslashes form a pair and the quote closes the string; in ["a\"] the
  // quote is escaped and the string never ends. Other lists drop or retype a key from one record
  // to the next, which would expose leftovers when a value is reused.
  const std::string texts[] = {
      "[]",
      " \n[ ]\n ",
      "[{\"id\": \"a\", \"n\": [1, 2.5, -3, 1e3, 18446744073709551615]}, {\"id\": \"b\"}]",
      "[\"with , and ] and } and \\\" inside\", {\"k\": \"[{\"}, [[], {}], null, true]",
      "[1, 2, ]",
      "[1,, 2]",
      "[1 2]",
      "[{\"a\": 1} {\"b\": 2}]",
      "[{\"a\": 1}}, 2]",
      "[{\"a\": 1], 2]",
      "[{\"a\": 1, \"a\": 2}]",
      "[\"unterminated]",
      "[1, 2",
      "[1, 2] 3",
      "[1, 2] // done\n",
      "[1, /* two */ 2]",
      "// operations\n[{\"id\": \"a\"}]",
      "{\"id\": \"a\"}",
      "\"text\"",
      "",
      "\xEF\xBB\xBF[1]",
      "[{\"a\": {\"b\": {\"c\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}}}]",
      "[{\"a\": tru}]",
      "[{\"a\": {\"b\": 1}, \"c\": [1, 2]}, {\"a\": {\"b\": \"\\ud83d\\ude00\"}}, {\"a\": {\"b\": 3}, \"c\": []}]",
      "[{\"a\": [{\"b\": 1}], \"c\": 1}, {\"a\": [{\"d\": 2}, 3]}, {\"c\": 1, \"c\": {}}, 4]",
      "[\"a\\\\\", \"b\\\\\\\\\", {\"c\\\\\": \"]\"}]",
      "[\"\\\\\\\"]\", {\"k\": \"\\\\\\\"}\\\\\"}, \"\\\"\\\\\"]",
      "[\"a\\\"]",
      "[\"a\\\\\"]",
      deep,
  };
  int n = 0;
  for (const std::string& text : texts) {
    const std::string path = "list" + std::to_string(n++) + ".json";
    writeFile(path, text);
    SCOPED_TRACE(text);
    const ListFileOutcome whole = listFileWhole(path);
    for (const bool over : {false, true}) {
      SCOPED_TRACE(over ? "each record read over the one before" : "each record afresh");
      const ListFileOutcome byRecords = listFileByRecords(path, over);
      EXPECT_EQ(whole.error, byRecords.error);
      EXPECT_EQ(whole.isList, byRecords.isList);
      EXPECT_EQ(whole.records, byRecords.records);
      // Records are compared by index only when both lists have the same length; a difference has
      // already failed above.
      if (whole.isList && byRecords.isList && whole.records.size() == byRecords.records.size()) {
        for (Json::ArrayIndex i = 0; i < whole.records.size(); ++i) {
          // Equality of JSON values ignores comments, so the printed forms are compared as well.
          EXPECT_EQ(whole.records[i].toStyledString(), byRecords.records[i].toStyledString())
              << "comments are kept, and only where they are";
        }
      }
    }
  }
  std::filesystem::create_directory("directory.json");
  for (const char* path : {"missing.json", "directory.json"}) {
    SCOPED_TRACE(path);
    const ListFileOutcome unreadable = listFileByRecords(path);
    EXPECT_FALSE(unreadable.error.empty());
    EXPECT_EQ(listFileWhole(path).error, unreadable.error);
  }
}

// A record found malformed only after earlier ones were handed out, and a
// late one asked for after a failure, both report the whole file's error.
TEST_F(JsonListFileRead, ReportsALateMalformedRecordAsTheWholeFile) {
  // The last record lacks a value, but its brackets balance, so the file still counts three
  // records and the fault shows when that record is parsed.
  writeFile("late.json", "[{\"id\": \"a\"}, {\"id\": \"b\"}, {\"id\": }]");
  const std::string expected = listFileWhole("late.json").error;
  ASSERT_FALSE(expected.empty());

  objweave::JsonListFile file = objweave::JsonListFile::read("late.json");
  ASSERT_EQ(3u, file.size());
  EXPECT_EQ("a", file.record(0)["id"].asString());
  try {
    // Checks the records from index 1 onward without handing them out, and so reaches the
    // malformed third one.
    file.refuseMalformedFrom(1);
    ADD_FAILURE() << "the third record is malformed";
  } catch (const std::exception& error) {
    EXPECT_EQ(expected, error.what());
  }

  // A second, fresh read asks for record 1 without having asked for record 0.
  objweave::JsonListFile again = objweave::JsonListFile::read("late.json");
  EXPECT_EQ("b", again.record(1)["id"].asString());
  try {
    again.record(2);
    ADD_FAILURE() << "the third record is malformed";
  } catch (const std::exception& error) {
    EXPECT_EQ(expected, error.what());
  }
}

}  // namespace
