/*
 * Makes and destroys the content objects of rich text and slots, and runs the pools their memory
 * can come from. Creation goes through one template that allocates without throwing and counts the
 * object; destruction lowers the count and deletes. The static memory calls lead to one shared set
 * of pools, chosen by size and guarded by a lock. The count of live objects is not under that
 * lock, so creating and destroying must not run on two threads at once. Memory has to come back
 * with the size it was taken with, because the size alone finds its pool.
 */
#include "ObjectBankMgr.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

#include "FixedBlockAllocator.h"

#include "EquipCompareTips.h"
#include "HUDRichTips.h"
#include "RichLabelElements.h"
#include "SlotObject.h"

namespace {

// The pools of the banks by size class. Made on first use; they go with the
// module only when no object holds their memory any more, since objects may
// be given back after every static owner is gone.
class CBankPools {
public:
    static constexpr size_t kStep = 16;
    static constexpr size_t kClasses = 96; // objects of up to 1,536 bytes
    static constexpr uint32_t kGrowth = 32;

    void* Take(size_t size)
    {
        // Rounds up to the next 16-byte step: 40 bytes give (40 + 15) / 16 = 3, a cell of 48. The
        // largest pooled index is 95, or 1,520 bytes; zero and larger sizes go to the heap.
        const size_t index = (size + kStep - 1) / kStep;
        if (index == 0 || index >= kClasses)
            return ::operator new(size, std::nothrow);
        std::lock_guard<std::mutex> guard(m_Lock);
        Pool& pool = m_Pools[index];
        if (!pool.allocator) {
            pool.allocator = std::make_unique<FixedBlockAllocator>();
            pool.allocator->Setup(index * kStep, kGrowth);
        }
        if (!pool.allocator->HasFree() && !pool.allocator->Grow(kGrowth))
            return nullptr;
        // Counted after growth has succeeded, so a failed request leaves no object on the books to
        // hold back a later release.
        ++pool.out;
        return pool.allocator->Pop();
    }
    void Give(void* memory, size_t size)
    {
        if (!memory)
            return;
        // This must be the same sum and the same limits as in Take, or heap memory would be pushed
        // into a pool or the other way round.
        const size_t index = (size + kStep - 1) / kStep;
        if (index == 0 || index >= kClasses) {
            ::operator delete(memory);
            return;
        }
        std::lock_guard<std::mutex> guard(m_Lock);
        Pool& pool = m_Pools[index];
        pool.allocator->Push(memory);
        // The last object back carries out a reset that had to wait. Setup follows ReleaseAll so
        // that the next Take finds a usable allocator.
        if (--pool.out == 0 && pool.reset) {
            pool.allocator->ReleaseAll();
            pool.allocator->Setup(index * kStep, kGrowth);
            pool.reset = false;
        }
    }
    void Reset()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (size_t index = 1; index < kClasses; ++index) {
            Pool& pool = m_Pools[index];
            if (!pool.allocator)
                continue;
            if (pool.out == 0) {
                pool.allocator->ReleaseAll();
                pool.allocator->Setup(index * kStep, kGrowth);
            } else {
                // Objects still live in these blocks, so the release is left to Give. Take goes on
                // serving from the pool meanwhile, and what it hands out delays the release too.
                pool.reset = true;
            }
        }
    }
    bool IsIdle()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (const Pool& pool : m_Pools)
            if (pool.out != 0)
                return false;
        return true;
    }
    uint32_t CountBlocks()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        uint32_t blocks = 0;
        for (const Pool& pool : m_Pools)
            if (pool.allocator)
                blocks += pool.allocator->GetBlockCount();
        return blocks;
    }

private:
    struct Pool {
        std::unique_ptr<FixedBlockAllocator> allocator;
        uint32_t out = 0;
        bool reset = false;
    };
    std::mutex m_Lock;
    Pool m_Pools[kClasses];
};

// Set up when the module loads, so it goes after every owner made later.
struct CBankPoolsOwner {
    std::atomic<CBankPools*> m_pPools{nullptr};
    std::mutex m_MakeLock;
    ~CBankPoolsOwner()
    {
        CBankPools* pools = m_pPools.load(std::memory_order_acquire);
        // With objects still out, the pools are left standing on purpose: a later Give needs their
        // lock and their allocator.
        if (pools && pools->IsIdle()) {
            m_pPools.store(nullptr, std::memory_order_release);
            delete pools;
        }
    }
} g_BankPools;

