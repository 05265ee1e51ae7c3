// kite::Data: deep copies, moves that hand bytes over, adoption of malloc'd
// bytes. Frees are checked by the address sanitizer (no leak, no double free).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/Data.h"

using kite::Data;

namespace {

// Returns a block from malloc rather than new, so it matches the malloc'd bytes that fastSet
// adopts; no terminating zero is added, and ownership passes to the caller.
unsigned char* mallocBytes(const std::string& text) {
    auto* p = static_cast<unsigned char*>(std::malloc(text.size()));
    std::memcpy(p, text.data(), text.size());
    return p;
}

// A null Data gives an empty string without touching its pointer; otherwise exactly getSize bytes
// are taken, so embedded zeros are kept.
std::string contents(const Data& d) {
    return d.isNull() ? std::string() : std::string(reinterpret_cast<const char*>(d.getBytes()),
                                                    static_cast<size_t>(d.getSize()));
}

// Goes through copy, so each test starts from bytes the buffer owns rather than from the caller's
// string.
Data holding(const std::string& text) {
    Data d;
    d.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int64_t>(text.size()));
    return d;
}

} // namespace

TEST(Data, NewBufferAndNullConstantAreEmpty) {
    Data d;
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(d.getBytes(), nullptr);
    EXPECT_EQ(d.getSize(), 0);
    EXPECT_TRUE(Data::Null.isNull());
}

TEST(Data, CopyDuplicatesTheBytes) {
    Data a = holding("hello");
    Data b(a);
    EXPECT_EQ(contents(b), "hello");
    // Different addresses show the copy constructor allocated its own block, and the write through
    // b below shows a is unaffected.
    EXPECT_NE(a.getBytes(), b.getBytes());
    b.getBytes()[0] = 'j';
    EXPECT_EQ(contents(a), "hello");

    Data c = holding("other bytes");
    c = a;
    EXPECT_EQ(contents(c), "hello");
    EXPECT_NE(c.getBytes(), a.getBytes());
    const Data& self = c; // through a reference, so compilers do not flag it
    // Self-assignment must keep the bytes, so they cannot be released before they are copied.
    c = self;
    EXPECT_EQ(contents(c), "hello");
}

TEST(Data, CopyWithoutPositiveSizeLeavesTheBufferEmpty) {
    const unsigned char bytes[] = {1, 2, 3};
    // Zero and negative sizes both mean nothing to copy, and the bytes held before are released
    // rather than kept.
    for (int64_t size : {int64_t{0}, int64_t{-4}}) {
        Data d = holding("previous");
        d.copy(bytes, size);
        EXPECT_TRUE(d.isNull());
        EXPECT_EQ(d.getBytes(), nullptr);
    }
    Data d = holding("previous");
    // A null source with a positive size empties the buffer the same way.
    d.copy(nullptr, 3);
    EXPECT_TRUE(d.isNull());
}

TEST(Data, CopyFromItsOwnBytesKeepsThem) {
    Data d = holding("abcdef");
    // The source lies inside the block d already owns (offset 2, length 3 gives "cde"), so the
    // bytes must be read before the old block goes away.
    d.copy(d.getBytes() + 2, 3);
    EXPECT_EQ(contents(d), "cde");
}

TEST(Data, MoveHandsTheBytesOverAndEmptiesTheSource) {
    Data a = holding("payload");
    unsigned char* bytes = a.getBytes();

    Data b(std::move(a));
    EXPECT_EQ(b.getBytes(), bytes);
    EXPECT_EQ(b.getSize(), 7);
    // The source keeps no pointer after the move, so its destructor has nothing to free.
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(a.getBytes(), nullptr);

    Data c = holding("bytes to be freed");
    // Move assignment has to free c's previous block while taking over b's.
    c = std::move(b);
    EXPECT_EQ(c.getBytes(), bytes);
    EXPECT_EQ(contents(c), "payload");
    EXPECT_TRUE(b.isNull());
}

TEST(Data, FastSetAdoptsBytesAndFreesWhatWasHeld) {
    Data d = holding("old");
    unsigned char* fresh = mallocBytes("new!");
    d.fastSet(fresh, 4);
    EXPECT_EQ(d.getBytes(), fresh);
    EXPECT_EQ(contents(d), "new!");

    // Setting the same pointer again must not free it.
    d.fastSet(fresh, 3);
    // The new size alone limits the view: three of the four adopted bytes give "new".
    EXPECT_EQ(contents(d), "new");
}

TEST(Data, PointerWithZeroSizeCountsAsNullButIsStillFreed) {
    Data d;
    // The block is owned even though a size of zero makes isNull report true, so it still has to
    // be freed.
    d.fastSet(mallocBytes("x"), 0);
    EXPECT_NE(d.getBytes(), nullptr);
    EXPECT_TRUE(d.isNull());
}

TEST(Data, ClearFreesAndEmpties) {
    Data d = holding("abc");
    d.clear();
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(d.getBytes(), nullptr);
    EXPECT_EQ(d.getSize(), 0);
}
