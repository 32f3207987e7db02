// The generated catalogue as a whole.
#include "NetCatalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>

TEST(NetCatalogue, SortedWithOneClassPerIdAndDirection)
{
    // A class may stand under more than one id; never two classes under one
    // id in the same direction.
    std::map<std::string, std::set<uint16_t>> idsOf;
    std::set<std::pair<uint16_t, bool>> taken; // (id, sent by the client)
    uint16_t last = 0;
    for (const NetCatalogueEntry& e : NetCatalogue()) {
        EXPECT_LE(last, e.wId) << e.szClass;
        last = e.wId;
        EXPECT_TRUE(idsOf[e.szClass].insert(e.wId).second) << e.szClass;
        EXPECT_EQ(e.pfnDecode != nullptr, e.eDirection != NetDirection::Sent) << e.szClass;
        if (e.eDirection != NetDirection::Received) {
            EXPECT_TRUE(taken.insert({e.wId, true}).second) << e.szClass;
        }
        if (e.eDirection != NetDirection::Sent) {
            EXPECT_TRUE(taken.insert({e.wId, false}).second) << e.szClass;
        }
    }
}

TEST(NetCatalogue, EveryAreaHoldsItsClasses)
{
    // Classes per table, sent / received / both.
    const std::map<std::string, std::array<int, 3>> expected = {
        {"SystemMessages", {5, 10, 1}},       {"LoginMessages", {6, 8, 3}},
        {"WorldMessages", {5, 10, 1}},        {"MovementMessages", {10, 12, 0}},
        {"NpcQuestMessages", {8, 9, 0}},      {"ShopMessages", {7, 9, 0}},
        {"CharNoticeMessages", {8, 10, 0}},   {"GuideEmotionMessages", {4, 12, 0}},
        {"MailActivityMessages", {11, 14, 0}}, {"GuildRefineMessages", {7, 10, 0}},
    };
    std::map<std::string, std::array<int, 3>> counted;
    for (const NetCatalogueEntry& e : NetCatalogue())
        if (expected.count(e.szTable))
            ++counted[e.szTable][size_t(e.eDirection)];
    EXPECT_EQ(counted, expected);
}
