#include "PacketBuffer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <limits>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KYV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KYV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KYV_POISON(p, n) ((void)(p), (void)(n))
#define KYV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// An allocation: the room (u32: the data bytes it has), the cursor words, the
// data. The room word puts the data on a 16-byte boundary.
constexpr size_t kRoomWordSize = 4;
static_assert(kRoomWordSize + sizeof(PacketBlock) == 16, "data starts 16 bytes into the allocation");

// Largest data capacity a block can have: its cursor words are 32-bit.
constexpr int64_t kMaxCapacity =
    std::numeric_limits<int32_t>::max() - int64_t(sizeof(PacketBlock)) - int64_t(kRoomWordSize);

// Blocks are pooled in steps of 64 bytes to 64 KB of room; larger ones (a
// compressed frame may announce up to 1 MB) come and go from the heap.
constexpr int kSmallestStepShift = 6;
constexpr int kStepCount = 11;
constexpr int64_t kLargestStep = int64_t(1) << (kSmallestStepShift + kStepCount - 1);
// What the pool keeps of each step; beyond it freed blocks go back to the heap.
constexpr int64_t kKeptBytesPerStep = 256 * 1024;
constexpr uint32_t kKeptHolders = 4096;

// The smallest step whose room holds the capacity (up to kLargestStep).
int StepOf(int64_t capacity)
{
    if (capacity <= (int64_t(1) << kSmallestStepShift))
        return 0;
    return std::bit_width(uint64_t(capacity - 1)) - kSmallestStepShift;
}

uint32_t KeptPerStep(int step)
{
    const int64_t room = int64_t(1) << (kSmallestStepShift + step);
    return uint32_t(std::max<int64_t>(4, kKeptBytesPerStep / room));
}

uint32_t& RoomWord(PacketBlock* block)
{
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(block) - kRoomWordSize);
}

struct FreeLink {
    FreeLink* next;
};

// A pooled block keeps its link where its read offset and length were.
FreeLink* LinkOf(PacketBlock* block)
{
    return reinterpret_cast<FreeLink*>(&block->nReadOffset);
}
PacketBlock* BlockOf(FreeLink* link)
{
    return reinterpret_cast<PacketBlock*>(reinterpret_cast<char*>(link) - offsetof(PacketBlock, nReadOffset));
}
static_assert(offsetof(PacketBlock, nReadOffset) + kRoomWordSize == 8, "the link sits on an 8-byte boundary");

