// The attribute parser's store: the text pool and the tables it fills.
#include "ButeMgr.h"

#include <cstring>
#include <memory>

#include "ButeMgrTables.h"

ButeMgr::ButeMgr() : m_pTables(std::make_unique<Tables>()) {}

ButeMgr::~ButeMgr()
{
    Term();
}

void ButeMgr::Term()
{
    m_pTables = std::make_unique<Tables>();
    m_pCurrentTable = nullptr;
    m_readBuffer[0] = '\0';
    m_readPos = 0;
}

const char* ButeMgr::PoolText(const char* text)
{
    if (const char** found = m_pTables->poolIndex.Find(text))
        return *found;
    const char* stored = m_pTables->pool.Store(text, std::strlen(text));
    return m_pTables->poolIndex.Insert(stored, stored);
}
