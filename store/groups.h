// Copying a section group's element, imposed strains and confined-concrete
// data out of the document's store for the analysis, and the tests on the
// groups that the action input and the data check ask.
#pragma once

#include <cstdint>

#include "store/action_records.h"
#include "store/element_record.h"

namespace ek {

// Clears the whole record, then copies the group's element packet into it
// when the packet's state word and size are non-zero (at most the record's
// size). Groups outside 1-6 are fatal "GetCodeGSez".
void GetGroupElement(int32_t group, ElementRecord& record);
// 96 zero bytes, then packet 2011 when present.
void GetConfinedData(ConfinedConcreteData& data);
// The group's imposed strain plane (zeros when the group is absent), with ky
// cleared under analysis types 1 and 4 and kx under 2 and 5.
void GetGroupReferenceRecord(int32_t group, StrainPlane& plane);
// Item rows of the element packet when its state word and size are non-zero;
// count 0 otherwise. The count never exceeds the capacity given (an array
// smaller than the element's count gets only the rows that fit).
// Vertices as (x, y), for packets 1001-1003.
void GetGroupVertices(double* rows, int32_t& count, int32_t code, int32_t capacity = kMaxVertices);
// Bars as (x, y, area), for packets 1004-1005.
void GetGroupBars(double* rows, int32_t& count, int32_t code, int32_t capacity = kMaxBars);
// Tendons as (x, y, area, alfa, sigma), packet 1006.
void GetGroupTendons(double* rows, int32_t& count, int32_t capacity = kMaxTendons);
// 1 when the second casting is present, the tendons are absent and no present
// group has a non-zero imposed strain plane; else 0.
void NeedsFirstPhaseActions(int32_t& flag);
// 1 when the tendons are present or a present group has a non-zero imposed
// strain plane (after the clearing by analysis type); else 0.
void HasImposedDeformations(int32_t& flag);

}  // namespace ek
