/*
 * Hands out fixed-size elements from a block allocator and counts those outstanding. Alloc takes
 * an element and then constructs in it; Free destroys the object and then gives the element back,
 * since a listed element may be handed out again.
 */
#include "HUDObjectPool.h"

CHUDObjectPool::CHUDObjectPool(size_t elementSize)
{
    m_Allocator.Setup(elementSize, kGrowthCount);
}

CHUDObjectPool::~CHUDObjectPool()
{
    m_Allocator.ReleaseAll();
}

void* CHUDObjectPool::TakeElement()
{
    if (!m_Allocator.HasFree())
        m_Allocator.Grow(m_Allocator.GetGrowthCount());
    void* element = m_Allocator.Pop();
    // A failed Grow shows up here as null and is not counted.
    if (element)
        ++m_Outstanding;
    return element;
}

void CHUDObjectPool::GiveElement(void* element)
{
    if (!element)
        return;
    m_Allocator.Push(element);
    if (m_Outstanding > 0)
        --m_Outstanding;
}

void* CHUDObjectPool::Alloc()
{
    void* element = TakeElement();
    if (element)
        Construct(element);
    return element;
}

void CHUDObjectPool::Free(void* object)
{
    if (!object)
        return;
    Destroy(object);
    GiveElement(object);
}

void CHUDObjectPool::Reset()
{
    // Both settings are read before ReleaseAll so that Setup can restore them.
    const size_t elementSize = m_Allocator.GetElementSize();
    const uint32_t growthCount = m_Allocator.GetGrowthCount();
    m_Allocator.ReleaseAll();
    m_Allocator.Setup(elementSize, growthCount);
    m_Outstanding = 0;
}
