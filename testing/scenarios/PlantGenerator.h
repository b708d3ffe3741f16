#pragma once

#include <json/value.h>

#include <string>

#include "PlanChecker.h"

namespace plancheck {

// How large a generated plant is.
struct PlantOptions {
  // About how many backlog operations the plant holds (10 to 50,000); 0
  // draws a small plant of ten to twenty.
  int operations = 0;
  // false: only the first shapes (single and parallel resources, links,
  // gaps, transport, splits, frozen sub-operation pieces), for a test
  // whose plant must stay the one its seed drew before the later shapes
  bool laterShapes = true;
  // false: no linked lines (connection ids on steps linked "SSEE"), for a
  // test whose plant must stay the one its seed drew before them
  bool linkedLines = true;
  // false: no material lines with gaps on combination members and no
  // cleanup pieces on the two-shift resource, for a test whose plant must
  // stay the one its seed drew before them
  bool cutShapes = true;
  // true: the outsourcing resource and the too short horizon are on
  // whatever their draws say (the draws are still made, so every other
  // shape of the seed stays as it was), for a plant that must hold them
  bool outsourcing = false;
  bool tightHorizon = false;
  // false: none of the demand and changeover shapes (release dates, minimum
  // piece lengths, fulfilment and customer-order links, changeover tables
  // by spec, tool and union spec, fixed setups and cleanups beside frozen
  // pieces), for a test whose plant must stay the one its seed drew before
  // them
  bool demandShapes = true;
  // false: none of the resource side's further shapes (tools, efficiency,
  // holidays, overtime and night shifts, buffers, transport to every kind
  // of resource, the remaining resource keys), for a test whose plant must
  // stay the one its seed drew before them
  bool resourceShapes = true;
  // false: no input part handed back and no cancellation list, for a test
  // whose plant must stay the one its seed drew before them
  bool cancellationShapes = true;
  // false: none of the operation records' further keys (types, candidates'
  // ids, priorities and tags, main parts and products), for a test whose
  // plant must stay the one its seed drew before them
  bool recordKeys = true;
  // false: none of the resource records' and changeover and fulfilment
  // rows' further keys (slot units and tags, frozen pieces' slot keys,
  // cycles, specs and spec
  // requests, batch rules, windows, virtual links), for a test whose plant
  // must stay the one its seed drew before them
  bool resourceKeys = true;
  // false: none of the further keys of operation and combination records,
  // their candidates, products and orders (fixed times, groups, units per
  // batch, setup and cleanup rules, types, cycle data), for a test whose
  // plant must stay the one its seed drew before them
  bool operationKeys = true;
  // true: the orders and resources of a glass line beside the rest
  // (PlantGeneratorGlassLine.h), drawn from an engine of their own, for the
  // soak's rows that plan glass lines; every other shape of the seed stays
  // as it was
  bool glassLine = false;
};

// The options of a plant as kept seeds and pinned tests drew it: without the
// demand, changeover, resource and cancellation shapes and the records' and
// operations' further keys.
PlantOptions keptSeedOptions();

// Writes a plant drawn from `seed` into `folder` ("conf.json" and "input/"),
// for runs whose plans the whole-plan checker judges: single and parallel
// resources with day shifts, work orders of two or three linked operations
// (every link type, minimum gaps, transport times between resources),
// operations split over several candidates by "maxMadeBatch", and frozen
// pieces of some operations. Beside them, each shape switched on by a draw
// of its own: a resource of two shifts a day (with or without breaks); a
// furnace (batch) resource with its "maxBatchSize" and heat steps that run
// only there, linked "SSEE" or with gaps; steps linked "SSEE" put on one
// linked line by a connection id ("connId") on their candidate records,
// frozen parts of them carrying it too; a "Dynamic" resource with a
// changeover table between products; an outsourcing resource open round
// the clock beside the last steps of orders due early; frozen pieces of
// first and last steps, of a whole operation or of part of one, early or
// late; a combination of heat steps ("combinationProduction.json" and
// "groupOperations.json"), one member perhaps with frozen work, members
// linked to their neighbours by material lines whose gap lies on the lines
// only; a resource of two shifts that takes cleanup pieces, so that a step
// cutting pieces at a change of shift has pieces to cut; a horizon too
// short for all the work; a continuous resource (not supported, so left
// out with the candidates some operations have on it); an input
// sub-operation handed back, and the list a cancellation file of the plant
// names (it and some frozen sub-operations), kept as "cancellations.json"
// beside "input/" for a run that cancels to stage as its input's
// "operationsNeedCancelled.json". One seed gives the
// same files on every
// platform (the draws use only the engine's raw output); the plant is not
// tuned to any planner.
void generatePlant(unsigned seed, const std::string& folder);
void generatePlant(unsigned seed, const std::string& folder, const PlantOptions& options);

// The reports a shop floor could send back on `result` when the work went
// as planned: a "finished" report over a piece's process times with its
// quantity (progress 1), and a "processing" report from a piece's begin to
// the middle of its first working slot with half its quantity (progress
// 0.5), each on an operation
// placed whole and on one placed in several pieces, as far as the plan has
// such pieces; and a "finished" report on a predecessor placed whole beside
// a "processing" one on its successor, the predecessor ended by the
// successor's current time; and a "finished" report on a frozen piece over
// the window the input fixes. A heat in a furnace is only reported done.
// Apart from that frozen piece, only pieces the planner cut (not frozen
// input, not made by a combination) that are their operation's only piece
// on their resource are reported,
// each naming its operation and resource, so that a report resolves to one
// piece.
Json::Value feedbackFromPlan(const Json::Value& result, const PlanInput& input);

// The reports of a shop floor on `percent` of the pieces of `result` the
// planner cut (every piece but frozen input and combined work that is its
// operation's only piece on its resource, in result order, `percent` of
// each hundred), half of them "finished" over the
// piece's times and half "processing" as feedbackFromPlan reports them
// (a furnace's heats and too short pieces only "finished"). Several pieces
// of one operation, on different resources, are reported among them; once
// a piece of a plan unit is reported running, no later step of that unit is
// reported, so the reports tell one consistent moment of each order.
Json::Value sampledFeedbackFromPlan(const Json::Value& result, const PlanInput& input, int percent);

}  // namespace plancheck
