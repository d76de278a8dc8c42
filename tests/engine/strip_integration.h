// An integration of the section that shares nothing with the engine's: the
// stress-strain laws written again from their definitions, each polygon cut
// into strips across the strain gradient (Gauss points between the ordinates
// of its vertices and of the kinks of the law), bars and tendons summed
// fibre by fibre. And a check of a plane against every fibre's strain range,
// fibre by fibre, without the envelope of the strain region.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/mta.h"
#include "engine/section_model.h"
#include "store/action_records.h"

namespace ek::test {

struct Actions {
  double n = 0.0;
  double mx = 0.0;  // ∫σ·x dA
  double my = 0.0;  // ∫σ·y dA
};

// The laws at the ultimate limit state (compression negative).
double ConcreteStressOf(int32_t law, const ConcreteDesignValues& v, double strain);
double SteelStressOf(int32_t law, const SteelDesignValues& v, double strain);  // 201/401 and 202/402
double TendonStressOf(int32_t law, const TendonDesignValues& v, double strain);

// ∫σ dA, ∫σ·x dA, ∫σ·y dA over a polygon (counter-clockwise) under the plane
// ez + cx·x + cy·y, σ a function of the strain with the given kink strains.
Actions IntegratePolygonByStrips(const Vertex* vertices, int32_t count, const StrainPlane& plane,
                                 const std::function<double(double)>& stress, const std::vector<double>& kinks);

// The whole model under an applied plane in its axes, each group's imposed
// plane added: at the ultimate limit state by the laws of the settings, under
// the allowable stresses linear elastic with the concrete that takes no
// tension cracked.
Actions IntegrateModelByStrips(const SectionModel& model, const StrainPlane& applied);

// The actions that the planes of a result set carry (six rows in group
// order, each the whole strain of its group, in the model's axes): each
// group's plane over that group alone, by strips.
Actions IntegrateGroupPlanesByStrips(const SectionModel& model, const MtaGroupResult* rows);

// The actions (N, Mx, My) of a load condition that those planes carry: its
// first phase, with its second added where the section is cast in two
// phases (the second casting present) and no deformation is imposed.
std::array<double, 3> CarriedActions(const LoadConditionRow& row);

// The scales of the actions on a section under the allowable stresses: its
// capacity Σ |σ−|·A over groups 1-5, and its size, the greatest distance of
// a polygon vertex from the origin.
void AllowableScales(const SectionModel& model, double& capacity, double& depth);

// The worst excess of a fibre's strain over its range under the applied plane
// (ez + cx·x + cy·y in the model's axes), 0 or less when every fibre keeps
// within it: the limit strains at the ultimate limit state with the concrete
// pivot taken in the frame turned by theta (the frame in which the engine
// traced the plane), the allowable strains under the allowable stresses.
double StrainExcess(const SectionModel& model, const StrainPlane& applied, double theta);

}  // namespace ek::test
