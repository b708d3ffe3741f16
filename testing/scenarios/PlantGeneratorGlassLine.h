#pragma once

#include <string>

namespace plancheck {

struct PlantOptions;

// Adds to the plant `generatePlant` wrote into `folder` the orders of a
// glass line, drawn from an engine of their own so that every shape the
// other engines gave the seed stays as it was. The line has cutting,
// coating, laminating, insulating, framing and piece-matching resources and
// a linked pair of "GH" lines (resource codes holding "GH"), and each order
// takes one route over them: cut, coat, insulate; cut, laminate, insulate;
// cut, coat, laminate; cut (and perhaps a frame beside it), insulate; glaze
// and edge on the linked "GH" pair ("SSEE", one connection id), perhaps
// coated, then insulated; cut, coat, a matching piece ("中空配片" or
// "夹层配片") and the insulating or laminating step it feeds; cut, coat and
// two sibling insulating steps ("id#1", "id#2") sharing the quantity;
// insulating work whose panes are paired already ("已配对"), alone.
//
// What the glass-line modules tell apart is drawn both ways: a coating step
// carries the spec "膜系" (with or without a key, of several values) and
// mostly the tag "镀膜", and now and then only the tag; insulating steps
// carry "中空", laminating ones "夹层", either sometimes "已配对" when
// coating alone feeds it (the glass-line module places paired work first,
// its predecessors before it); coated
// glass sometimes rests before its next step; some coating work is frozen
// in part on the first day. A sized plant (PlantOptions::operations) gets
// more orders and more resources of each kind. Only
// PlantOptions::glassLine draws the family.
void drawGlassLine(unsigned seed, const std::string& folder, const PlantOptions& options);

}  // namespace plancheck
