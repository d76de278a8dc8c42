// Material records (packets 5201-5207): one per element group plus the
// confined core, and the homogenisation of their elastic moduli.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/document_settings.h"
#include "store/element_record.h"

namespace ek {

// Allowable-stress block (method MTA), the same for every kind.
struct MtaMaterialBlock {
  Real8 strength;          // fyk / fsyk / fptk / Rck
  Real8 e;                 // elastic modulus
  Real8 m;                 // homogenisation coefficient: E / reference modulus
  Real8 allowCompression;  // negative
  Real8 allowTension;      // positive (concrete: zero or positive)
  Real8 reserved[5];
};
static_assert(sizeof(MtaMaterialBlock) == 80);

// Ultimate-limit-state blocks, by kind.
struct SteelSluBlock {  // structural steel (200204) and bar steel (200202)
  Real8 fyk;
  Real8 ftk;
  Real8 e;
  Real8 gamma;  // material safety coefficient
  Real8 eud;    // largest strain allowed
  Real8 euk;    // strain at the characteristic tensile strength
  Real8 reserved[10];
};
static_assert(sizeof(SteelSluBlock) == 128);

struct ConcreteSluBlock {  // 200201
  Real8 rck;
  Real8 fck;
  Real8 e;      // Ecm
  Real8 gamma;
  Real8 reserved1[2];
  Real8 ec2;   // peak strain of the parabola-rectangle law (negative)
  Real8 ecu2;  // its ultimate strain (negative)
  Real8 ec3;   // peak strain of the triangle-rectangle law (negative)
  Real8 ecu3;  // its ultimate strain (negative)
  Real8 reserved2[6];
};
static_assert(sizeof(ConcreteSluBlock) == 128);
static_assert(offsetof(ConcreteSluBlock, ec2) == 48);

struct PrestressingSluBlock {  // 200203
  Real8 fptk;
  Real8 fpyk;
  Real8 fp0k;   // end of the linear range
  Real8 fp01k;  // 0.1 % residual strain
  Real8 fp02k;  // 0.2 % residual strain
  Real8 fp1k;   // 1 % residual strain
  Real8 e;
  Real8 gamma;
  Real8 eud;
  Real8 euk;
  Real8 reserved[6];
};
static_assert(sizeof(PrestressingSluBlock) == 128);

union SluMaterialBlock {
  SteelSluBlock steel;
  ConcreteSluBlock concrete;
  PrestressingSluBlock prestressing;
  Real8 values[16];
};
static_assert(sizeof(SluMaterialBlock) == 128);

// A material: an element record of a material kind.
struct MaterialRecord {
  ElementHead head;  // type, items, rows kept as loaded; zero in new records
  MtaMaterialBlock mta;
  SluMaterialBlock slu;
  Real8 derived[7];  // reserved: zero in the packet, not stored
};
static_assert(sizeof(MaterialRecord) == kMaterialRecordSize);
static_assert(offsetof(MaterialRecord, mta) == 268);
static_assert(offsetof(MaterialRecord, mta) + offsetof(MtaMaterialBlock, e) == 276);
static_assert(offsetof(MaterialRecord, mta) + offsetof(MtaMaterialBlock, m) == 284);
static_assert(offsetof(MaterialRecord, slu) == 348);
static_assert(offsetof(MaterialRecord, derived) == 476);

// Packet 5200: the homogenisation coefficients m of the six groups.
struct HomogenisationCoefficients {
  double m[6];
};
static_assert(sizeof(HomogenisationCoefficients) == 48);

// The MaterialLaw in force for a material packet 5201-5207 (from the option
// words); 0 for any other code.
int32_t MaterialLawOfPacket(int32_t code);

// The allowable-stress E of packet 5202 when group 2 is present, else of
// packet 5201; 1.0 in place of 0 or an absent packet.
void ReferenceModulus(double& eref);
// Whether the m that the refresh after a load gives every material of a box
// in working form (E / the reference modulus) is a number: a box whose
// moduli would overflow cannot be taken as a document.
bool HomogenisedModuliAreFinite(const Box& box);
// x = eref (1.0 for 0): with option word [12] set, E = x * m; else m = E / x.
void HomogenisationCoefficient(const double& eref, double& e, double& m);

}  // namespace ek
