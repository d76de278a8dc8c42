/*
 * Exercises a store of data packets, each filed under a numeric code and described by an entry
 * with size, item count and state. Most calls name no box and work on the one DocumentBox(), so
 * the fixture sets it up before each of its tests and frees it afterwards. Tests put or create
 * packets, read them back through pointers into the store, and watch the order and growth of the
 * entries. Errors that would be fatal arrive here as exceptions.
 */
#include "store/box.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

// The guard and the backend are members, so they exist before SetUp fills the box and outlive the
// BoxFree in TearDown.
class BoxTest : public ::testing::Test {
 protected:
  void SetUp() override { BoxInit(DocumentBox()); }
  void TearDown() override { BoxFree(DocumentBox()); }
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
};

// Positions count from 1: after three packets the valid ones are 1, 2 and 3.
int32_t CodeAt(int32_t index) { return BoxDescriptorAt(DocumentBox(), index).code; }

TEST_F(BoxTest, PutOfAnExistingCodeMovesItToTheEnd) {
  const double a = 1.0, b = 2.0, c = 3.0, a2 = 4.0;
  BoxPacketPut(&a, 8, 1, 4010, 0);
  BoxPacketPut(&b, 8, 1, 4001, 0);
  BoxPacketPut(&c, 8, 1, 5200, 0);
  // The second put of 4010 replaces value and state and leaves three packets, with 4001 and 5200
  // moved up to positions 1 and 2.
  BoxPacketPut(&a2, 8, 1, 4010, 7);
  ASSERT_EQ(DocumentBox().count, 3);
  EXPECT_EQ(CodeAt(1), 4001);
  EXPECT_EQ(CodeAt(2), 5200);
  EXPECT_EQ(CodeAt(3), 4010);
  int32_t size = 0, items = 0, state = 0;
  const auto* p = static_cast<const double*>(BoxPacketGet(size, items, 4010, state));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, 4.0);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(items, 1);
  EXPECT_EQ(state, 7);
}

TEST_F(BoxTest, PutOfTheSameSizeFromThePacketItselfAndIntoAFullDescriptorBlock) {
  // Three descriptors fill the first block of 64 bytes; the fourth put, of
  // an existing code, still grows it, as a new packet would.
  Box& box = DocumentBox();
  const double rows[2] = {1.5, 2.5};
  BoxPacketPut(rows, 16, 2, 6003, 0);
  BoxPacketPut(rows, 8, 1, 6004, 0);
  BoxPacketPut(rows, 8, 1, 6005, 0);
  EXPECT_EQ(box.capacity, 64);
  int32_t size = 0, items = 0, state = 0;
  // This pointer leads into the very packet the next put replaces, so the put must take its bytes
  // before the old block is given up or reused.
  const void* own = BoxPacketGet(size, items, 6003, state);
  BoxPacketPut(own, 16, 2, 6003, 3);
  // An entry takes 20 bytes: the three in use plus eleven more make 60 + 220 = 280.
  EXPECT_EQ(box.capacity, 280);
  ASSERT_EQ(box.count, 3);
  EXPECT_EQ(CodeAt(3), 6003);
  const auto* p = static_cast<const double*>(BoxPacketGet(size, items, 6003, state));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 1.5);
  EXPECT_EQ(p[1], 2.5);
  EXPECT_EQ(size, 16);
  EXPECT_EQ(items, 2);
  EXPECT_EQ(state, 3);
}

TEST_F(BoxTest, DescriptorBlockGrowsByElevenEntries) {
  Box& box = DocumentBox();
  EXPECT_EQ(box.capacity, 64);
  const int32_t codes[] = {1001, 1002, 1003, 1004, 1005, 1006, 2001, 2011, 4001, 4002, 4003, 4004, 4010, 4013, 4014};
  for (int i = 0; i < 15; ++i) {
    const int32_t value = 100 + i;
    BoxPacketPut(&value, 4, 1, codes[i], 0);
    // Three entries of 20 bytes fit into 64. Packet 4 forces 280, which is full at packet 14 (14 *
    // 20), and packet 15 adds another 220 to reach 500.
    const int32_t expected = i < 3 ? 64 : i < 14 ? 280 : 500;
    EXPECT_EQ(box.capacity, expected) << "after packet " << i + 1;
  }
  // Reads all packets back, since growing the entry block must not lose or mix up those put
  // before.
  for (int i = 0; i < 15; ++i) {
    int32_t size = 0, items = 0, state = 0;
    const auto* p = static_cast<const int32_t*>(BoxPacketGet(size, items, codes[i], state));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 100 + i);
  }
}

