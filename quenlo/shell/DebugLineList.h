// The client's debug lines: coloured segments in the world (routes and
// paths) that two of the server's messages and the walk-map tool fill and
// the effects draw every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

struct DebugLineRecord {
    DebugLineRecord() = default;
    DebugLineRecord(const LTVector& first, const LTVector& second, uint8_t red, uint8_t green, uint8_t blue,
                    uint8_t alpha, uint32_t id)
        : m_End(second), m_Start(first), m_Colour{red, green, blue, alpha}, m_nId(id)
    {
    }

    LTVector m_End;   // second point
    LTVector m_Start; // first point
    uint8_t m_Colour[4] = {0, 0, 0, 255};
    uint32_t m_nId = 0;

    // 0xAARRGGBB.
    uint32_t GetColour() const
    {
        return uint32_t(m_Colour[3]) << 24 | uint32_t(m_Colour[0]) << 16 | uint32_t(m_Colour[1]) << 8 | m_Colour[2];
    }
};

class CDebugLineList {
public:
    // Made empty on first use.
    static CDebugLineList* GetInstance();
    // Frees the list; the next GetInstance makes a new one.
    static void Destroy();

    // A record with the id of one in the list replaces it; any other is
    // appended.
    void AddOrReplace(const DebugLineRecord& line);
    void RemoveById(uint32_t id);
    void Clear() { m_Lines.clear(); }
    const std::vector<DebugLineRecord>& GetLines() const { return m_Lines; }

private:
    std::vector<DebugLineRecord> m_Lines;
};
