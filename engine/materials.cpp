// Design values of the materials, from the material packets 5201-5207.
#include <cmath>
#include <cstring>

#include "engine/materials.h"
#include "bridge/bridge.h"
#include "store/box.h"

namespace ek {
namespace {

// Copies count words from the byte offset of a material packet into out, as
// far as the packet holds them; false when the packet is absent.
bool ReadMaterialWords(int32_t code, int32_t offset, void* out, int32_t count) {
  int32_t size = 0, items = 0, state = 0;
  const auto* data = static_cast<const std::byte*>(BoxPacketGet(size, items, code, state));
  if (data == nullptr) return false;
  const int32_t available = size - offset;
  const int32_t wanted = count * static_cast<int32_t>(sizeof(double));
  const int32_t bytes = available < wanted ? available : wanted;
  if (bytes > 0) std::memcpy(out, data + offset, static_cast<size_t>(bytes));
  return true;
}

double Divisor(double d) { return d == 0.0 ? 1.0 : d; }

constexpr double kUpperStrainLimit = 0.15;
constexpr double kHighStrengthRck = 60010000.0;  // 60.01 MPa

}  // namespace

void GetMatMTA(MtaDesignValues& out, int32_t materialCode, const RunSettings& s) {
  out = {};
  if (!ReadMaterialWords(materialCode, kMaterialMtaOffset, &out, 6)) return;
  const double e = Divisor(out.E);
  out.epsMinus = out.sigmaMinus / e;
  out.epsPlus = out.sigmaPlus / e;
  if (materialCode == kPkMaterialFirst + 1 || materialCode == kPkMaterialFirst + 2) {
    out.tauC0 = 400000.0 + (out.strength - 15000000.0) / 75.0;
    out.tauC1 = 1400000.0 + (out.strength - 15000000.0) / 35.0;
    const int32_t tension = materialCode == kPkMaterialFirst + 1 ? s.concreteTension : s.secondCastingTension;
    if (tension == 0) {
      // No tensile stress; the tensile strain bound is a hundred times the compressive one.
      out.sigmaPlus = 0.0;
      out.epsPlus = -100.0 * out.epsMinus;
    }
  }
}

void GetMatClsSLU(ConcreteDesignValues& out, int32_t materialCode, const RunSettings& s) {
  out = {};
  if (!ReadMaterialWords(materialCode, kMaterialSluOffset, &out, 23)) return;
  const double gamma = Divisor(out.gammaC);
  const double fck = out.fck / 1e6;  // MPa
  const bool high = out.Rck > kHighStrengthRck;
  out.n = high ? 1.4 + 23.4 * std::pow((90.0 - fck) / 100.0, 4) : 2.0;
  out.fcd = -(s.concreteStrengthCoefficient * out.fck) / gamma;
  const double fctm = high ? 2120000.0 * std::log(1.0 + (out.fck + 8000000.0) / 10000000.0)
                           : 300000.0 * std::pow(fck, 2.0 / 3.0);
  out.fctd = 0.7 * fctm / gamma;
  switch (s.concreteLaw) {
    case kLawConcreteParabolaRectangle:
    case kLawConcreteParabolaExponent:
      out.epsC = out.epsC2;
      out.epsCu = out.epsCu2;
      break;
    case kLawConcreteTriangleRectangle:
      out.epsC = out.epsC3;
      out.epsCu = out.epsCu3;
      break;
    default:
      FatalError("GetMatClsSLU");
  }
  out.epsPivot = out.epsC2;
  out.upperLimit = kUpperStrainLimit;
}

namespace {

// Structural steel and bar steel share the record and the rules.
void SteelValues(SteelDesignValues& out, int32_t materialCode, int32_t law, int32_t plastic, int32_t hardening,
                 const char* identifier) {
  out = {};
  if (!ReadMaterialWords(materialCode, kMaterialSluOffset, &out, 19)) return;
  const double gamma = Divisor(out.gammaS);
  out.ftd = out.ftk / gamma;
  out.fyd = out.fyk / gamma;
  if (law == plastic) {
    out.limitStrain = kUpperStrainLimit;
  } else if (law == hardening) {
    out.limitStrain = out.eud;
  } else {
    FatalError(identifier);
  }
}

}  // namespace

void GetMatAccSLU(SteelDesignValues& out, const RunSettings& s) {
  SteelValues(out, kPkMaterialFirst, s.steelLaw, kLawSteelHorizontal, kLawSteelInclined,
              "GetMatAccSLU");
}

void GetMatArmSLU(SteelDesignValues& out, int32_t materialCode, const RunSettings& s) {
  SteelValues(out, materialCode, s.barLaw, kLawBarHorizontal, kLawBarInclined,
              "GetMatArmSLU");
}

void GetMatCavSLU(TendonDesignValues& out, const RunSettings& s) {
  out = {};
  if (!ReadMaterialWords(kPkMaterialLast, kMaterialSluOffset, &out, 23)) return;
  const double gamma = Divisor(out.gammaP);
  out.fptd = out.fptk / gamma;
  out.fpyd = out.fpyk / gamma;
  out.fp0d = out.fp0k / gamma;
  out.fp01d = out.fp01k / gamma;
  out.fp02d = out.fp02k / gamma;
  out.fp1d = out.fp1k / gamma;
  switch (s.tendonLaw) {
    case kLawTendonElasticPlastic: out.limitStrain = kUpperStrainLimit; break;
    case kLawTendonBilinear:
    case kLawTendonMultilinear: out.limitStrain = out.eud; break;
    default: FatalError("GetMatCavSLU");
  }
}

void GetMatMTA(MtaDesignValues& out, int32_t materialCode) { GetMatMTA(out, materialCode, DocumentRunSettings()); }

void GetMatClsSLU(ConcreteDesignValues& out, int32_t materialCode) {
  GetMatClsSLU(out, materialCode, DocumentRunSettings());
}

void GetMatAccSLU(SteelDesignValues& out) { GetMatAccSLU(out, DocumentRunSettings()); }

void GetMatArmSLU(SteelDesignValues& out, int32_t materialCode) {
  GetMatArmSLU(out, materialCode, DocumentRunSettings());
}

void GetMatCavSLU(TendonDesignValues& out) { GetMatCavSLU(out, DocumentRunSettings()); }

}  // namespace ek
