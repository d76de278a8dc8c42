// The section drawing: the outlines of the steel section, the concrete
// section and the second casting with their overall dimensions, the bars and
// tendons as points sized by their diameter, the axes through the origin of
// the input axes; for a load condition also the neutral axes and the
// compressed and tensioned zones of groups 1-3 and a legend of the extreme
// stresses of every group. Every section point (x, y) is drawn at (-x, -y):
// the drawing shows the section turned by 180 degrees.
#pragma once

#include <cstdint>

#include "engine/mta.h"
#include "output/label_places.h"

namespace ek {

// Draws the section; with stresses 1 first the overlay and the legend of the
// current load condition. Sets the extents (all six, z 0) and the drawing
// size; leaves the size factor and the group-present flags as it found them.
void DrawSection(int32_t withStresses);

// The neutral axes of groups 1-3 of a result set (six rows). skip 1 leaves
// group 3 out; suffix 1 or 2 follows the labels of groups 1 and 2. A label
// that would land on one of the texts of `places` (axes of groups that share
// a plane coincide, and on a small drawing the axes' labels and the
// distances reach out to the axes' ends) moves on along its axis, away from
// the section, until it is clear (PlaceLabel).
void DrawNeutralAxes(const MtaGroupResult* rows, int32_t skip, int32_t suffix, LabelPlaces& places);

// The neutral axes and the zones of the current load condition; nothing when
// a packet the case needs holds no result set for it. The labels it writes
// are added to `places`.
void DrawStressOverlay(LabelPlaces& places);

// The compressed and (where tension counts) tensioned parts of the outlines
// of groups 3, 2 and 1 as solid fills.
void DrawCompressedZones(const MtaGroupResult* rows);

// The six rows of the load condition (1-60) in packet 6001 or 6002; false,
// rows untouched, when the packet holds no full result set for it.
bool LoadConditionResultSet(int32_t packetCode, int32_t condition, MtaGroupResult* rows);

}  // namespace ek
