// The generated catalogue as a whole.
#include "NetCatalogue.h"
#include "FreedSecretWatch.h"
#include "ItemRecords.h"
#include "LoginMessages.h"
#include "NetTestSupport.h"
#include "ShopMessages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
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

// A message class marked "wipe" carries a secret: when it goes, its fields
// (its strings' own storage too) and its buffer are wiped before the heap
// and the packet pool get them back.
TEST(NetCatalogue, WipeMessagesLeaveNoSecretBehind)
{
    const std::string password = "Lantern-Quartz-7140-Horizon";
    LockPasswordEntry lock;
    lock.nValue1 = 1;
    std::memcpy(lock.byPassword1, password.data(), password.size());
    std::memcpy(lock.byPassword2, "Second-Lock-Word-5566", 21);
    const std::function<PacketBase*()> makers[] = {
        [&] { return new RequestAuthLogin(0, "account01", password); },
        [&] { return new OptWorthLockPwdReq(0, lock); },
    };
    for (const auto& make : makers) {
        PacketBase* message = make();
        SCOPED_TRACE(message->GetMessageId());
        const std::string sent(reinterpret_cast<const char*>(message->GetBuffer()->GetData()),
                               size_t(message->GetBuffer()->GetLength()));
        ASSERT_NE(sent.find(password), std::string::npos);
        const PacketBlock* block = message->GetBuffer()->GetBlock();
        const int32_t capacity = block->nCapacity;
        {
            CFreedSecretWatch watch(password);
            delete message;
            EXPECT_GE(watch.BlocksFreed(), 1u);
            EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
        }
        EXPECT_FALSE(ReusedBlockHolds(block, capacity, password));
    }
}
