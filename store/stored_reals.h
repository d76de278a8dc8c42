// The reals of a document's stored records must be numbers: a NaN or an
// infinity read from a file would pass through every calculation and report
// as a value. These checks find them in a store in working form and in the
// settings block, so that a load can refuse the file.
#pragma once

#include "store/box.h"
#include "store/document_settings.h"

namespace ek {

// True when every real of every packet of the box (in working form) is
// finite: the element parameters, vertices, bars, tendons and their fields,
// the materials' values, the actions, imposed strains, text-row values, the
// shear and confined-concrete data and the homogenisation coefficients.
// Reserved bytes and the integer fields between the reals are not looked at.
bool StoredRealsAreFinite(const Box& box);

// True when the reals of the settings block (336-407) are finite.
bool SettingsRealsAreFinite(const DocumentSettings& settings);

}  // namespace ek
