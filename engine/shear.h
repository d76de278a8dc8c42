// The ultimate-limit-state shear check of a reinforced or prestressed
// concrete section: the shear data (the record of packet 2001), the rows of
// results (packet 6301) computed from the shear actions (packet 4024), the
// values the shear wizard proposes for the data, and the two geometric
// routines behind them. The run driver (run/run_driver.h) reads the data,
// the actions and the settings from the document and stores the results. Kind 1 is the strut-and-tie check with stirrups at right angles,
// kind 2 expression [4.1.23] and kind 3 expression [4.1.24] of DM 2018; the
// code allows [4.1.24] only where the member is not cracked in bending, so a
// kind-3 row whose gross section is stretched beyond fctd is checked by
// [4.1.23] instead. Units: m, m², N, Pa, rad.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/section_model.h"
#include "store/action_records.h"

namespace ek {

// Packet 2001: one record of twenty doubles. "Upper" is the side of small y;
// a positive moment stretches the fibres on the side of larger y.
struct ShearData {
  double fck;     // characteristic cylinder strength of the concrete
  double fcd;     // design strength of the concrete (positive)
  double fskw;    // characteristic strength of the stirrup steel
  double fsdw;    // design strength of the stirrup steel
  double nu;      // f'cd / fcd of the web concrete
  double fctd;    // design tensile strength of the concrete
  double cs;      // safety coefficient of the concrete
  double ac;      // area of the concrete section
  double h;       // height of the section
  double bw;      // design width of the web
  double dMinus;  // useful depth for negative moments
  double dPlus;   // useful depth for positive moments
  double zMinus;  // internal lever arm for negative moments
  double zPlus;   // internal lever arm for positive moments
  double ast;     // area of all stirrup legs in one metre of length
  double als;     // upper ordinary longitudinal reinforcement
  double ali;     // lower ordinary longitudinal reinforcement
  double aps;     // upper prestressing reinforcement
  double api;     // lower prestressing reinforcement
  double fzp;     // prestressing resultant, positive when it compresses the section
};
static_assert(sizeof(ShearData) == 160);
static_assert(offsetof(ShearData, cs) == 48);
static_assert(offsetof(ShearData, ac) == 56);
static_assert(offsetof(ShearData, ast) == 112);
static_assert(offsetof(ShearData, fzp) == 152);

// Packet 6301: one row per row of packet 4024.
struct ShearResultRow {
  double vrcd;      // resistance of the compressed strut (kind 1)
  double vrsd;      // resistance of the stirrups (kind 1)
  double vrd;       // design shear resistance
  double ratio;     // VRd / VEd, 0..99.99
  double sigmaCp;   // mean compressive stress from the axial force and the prestress
  double alphaC;    // kind 1; kind 3: the expression VRd comes from (kShearExpression...)
  double cotTheta;  // cot θ used (kind 1)
};
static_assert(sizeof(ShearResultRow) == 56);
static_assert(offsetof(ShearResultRow, ratio) == 24);
static_assert(offsetof(ShearResultRow, cotTheta) == 48);

// The expressions of DM 2018 a kind-3 row is checked with, kept in the row's
// αc field (kind 3 has no strut): [4.1.24] where the gross section stays
// within fctd in tension, [4.1.23] where bending cracks it. A row not
// computed holds 0.
inline constexpr double kShearExpression4123 = 23.0;
inline constexpr double kShearExpression4124 = 24.0;

// What the shear check reads of the document's settings.
struct ShearSettings {
  int32_t elementKind = 0;      // 1-3, the kinds above; another kind computes nothing
  int32_t leverArm = 0;         // 1 the cracked section's arms, 2 0.9·d, else the data's
  double webAngle = 0.0;        // the web's inclination: bw = cos(angle)·least width
  double strutCotangent = 0.0;  // cot θ of kind 1, 0 to choose it from the row
};

// Writes the values proposed for one page into the record; the other fields
// stay. When the cracked section gives no depths and arms, the geometric page
// takes the distances of the farthest reinforcement from the edges instead,
// and gives warning 14105 back for the caller to show (0 otherwise). Any
// other page changes nothing. error 1 for a model the engine refuses, box its
// message for the caller to show (engine/model_check.h), the record then
// unchanged; else both 0.
void ShearAutoValues(const SectionModel& model, ShearData& data, int32_t page, const ShearSettings& settings,
                     int32_t& warning, int32_t& error, int32_t& box);

// Computes the result rows (packet 6301) of count action rows (packet 4024)
// from the data and the settings; each result row keeps the fields its kind
// does not write. A row whose area, web width, useful depth or lever arm is
// not positive gets zero results. Kind 3 reads the stresses of each row on
// the model's gross concrete section (ShearGrossSection); a row with an edge
// in tension beyond fctd there gets the resistance of kind 2 ([4.1.23]) with
// its σcp and the depth and reinforcement of the side that edge is on (the
// lesser of the two sides where both are stretched beyond fctd or the
// section tells nothing). error 1 for a model the engine refuses, or an
// action row it refuses (CheckValues on N, M and VEd), box its message for
// the caller to show (engine/model_check.h), no row then written; else both
// 0.
void ShearResistances(const SectionModel& model, const ShearData& data, const ShearSettings& settings,
                      const ShearActionRow* actions, int32_t count, ShearResultRow* results, int32_t& error,
                      int32_t& box);

// The gross concrete section (group 2, elastic, the bars and tendons left
// out) on which a kind-3 row is found cracked or not: its area, barycentre
// and second moment about the barycentric axis along x (the strain varying
// along y only, as in the cracked section), its edges, and the level of the
// prestress's line of action: the resultant of the tendons' forces
// A·σp·cos α (the barycentre when they have none).
struct GrossConcreteSection {
  double area = 0.0;
  double yg = 0.0;
  double inertia = 0.0;
  double yTop = 0.0;     // the upper edge: the least y
  double yBottom = 0.0;  // the lower edge: the greatest y
  double yPrestress = 0.0;
};
GrossConcreteSection ShearGrossSection(const SectionModel& model);

// The stresses at the upper and lower edges, positive in tension, under the
// action's N and M and the prestress fzp (positive when it compresses) at
// its line of action: (N − fzp)/A + (M − fzp·e)·(y − yg)/I, e = yPrestress − yg.
// Not a number when the section has no area or no second moment.
void GrossSectionEdgeStresses(const GrossConcreteSection& section, double fzp, double n, double m, double& top,
                              double& bottom);

// The smaller of the mean widths of the polygon in the strips of thickness
// span/1e8 just below and just above the level y, the level moved inside the
// polygon first; 0 for no vertices, no height or more vertices than a model
// polygon holds.
void SectionWidthAtLevel(double& width, double y, const Vertex* polygon, int32_t count);

// The useful depths and lever arms of the cracked concrete section (group 2,
// no tension) with its bars (group 4) and tendons under a unit moment of
// each sign; failed 1 (and zeros) when there is no reinforcement, the
// stiffness is singular, the plane does not settle in 25 passes or nothing
// is in tension, and for a model the engine refuses (engine/model_check.h).
void CrackedSectionDepthAndArm(const SectionModel& model, double& dMinus, double& dPlus, double& zMinus,
                               double& zPlus, int32_t& failed);

}  // namespace ek
