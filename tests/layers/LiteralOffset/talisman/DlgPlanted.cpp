// A window that reads its records at offsets of its own: the record check
// finds each read.
#include "SlotRecords.h"

int32_t PlantedLevel(const TrumpDetail* talisman)
{
    return RecordInt(talisman, 8);
}

float PlantedWear(const ItemImage* item)
{
    return *reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(item) + 80);
}

uint32_t PlantedMember(const TeamMemberEntry& member)
{
    return member.dwValues[4];
}

uint32_t PlantedGuildWord(const GuildDataEntry& guild)
{
    return guild.dwUnplaced12[0];
}

uint32_t WordAt(const uint8_t* record, size_t offset);

uint32_t PlantedGoodsTemplate(const uint8_t* goods)
{
    return WordAt(goods, 40);
}

// Read through the declaration: not a fault.
int32_t NamedLevel(const TrumpDetail* talisman)
{
    return RecordInt(talisman, offsetof(TrumpDetail, nLevel));
}

uint32_t PlantedBattleState(const GuildBattleInfoEntry& battle)
{
    const auto& v = battle.stBuilding.dwValues;
    return v[0] == v[1] ? 0 : v[6];
}

uint32_t PlantedRefineItem(const RefineFurnaceEntry& furnace)
{
    auto* p = furnace.dwValues.data();
    return p[2];
}

uint32_t PlantedWinner(const GuildBattleInfoEntry& battle)
{
    return battle.stBuilding.dwValues[CGuildBattleSpec::kFieldWinner];
}

uint32_t PlantedBattleField(const GuildBattleInfoEntry& entry, size_t field)
{
    return entry.stBuilding.dwValues[field];
}

// Not faults: the alias ends with its block, and a loop index is no constant.
uint32_t NamedSum(const GuildBattleInfoEntry& battle, const std::vector<uint32_t>& v)
{
    uint32_t sum = 0;
    {
        const auto& w = battle.stBuilding.dwValues;
        for (size_t i = 0; i < w.size(); ++i)
            sum += w[i];
    }
    return sum + battle.stBattle.nState + v[0];
}
