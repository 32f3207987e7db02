// PLACEHOLDER: see MainPlayerPlaceholder.h.
#include "MainPlayerPlaceholder.h"

#include <memory>

#include "CharData.h"

namespace {
std::unique_ptr<CHAR_DATA>& MainPlayerData()
{
    // Created empty on the first call, so the getters work at any time.
    static std::unique_ptr<CHAR_DATA> data;
    return data;
}
} // namespace

const CHAR_DATA* GetPlayerCharData()
{
    return MainPlayerData().get();
}

uint64_t GetPlayerId()
{
    const CHAR_DATA* data = GetPlayerCharData();
    return data ? uint64_t(data->GetWord(CHAR_DATA::kWordCharId)) : 0;
}

void SetMainPlayerData(uint64_t objectId, const CHAR_DATA& data, int refresh)
{
    (void)objectId;
    (void)refresh;
    // The new copy is made before the old one is freed, so passing in the current data works. A
    // pointer taken earlier from GetPlayerCharData dangles afterwards.
    MainPlayerData() = std::make_unique<CHAR_DATA>(data);
}

void ClearMainPlayerData()
{
    MainPlayerData().reset();
}
