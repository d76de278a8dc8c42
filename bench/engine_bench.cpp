// The section model and the static properties of a large section: a
// 162-vertex ring of concrete with 1000 bars.
#include <cmath>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/bench_sections.h"
#include "run/run_driver.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "engine/shapes.h"
#include "run/section_reader.h"
#include "store/box.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/element_record.h"
#include "store/material_record.h"

namespace ek {
namespace {

// Leaves the ring, its bars, both materials and the homogenisation coefficients in the document as
// packets, from which the benchmark builds its model. The document box must be initialised before
// the call.
void PutSection() {
  SetNewDocumentSettings(DocSettings());
  DocSettings().calcMethod = kMethodStaticProperties;

  auto ring = std::make_unique<GeometryElement>();
  // The record is stored whole, so whatever is not set below goes into the packet as zeros.
  std::memset(ring.get(), 0, sizeof *ring);
  double params[kMaxShapeParams] = {0.0, 0.0, 1.0, 0.6};
  int32_t n = 0;
  // A shape of the generator's table: neither call refuses it.
  (void)GetSezGeoNV(params, n, kShapeCircularRing);
  Vertex vertices[kMaxVertices];
  (void)GetSezGeoXY(params, vertices, kShapeCircularRing);
  ring->head.type = kShapeCircularRing;
  ring->head.items = n;
  // The first generator call gives the count n and the second the points; only those n are copied,
  // and the rest of the record's vertices stay zero.
  for (int32_t i = 0; i < n; ++i) ring->vertices[i] = vertices[i];
  BoxPacketPut(ring.get(), sizeof *ring, 1, 1002, 1);

  auto bars = std::make_unique<BarElement>();
  std::memset(bars.get(), 0, sizeof *bars);
  bars->head.type = kBarLayoutList;
  bars->head.items = kMaxBars;
  for (int32_t i = 0; i < kMaxBars; ++i) {
    // Bar i stands at i / 1000 of the turn: i = 250 gives a quarter turn and the point (0, 0.4).
    // Dividing by the full count keeps the last bar from falling on the first.
    const double t = 2 * 3.141592653589793 * i / kMaxBars;
    bars->bars[i] = {0.4 * std::cos(t), 0.4 * std::sin(t), 2e-4};
  }
  BoxPacketPut(bars.get(), sizeof *bars, 1, 1004, 1);

  MaterialRecord concrete;
  std::memset(&concrete, 0, sizeof concrete);
  concrete.mta.strength = 30e6;
  concrete.mta.e = 30e9;
  concrete.mta.m = 1;
  concrete.slu.concrete.rck = 30e6;
  concrete.slu.concrete.fck = 24.9e6;
  concrete.slu.concrete.e = 31.4e9;
  concrete.slu.concrete.gamma = 1.5;
  concrete.slu.concrete.ec2 = -0.002;
  concrete.slu.concrete.ecu2 = -0.0035;
  BoxPacketPut(&concrete, sizeof concrete, 1, 5202, 0);
  MaterialRecord steel;
  std::memset(&steel, 0, sizeof steel);
  steel.mta.e = 200e9;
  steel.mta.m = 15;
  steel.slu.steel.fyk = 450e6;
  steel.slu.steel.ftk = 540e6;
  steel.slu.steel.e = 200e9;
  steel.slu.steel.gamma = 1.15;
  BoxPacketPut(&steel, sizeof steel, 1, 5204, 0);

  // The 1 and the 15 repeat mta.m of the concrete and the steel, and stand at indices 1 and 3, the
  // same as the presence flags raised below.
  const HomogenisationCoefficients m{{0, 1, 0, 15, 0, 0}};
  BoxPacketPut(&m, sizeof m, 1, kPkHomogenisation, 0);
  GroupPresentFlags()[1] = 1;
  GroupPresentFlags()[3] = 1;
}

void BM_ModelAndStaticProperties(benchmark::State& state) {
  // Declared first so that it is destroyed last, after the model: it aborts the run if a memory
  // block is still held.
  bench::BenchGuard guard;
  BoxInit(DocumentBox());
  PutSection();
  auto model = std::make_unique<SectionModel>();
  for (auto _ : state) {
    // Each pass builds the model again from the stored packets, into the same object, so the time
    // covers both the building and the properties.
    if (BuildSectionModel(*model, 0) != 0) state.SkipWithError("section refused");
    StoreHomogenisedProperties(*model);
    benchmark::DoNotOptimize(model->polygon[1][0].x);
  }
  // Has to run before the guard's destructor, which would otherwise find the document's blocks
  // still allocated.
  BoxFree(DocumentBox());
}
BENCHMARK(BM_ModelAndStaticProperties);

}  // namespace
}  // namespace ek
