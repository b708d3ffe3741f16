/*
 * Checks the vocabulary and the small helpers around an operation: enum words, spec lookup, the
 * record of a last schedule, failure reasons, and the walk along a routing in search of a
 * film-system spec. The enum words go through a round-trip helper that reads and writes the word
 * of each value. The other tests build small objects or JSON values in place and compare results
 * by address or by exact value. Operations and specs are linked by bare pointers, so what a test
 * sets up must outlive the lookups that follow.
 */
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "fakes/StubOperation.h"
#include "kernel/obj/DumoRouting.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/TheWayToGetTimeBlockEnum.h"
#include "objweave/objweave.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using fakes::StubOperation;
using testsupport::parseJson;
using testsupport::thrownBy;

// Reads the word at each index, expects the value to equal that index, then writes the value back.
// The returned words come from the writing side, so comparing them with a literal list tests both
// directions.
template <class E>
std::vector<std::string> wordsOf() {
  std::vector<std::string> words;
  for (int i = 0; i < E::enum_str_info_len; ++i) {
    objweave::EnumHelper<E> helper;
    helper.fromStr4Bind(E::enum_str_info[i]);
    EXPECT_EQ(i, static_cast<int>(helper.getValue())) << E::enum_str_info[i];
    words.push_back(objweave::EnumHelper<E>(static_cast<typename E::Type>(i)).toStr4Bind());
  }
  return words;
}

TEST(OperationEnums, WordsInValueOrder) {
  using Words = std::vector<std::string>;
  // The position in the list is the numeric value, so inserting or moving a word changes the
  // values after it. The literal numbers further down pin some of them: NONE is the seventh word
  // and has value 6.
  EXPECT_EQ((Words{"ES", "SSEE", "SS", "EE", "ESE", "EES", "NONE"}), wordsOf<aps::IOperation::ConnTypeEnum>());
  EXPECT_EQ((Words{"locked", "planned", "unplanned", "feedback", "timeToPlan", "complete", "processing"}),
            wordsOf<aps::Operation::StatusEnum>());
  EXPECT_EQ((Words{"none", "dummySchedule", "operationSchedule", "processSchedule", "setupSchedule",
                   "cleanupSchedule", "bufferSchedule", "workSchedule"}),
            wordsOf<aps::ScheduleTypeEnum>());
  EXPECT_EQ((Words{"anywhere", "shiftBeginTime"}), wordsOf<aps::TheWayToGetTimeBlockEnum>());
  EXPECT_EQ(6, aps::IOperation::ConnTypeEnum::NONE);
  EXPECT_EQ(4, aps::Operation::StatusEnum::timeToPlan);
  EXPECT_EQ(3, aps::ScheduleTypeEnum::processSchedule);
  EXPECT_EQ(1, aps::Operation::SUB_OPERATION);
}

TEST(OperationEnums, UnknownWordsNameTheTypeAndTheWord) {
  // Matching is exact, so es and Planned fail although ES and planned exist, and an empty word
  // does not fall back to a default. The type part of each text is the mangled C++ name of the
  // Itanium ABI, as GCC and Clang give it, so renaming an enum or its namespace changes the
  // expected text.
  const struct {
    std::function<void()> read;
    std::string what;
  } cases[] = {
      {[] { objweave::EnumHelper<aps::IOperation::ConnTypeEnum>().fromStr4Bind("es"); },
       "N3aps10IOperation12ConnTypeEnum4TypeE value is [es]"},
      {[] { objweave::EnumHelper<aps::Operation::StatusEnum>().fromStr4Bind("Planned"); },
       "N3aps9Operation10StatusEnum4TypeE value is [Planned]"},
      {[] { objweave::EnumHelper<aps::ScheduleTypeEnum>().fromStr4Bind(""); },
       "N3aps16ScheduleTypeEnum4TypeE value is []"},
  };
  for (const auto& c : cases) {
    const testsupport::Thrown thrown = thrownBy(c.read);
    EXPECT_TRUE(thrown.thrown) << c.what;
    EXPECT_EQ(c.what, thrown.what);
  }
}

TEST(OperationInterface, KeyIsTheIdUnlessAKindSaysOtherwise) {
  const StubOperation op("WO1-OP10");
  EXPECT_EQ("WO1-OP10", op.getKeyStr());
  const aps::IOperation& asInterface = op;
  EXPECT_EQ(op.getId(), asInterface.getKeyStr());
  EXPECT_TRUE(op.getGroupMembers().empty());
}

