// The packet store: the document in memory, as packets keyed by integer codes.
#pragma once

#include <cstdint>

#include "store/memory_blocks.h"

namespace ek {

// One entry of the store: five 32-bit words. `data` is the memory block of
// the packet, owned by the store.
struct PacketDescriptor {
  MemBlock data = 0;
  int32_t size = 0;   // bytes in use (the block is at least 64 bytes)
  int32_t code = 0;   // the packet code
  int32_t items = 0;  // number of rows, 1 for single records
  int32_t state = 0;  // the writer's word; for 1001-1006 the group-present flag
};
static_assert(sizeof(PacketDescriptor) == 20);

struct Box {
  MemBlock descriptors = 0;  // the descriptors one after another
  int32_t capacity = 0;      // bytes of that block
  int32_t count = 0;         // number of packets
};

// Packet codes.
enum PacketCode : int32_t {
  kPkElementFirst = 1001,  // 1001-1006: the element of section group 1-6
  kPkElementLast = 1006,
  kPkShearData = 2001,
  kPkConfinedConcrete = 2011,
  kPkFirstPhaseActions = 4001,
  kPkLoadConditions = 4002,
  kPkAxialLevelsMta = 4003,
  kPkAxialLevelsSlu = 4004,
  kPkReferenceAxialForce = 4010,
  kPkDomainActionsMta = 4013,
  kPkDomainActionsSlu = 4014,
  kPkShearActions = 4024,
  kPkImposedStrainFirst = 4101,  // 4101-4106: imposed strain plane of group 1-6
  kPkImposedStrainLast = 4106,
  kPkHomogenisation = 5200,
  kPkMaterialFirst = 5201,  // 5201-5206: material of group 1-6
  kPkMaterialLast = 5206,
  kPkConfinedMaterial = 5207,
  kPkStaticProperties = 6000,
  kPkMtaResults1 = 6001,
  kPkMtaResults2 = 6002,
  kPkDomain2D = 6003,
  kPkDomainCurves = 6004,
  kPkDomainLevels = 6005,
  kPkDomainPoles = 6006,
  kPkDomainEccentric = 6007,
  kPkSurface = 6201,
  kPkSurfaceExtent = 6202,
  kPkShearResults = 6301,
};

// 1 for a saved code, 0 for a transient code, -1 for an integer that is not a packet code.
int32_t PacketCodeKind(int32_t code);

// ---- on a given Box --------------------------------------------------------

void BoxInit(Box& box);
void BoxFree(Box& box);

// 1-based index of the first packet with the code, 0 when none.
int32_t BoxFindPacket(const Box& box, int32_t code);
// The modes of BoxPacketAccess: kPacketAppend appends a packet (index must be
// count + 1; the descriptor's size bytes are copied from data into a new
// block), kPacketRemove removes the packet at index (1..count).
enum : int32_t { kPacketAppend = 4, kPacketRemove = 5 };
void BoxPacketAccess(Box& box, int32_t index, PacketDescriptor& descriptor, const void* data, int32_t mode);
// The data of the first packet with the code and its size, items and state;
// nullptr and zeros when there is none.
void* BoxGet(const Box& box, int32_t& size, int32_t& items, int32_t code, int32_t& state);
// Stores a copy of the data as the packet of the code (now the last packet).
void BoxPut(Box& box, const void* data, int32_t size, int32_t items, int32_t code, int32_t state);
// What the block of a new packet holds before its writer fills it in place.
// Zeros unless the writer asks otherwise: the packets whose writers fill
// them in part rely on them (packet 6004, whose curves after a cancelled or
// failed level stay zero; the result sets of packets 6001 and 6002, of which
// only the groups present are written; the records of 6000 and 6301 and the
// shear data, written field by field). kUnset leaves the block as it comes,
// for a writer that writes every byte of the size at once (the rows of
// packet 6003, the levels of 6005); the bytes past the size, up to the
// block's 64, are zeros all the same.
enum class PacketFill : int32_t { kZeros, kUnset };

// A new packet of the size, now the packet of the code; returns its data.
void* BoxNew(Box& box, int32_t size, int32_t items, int32_t code, int32_t state,
             PacketFill fill = PacketFill::kZeros);
// The modes of BoxCopyDescriptor and BoxPacketDescriptor.
enum : int32_t {
  kDescriptorRead = 1,   // copies the descriptor out (zeros when absent)
  kDescriptorWrite = 2,  // writes the caller's words over it (appending a zero-filled packet when absent)
};
void BoxCopyDescriptor(Box& box, PacketDescriptor& descriptor, int32_t code, int32_t mode);
// The descriptor at a 1-based index (for walking the store in order).
const PacketDescriptor& BoxDescriptorAt(const Box& box, int32_t index);

// ---- on the document's Box -------------------------------------------------

Box& DocumentBox();

// saved: 1 saved code, 0 transient; any other code is fatal "BoxPacketControl".
void BoxPacketControl(int32_t code, int32_t& saved);
void BoxPacketDescriptor(PacketDescriptor& descriptor, int32_t code, int32_t mode);
// Valid until the next put, new or delete of the code, or the next new document or load.
void* BoxPacketGet(int32_t& size, int32_t& items, int32_t code, int32_t& state);
void* BoxPacketNew(int32_t size, int32_t items, int32_t code, int32_t state, PacketFill fill = PacketFill::kZeros);
void BoxPacketPut(const void* data, int32_t size, int32_t items, int32_t code, int32_t state);
// The block (of at least size bytes, all of them written) becomes the data
// of the packet of the code, in place of a packet there: nothing is copied,
// and block is set to 0. For a large packet filled where its bytes were
// made (on the engine's workers), so that its pages are not touched again.
void BoxPacketAdopt(MemBlock& block, int32_t size, int32_t items, int32_t code, int32_t state);
// Removes the packet when there is one; the code is not checked.
void BoxPacketDelete(int32_t code);

// ---- the rows of a packet ----------------------------------------------------

// The rows of rowBytes that a packet of size bytes and items rows holds in
// full: its item count, never more rows than its bytes hold, never below 0
// (0 for a rowBytes below 1).
int32_t PacketRowCount(int32_t size, int32_t items, int32_t rowBytes);
// The data of the document's packet of the code, as BoxPacketGet gives it
// (nullptr when there is none), and in rows its rows as PacketRowCount
// counts them (0 when there is none). Valid as long as BoxPacketGet's.
void* BoxPacketRows(int32_t code, int32_t rowBytes, int32_t& rows);
// The same, typed: rows of Row (const Row to read them only).
template <typename Row>
Row* BoxPacketRows(int32_t code, int32_t& rows) {
  return static_cast<Row*>(BoxPacketRows(code, static_cast<int32_t>(sizeof(Row)), rows));
}

// ---- section groups ----------------------------------------------------------

// 1 structural steel, 2 concrete, 3 second casting, 4 bars of the concrete
// section, 5 bars of the second casting, 6 tendons.
enum SectionGroup : int32_t {
  kGroupSteel = 1,
  kGroupConcrete = 2,
  kGroupSecondCasting = 3,
  kGroupBars = 4,
  kGroupSecondBars = 5,
  kGroupTendons = 6,
};

// The six group-present flags: 1 present, anything else absent.
int32_t (&GroupPresentFlags())[6];

bool IsGroupPresent(int32_t group);
// Element packet 1000 + group; fatal "GetCodeGSez" outside 1-6.
void GetCodeGSez(int32_t group, int32_t& code);
// Material packet 5200 + group; fatal "GetCodeGMat" outside 1-6.
void GetCodeGMat(int32_t group, int32_t& code);

}  // namespace ek