// The two threads that trade buffers rarely meet here, and when they do the
// holder of the lock is out again after a few instructions.
class CSpinLock {
public:
    void Lock()
    {
        while (m_bLocked.exchange(true, std::memory_order_acquire))
            while (m_bLocked.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void Unlock() { m_bLocked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_bLocked{false};
};

// What one thread keeps for itself: the blocks and holders it freed last,
// taken again without the lock. A frame is made on the network thread and
// freed on the main one, so the caches trade with the shared lists in
// batches: one visit to the lock per batch instead of one per message.
constexpr int kCacheSlots = 16;
constexpr uint32_t kCacheDepth = 16;

// A frame is freed and the next one made at once, with blocks of the same
// step: the holder freed last keeps its block (the pair is the spare), so
// that the next frame of that step takes both in one step. Any other request
// first splits the spare into the lists, where it would have gone anyway, so
// that blocks and holders still come back in the order they were freed.
struct ThreadCache {
    bool claimed = false;
    int spareStep = -1;
    void* spareHolder = nullptr; // with spareBlock, or both null
    PacketBlock* spareBlock = nullptr;
    uint32_t blockCount[kStepCount] = {};
    PacketBlock* blocks[kStepCount][kCacheDepth] = {};
    uint32_t holderCount = 0;
    void* holders[kCacheDepth] = {};
};

struct PoolState {
    CSpinLock lock;
    FreeLink* blocks[kStepCount] = {};
    uint32_t blockCount[kStepCount] = {};
    FreeLink* holders = nullptr;
    uint32_t holderCount = 0;
    // Set when the module goes away: from then on everything goes to the heap.
    std::atomic<bool> closed{false};
    // Claimed by threads on first use; the caches live here rather than in
    // the threads, so what they hold is always reachable and emptied when
    // the module goes away.
    ThreadCache caches[kCacheSlots];
};

constinit PoolState g_pool;

// The caller's slot + 1; 0 before its first use, -1 when none was free.
thread_local int t_cacheSlot = 0;

void FreeBlockMemory(PacketBlock* block)
{
    std::free(reinterpret_cast<char*>(block) - kRoomWordSize);
}

// Blocks a thread keeps of a step: a few of the large ones, more of the small.
constexpr auto kCacheDepthOf = [] {
    struct Table {
        uint32_t depth[kStepCount];
    } table{};
    for (int step = 0; step < kStepCount; ++step) {
        const int64_t room = int64_t(1) << (kSmallestStepShift + step);
        table.depth[step] = uint32_t(std::clamp<int64_t>(kKeptBytesPerStep / 8 / room, 1, kCacheDepth));
    }
    return table;
}();
uint32_t CacheDepthOf(int step)
{
    return kCacheDepthOf.depth[step];
}

// Empties the pool when the module is unloaded (or the program ends).
struct PoolCloser {
    ~PoolCloser()
    {
        g_pool.lock.Lock();
        g_pool.closed = true;
        for (ThreadCache& cache : g_pool.caches) {
            if (cache.spareHolder) {
                FreeBlockMemory(cache.spareBlock);
                std::free(cache.spareHolder);
                cache.spareHolder = nullptr;
                cache.spareBlock = nullptr;
            }
            for (int step = 0; step < kStepCount; ++step) {
                while (cache.blockCount[step] > 0)
                    FreeBlockMemory(cache.blocks[step][--cache.blockCount[step]]);
            }
            while (cache.holderCount > 0)
                std::free(cache.holders[--cache.holderCount]);
        }
        for (int step = 0; step < kStepCount; ++step) {
            while (FreeLink* link = g_pool.blocks[step]) {
                g_pool.blocks[step] = link->next;
                FreeBlockMemory(BlockOf(link));
            }
            g_pool.blockCount[step] = 0;
        }
        while (FreeLink* link = g_pool.holders) {
            g_pool.holders = link->next;
            std::free(link);
        }
        g_pool.holderCount = 0;
        g_pool.lock.Unlock();
    }
} g_poolCloser;

PacketBlock* NewBlock(int64_t room)
{
    auto* bytes = static_cast<char*>(std::malloc(kRoomWordSize + sizeof(PacketBlock) + size_t(room)));
    if (!bytes)
        return nullptr;
    auto* block = reinterpret_cast<PacketBlock*>(bytes + kRoomWordSize);
    RoomWord(block) = uint32_t(room);
    return block;
}

// The pool's lists; each is called with the lock held.
PacketBlock* PopBlock(int step)
{
    FreeLink* link = g_pool.blocks[step];
    if (!link)
        return nullptr;
    g_pool.blocks[step] = link->next;
    --g_pool.blockCount[step];
    return BlockOf(link);
}

bool PushBlock(int step, PacketBlock* block)
{
    if (g_pool.closed || g_pool.blockCount[step] >= KeptPerStep(step))
        return false;
    FreeLink* link = LinkOf(block);
    link->next = g_pool.blocks[step];
    g_pool.blocks[step] = link;
    ++g_pool.blockCount[step];
    return true;
}

void* PopHolder()
{
    FreeLink* link = g_pool.holders;
    if (!link)
        return nullptr;
    g_pool.holders = link->next;
    --g_pool.holderCount;
    return link;
}

bool PushHolder(void* holder)
{
    if (g_pool.closed || g_pool.holderCount >= kKeptHolders)
        return false;
    auto* link = static_cast<FreeLink*>(holder);
    link->next = g_pool.holders;
    g_pool.holders = link;
    ++g_pool.holderCount;
    return true;
}

// The step of a block whose room is one, else -1.
int StepOfRoom(PacketBlock* block)
{
    const int64_t room = RoomWord(block);
    if (room > kLargestStep)
        return -1;
    const int step = StepOf(room);
    return room == (int64_t(1) << (kSmallestStepShift + step)) ? step : -1;
}

// Poisoned before it is shared: once in the pool another thread may take it.
void PoisonPooled(PacketBlock* block)
{
    KYV_POISON(block->Data(), size_t(RoomWord(block)));
}
void PoisonPooled(void* holder)
{
    KYV_POISON(static_cast<char*>(holder) + sizeof(FreeLink), sizeof(CPacketBuffer) - sizeof(FreeLink));
}

PacketBlock* NewBlockFor(int64_t capacity)
{
    return NewBlock(capacity > kLargestStep ? capacity : int64_t(1) << (kSmallestStepShift + StepOf(capacity)));
}

// Claims a cache for the calling thread on its first use; null when every
// slot is taken or the module is going away.
[[gnu::noinline]] ThreadCache* ClaimCache()
{
    if (g_pool.closed.load(std::memory_order_relaxed) || t_cacheSlot < 0)
        return nullptr;
    if (t_cacheSlot > 0)
        return &g_pool.caches[t_cacheSlot - 1];
    ThreadCache* cache = nullptr;
    g_pool.lock.Lock();
    for (int i = 0; i < kCacheSlots && !cache; ++i) {
        if (!g_pool.caches[i].claimed) {
            g_pool.caches[i].claimed = true;
            cache = &g_pool.caches[i];
        }
    }
    g_pool.lock.Unlock();
    t_cacheSlot = cache ? int(cache - g_pool.caches) + 1 : -1;
    return cache;
}

// The calling thread's cache, or null.
inline ThreadCache* MyCache()
{
    const int slot = t_cacheSlot;
    if (slot > 0 && !g_pool.closed.load(std::memory_order_relaxed)) [[likely]]
        return &g_pool.caches[slot - 1];
    return ClaimCache();
}

// An empty cache takes a batch of the step's blocks from the shared list.
[[gnu::noinline]] void RefillBlocks(ThreadCache& cache, int step)
{
    uint32_t& count = cache.blockCount[step];
    const uint32_t batch = (CacheDepthOf(step) + 1) / 2;
    g_pool.lock.Lock();
    while (count < batch) {
        PacketBlock* block = PopBlock(step);
        if (!block)
            break;
        cache.blocks[step][count++] = block;
    }
    g_pool.lock.Unlock();
}

// A full cache hands half of the step's blocks to the shared list, which
// frees what it has no room for.
[[gnu::noinline]] void SpillBlocks(ThreadCache& cache, int step)
{
    uint32_t& count = cache.blockCount[step];
    PacketBlock* refused[kCacheDepth];
    uint32_t refusedCount = 0;
    g_pool.lock.Lock();
    while (count > CacheDepthOf(step) / 2) {
        PacketBlock* moved = cache.blocks[step][--count];
        if (!PushBlock(step, moved))
            refused[refusedCount++] = moved;
    }
    g_pool.lock.Unlock();
    for (uint32_t i = 0; i < refusedCount; ++i)
        FreeBlockMemory(refused[i]);
}

// A block of the step from the cache, or null. Taken blocks are still poisoned.
inline PacketBlock* TakeCachedBlock(ThreadCache& cache, int step)
{
    uint32_t& count = cache.blockCount[step];
    if (count == 0) [[unlikely]]
        RefillBlocks(cache, step);
    return count > 0 ? cache.blocks[step][--count] : nullptr;
}

// Keeps a poisoned block of the step.
inline void KeepCachedBlock(ThreadCache& cache, int step, PacketBlock* block)
{
    if (cache.blockCount[step] >= CacheDepthOf(step)) [[unlikely]]
        SpillBlocks(cache, step);
    cache.blocks[step][cache.blockCount[step]++] = block;
}

// The same for holders.
[[gnu::noinline]] void RefillHolders(ThreadCache& cache)
{
    g_pool.lock.Lock();
    while (cache.holderCount < kCacheDepth / 2) {
        void* holder = PopHolder();
        if (!holder)
            break;
        cache.holders[cache.holderCount++] = holder;
    }
    g_pool.lock.Unlock();
}

[[gnu::noinline]] void SpillHolders(ThreadCache& cache)
{
    void* refused[kCacheDepth];
    uint32_t refusedCount = 0;
    g_pool.lock.Lock();
    while (cache.holderCount > kCacheDepth / 2) {
        void* moved = cache.holders[--cache.holderCount];
        if (!PushHolder(moved))
            refused[refusedCount++] = moved;
    }
    g_pool.lock.Unlock();
    for (uint32_t i = 0; i < refusedCount; ++i)
        std::free(refused[i]);
}

inline void* TakeCachedHolder(ThreadCache& cache)
{
    if (cache.holderCount == 0) [[unlikely]]
        RefillHolders(cache);
    return cache.holderCount > 0 ? cache.holders[--cache.holderCount] : nullptr;
}

inline void KeepCachedHolder(ThreadCache& cache, void* holder)
{
    if (cache.holderCount >= kCacheDepth) [[unlikely]]
        SpillHolders(cache);
    cache.holders[cache.holderCount++] = holder;
}

// The spare's holder and block go to the lists, newest on top.
[[gnu::noinline]] void SplitSpare(ThreadCache& cache)
{
    void* holder = cache.spareHolder;
    PacketBlock* block = cache.spareBlock;
    cache.spareHolder = nullptr;
    cache.spareBlock = nullptr;
    KeepCachedBlock(cache, cache.spareStep, block);
    KeepCachedHolder(cache, holder);
}

// The calling thread's cache with no spare in it, or null.
inline ThreadCache* MyCacheWithoutSpare()
{
    ThreadCache* cache = MyCache();
    if (cache && cache->spareHolder) [[unlikely]]
        SplitSpare(*cache);
    return cache;
}

PacketBlock* TakeBlock(int64_t capacity)
{
    PacketBlock* block = nullptr;
    if (capacity <= kLargestStep) {
        const int step = StepOf(capacity);
        if (ThreadCache* cache = MyCacheWithoutSpare()) {
            block = TakeCachedBlock(*cache, step);
        } else {
            g_pool.lock.Lock();
            block = PopBlock(step);
            g_pool.lock.Unlock();
        }
    }
    return block ? block : NewBlockFor(capacity);
}

void GiveBlock(PacketBlock* block)
{
    const int step = StepOfRoom(block);
    if (step >= 0) {
        PoisonPooled(block);
        if (ThreadCache* cache = MyCacheWithoutSpare()) {
            KeepCachedBlock(*cache, step, block);
            return;
        }
        g_pool.lock.Lock();
        const bool kept = PushBlock(step, block);
        g_pool.lock.Unlock();
        if (kept)
            return;
    }
    FreeBlockMemory(block);
}

// A block's cursors and the parts of its room that are not its.
void PrepareBlock(PacketBlock* block, int32_t capacity)
{
    KYV_UNPOISON(block->Data(), size_t(capacity));
    KYV_POISON(block->Data() + capacity, size_t(RoomWord(block) - uint32_t(capacity)));
    block->nCapacity = capacity;
    block->nReadOffset = 0;
    block->nLength = 0;
}

} // namespace

void CPacketBuffer::ReleaseThreadCache()
{
    const int slot = t_cacheSlot;
    t_cacheSlot = 0;
    if (slot <= 0 || g_pool.closed.load(std::memory_order_relaxed))
        return;
    ThreadCache& cache = g_pool.caches[slot - 1];
    if (cache.spareHolder)
        SplitSpare(cache);
    // What the shared lists have no room for goes back to the heap after the
    // lock is let go.
    FreeLink* refusedBlocks = nullptr;
    FreeLink* refusedHolders = nullptr;
    g_pool.lock.Lock();
    for (int step = 0; step < kStepCount; ++step) {
        while (cache.blockCount[step] > 0) {
            PacketBlock* block = cache.blocks[step][--cache.blockCount[step]];
            if (!PushBlock(step, block)) {
                LinkOf(block)->next = refusedBlocks;
                refusedBlocks = LinkOf(block);
            }
        }
    }
    while (cache.holderCount > 0) {
        void* holder = cache.holders[--cache.holderCount];
        if (!PushHolder(holder)) {
            static_cast<FreeLink*>(holder)->next = refusedHolders;
            refusedHolders = static_cast<FreeLink*>(holder);
        }
    }
    cache.claimed = false;
    g_pool.lock.Unlock();
    while (FreeLink* link = refusedBlocks) {
        refusedBlocks = link->next;
        FreeBlockMemory(BlockOf(link));
    }
    while (FreeLink* link = refusedHolders) {
        refusedHolders = link->next;
        std::free(link);
    }
}

void* CPacketBuffer::operator new(size_t size)
{
    static_assert(sizeof(CPacketBuffer) >= sizeof(FreeLink));
    if (size == sizeof(CPacketBuffer)) {
        void* holder = nullptr;
        if (ThreadCache* cache = MyCacheWithoutSpare()) {
            holder = TakeCachedHolder(*cache);
        } else {
            g_pool.lock.Lock();
            holder = PopHolder();
            g_pool.lock.Unlock();
        }
        if (holder) {
            KYV_UNPOISON(holder, sizeof(CPacketBuffer));
            return holder;
        }
    }
    if (void* holder = std::malloc(size))
        return holder;
    throw std::bad_alloc();
}

void CPacketBuffer::operator delete(void* holder, size_t size) noexcept
{
    if (!holder)
        return;
    if (size == sizeof(CPacketBuffer)) {
        PoisonPooled(holder);
        if (ThreadCache* cache = MyCacheWithoutSpare()) {
            KeepCachedHolder(*cache, holder);
            return;
        }
        g_pool.lock.Lock();
        const bool kept = PushHolder(holder);
        g_pool.lock.Unlock();
        if (kept)
            return;
    }
    std::free(holder);
}

CPacketBuffer* CPacketBuffer::Create(int32_t capacity, int32_t slot)
{
    if (capacity < 0 || capacity > kMaxCapacity)
        return nullptr;
    // Holder and block in one visit to the pool: every received frame needs both.
    void* holder = nullptr;
    PacketBlock* block = nullptr;
    const int step = capacity <= kLargestStep ? StepOf(capacity) : -1;
    if (ThreadCache* cache = MyCache()) {
        if (cache->spareHolder) {
            if (cache->spareStep == step) [[likely]] {
                holder = cache->spareHolder;
                block = cache->spareBlock;
                cache->spareHolder = nullptr;
                cache->spareBlock = nullptr;
                KYV_UNPOISON(holder, sizeof(CPacketBuffer));
                PrepareBlock(block, capacity);
                auto* buffer = ::new (holder) CPacketBuffer;
                buffer->m_nSlot = slot;
                buffer->m_pBlock = block;
                return buffer;
            }
            SplitSpare(*cache);
        }
        holder = TakeCachedHolder(*cache);
        if (step >= 0)
            block = TakeCachedBlock(*cache, step);
    } else {
        g_pool.lock.Lock();
        holder = PopHolder();
        if (step >= 0)
            block = PopBlock(step);
        g_pool.lock.Unlock();
    }
    if (holder)
        KYV_UNPOISON(holder, sizeof(CPacketBuffer));
    else
        holder = std::malloc(sizeof(CPacketBuffer));
    if (!block)
        block = NewBlockFor(capacity);
    if (!holder || !block) {
        if (block)
            GiveBlock(block);
        std::free(holder);
        return nullptr;
    }
    PrepareBlock(block, capacity);
    auto* buffer = ::new (holder) CPacketBuffer;
    buffer->m_nSlot = slot;
    buffer->m_pBlock = block;
    return buffer;
}

PacketBlock* CPacketBuffer::AllocBlock(int32_t capacity)
{
    if (capacity < 0 || capacity > kMaxCapacity)
        return nullptr;
    PacketBlock* block = TakeBlock(capacity);
    if (block)
        PrepareBlock(block, capacity);
    return block;
}

void CPacketBuffer::FreeBlock(PacketBlock* block)
{
    if (block)
        GiveBlock(block);
}

int32_t CPacketBuffer::GetBlockRoom(const PacketBlock* block)
{
    return block ? int32_t(RoomWord(const_cast<PacketBlock*>(block))) : 0;
}

bool CPacketBuffer::InitForSend(int32_t capacity, uint16_t messageId, int32_t slot)
{
    FreeData();
    if (capacity <= 0)
        capacity = PACKET_DEFAULT_CAPACITY;
    // The header always fits, whatever a caller asked for.
    capacity = std::max(capacity, PACKET_HEADER_SIZE);
    m_nSlot = slot;
    m_bValid = true;
    m_bShared = false;
    m_pBlock = AllocBlock(capacity);
    if (!m_pBlock)
        return false;
    uint8_t* data = m_pBlock->Data();
    StoreLE16(data + PACKET_HDR_SIZE, uint16_t(capacity));
    StoreLE16(data + PACKET_HDR_MSGID, messageId);
    StoreLE32(data + PACKET_HDR_SLOT, uint32_t(slot));
    StoreLE64(data + PACKET_HDR_TIME, 0);
    m_pBlock->nLength = PACKET_HEADER_SIZE;
    return true;
}

CPacketBuffer* CPacketBuffer::AttachBlock(PacketBlock* block, int32_t slot)
{
    auto* buffer = new CPacketBuffer;
    buffer->m_nSlot = slot;
    buffer->m_pBlock = block;
    if (block)
        block->nReadOffset += PACKET_HEADER_SIZE;
    return buffer;
}

CPacketBuffer* CPacketBuffer::Clone() const
{
    auto* copy = new CPacketBuffer;
    copy->m_nSlot = m_nSlot;
    if (m_pBlock) {
        copy->m_pBlock = AllocBlock(m_pBlock->nCapacity);
        if (!copy->m_pBlock) {
            delete copy;
            return nullptr;
        }
        std::memcpy(copy->m_pBlock, m_pBlock, sizeof(PacketBlock) + size_t(m_pBlock->nCapacity));
    }
    return copy;
}

void CPacketBuffer::Free(CPacketBuffer* buffer)
{
    if (!buffer)
        return;
    PacketBlock* block = buffer->m_pBlock;
    buffer->m_pBlock = nullptr;
    buffer->~CPacketBuffer();
    // Holder and block back in one visit to the pool.
    const int step = block ? StepOfRoom(block) : -1;
    if (step >= 0)
        PoisonPooled(block);
    PoisonPooled(static_cast<void*>(buffer));
    if (ThreadCache* cache = MyCache()) {
        if (cache->spareHolder)
            SplitSpare(*cache);
        if (step >= 0) {
            cache->spareHolder = buffer;
            cache->spareBlock = block;
            cache->spareStep = step;
            return;
        }
        if (block)
            FreeBlockMemory(block);
        KeepCachedHolder(*cache, buffer);
        return;
    }
    g_pool.lock.Lock();
    const bool blockKept = step >= 0 && PushBlock(step, block);
    const bool holderKept = PushHolder(buffer);
    g_pool.lock.Unlock();
    if (block && !blockKept)
        FreeBlockMemory(block);
    if (!holderKept)
        std::free(buffer);
}

void CPacketBuffer::FreeData()
{
    FreeBlock(m_pBlock);
    m_pBlock = nullptr;
}

uint16_t CPacketBuffer::GetMessageId() const
{
    if (!m_pBlock || m_pBlock->nLength < PACKET_HDR_MSGID + 2)
        return 0;
    return LoadLE16(m_pBlock->Data() + PACKET_HDR_MSGID);
}

bool CPacketBuffer::Grow(int64_t newCapacity)
{
    const int64_t oldCapacity = m_pBlock ? m_pBlock->nCapacity : 0;
    if (newCapacity < oldCapacity || newCapacity > kMaxCapacity)
        return false;
    if (m_pBlock && newCapacity <= int64_t(RoomWord(m_pBlock))) {
        KYV_UNPOISON(m_pBlock->Data(), size_t(newCapacity));
        m_pBlock->nCapacity = int32_t(newCapacity);
        return true;
    }
    PacketBlock* block = AllocBlock(int32_t(newCapacity));
    if (!block)
        return false; // the old block is still ours and unchanged
    if (m_pBlock) {
        block->nReadOffset = m_pBlock->nReadOffset;
        block->nLength = m_pBlock->nLength;
        std::memcpy(block->Data(), m_pBlock->Data(), size_t(oldCapacity));
        FreeBlock(m_pBlock);
    }
    m_pBlock = block;
    return true;
}

bool CPacketBuffer::AppendU8(uint8_t value)
{
    if (!m_pBlock || m_pBlock->nLength >= m_pBlock->nCapacity) {
        const int64_t capacity = m_pBlock ? m_pBlock->nCapacity : 0;
        if (!Grow(2 * std::max<int64_t>(capacity, 1)))
            return false;
    }
    m_pBlock->Data()[m_pBlock->nLength++] = value;
    return true;
}

bool CPacketBuffer::AppendScalar(uint64_t value, int32_t width)
{
    if (!m_pBlock || m_pBlock->nCapacity - m_pBlock->nLength < width) {
        const int64_t capacity = m_pBlock ? m_pBlock->nCapacity : 0;
        if (!Grow(2 * std::max<int64_t>(capacity, width)))
            return false;
    }
    uint8_t* p = WritePtr();
    for (int32_t i = 0; i < width; ++i)
        p[i] = uint8_t(value >> (8 * i));
    m_pBlock->nLength += width;
    return true;
}

bool CPacketBuffer::AppendBytes(const void* bytes, int32_t n)
{
    if (n <= 0)
        return n == 0;
    if (!m_pBlock || m_pBlock->nCapacity - m_pBlock->nLength < n) {
        // Raw runs grow by exactly what they need: no doubling.
        const int64_t capacity = m_pBlock ? m_pBlock->nCapacity : 0;
        if (!Grow(capacity + n))
            return false;
    }
    std::memcpy(WritePtr(), bytes, size_t(n));
    m_pBlock->nLength += n;
    return true;
}

bool CPacketBuffer::AppendString(const char* text, size_t n)
{
    n = std::min<size_t>(n, 0xFFFF);
    const int32_t need = int32_t(n) + 2;
    if (!m_pBlock || m_pBlock->nCapacity - m_pBlock->nLength < need) {
        const int64_t capacity = m_pBlock ? m_pBlock->nCapacity : 0;
        if (!Grow(2 * std::max<int64_t>(capacity, need)))
            return false;
    }
    AppendU16(uint16_t(n));
    if (n)
        std::memcpy(WritePtr(), text, n);
    m_pBlock->nLength += int32_t(n);
    return true;
}

int CPacketBuffer::AppendToBlock(PacketBlock* block, const void* bytes, int32_t n)
{
    if (!block || n < 0 || block->nCapacity - block->nLength < n)
        return -1;
    if (n)
        std::memcpy(block->Data() + block->nLength, bytes, size_t(n));
    block->nLength += n;
    return 0;
}

uint8_t CPacketBuffer::ReadU8()
{
    if (Remaining() < 1) {
        m_bValid = false;
        return 0;
    }
    return m_pBlock->Data()[m_pBlock->nReadOffset++];
}

uint16_t CPacketBuffer::ReadU16()
{
    if (Remaining() < 2) {
        m_bValid = false;
        return 0;
    }
    const uint16_t value = LoadLE16(ReadPtr());
    m_pBlock->nReadOffset += 2;
    return value;
}

uint32_t CPacketBuffer::ReadU32()
{
    if (Remaining() < 4) {
        m_bValid = false;
        return 0;
    }
    const uint32_t value = LoadLE32(ReadPtr());
    m_pBlock->nReadOffset += 4;
    return value;
}

uint64_t CPacketBuffer::ReadU64()
{
    if (Remaining() < 8) {
        m_bValid = false;
        return 0;
    }
    const uint64_t value = LoadLE64(ReadPtr());
    m_pBlock->nReadOffset += 8;
    return value;
}

void CPacketBuffer::ReadBytes(void* destination, int32_t n)
{
    if (n <= 0)
        return;
    std::memcpy(destination, ReadPtr(), size_t(n));
    m_pBlock->nReadOffset += n;
}

void CPacketBuffer::ReadString(std::string& out)
{
    out.clear();
    if (Remaining() < 2) {
        m_bValid = false;
        return;
    }
    const int32_t n = LoadLE16(ReadPtr());
    m_pBlock->nReadOffset += 2;
    if (n == 0)
        return;
    if (Remaining() < n) {
        // The length word stays consumed.
        m_bValid = false;
        return;
    }
    out.assign(reinterpret_cast<const char*>(ReadPtr()), size_t(n));
    m_pBlock->nReadOffset += n;
}

void CPacketBuffer::ReadCString(std::string& out)
{
    ReadString(out);
    const size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
}

std::string CPacketBuffer::ReadString()
{
    std::string text;
    ReadString(text);
    return text;
}

std::string CPacketBuffer::ReadCString()
{
    std::string text;
    ReadCString(text);
    return text;
}