// Returns a spec by value. Callers store it in a variable first, because operations keep its
// address.
aps::Spec interfaceSpec(const std::string& name, const std::string& key, const Json::Value& value) {
  aps::Spec spec;
  spec.name = name;
  spec.key = key;
  spec.value = value;
  return spec;
}

TEST(OperationInterface, SpecLookupByNameAndOptionalKeyPart) {
  // In the order an operation keeps them: by name, then key part.
  aps::Spec widthPlain = interfaceSpec("width", "", 1200);
  aps::Spec widthInner = interfaceSpec("width", "inner", 800);
  aps::Spec widthOuter = interfaceSpec("width", "outer", 1500);
  aps::Spec colour = interfaceSpec("颜色", "", "灰");
  StubOperation op;
  // The operation holds the addresses of these locals, and the expectations compare addresses,
  // which tells apart the specs that share the name width.
  op.setSpecs({&widthPlain, &widthInner, &widthOuter, &colour});

  // A key part that is given must match: width with middle finds nothing and does not fall back to
  // the plain width.
  const struct {
    std::string name, key;
    const aps::Spec* expected;
  } cases[] = {
      {"width", "", &widthPlain},  // empty key part: the first of that name
      {"width", "outer", &widthOuter},
      {"width", "inner", &widthInner},
      {"width", "middle", nullptr},
      {"颜色", "", &colour},
      {"颜色", "x", nullptr},
      {"height", "", nullptr},
      {"Width", "", nullptr},  // names match exactly
  };
  for (const auto& c : cases) {
    aps::SpecKey key;
    key.name = c.name;
    key.key = c.key;
    EXPECT_EQ(c.expected, op.getSpec(key)) << c.name << "/" << c.key;
  }

  // Without the key-less entry, an empty key part finds the first keyed one.
  op.setSpecs({&widthInner, &widthOuter});
  aps::SpecKey byName;
  byName.name = "width";
  EXPECT_EQ(&widthInner, op.getSpec(byName));
  op.setSpecs({});
  EXPECT_EQ(nullptr, op.getSpec(byName));
}

aps::IOperation::LastScheduleInfo decodeLast(const std::string& text) {
  aps::IOperation::LastScheduleInfo info;
  objweave::JsonDecodeBinder decoder;
  objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(parseJson(text), &info, &decoder);
  return info;
}

TEST(LastScheduleInfo, BindsAllThreeKeysAndRequiresEachOfThem) {
  const aps::IOperation::LastScheduleInfo info = decodeLast(
      R"({"processStart":"2021-03-04 08:00:00","processEnd":"2021-03-04 10:30:00","resourceIds":["R2","R1","R2"]})");
  EXPECT_EQ(testsupport::at(8), info.processStart);
  EXPECT_EQ(testsupport::at(10, 30), info.processEnd);
  // R2 comes twice in the input; the set keeps it once and in sorted order.
  EXPECT_EQ((std::set<std::string>{"R1", "R2"}), info.resourceIds);

  // Each text leaves out one key and is otherwise complete, so the error must name that key.
  const struct {
    std::string json, what;
  } missing[] = {
      {R"({"processEnd":"2021-03-04 10:30:00","resourceIds":[]})", "processStart not found"},
      {R"({"processStart":"2021-03-04 08:00:00","resourceIds":[]})", "processEnd not found"},
      {R"({"processStart":"2021-03-04 08:00:00","processEnd":"2021-03-04 10:30:00"})", "resourceIds not found"},
  };
  for (const auto& c : missing) {
    const testsupport::Thrown thrown = thrownBy([&] { decodeLast(c.json); });
    EXPECT_EQ("objweave::ParseErrorException", thrown.type) << c.json;
    EXPECT_EQ(c.what, thrown.what) << c.json;
  }
}

