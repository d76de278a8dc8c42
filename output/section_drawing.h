// The section drawing: the outlines of the steel section, the concrete
// section and the second casting with their overall dimensions, the bars and
// tendons as points sized by their diameter, the axes through the origin of
// the input axes; for a load condition also the neutral axes and the
// compressed and tensioned zones of groups 1-3 and a legend of the extreme
// stresses of every group. Every section point (x, y) is drawn at (-x, -y):
// the drawing shows the section turned by 180 degrees.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/mta.h"

namespace ek {

// Draws the section; with stresses 1 first the overlay and the legend of the
// current load condition. Sets the extents (all six, z 0) and the drawing
// size; leaves the size factor and the group-present flags as it found them.
void DrawSection(int32_t withStresses);

// A label of a neutral axis as written: its centre and the radius of a
// circle about its text.
struct AxisLabel {
  double x = 0.0, y = 0.0, radius = 0.0;
};

// The neutral axes of groups 1-3 of a result set (six rows). skip 1 leaves
// group 3 out; suffix 1 or 2 follows the labels of groups 1 and 2. Axes of
// groups that share a plane coincide: a label that would land on one already
// written (`written`, to which it is added) moves on along its axis, away
// from the section, until it is clear.
void DrawNeutralAxes(const MtaGroupResult* rows, int32_t skip, int32_t suffix, std::vector<AxisLabel>& written);

// The neutral axes and the zones of the current load condition; nothing when
// a packet the case needs holds no result set for it. The labels it writes
// are added to `labels`.
void DrawStressOverlay(std::vector<AxisLabel>& labels);

// The compressed and (where tension counts) tensioned parts of the outlines
// of groups 3, 2 and 1 as solid fills.
void DrawCompressedZones(const MtaGroupResult* rows);

// The six rows of the load condition (1-60) in packet 6001 or 6002; false,
// rows untouched, when the packet holds no full result set for it.
bool LoadConditionResultSet(int32_t packetCode, int32_t condition, MtaGroupResult* rows);

}  // namespace ek
