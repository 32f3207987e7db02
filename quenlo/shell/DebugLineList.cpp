/*
 * Keeps one process-wide list of line records, made on first use and unique by id, which lasts
 * until Destroy frees it.
 */
#include "DebugLineList.h"

#include <algorithm>

namespace {
CDebugLineList* g_pDebugLines = nullptr;
}

CDebugLineList* CDebugLineList::GetInstance()
{
    if (!g_pDebugLines)
        g_pDebugLines = new CDebugLineList();
    return g_pDebugLines;
}

void CDebugLineList::Destroy()
{
    delete g_pDebugLines;
    g_pDebugLines = nullptr;
}

void CDebugLineList::AddOrReplace(const DebugLineRecord& line)
{
    // Ids stay unique because this is the only place that inserts into m_Lines; a replaced record
    // keeps its position.
    for (DebugLineRecord& existing : m_Lines)
        if (existing.m_nId == line.m_nId) {
            existing = line;
            return;
        }
    m_Lines.push_back(line);
}

void CDebugLineList::RemoveById(uint32_t id)
{
    auto it = std::find_if(m_Lines.begin(), m_Lines.end(), [id](const DebugLineRecord& l) { return l.m_nId == id; });
    if (it != m_Lines.end())
        m_Lines.erase(it);
}
