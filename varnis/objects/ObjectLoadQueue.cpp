// PLACEHOLDER: see ObjectLoadQueue.h.
#include "ObjectLoadQueue.h"

CObjectLoadQueue& CObjectLoadQueue::Instance()
{
    static CObjectLoadQueue queue;
    return queue;
}

void CObjectLoadQueue::SetLevel(uint32_t level)
{
    if (level == m_Level)
        return;
    m_Level = level;
    static constexpr int32_t kBudgets[3][3] = {{20, 20, 5}, {40, 40, 10}, {50, 50, 15}};
    // Levels above 2 share the last row: level 7 gives 50, 50 and 15, while m_Level keeps the 7
    // that GetLevel returns.
    const int32_t* budgets = kBudgets[level < 2 ? level : 2];
    for (int i = 0; i < 3; ++i)
        m_Budgets[i] = budgets[i];
}
