// A login spec whose server lines a test sets: the line list's windows read
// them through g_pLoginSpec.
#pragma once

#include <vector>

#include "LoginSpec.h"

// Answers count, index and id lookups from m_Lines, so a test changes the server list by editing
// that vector; open checks are logged in m_Asked, then left to the base class.
class CLinesSpec final : public CLoginSpec {
public:
    std::vector<ServerLineInfo> m_Lines;
    uint32_t m_nProposed = 0;
    std::vector<uint32_t> m_Asked;
    uint32_t GetServerLineCount() override { return uint32_t(m_Lines.size()); }
    const ServerLineInfo* GetServerLine(uint32_t index) override
    {
        // The pointer goes into the vector, so it is valid until a test resizes m_Lines.
        return index < m_Lines.size() ? &m_Lines[index] : nullptr;
    }
    bool IsServerLineOpen(uint32_t lineId) override
    {
        m_Asked.push_back(lineId);
        return CLoginSpec::IsServerLineOpen(lineId);
    }
    const ServerLineInfo* FindServerLine(uint32_t lineId) override
    {
        for (const ServerLineInfo& line : m_Lines)
            if (line.nLineId == lineId)
                return &line;
        return nullptr;
    }
    uint32_t ChooseServerLine() override { return m_nProposed; }
};
