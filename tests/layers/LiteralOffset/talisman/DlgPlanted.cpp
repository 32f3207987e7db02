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
