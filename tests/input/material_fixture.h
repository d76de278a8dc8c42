// The fixture of the material and confined-concrete tests: the mask fixture
// with helpers that declare groups present and store sections, bars and
// materials as the element masks and the wizard leave them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "input/material_classes.h"
#include "input/materials_wizard.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/element_record.h"
#include "store/material_record.h"
#include "tests/input/mask_fixture.h"

namespace ek::test {

class MaterialTest : public MaskTest {
 protected:
  static void Present(std::initializer_list<int32_t> groups) {
    for (int32_t& flag : GroupPresentFlags()) flag = 0;
    for (int32_t g : groups) GroupPresentFlags()[g - 1] = 1;
  }

  static void PutMaterial(int32_t code, const MaterialRecord& r) { BoxPacketPut(&r, kMaterialRecordSize, 1, code, 0); }
  static MaterialRecord StoredMaterial(int32_t code, PacketDescriptor* d = nullptr) {
    return Stored<MaterialRecord>(code, d);
  }

  // Valid SLU materials: concrete of a class, bar or structural steel of a
  // strength (N/mm²) with the derived values.
  static MaterialRecord Concrete(int32_t cls) {
    MaterialRecord r{};
    InitMatCls(r.slu, cls);
    return r;
  }
  static MaterialRecord BarSteel(double fyk) {
    MaterialRecord r{};
    r.slu.steel.fyk = fyk * 1e6;
    InitMatArm(r.slu, 0);
    return r;
  }
  static MaterialRecord StructuralSteel(double fyk) {
    MaterialRecord r{};
    r.slu.steel.fyk = fyk * 1e6;
    InitMatAcc(r.slu, 0);
    return r;
  }

  // The concrete section's geometry: a rectangle symmetric about both axes or
  // a circle (parameters Xo, Yo, then the sizes).
  static void PutRectangle(double b, double h) {
    GeometryElement g{};
    g.head.type = 1003;
    g.head.rows = 4;
    g.params[2] = b;
    g.params[3] = h;
    BoxPacketPut(&g, kGeometryRecordSize, 1, 1002, 1);
  }
  static void PutCircle(double d) {
    GeometryElement g{};
    g.head.type = 1009;
    g.head.rows = 3;
    g.params[2] = d;
    BoxPacketPut(&g, kGeometryRecordSize, 1, 1002, 1);
  }
  static void PutTSection() {
    GeometryElement g{};
    g.head.type = 1004;
    BoxPacketPut(&g, kGeometryRecordSize, 1, 1002, 1);
  }
  // The bars of the concrete section as a list.
  static void PutBars(const std::vector<BarRow>& bars) {
    std::vector<BarElement> e(1);
    std::memset(&e[0], 0, sizeof e[0]);
    e[0].head.type = kBarLayoutList;
    e[0].head.items = static_cast<int32_t>(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) e[0].bars[i] = bars[i];
    BoxPacketPut(&e[0], kBarRecordSize, 1, 1004, 1);
  }

  static ConfinedConcreteData StoredConfined() {
    ConfinedConcreteData d{};
    int32_t size = 0, items = 0, state = 0;
    const void* data = BoxPacketGet(size, items, 2011, state);
    if (data != nullptr) std::memcpy(&d, data, std::min<size_t>(sizeof d, static_cast<size_t>(size)));
    return d;
  }

  // The materials wizard; its out value.
  static int32_t RunWizard() {
    int32_t finished = -1;
    InputMAT(finished);
    return finished;
  }

  // The texts of what a check adds to a list, each of them an error.
  static std::vector<std::string> Findings(const std::function<void(MessageList&)>& check) {
    MessageList list;
    MsgListInit(list);
    check(list);
    EXPECT_EQ(list.errors, list.count);
    std::vector<std::string> out = ListTexts(list);
    MsgListFree(list);
    return out;
  }

  static void ExpectRelative(double actual, double expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << what;
  }
};

}  // namespace ek::test
