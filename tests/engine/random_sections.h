// Random valid sections of every family the input masks accept, put into the
// document store as the masks store them: rectangles, T, L and I shapes,
// circles, polygons and ellipses, rings, star polygons and triangles, with
// bars; tendons, straight and inclined; a second casting with its bars; steel
// sections alone or under a slab; confined concrete; imposed strains. The
// materials, laws, method, analysis type, reference system and counts are
// drawn too. Every draw comes from one seed, so a section is reproduced from
// its number.
#pragma once

#include <cstdint>
#include <string>

#include "tests/engine/domain_fixture.h"

namespace ek::test {

// A small generator of its own, the same on every platform.
class SweepRandom {
 public:
  explicit SweepRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  double Uniform();                           // [0, 1)
  double Uniform(double lo, double hi);       // [lo, hi)
  int32_t Integer(int32_t lo, int32_t hi);    // lo..hi
  bool Chance(double p) { return Uniform() < p; }

 private:
  uint64_t state_;
};

inline constexpr int32_t kSweepFamilies = 12;

// What a drawn section holds, for the checks that depend on it.
struct SweepSection {
  int32_t family = 0;
  std::string name;
  int32_t method = 0;
  int32_t type = 0;
  bool tendons = false;
  bool imposed = false;
  bool secondCasting = false;
  bool steel = false;
  bool bars = false;
  bool concrete = false;
  int32_t confinedMode = 0;
};

class RandomSectionTest : public DomainTest {
 protected:
  // Clears the store and the settings, then puts a random section of the
  // family (0 .. kSweepFamilies−1) with its materials and settings. The
  // analysis type is drawn among those of the method; the caller adds the
  // actions that the type needs.
  SweepSection PutRandomSection(SweepRandom& random, int32_t family);

 private:
  void PutConcrete(SweepRandom& random, int32_t group, double scale);
  void PutBarSteel(SweepRandom& random, int32_t group);
};

}  // namespace ek::test
