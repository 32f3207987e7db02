// Hostile payloads against every received class of the second half of the
// catalogue (and its hand-written special cases): random bytes of random
// length, random bytes behind large counts, and truncations. Nothing may read
// or write past the payload (the address sanitizer build watches), the read
// offset never passes the end, and no class allocates what the payload cannot
// hold.
#include "WireBytes.h"
#include "net/catalogue/NetCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace {

const std::set<std::string> kTables = {
    "BuddyMessages",     "CharMiscMessages", "ChatClanMessages",      "CraftMessages",        "CurrencyControlMessages",
    "GuildMemberMessages", "GuildStoreMessages", "InventoryMessages", "ItemUseMessages",      "PartnerRefineMessages",
    "PersonalShopMessages", "PvpContestMessages", "SpellMessages",    "TeamMessages",         "TitleRouletteMessages",
    "TradeMessages",     "TrumpMessages",
};

void DecodeOnce(const NetCatalogueEntry& e, const wire::Bytes& payload)
{
    std::unique_ptr<PacketBase> m(e.pfnDecode(wire::Received(e.wId, payload)));
    ASSERT_TRUE(m);
    const CPacketBuffer* b = m->GetBuffer();
    ASSERT_GE(b->Remaining(), 0) << e.szClass;
    ASSERT_LE(b->GetLength(), b->GetCapacity()) << e.szClass;
}

} // namespace

TEST(CatalogueRandomDecode, HostilePayloadsNeverReachPastTheEnd)
{
    std::mt19937 rng(0x5EED);
    size_t classes = 0;
    for (const NetCatalogueEntry& e : NetCatalogue()) {
        if (!e.pfnDecode || !kTables.count(e.szTable))
            continue;
        ++classes;
        SCOPED_TRACE(e.szClass);
        for (int round = 0; round < 300; ++round) {
            wire::Bytes payload(rng() % (round < 200 ? 64 : 2048));
            for (uint8_t& byte : payload)
                byte = uint8_t(rng());
            // Now and then large counts at every even offset of the head.
            if (round % 3 == 0)
                for (size_t i = 0; i + 1 < payload.size() && i < 24; i += 2)
                    if (rng() % 2)
                        payload[i + 1] = 0xFF;
            DecodeOnce(e, payload);
            if (!payload.empty())
                DecodeOnce(e, wire::Bytes(payload.begin(), payload.begin() + long(rng() % payload.size())));
        }
        DecodeOnce(e, {});
    }
    EXPECT_GE(classes, 150u);
}