TEST(FailedReason, RecordHoldsTheCodeAndTheResourceCodesInOrder) {
  // TOOL-7 stays ahead of TOOL-3: the resources are written in the order given, not sorted.
  EXPECT_EQ(parseJson(R"({"type":"TIME_NOT_FOUND","resources":["FURNACE-2","TOOL-7","TOOL-3"]})"),
            aps::makeFailedReason(aps::FailedReasonType::TIME_NOT_FOUND, {"FURNACE-2", "TOOL-7", "TOOL-3"}));
  // Without candidates the list is present and empty, never null.
  const Json::Value bare = aps::makeFailedReason(aps::FailedReasonType::MAIN_CANDIDATESOURCE_MISSING, {});
  EXPECT_EQ(parseJson(R"({"type":"MAIN_CANDIDATESOURCE_MISSING","resources":[]})"), bare);
  EXPECT_TRUE(bare["resources"].isArray());

  const std::vector<std::string> codes = {
      aps::FailedReasonType::TIME_NOT_FOUND,           aps::FailedReasonType::MAIN_CANDIDATESOURCE_MISSING,
      aps::FailedReasonType::PREVIOUS_OR_NEXT_UN_SCHEDULED, aps::FailedReasonType::RESOURCE_NOT_AVAILABLE,
      aps::FailedReasonType::SPECIFICATION_NOT_MEET,   aps::FailedReasonType::LINE_NOT_MEET,
      aps::FailedReasonType::TRANSPORT_ROUTE_NOT_MEET, aps::FailedReasonType::TIME_BOUNDARY_ERROR,
      aps::FailedReasonType::PARALLEL_PRODUCTION_NOT_MEET, aps::FailedReasonType::CONTINUOUS_PRODUCTION_NOT_MEET};
  EXPECT_EQ((std::vector<std::string>{"TIME_NOT_FOUND", "MAIN_CANDIDATESOURCE_MISSING",
                                      "PREVIOUS_OR_NEXT_UN_SCHEDULED", "RESOURCE_NOT_AVAILABLE",
                                      "SPECIFICATION_NOT_MEET", "LINE_NOT_MEET", "TRANSPORT_ROUTE_NOT_MEET",
                                      "TIME_BOUNDARY_ERROR", "PARALLEL_PRODUCTION_NOT_MEET",
                                      "CONTINUOUS_PRODUCTION_NOT_MEET"}),
            codes);
}

TEST(FailedReason, ListKeepsEachDistinctReasonOnce) {
  // Two reasons are the same when the whole value matches, so a shared type or a shared resource
  // is not enough.
  const Json::Value onR1 = aps::makeFailedReason("TIME_NOT_FOUND", {"R1"});
  const Json::Value onR2 = aps::makeFailedReason("TIME_NOT_FOUND", {"R2"});
  const Json::Value lineOnR1 = aps::makeFailedReason("LINE_NOT_MEET", {"R1"});

  Json::Value reasons;  // null: nothing recorded yet
  aps::appendFailedReasonOnce(reasons, onR1);
  EXPECT_EQ(parseJson(R"([{"type":"TIME_NOT_FOUND","resources":["R1"]}])"), reasons);
  aps::appendFailedReasonOnce(reasons, onR1);
  aps::appendFailedReasonOnce(reasons, onR2);
  aps::appendFailedReasonOnce(reasons, lineOnR1);
  // The equal entry is not the last one, so the whole list has to be searched.
  aps::appendFailedReasonOnce(reasons, onR2);
  EXPECT_EQ(parseJson(R"([{"type":"TIME_NOT_FOUND","resources":["R1"]},
                          {"type":"TIME_NOT_FOUND","resources":["R2"]},
                          {"type":"LINE_NOT_MEET","resources":["R1"]}])"),
            reasons);

  Json::Value emptied(Json::arrayValue);  // what clearing a list leaves
  aps::appendFailedReasonOnce(emptied, onR2);
  EXPECT_EQ(1u, emptied.size());

  Json::Value single = onR1;  // a lone reason is not a list
  const testsupport::Thrown thrown = thrownBy([&] { aps::appendFailedReasonOnce(single, onR2); });
  EXPECT_EQ("std::invalid_argument", thrown.type);
  EXPECT_EQ("failed reasons must be a list, not a single value", thrown.what);
  // The failed call must leave the value as it was.
  EXPECT_EQ(onR1, single);
}