// The usual path takes no lock: the acquire load pairs with the release store below, so a thread
// that sees the pointer also sees finished pools. The second load can be relaxed because the mutex
// already orders it, and it keeps two first callers from making two sets.
CBankPools& BankPools()
{
    if (CBankPools* pools = g_BankPools.m_pPools.load(std::memory_order_acquire))
        return *pools;
    std::lock_guard<std::mutex> guard(g_BankPools.m_MakeLock);
    CBankPools* pools = g_BankPools.m_pPools.load(std::memory_order_relaxed);
    if (!pools) {
        pools = new CBankPools;
        g_BankPools.m_pPools.store(pools, std::memory_order_release);
    }
    return *pools;
}

} // namespace

void* CObjectBankMgr::TakeMemory(size_t size) noexcept
{
    return BankPools().Take(size);
}

void CObjectBankMgr::GiveMemory(void* memory, size_t size) noexcept
{
    BankPools().Give(memory, size);
}

void CObjectBankMgr::ResetBanks()
{
    BankPools().Reset();
}

uint32_t CObjectBankMgr::GetBankBlockCount()
{
    return BankPools().CountBlocks();
}

CObjectBankMgr* CObjectBankMgr::GetInstance()
{
    static CObjectBankMgr manager;
    return &manager;
}

template <class T>
T* CObjectBankMgr::Make()
{
    // Null passes through to the caller uncounted, so the live count covers objects that really
    // exist.
    T* object = new (std::nothrow) T();
    if (object)
        ++m_Live;
    return object;
}

CHUDRichLabelString* CObjectBankMgr::CreateRichLabelString() { return Make<CHUDRichLabelString>(); }
CHUDRichLabelChatFace* CObjectBankMgr::CreateRichLabelChatFace() { return Make<CHUDRichLabelChatFace>(); }
CHUDRichLabelCheckBox* CObjectBankMgr::CreateRichLabelCheckBox() { return Make<CHUDRichLabelCheckBox>(); }
CHUDRichLabelFormatString* CObjectBankMgr::CreateRichLabelFormatString()
{
    return Make<CHUDRichLabelFormatString>();
}
CHUDRichLabelIcon* CObjectBankMgr::CreateRichLabelIcon() { return Make<CHUDRichLabelIcon>(); }
CHUDRichLabelImage* CObjectBankMgr::CreateRichLabelImage() { return Make<CHUDRichLabelImage>(); }
CHUDRichLabelItem* CObjectBankMgr::CreateRichLabelItem() { return Make<CHUDRichLabelItem>(); }
CHUDRichLabelLink* CObjectBankMgr::CreateRichLabelLink() { return Make<CHUDRichLabelLink>(); }
CHUDRichLabelRadioBtn* CObjectBankMgr::CreateRichLabelRadioBtn() { return Make<CHUDRichLabelRadioBtn>(); }
CHUDRichLabelSprite* CObjectBankMgr::CreateRichLabelSprite() { return Make<CHUDRichLabelSprite>(); }
CHUDRichLabelTimer* CObjectBankMgr::CreateRichLabelTimer() { return Make<CHUDRichLabelTimer>(); }

CItemSlotObject* CObjectBankMgr::CreateItemObject() { return Make<CItemSlotObject>(); }
CSkillSlotObject* CObjectBankMgr::CreateSlotObjectKind() { return Make<CSkillSlotObject>(); }
CRecordSlotObject* CObjectBankMgr::CreateRecordObject() { return Make<CRecordSlotObject>(); }
CBuffSlotObject* CObjectBankMgr::CreateBuffObject() { return Make<CBuffSlotObject>(); }
CShortcutFuncSlotObject* CObjectBankMgr::CreateShortcutFuncObject() { return Make<CShortcutFuncSlotObject>(); }
CGangSlotObject* CObjectBankMgr::CreateGangObject() { return Make<CGangSlotObject>(); }
CPartnerSlotObject* CObjectBankMgr::CreatePartnerObject() { return Make<CPartnerSlotObject>(); }

CHUDRichTips* CObjectBankMgr::CreateRichTips() { return Make<CHUDRichTips>(); }
CEquipCompareTips* CObjectBankMgr::CreateCompareTips() { return Make<CEquipCompareTips>(); }

void CObjectBankMgr::DestroyObject(CSlotObject* object)
{
    if (!object)
        return;
    // Null has returned before this, so it cannot lower the count. An object that did not come
    // from Make would, and the count would then be too low.
    --m_Live;
    delete object;
}

void CObjectBankMgr::DestroyObject(CHUDRichLabelElement* element)
{
    if (!element)
        return;
    --m_Live;
    delete element;
}

void CObjectBankMgr::DestroyTips(IHUDTips* tips)
{
    if (!tips)
        return;
    --m_Live;
    delete tips;
}
