// The system info spec: heartbeat answers feed the server clock and report
// the network delay.
#include "LoginRoadTestSupport.h"

#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "ServerClock.h"
#include "kyvwin.h"
#include "WorldMessages.h"

namespace {

constexpr uint64_t kLocalNow = 1'700'000'000'000ull;

class SystemInfoSpecTest : public LoginRoadTest {
protected:
    void SetUp() override
    {
        KyvClockSetManual(50'000, kLocalNow);
        LoginRoadTest::SetUp();
    }
    void TearDown() override
    {
        LoginRoadTest::TearDown();
        KyvClockSetReal();
    }
    // An answer to a heartbeat sent 'roundTrip' ms before now, received now.
    void Answer(uint64_t serverTime, uint32_t roundTrip)
    {
        const uint64_t now = CServerClock::GetLocalTimeMs();
        CPacketBuffer* buffer = MakeMessage(SystemHeartBeat::kId, 0, serverTime, now - roundTrip);
        StoreLE64(buffer->GetData() + PACKET_HDR_TIME, now);
        Deliver(buffer);
    }
};

TEST_F(SystemInfoSpecTest, LatencyFollowsTheFilteredSamples)
{
    struct Row {
        std::vector<uint32_t> samples;
        uint32_t latency;
    };
    const Row rows[] = {
        {{100, 400}, 400},
        {{100, 120, 400}, 120},
        {{50, 100, 120, 400}, 110},
        // A server that echoes stamps later than they arrive gives samples
        // below zero: the estimate stays the signed mean, never a wrapped one.
        {{uint32_t(-20), uint32_t(-10), uint32_t(-30)}, uint32_t(-20)},
        {{uint32_t(-20), uint32_t(-10), uint32_t(-30), 40}, uint32_t(-15)},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        ClearNotices();
        for (uint32_t sample : row.samples)
            Answer(kLocalNow, sample);
        const std::vector<Notice> notices = Notices();
        ASSERT_EQ(notices.size(), row.samples.size());
        auto payload = notices.back().Payload();
        EXPECT_EQ(notices.back().nEvent, uint32_t(INLMSG_NETLAGINFO));
        EXPECT_EQ(payload.U32(), row.latency);
    }
}

TEST_F(SystemInfoSpecTest, ServerTimeRunsAheadByOffsetAndHalfTheLatency)
{
    EXPECT_EQ(g_pSystemInfoSpec->GetServerTime(), kLocalNow);
    Answer(kLocalNow + 1000, 200);
    EXPECT_EQ(g_pSystemInfoSpec->GetServerTime(), kLocalNow + 1000 + 100);
    auto payload = Notices().back().Payload();
    EXPECT_EQ(payload.U32(), 200u);
    EXPECT_EQ(payload.U32(), uint32_t((kLocalNow + 1100) / 1000));

    KyvClockAdvance(5000);
    EXPECT_EQ(g_pSystemInfoSpec->GetServerTime(), kLocalNow + 5000 + 1100);
}

TEST_F(SystemInfoSpecTest, AShortAnswerIsDropped)
{
    Receive(SystemHeartBeat::kId, 0, uint32_t(1));
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(g_pSystemInfoSpec->GetServerTime(), kLocalNow);
}

} // namespace
