// What reading a data table costs: a file of many empty entries for a large
// entry type fails on its first entry without sizing the table first.
//
// This test program counts its heap: operator new and delete are replaced
// here, and the data tables' arenas report what they reserved.
#include "XdsTestSupport.h"

#include "CxdsArena.h"
#include "LocalDataLoader.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_bCounting{false};
std::atomic<int64_t> g_nLive{0};
std::atomic<int64_t> g_nPeak{0};

void Counted(void* p)
{
    if (!p || !g_bCounting.load())
        return;
    const int64_t live = g_nLive.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
    int64_t peak = g_nPeak.load();
    while (live > peak && !g_nPeak.compare_exchange_weak(peak, live)) {
    }
}

// The heap's peak (operator new) while the callback runs, in bytes.
template <class Fn>
int64_t PeakHeap(Fn&& fn)
{
    g_nLive = 0;
    g_nPeak = 0;
    g_bCounting = true;
    fn();
    g_bCounting = false;
    return g_nPeak.load();
}

} // namespace

void* operator new(size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    Counted(p);
    return p;
}
void* operator new[](size_t n)
{
    return operator new(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    void* p = std::malloc(n ? n : 1);
    Counted(p);
    return p;
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept
{
    return operator new(n, tag);
}
void operator delete(void* p) noexcept
{
    if (p && g_bCounting.load())
        g_nLive.fetch_sub(int64_t(malloc_usable_size(p)));
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    operator delete(p);
}
void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}
void operator delete[](void* p, size_t) noexcept
{
    operator delete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    operator delete(p);
}

namespace {

using namespace kyvtest;

class XdsMemoryTest : public XdsFixture {};

TEST_F(XdsMemoryTest, EmptyEntriesFailBeforeTheTableIsSized)
{
    // Entries of 10,000 bytes (one text field); 200,000 empty elements would
    // size the table at 2 GB.
    const Bytes definition = XdsDsdWriter()
                                 .Name("Test")
                                 .Record("LocalData", 256, 2)
                                 .StructType("Big", 257, {{"szText", 32, 10000}})
                                 .ArrayType("_xdsType1", 258, 257, 2)
                                 .Element("g_Big", 259, 258)
                                 .Definition();
    std::string xml = "<?xml version=\"1.0\"?>\n<LocalDatas><LocalData><g_Big>";
    for (int i = 0; i < 200000; ++i)
        xml += "<e/>";
    xml += "</g_Big></LocalData></LocalDatas>";
    ASSERT_GE(xml.size(), 800000u);

    const uint32_t permanentBefore = GetLocalDataArena(false)->BytesReserved();
    const uint32_t temporaryBefore = GetLocalDataArena(true)->BytesReserved();
    XdsRun run;
    const int64_t heap = PeakHeap([&] { run = ReadAll(xml, definition); });
    const int64_t arenas = int64_t(GetLocalDataArena(false)->BytesReserved() - permanentBefore) +
                           int64_t(GetLocalDataArena(true)->BytesReserved() - temporaryBefore);
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Missing structure field"});
    // The element tree of the file and the file itself: a small multiple of
    // its 800 KB.
    EXPECT_LT(heap + arenas, 10 << 20) << "heap " << heap << ", arenas " << arenas;
}

// The same entries with their field convert whole.
TEST_F(XdsMemoryTest, EntriesThatConvertFillTheTable)
{
    const Bytes definition = XdsDsdWriter()
                                 .Name("Test")
                                 .Record("LocalData", 256, 2)
                                 .StructType("Big", 257, {{"szText", 32, 10000}})
                                 .ArrayType("_xdsType1", 258, 257, 2)
                                 .Element("g_Big", 259, 258)
                                 .Definition();
    const std::string xml = "<?xml version=\"1.0\"?>\n<LocalDatas><LocalData><g_Big><e><szText>a</szText></e>"
                            "<e><szText>b&amp;c</szText></e></g_Big></LocalData></LocalDatas>";
    XdsRun run = ReadAll(xml, definition);
    ASSERT_TRUE(run.opened);
    EXPECT_TRUE(Errors().empty());
    Bytes table(20000, 0);
    table[0] = 'a';
    table[10000] = 'b';
    table[10001] = '&';
    table[10002] = 'c';
    EXPECT_EQ(run.events, (std::vector<XdsEvent>{Start(256), Data(259, table), EndCode()}));
}

} // namespace