// The list form agrees with appending one by one, also against reasons held
// from before and with reasons equal in text but not in JSON type.
TEST(FailedReason, ListFormKeepsEachDistinctReasonOnceAsOneByOneDoes) {
  Json::Value more(Json::arrayValue);
  // Starting from null the five become R2, R1, R3. Starting from a list with R1 they become R1,
  // R2, R3, so the first appearance decides the place.
  for (const char* code : {"R2", "R1", "R2", "R3", "R1"}) more.append(aps::makeFailedReason("TIME_NOT_FOUND", {code}));
  Json::Value asInt(Json::objectValue);
  asInt["n"] = 1;
  Json::Value asUnsigned(Json::objectValue);
  asUnsigned["n"] = 1u;
  // jsoncpp compares the type before the number, so 1 and 1u are different values although both
  // print as {"n":1}. The third append repeats the first and is dropped.
  more.append(asInt);
  more.append(asUnsigned);
  more.append(asInt);

  for (const Json::Value& start : {Json::Value(), parseJson(R"([{"type":"TIME_NOT_FOUND","resources":["R1"]}])")}) {
    Json::Value oneByOne = start;
    for (const Json::Value& reason : more) aps::appendFailedReasonOnce(oneByOne, reason);
    Json::Value atOnce = start;
    aps::appendFailedReasonsOnce(atOnce, more);
    EXPECT_EQ(oneByOne, atOnce);
  }

  Json::Value single = aps::makeFailedReason("TIME_NOT_FOUND", {"R1"});
  EXPECT_EQ("std::invalid_argument", thrownBy([&] { aps::appendFailedReasonsOnce(single, more); }).type);
}

// Routing graphs over operations named by letter; the ones listed as coating
// carry the film-system spec.
class DumoRouting : public ::testing::Test {
 protected:
  // Makes operations a to g anew, replacing those of an earlier case, and gives the spec to the
  // ones in coating. Links follow in a second loop, when both ends exist. Edges have to stay
  // within a to g, because an operation outside that range has not been made.
  void build(const std::string& coating, const std::multimap<char, char>& edges) {
    for (char name = 'a'; name <= 'g'; ++name) {
      ops_[name] = std::make_unique<StubOperation>(std::string(1, name));
      if (coating.find(name) != std::string::npos) ops_[name]->setSpecs({&film_});
    }
    // A multimap keeps edges with the same start in insertion order, so in the branch case a has b
    // first and c second.
    for (const auto& edge : edges) ops_[edge.first]->addNext(ops_[edge.second].get());
  }
  const aps::Operation* op(char name) { return ops_[name].get(); }

  // The operations point at this spec. It is declared before ops_ and therefore destroyed after
  // them.
  aps::Spec film_ = interfaceSpec("膜系", "front", "Low-E");
  std::map<char, std::unique_ptr<StubOperation>> ops_;
};

TEST_F(DumoRouting, CoatingAheadOnTheRouting) {
  // The walk begins at a. In the branch case it must go on past b and d to reach e through c. In
  // the first loop case a, b, c lead back to a, and the walk has to notice the return or it would
  // not end.
  const struct {
    std::string coating;
    std::multimap<char, char> edges;
    bool expected;
    const char* why;
  } cases[] = {
      {"c", {{'a', 'b'}, {'b', 'c'}}, true, "two steps ahead"},
      {"b", {{'a', 'b'}}, true, "direct successor"},
      {"a", {{'a', 'b'}}, false, "the operation itself does not count"},
      {"", {{'a', 'b'}, {'b', 'c'}}, false, "no coating anywhere"},
      {"a", {}, false, "no successors"},
      {"e", {{'a', 'b'}, {'a', 'c'}, {'b', 'd'}, {'c', 'e'}}, true, "in the second branch"},
      {"d", {{'a', 'b'}, {'a', 'c'}, {'b', 'd'}, {'c', 'd'}}, true, "diamond"},
      {"", {{'a', 'b'}, {'b', 'c'}, {'c', 'a'}}, false, "a loop back ends the walk"},
      {"c", {{'a', 'b'}, {'b', 'a'}, {'b', 'c'}}, true, "coating behind a loop"},
  };
  for (const auto& c : cases) {
    build(c.coating, c.edges);
    EXPECT_EQ(c.expected, aps::nextHasDumo(op('a'))) << c.why;
  }
}

TEST_F(DumoRouting, FilmSystemSpecOfAnyKeyPartMarksCoating) {
  build("b", {});
  // The spec is found by its name; its key part front is not asked for.
  EXPECT_EQ(&film_, aps::isDumo(op('b')));
  EXPECT_EQ(nullptr, aps::isDumo(op('a')));

  // An empty successor list and null entries in it are no successors.
  ops_['a']->setNexts(boost::make_shared<std::vector<aps::Operation*>>());
  EXPECT_FALSE(aps::nextHasDumo(op('a')));
  // The null entry comes first, so the walk has to step over it to find b.
  ops_['a']->addNext(nullptr);
  ops_['a']->addNext(ops_['b'].get());
  EXPECT_TRUE(aps::nextHasDumo(op('a')));
}

}  // namespace
