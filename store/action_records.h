// The rows that load the section and describe its confined core: imposed
// strain planes, first-phase actions, load conditions, axial-force levels,
// verification actions of the domains, shear actions and the confined-concrete
// data. Values are in internal units (N, N·m, m, m², Pa, plain strains, 1/m).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ek {

inline constexpr int32_t kRowDescriptionUnits = 64;  // zero-terminated, at most 63 used

// Packets 4101-4106 (group 1-6); 24 bytes, 1 item, state 0; stored as it is.
struct StrainPlane {
  double ez;  // imposed axial strain, positive for lengthening
  double cx;  // imposed curvature in the xz plane (about y)
  double cy;  // imposed curvature in the yz plane (about x)
};
static_assert(sizeof(StrainPlane) == 24);

// Packet 4001; 24 bytes, 1 item, state 0: the actions on the section before
// the second casting works.
struct FirstPhaseActions {
  double n;
  double mx;
  double my;
};
static_assert(sizeof(FirstPhaseActions) == 24);

// Packet 4002, one row per load condition.
struct LoadConditionRow {
  double n;    // axial force, positive in tension (phase I when the first phase is used)
  double mx;   // moment in the xz plane, positive when it stretches the fibres at positive x
  double my;   // moment in the yz plane, positive when it stretches the fibres at positive y
  double n2;   // phase II
  double mx2;
  double my2;
  char16_t description[kRowDescriptionUnits];
};
static_assert(sizeof(LoadConditionRow) == 176);
static_assert(offsetof(LoadConditionRow, description) == 48);
inline constexpr int32_t kMaxLoadConditions = 60;

// Packets 4003 (allowable stresses) and 4004 (ultimate limit state), one row
// per axial-force level of the N-Mx-My domains.
struct AxialForceRow {
  double nz;  // positive in tension
  char16_t description[kRowDescriptionUnits];
};
static_assert(sizeof(AxialForceRow) == 136);
static_assert(offsetof(AxialForceRow, description) == 8);
inline constexpr int32_t kMaxAxialLevels = 20;

// Packets 4013 (allowable stresses) and 4014 (ultimate limit state), one row
// per verification action, in the selected reference system.
struct DomainActionRow {
  double n;
  double mx;
  double my;
  char16_t description[kRowDescriptionUnits];
};
static_assert(sizeof(DomainActionRow) == 152);
static_assert(offsetof(DomainActionRow, description) == 24);
inline constexpr int32_t kMaxDomainActions = 200;

// Packet 4024, one row per action set of the shear check; the wizard leaves
// the description empty.
struct ShearActionRow {
  double n;    // positive in tension
  double m;    // positive when it stretches the fibres on the side of larger y
  double ved;  // design shear force
  char16_t description[kRowDescriptionUnits];
};
static_assert(sizeof(ShearActionRow) == 152);
static_assert(offsetof(ShearActionRow, description) == 24);
inline constexpr int32_t kMaxShearActions = 200;

// Packet 2011; 96 bytes, saved with the document.
struct ConfinedConcreteData {
  double fykSt;  // characteristic strength of the stirrup steel
  double bx;     // rectangle: confined core in x
  double by;     // rectangle: confined core in y
  double astX;   // rectangle: transverse reinforcement parallel to x
  double astY;   // rectangle: transverse reinforcement parallel to y
  double d0;     // circle: diameter of the confined core
  double astC;   // circle: area of the stirrup section
  int32_t tipo;  // circle: 1 spiral, 2 single circular hoops
  int32_t padding;
  double s;       // stirrup spacing
  double alphaN;  // confinement coefficient an
  double alphaS;  // confinement coefficient as
  double sigma2;  // effective confining pressure
};
static_assert(sizeof(ConfinedConcreteData) == 96);
static_assert(offsetof(ConfinedConcreteData, tipo) == 56);
static_assert(offsetof(ConfinedConcreteData, s) == 64);
static_assert(offsetof(ConfinedConcreteData, sigma2) == 88);

}  // namespace ek
