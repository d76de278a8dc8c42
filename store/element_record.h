// Section elements in the packet store: the working records that masks and
// calculations read and write (packets 1001-1006 and 5201-5207), the packed
// form kept in document and database files, and the two passes that turn the
// whole store from one form into the other around a save or a load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "store/box.h"
#include "store/memory_blocks.h"
#include "store/real8.h"

namespace ek {

// The layout of a record; it follows from the packet code and is the kind
// word of a section database file.
enum ElementKind : int32_t {
  kKindGeometry = 200101,         // polygon or parametric shape (1001-1003)
  kKindBarLayout = 200102,        // bars (1004, 1005)
  kKindTendonLayout = 200103,     // tendons (1006)
  kKindConcrete = 200201,         // concrete material (5202, 5203, 5207)
  kKindBarSteel = 200202,         // reinforcing-bar steel (5204, 5205)
  kKindPrestressingSteel = 200203,  // prestressing steel (5206)
  kKindStructuralSteel = 200204,  // structural steel (5201)
};

// Capacities of the working records.
inline constexpr int32_t kElementTextUnits = 64;   // name and description, 63 used + terminator
inline constexpr int32_t kMaxShapeParams = 20;     // geometry parameter values
inline constexpr int32_t kMaxVertices = 162;    // a polygon: an element, a generated shape, a section model
inline constexpr int32_t kMaxBarFields = 100;
inline constexpr int32_t kMaxBars = 1000;       // a bar element, a bar group of a section model
inline constexpr int32_t kMaxTendonFields = 16;
inline constexpr int32_t kMaxTendons = 120;
inline constexpr int32_t kMaskMaxTendons = 80;     // what the tendon masks admit and a section model holds

// Working sizes (the packet sizes) and the spare bytes of an expansion block.
inline constexpr int32_t kGeometryRecordSize = 3020;
inline constexpr int32_t kBarRecordSize = 29068;
inline constexpr int32_t kTendonRecordSize = 6092;
inline constexpr int32_t kMaterialRecordSize = 532;
inline constexpr int32_t kExpansionSpare = 8;

// The rows as the rest of the program uses them (plain doubles).
struct Vertex {
  double x;
  double y;
};
static_assert(sizeof(Vertex) == 16);

struct BarRow {
  double x;
  double y;
  double area;
};
static_assert(sizeof(BarRow) == 24);

struct TendonRow {
  double x;
  double y;
  double area;
  double alfa;   // inclination to the normal of the section, radians
  double sigma;  // stress in the tendon
};
static_assert(sizeof(TendonRow) == 40);

// A predefined bar field (layout 2002).
struct BarFieldRow {
  int32_t type;     // 1 line, 2 rectangle perimeter, 3 circle, 4 ellipse
  int32_t count;    // number of bars
  double diameter;  // metres (the fields page keeps whole millimetres as an int32 here while open)
  double xo;
  double yo;
  double dx;
  double dy;
};
static_assert(sizeof(BarFieldRow) == 48);
static_assert(offsetof(BarFieldRow, diameter) == 8);
static_assert(offsetof(BarFieldRow, dy) == 40);

// A predefined tendon field (layout 3002).
struct TendonFieldRow {
  int32_t type;   // always 1, a line
  int32_t count;  // number of tendons
  double area;
  double alfa;
  double sigma;
  double xo;
  double yo;
  double dx;
  double dy;
};
static_assert(sizeof(TendonFieldRow) == 64);
static_assert(offsetof(TendonFieldRow, area) == 8);
static_assert(offsetof(TendonFieldRow, dy) == 56);

// Inside the records every row and double sits at an offset that is 4 modulo
// 8 (after the 268-byte head). The records therefore hold them as byte images
// with 4-byte alignment: Real8 for a double, Unaligned<T> for a row, each
// copied in and out by value (`Vertex v = g.vertices[i];`, `g.vertices[i] = v;`),
// so no misaligned double is ever read or bound to a reference.
template <typename T>
struct Unaligned {
  static_assert(std::is_trivially_copyable_v<T>);
  Unaligned() = default;
  Unaligned(const T& v) { std::memcpy(bytes, &v, sizeof(T)); }  // NOLINT: converting by design
  operator T() const {                                          // NOLINT
    T v;
    std::memcpy(&v, bytes, sizeof(T));
    return v;
  }
  T Get() const { return *this; }
  Unaligned& operator=(const T& v) {
    std::memcpy(bytes, &v, sizeof(T));
    return *this;
  }
  alignas(4) unsigned char bytes[sizeof(T)];
};

// The head shared by every element and material record.
struct ElementHead {
  char16_t name[kElementTextUnits];         // zero-terminated
  char16_t description[kElementTextUnits];  // zero-terminated
  int32_t type;   // SectionShape, BarLayoutCode or TendonLayoutCode; materials: carried along
  int32_t items;  // item rows in use (vertices, bars, tendons; 0 for materials)
  int32_t rows;   // parameter rows in use (parameter values, bar fields, tendon fields)
};
static_assert(sizeof(ElementHead) == 268);
static_assert(offsetof(ElementHead, description) == 128);
static_assert(offsetof(ElementHead, type) == 256);
static_assert(offsetof(ElementHead, items) == 260);
static_assert(offsetof(ElementHead, rows) == 264);

// Packets 1001-1003: head.type is the SectionShape, head.items the vertex
// count, head.rows the parameter count.
struct GeometryElement {
  ElementHead head;
  Real8 params[kMaxShapeParams];  // shape 1008 keeps nv as an int32 in the first 4 bytes of params[3]
  Unaligned<Vertex> vertices[kMaxVertices];
};
static_assert(sizeof(GeometryElement) == kGeometryRecordSize);
static_assert(offsetof(GeometryElement, params) == 268);
static_assert(offsetof(GeometryElement, vertices) == 428);

// Packets 1004, 1005: head.type is the BarLayoutCode (2001 list, 2002 fields).
struct BarElement {
  ElementHead head;
  Unaligned<BarFieldRow> fields[kMaxBarFields];
  Unaligned<BarRow> bars[kMaxBars];
};
static_assert(sizeof(BarElement) == kBarRecordSize);
static_assert(offsetof(BarElement, fields) == 268);
static_assert(offsetof(BarElement, bars) == 5068);

// Packet 1006: head.type is the TendonLayoutCode (3001 list, 3002 fields).
struct TendonElement {
  ElementHead head;
  Unaligned<TendonFieldRow> fields[kMaxTendonFields];
  Unaligned<TendonRow> tendons[kMaxTendons];
};
static_assert(sizeof(TendonElement) == kTendonRecordSize);
static_assert(offsetof(TendonElement, fields) == 268);
static_assert(offsetof(TendonElement, tendons) == 1292);

// Room for the working record of any element kind; every member starts with
// the same head.
union ElementRecord {
  ElementHead head;
  GeometryElement geometry;
  BarElement bars;
  TendonElement tendons;
};
static_assert(sizeof(ElementRecord) == kBarRecordSize);

// The type word of a geometry element (packets 1001-1003): its shape.
enum SectionShape : int32_t {
  kShapeNone = 1000,
  kShapePolygon = 1001,          // typed vertex by vertex
  kShapeRectangleY = 1002,       // symmetric about the y axis, y = 0 the top edge
  kShapeRectangleXY = 1003,      // symmetric about both axes, centred
  kShapeT = 1004,
  kShapeInvertedT = 1005,
  kShapeL = 1006,
  kShapeI = 1007,
  kShapeRegularPolygon = 1008,   // inscribed in a circle of diameter D
  kShapeCircle = 1009,
  kShapeEllipse = 1010,
  kShapeCircularRing = 1011,
  kShapeEllipticRing = 1012,
  kShapeRolledI = 1013,          // IPE-HE with fillets
  kShapeInvertedL = 1014,
};

enum BarLayoutCode : int32_t { kBarLayoutList = 2001, kBarLayoutFields = 2002 };
enum TendonLayoutCode : int32_t { kTendonLayoutList = 3001, kTendonLayoutFields = 3002 };

// The stored form (little-endian int32 throughout):
//   Ln, Ln bytes of name; Ld, Ld bytes of description (UTF-16, no terminator);
//   type, items, rows; rows x paramRowSize bytes; items x itemRowSize bytes.
// Materials: after type, items, rows come the first 48 bytes of the
// allowable-stress block and the 128-byte ultimate-limit-state block.
struct PackedElementRecord {
  int32_t nameBytes;  // Ln, followed by the name, then Ld and the description ...
};
inline constexpr int32_t kPackedMaterialMtaBytes = 48;
inline constexpr int32_t kPackedMaterialSluBytes = 128;

// Sizes and capacities of one kind.
struct ElementLayout {
  int32_t kind;
  int32_t workingSize;   // packet size of the working form
  int32_t paramRowSize;  // R: 8, 48 or 64 (0 for materials)
  int32_t maxRows;
  int32_t itemRowSize;   // I: 16, 24 or 40 (0 for materials)
  int32_t maxItems;
};

// nullptr for a value that is not an ElementKind.
const ElementLayout* ElementLayoutOf(int32_t kind);
// The kind of an element (1001-1006) or material (5201-5207) packet; 0 otherwise.
int32_t ElementKindOfPacket(int32_t code);
// Length in units of a 64-unit text up to its terminator; 0 without one.
int32_t ElementTextLength(const char16_t* text);

// Replaces the block by a zero-filled working record of the kind (with the
// spare bytes) and, when packed is given, unpacks the packedSize bytes into
// it: texts are cut to 63 units. Returns false (the block then stays zero)
// when the packed bytes are truncated, hold a text length that is negative or
// odd, a count above the kind's capacity, bytes beyond the record's end, or
// an element layout code that no reader knows.
// A kind that is not an ElementKind is fatal "EspandiElem".
bool EspandiElem(MemBlock& block, const void* packed, int32_t packedSize, int32_t kind);
// Replaces the block by a zero-filled block of the expansion size and packs
// the working record into it; packedSize gets the bytes used. Counts outside
// the capacity are packed as the capacity (never beyond the record). A kind
// that is not an ElementKind is fatal "ComprimiElem".
void ComprimiElem(const void* record, MemBlock& block, int32_t& packedSize, int32_t kind);

// ---- text-row packets ------------------------------------------------------

inline constexpr int32_t kRowTextBytes = 128;  // the 64-unit description slot

struct TextRowLayout {
  int32_t code;
  int32_t fixedBytes;  // 48, 8, 8, 24, 24, 24
};
// 4002, 4003, 4004, 4013, 4014, 4024 in that order.
inline constexpr TextRowLayout kTextRowPackets[6] = {{4002, 48}, {4003, 8}, {4004, 8},
                                                     {4013, 24}, {4014, 24}, {4024, 24}};
// nullptr for a code that is not a text-row packet.
const TextRowLayout* TextRowLayoutOf(int32_t code);

// ---- whole-store passes ------------------------------------------------------

// Turns every packed packet of the box into the working form. Returns false,
// with the box partly expanded, when a packet does not fit its record; a load
// works on a box of its own and drops it in that case.
bool ExpandPackets(Box& box);
// Turns every working packet of the box into the stored form.
void CompressPackets(Box& box);
void CompressElementPacketsOf(Box& box);
void CompressTextRowPacketsOf(Box& box);

// The same on the document's store.
bool ExpandAllPackets();
void CompressAllPackets();
void CompressElementPackets();
void CompressTextRowPackets();

// The refresh after a load (mode 1) or from the input dispatcher (mode 0):
// group flags from the element packets' state words, E and m of the present
// materials 5201-5206 through the homogenisation rule; mode 1 also sets the
// materials-confirmed flag.
void RefreshGroupFlags(int32_t mode);

// The materials-confirmed word: set when the materials wizard finishes and by
// the refresh after a load; cleared by the element and confined masks. Not saved.
int32_t& MaterialsConfirmed();

}  // namespace ek
