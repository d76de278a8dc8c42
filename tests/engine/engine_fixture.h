// A document store with the settings of a new document, and helpers that put
// the elements, materials and actions of a section as the input masks store
// them. Values are in the engine's units (m, m², Pa).
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <initializer_list>
#include <memory>

#include <gtest/gtest.h>

#include "run/run_driver.h"
#include "engine/section_model.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/element_record.h"
#include "store/document.h"
#include "store/material_record.h"
#include "tests/fixtures/beam.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BoxInit(DocumentBox());
    // A new document's settings: ultimate limit state, reference system 2, the default laws.
    SetNewDocumentSettings(DocSettings());
    model = std::make_unique<SectionModel>();
  }
  void TearDown() override { BoxFree(DocumentBox()); }

  // A polygon as the element of group 1-3 (state word 1: present).
  static void PutPolygon(int32_t group, std::initializer_list<Vertex> vertices, int32_t shape = 1001,
                         std::initializer_list<double> params = {}) {
    auto element = std::make_unique<GeometryElement>();
    std::memset(element.get(), 0, sizeof *element);
    element->head.type = shape;
    element->head.items = static_cast<int32_t>(vertices.size());
    int32_t i = 0;
    for (const Vertex& v : vertices) element->vertices[i++] = v;
    i = 0;
    for (double p : params) element->params[i++] = p;
    element->head.rows = i;
    BoxPacketPut(element.get(), sizeof *element, 1, 1000 + group, 1);
    GroupPresentFlags()[group - 1] = 1;
  }

  // A centred rectangle B (along x) by H.
  static void PutRectangle(int32_t group, double b, double h, double x0 = 0.0, double y0 = 0.0) {
    PutPolygon(group,
               {{x0 + b / 2, y0 + h / 2}, {x0 - b / 2, y0 + h / 2}, {x0 - b / 2, y0 - h / 2}, {x0 + b / 2, y0 - h / 2}},
               1003, {x0, y0, b, h});
  }

  static void PutBars(int32_t group, std::initializer_list<BarRow> bars) {
    auto element = std::make_unique<BarElement>();
    std::memset(element.get(), 0, sizeof *element);
    element->head.type = kBarLayoutList;
    element->head.items = static_cast<int32_t>(bars.size());
    int32_t i = 0;
    for (const BarRow& b : bars) element->bars[i++] = b;
    BoxPacketPut(element.get(), sizeof *element, 1, 1000 + group, 1);
    GroupPresentFlags()[group - 1] = 1;
  }

  // A material packet 5201-5207: the allowable-stress block and the 16 words
  // of the ultimate-limit-state block.
  static void PutMaterial(int32_t code, std::initializer_list<double> mta, std::initializer_list<double> slu) {
    MaterialRecord record;
    std::memset(&record, 0, sizeof record);
    double m[10] = {};
    int32_t i = 0;
    for (double v : mta) m[i++] = v;
    std::memcpy(&record.mta, m, sizeof m);
    double s[16] = {};
    i = 0;
    for (double v : slu) s[i++] = v;
    std::memcpy(&record.slu, s, sizeof s);
    BoxPacketPut(&record, sizeof record, 1, code, 0);
  }

  // The example document's section: a 300 x 500 mm rectangle of C25/30
  // (fck 25 MPa, E 31000 MPa) with four 20 mm bars of B450C at 40 mm from
  // the edges.
  static void PutExampleSection() {
    constexpr double MPa = 1e6;
    PutRectangle(kGroupConcrete, kBeamWidth, kBeamDepth);
    PutBars(kGroupBars, kExampleBeamBars);
    PutMaterial(5202, {30 * MPa, 31e9, 1, -9.75 * MPa, 0},
                {30 * MPa, 25 * MPa, 31e9, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
    PutMaterial(5204, {450 * MPa, 200e9, 200.0 / 31.0, -255 * MPa, 255 * MPa},
                {450 * MPa, 540 * MPa, 200e9, 1.15, 0.0675, 0.075});
  }

  static void PutPlane(int32_t group, double ez, double cx, double cy) {
    const StrainPlane plane{ez, cx, cy};
    BoxPacketPut(&plane, sizeof plane, 1, 4100 + group, 0);
  }

  static void PutCoefficients(std::initializer_list<double> m) {
    HomogenisationCoefficients c{};
    int32_t i = 0;
    for (double v : m) c.m[i++] = v;
    BoxPacketPut(&c, sizeof c, 1, kPkHomogenisation, 0);
  }

  ProcessGuard guard;
  ScriptedBackend shell;
  std::unique_ptr<SectionModel> model;
};

}  // namespace ek::test
