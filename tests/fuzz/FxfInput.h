// Hostile bytes read as an effect list in both forms of an ".fxf" file,
// without the effect module: whatever the bytes state, the groups kept are
// within their fields and their keys within their group.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ClientFXDB.h"
#include "iltstream.h"

namespace fuzz {

class FxfMemoryStream final : public ILTStream {
public:
    FxfMemoryStream(const uint8_t* data, size_t size) : m_pData(data), m_nSize(uint32_t(std::min<size_t>(size, UINT32_MAX))) {}
    LTRESULT GetLen(uint32_t* length) override
    {
        *length = m_nSize;
        return LT_OK;
    }
    LTRESULT Read(void* data, uint32_t size) override
    {
        if (size > m_nSize - m_nPos) {
            std::memset(data, 0, size);
            m_nPos = m_nSize;
            return LT_ERROR;
        }
        std::memcpy(data, m_pData + m_nPos, size);
        m_nPos += size;
        return LT_OK;
    }
    LTRESULT GetPos(uint32_t* position) override
    {
        *position = m_nPos;
        return LT_OK;
    }
    LTRESULT SeekTo(uint32_t position) override
    {
        if (position > m_nSize)
            return LT_ERROR;
        m_nPos = position;
        return LT_OK;
    }
    void Release() override { delete this; }

private:
    const uint8_t* m_pData;
    uint32_t m_nSize;
    uint32_t m_nPos = 0;
};

// False when a group read breaks a bound.
inline bool ReadFxfInput(const uint8_t* data, size_t size)
{
    ClientFXDB& database = ClientFXDB::GetInstance();
    bool ok = true;
    for (bool text : {true, false}) {
        ILTStream* stream = new FxfMemoryStream(data, size);
        database.ReadGroups(stream, text);
        stream->Release();
        for (const FxGroup* group : database.GetGroups()) {
            ok = ok && std::memchr(group->m_szName, 0, sizeof(group->m_szName)) != nullptr;
            ok = ok && group->m_tmTotalTime > 0.0f;
            ok = ok && group->m_nNumKeys <= size;
            for (uint32_t i = 0; i < group->m_nNumKeys; ++i) {
                const FxKey& key = group->m_pKeys[i];
                ok = ok && key.m_tmStart >= 0.0f && key.m_tmStart <= group->m_tmTotalTime;
                ok = ok && key.m_tmEnd >= 0.0f && key.m_tmEnd <= group->m_tmTotalTime;
                ok = ok && std::memchr(key.m_szLinkNode, 0, sizeof(key.m_szLinkNode)) != nullptr;
            }
        }
        database.Unload();
    }
    return ok;
}

} // namespace fuzz