TEST_F(BoxTest, AbsentAndInvalidCodes) {
  // The nines show that a lookup of a valid but absent code sets all three outputs to zero besides
  // returning null.
  int32_t size = 9, items = 9, state = 9;
  EXPECT_EQ(BoxPacketGet(size, items, 6003, state), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(items, 0);
  EXPECT_EQ(state, 0);
  // Codes outside the accepted set are a fatal error, not an absent packet. The exception is
  // caught by hand so its identifier can be compared.
  for (int32_t code : {4005, 0, 6008, 5208, 4011}) {
    try {
      BoxPacketGet(size, items, code, state);
      ADD_FAILURE() << code << " accepted";
    } catch (const test::FatalErrorException& e) {
      EXPECT_EQ(e.identifier, "BoxPacketControl") << code;
    }
  }
  BoxPacketDelete(4002);  // absent: nothing happens
  EXPECT_EQ(DocumentBox().count, 0);
}

TEST_F(BoxTest, NewPacketOfSizeZeroIsA64ByteZeroBlock) {
  auto* p = static_cast<unsigned char*>(BoxPacketNew(0, 0, 6001, 0));
  ASSERT_NE(p, nullptr);
  PacketDescriptor d;
  // Mode 1 reads the entry into d. The recorded size stays 0 although the block behind it holds 64
  // bytes.
  BoxPacketDescriptor(d, 6001, 1);
  EXPECT_EQ(d.size, 0);
  EXPECT_EQ(BlockSize(d.data), 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0) << i;
}

// Blocks come back from the pool as their last owner left them: a new
// packet is zeros all the same unless its writer asks for it unset, and the
// bytes of a put packet past its size, up to the block's 64, are zeros.
TEST_F(BoxTest, PacketBlocksHoldZerosWhereNothingWasWritten) {
  std::vector<unsigned char> junk(5000, 0xA7);
  struct Case {
    int32_t size;
    PacketFill fill;
  };
  for (const Case c : {Case{5000, PacketFill::kZeros}, Case{3000, PacketFill::kZeros}, Case{40, PacketFill::kZeros},
                       Case{3000, PacketFill::kUnset}, Case{40, PacketFill::kUnset}}) {
    SCOPED_TRACE(c.size);
    // One large and one small block are dirtied and released, so that requests of either size can
    // meet leftovers.
    BoxPacketPut(junk.data(), 5000, 1, 6301, 0);  // blocks of junk, released to the pool
    BoxPacketPut(junk.data(), 40, 1, 6000, 0);
    BoxPacketDelete(6301);
    BoxPacketDelete(6000);
    auto* p = static_cast<unsigned char*>(BoxPacketNew(c.size, 1, 6004, 0, c.fill));
    const PacketDescriptor& d = BoxDescriptorAt(DocumentBox(), BoxFindPacket(DocumentBox(), 6004));
    const int32_t block = BlockSize(d.data);
    EXPECT_EQ(block, c.size < 64 ? 64 : c.size);
    // With kUnset only the tail past the size must be zero: for 40 bytes that is 40 to 63, for
    // 3000 there is no tail.
    const int32_t zeroFrom = c.fill == PacketFill::kZeros ? 0 : c.size;
    for (int32_t i = zeroFrom; i < block; ++i) ASSERT_EQ(p[i], 0) << i;
    // Fills the block with junk again before its release, so the put below can meet a dirty block
    // too.
    std::memset(p, 0xA7, static_cast<size_t>(c.size));
    BoxPacketDelete(6004);

    BoxPacketPut(junk.data(), c.size, 1, 6005, 0);
    int32_t size = 0, items = 0, state = 0;
    const auto* q = static_cast<const unsigned char*>(BoxPacketGet(size, items, 6005, state));
    EXPECT_EQ(std::memcmp(q, junk.data(), static_cast<size_t>(c.size)), 0);
    for (int32_t i = c.size; i < 64; ++i) ASSERT_EQ(q[i], 0) << i;
    BoxPacketDelete(6005);
  }
}

TEST_F(BoxTest, DescriptorModeTwoChangesTheStateOrCreatesThePacket) {
  const int32_t v = 5;
  BoxPacketPut(&v, 4, 1, 1002, 1);
  PacketDescriptor d;
  BoxPacketDescriptor(d, 1002, 1);
  // The entry is read, changed and written back; the packet's data must survive the change of
  // state.
  d.state = 0;
  BoxPacketDescriptor(d, 1002, 2);
  int32_t size = 0, items = 0, state = 9;
  const auto* p = static_cast<const int32_t*>(BoxPacketGet(size, items, 1002, state));
  EXPECT_EQ(state, 0);
  EXPECT_EQ(*p, 5);

  // No packet 4101 exists yet, so mode 2 makes one of 24 zero bytes, three doubles, under the code
  // passed as argument.
  PacketDescriptor fresh{0, 24, 0, 1, 1};
  BoxPacketDescriptor(fresh, 4101, 2);
  const auto* q = static_cast<const double*>(BoxPacketGet(size, items, 4101, state));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(size, 24);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(q[0], 0.0);
  EXPECT_EQ(q[2], 0.0);
}

TEST_F(BoxTest, AccessChecksItsIndex) {
  PacketDescriptor d{0, 4, 4010, 1, 0};
  const int32_t v = 1;
  // Operation 4 adds an entry: the empty box refuses position 2 and takes position 1. Operation 5
  // removes one, and with a single entry held position 2 is refused again.
  EXPECT_THROW(BoxPacketAccess(DocumentBox(), 2, d, &v, 4), test::FatalErrorException);
  BoxPacketAccess(DocumentBox(), 1, d, &v, 4);
  EXPECT_EQ(DocumentBox().count, 1);
  EXPECT_THROW(BoxPacketAccess(DocumentBox(), 2, d, nullptr, 5), test::FatalErrorException);
  BoxPacketAccess(DocumentBox(), 1, d, nullptr, 5);
  EXPECT_EQ(DocumentBox().count, 0);
}

// The rows a reader of a packet of rows sees: the item count, but never a
// row the bytes do not hold in full, never fewer than none.
TEST(PacketRowCount, ItemsBoundedByTheWholeRowsHeld) {
  struct Case {
    int32_t size, items, rowBytes, rows;
  };
  // The result is the smaller of items and size / rowBytes, and at least 0. So 480 / 48 holds 10
  // rows even if 12 are claimed, and 479 bytes hold 9. A row width of zero or less gives 0 rows.
  for (const Case& c : {Case{480, 10, 48, 10}, Case{480, 12, 48, 10}, Case{479, 10, 48, 9}, Case{480, 3, 48, 3},
                        Case{480, 0, 48, 0}, Case{480, -2, 48, 0}, Case{47, 1, 48, 0}, Case{0, 5, 48, 0},
                        Case{480, 10, 0, 0}, Case{480, 10, -48, 0}}) {
    EXPECT_EQ(PacketRowCount(c.size, c.items, c.rowBytes), c.rows) << c.size << " " << c.items << " " << c.rowBytes;
  }
}

TEST_F(BoxTest, PacketRowsOfAPacketAndOfNone) {
  int32_t rows = 7;
  EXPECT_EQ(BoxPacketRows<const double>(4013, rows), nullptr);
  EXPECT_EQ(rows, 0);
  const double values[5] = {1, 2, 3, 4, 5};
  // 36 / 8 leaves 4 whole doubles of the 5 claimed; read as rows of 16 bytes, the same packet
  // holds 2.
  BoxPacketPut(values, 36, 5, 4013, 0);  // four whole rows and half of one
  const double* p = BoxPacketRows<const double>(4013, rows);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(p[3], 4.0);
  EXPECT_EQ(BoxPacketRows(4013, 16, rows), p);
  EXPECT_EQ(rows, 2) << "rows of 16 bytes";
  // With no items the pointer is still not null, so a reader must go by the row count.
  BoxPacketPut(values, 40, 0, 4013, 0);
  EXPECT_NE(BoxPacketRows<double>(4013, rows), nullptr) << "the data as the store holds them";
  EXPECT_EQ(rows, 0);
}

TEST_F(BoxTest, GroupCodes) {
  int32_t code = 0;
  GetCodeGSez(3, code);
  EXPECT_EQ(code, 1003);
  GetCodeGMat(6, code);
  EXPECT_EQ(code, 5206);
  EXPECT_THROW(GetCodeGSez(0, code), test::FatalErrorException);
  EXPECT_THROW(GetCodeGMat(7, code), test::FatalErrorException);
  // The flags are indexed from 0 and the groups from 1: index 1 belongs to group 2, index 2 to
  // group 3.
  GroupPresentFlags()[1] = 1;
  GroupPresentFlags()[2] = 2;
  EXPECT_TRUE(IsGroupPresent(2));
  EXPECT_FALSE(IsGroupPresent(3)) << "only 1 means present";
  // Groups outside 1 to 6 are simply not present here, while the two code lookups above treat them
  // as fatal.
  EXPECT_FALSE(IsGroupPresent(0));
  EXPECT_FALSE(IsGroupPresent(7));
  GroupPresentFlags()[1] = GroupPresentFlags()[2] = 0;
}

}  // namespace
}  // namespace ek
