// The spec set: creation order, the reset broadcast and destruction.
#include "SpecTestSupport.h"

#include "GameStatusManage.h"
#include "LoginMessages.h"
#include "MessageQueue.h"
#include "NetSession.h"
#include "SpecDispatcher.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "WorldMessages.h"

#include <set>

namespace {

using DataObjectTest = SpecModuleTest;

// CreateDataObjects fills the list and DestroyDataObjects empties it again. Seven positions are
// checked, from index 0 up to 62, the last of the 63. A spec put in or taken out ahead of a
// checked index shifts what stands there, so a change of order or count has to be made here too.
TEST_F(DataObjectTest, CreatesTheSpecSetInItsFixedOrder)
{
    // The positions below count from the start of the list, so an object left over from another
    // test would shift them all.
    ASSERT_TRUE(GetDataObjectList().empty());
    CreateDataObjects();
    const auto& list = GetDataObjectList();
    ASSERT_EQ(list.size(), 63u);
    EXPECT_EQ(list[0], static_cast<CDataObject*>(g_pLoginSpec));
    EXPECT_EQ(list[2], static_cast<CDataObject*>(g_pWorldInfoSpec));
    EXPECT_EQ(list[12], static_cast<CDataObject*>(g_pP2PTradeSpec));
    EXPECT_EQ(list[36], static_cast<CDataObject*>(g_pItemDAO));
    EXPECT_EQ(list[39], static_cast<CDataObject*>(g_pMiscSpec));
    EXPECT_EQ(list[55], static_cast<CDataObject*>(g_pMovementSpec));
    EXPECT_EQ(list[62], static_cast<CDataObject*>(g_pLaborageSpec));

    DestroyDataObjects();
    EXPECT_TRUE(GetDataObjectList().empty());
    EXPECT_EQ(g_pLoginSpec, nullptr);
    EXPECT_EQ(g_pTussleDao, nullptr);
    EXPECT_EQ(g_pLaborageSpec, nullptr);
    // The game status manager exists on this fixture without CreateDataObjects, as the game status
    // tests rely on, yet DestroyDataObjects has to null its pointer as well.
    EXPECT_EQ(g_pGameStatusSpec, nullptr);
}

// An object joins the list when it is constructed and leaves it when it is deleted. Deleting the
// middle one shows that the broadcast passes over it and keeps the order of the others.
TEST_F(DataObjectTest, ResetReachesEveryLiveObjectInConstructionOrder)
{
    std::vector<std::string> log;
    auto* first = new RecordingSpec("first", log);
    auto* second = new RecordingSpec("second", log);
    auto* third = new RecordingSpec("third", log);
    // Despite its name this call deletes nothing: the objects are reset and stay alive, so the
    // test deletes them itself.
    ReleaseAllDataObjects();
    EXPECT_EQ(log, (std::vector<std::string>{"first reset", "second reset", "third reset"}));

    delete second;
    log.clear();
    ReleaseAllDataObjects();
    EXPECT_EQ(log, (std::vector<std::string>{"first reset", "third reset"}));
    delete first;
    delete third;
}

TEST_F(DataObjectTest, ADestroyedSpecTakesItsRoutesWithIt)
{
    std::vector<std::string> log;
    auto* gone = new RecordingSpec("gone", log);
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    dispatcher->RegisterRequestHandler(INLMSG_SERVER_THREAD_CONFIRM, gone);
    dispatcher->RegisterRawPacketHandler(WorldDisconnetedMessage::kId, gone);
    // If the routes stayed behind, the ids would lead to a freed object and HandleRequest below
    // would call into it instead of the later spec.
    delete gone;

    // The ids are free again for a spec made later.
    RecordingSpec later("later", log);
    dispatcher->RegisterRequestHandler(INLMSG_SERVER_THREAD_CONFIRM, &later);
    EXPECT_EQ(dispatcher->HandleRequest(INLMSG_SERVER_THREAD_CONFIRM, nullptr), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"later request " + std::to_string(INLMSG_SERVER_THREAD_CONFIRM) + " none"}));
}

TEST_F(DataObjectTest, EventsASpecDoesNotServeAnswerAsThatSpecSays)
{
    CreateDataObjects();
    // The guild challenge, shop, sale agent, fitting, guide, map instance,
    // invitation, friend-present and society result specs take every request
    // event, whatever they do with it.
    const std::set<CDataObject*> takeEveryRequest = {
        g_pGuildChallengeSpec, g_pShopManage, g_pSaleAgentSpec,    g_pMallFittingSpec,       g_pGuideManage,
        g_pMapInstDao,         g_pInviteDAO,  g_pFriendLargess,    g_pSocietyActionResultDAO,
    };
    for (CDataObject* spec : GetDataObjectList()) {
        // These specs serve their own routes.
        if (spec == static_cast<CDataObject*>(g_pLoginSpec) || spec == static_cast<CDataObject*>(g_pCharListInfoSpec) ||
            spec == static_cast<CDataObject*>(g_pWorldInfoSpec) || spec == static_cast<CDataObject*>(g_pSystemInfoSpec) ||
            spec == static_cast<CDataObject*>(g_pChatSpec))
            continue;
        // For this group the answer has to be 1 even for an event that is not theirs, and the
        // packet checks further down are skipped.
        if (takeEveryRequest.count(spec)) {
            EXPECT_EQ(spec->OnRequest(INLMSG_SERVER_THREAD_CONFIRM, nullptr), 1);
            continue;
        }
        // An answer of 0 means that the spec does not serve the id. Requests, packets and raw
        // packets come in through separate methods, so each is asked on its own.
        EXPECT_EQ(spec->OnRequest(INLMSG_SERVER_THREAD_CONFIRM, nullptr), 0);
        EXPECT_EQ(spec->OnPacket(INLMSG_NOTIFY_KICKOUT, nullptr), 0);
        EXPECT_EQ(spec->OnRawPacket(WorldDisconnetedMessage::kId, nullptr), 0);
    }
    DestroyDataObjects();
}

// A spec with one route of each kind in its table, as the specs keep theirs.
class RoutedSpec : public CDataObject {
public:
    // The constructor registers the same table that the three overrides search, so a route added
    // to Routes() is both registered and dispatched. The log is held by reference and has to
    // outlive the spec.
    explicit RoutedSpec(std::vector<std::string>& log) : m_Log(log) { RegisterRoutes(Routes()); }
    ~RoutedSpec() override
    {
        for (CPacketBuffer* buffer : m_Kept)
            CPacketBuffer::Free(buffer);
    }
    int OnRequest(uint32_t eventId, IMessageReader* reader) override { return RouteRequest(Routes(), eventId, reader); }
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override { return RoutePacket(Routes(), eventId, buffer); }
    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override
    {
        return RouteRawPacket(Routes(), messageId, buffer);
    }

private:
    static std::span<const SpecRoute> Routes()
    {
        // Being static, the array outlives the call and the returned span stays valid. A packet
        // route has two ids, the message id that arrives and the event id OnPacket is asked with;
        // a raw route uses the message id for both.
        static const SpecRoute kRoutes[] = {
            SpecRoute::Request(INLMSG_REQUEST_AUTH_LOGIN, &RoutedSpec::OnAuthLogin),
            SpecRoute::Packet(LoginOk::kId, INLMSG_AUTH_LOGIN_OK, &RoutedSpec::OnLoginOk),
            SpecRoute::RawPacket(LoginFail::kId, &RoutedSpec::OnLoginFail),
            SpecRoute::RawPacket(VersionFail::kId, &RoutedSpec::OnVersionFail),
        };
        return kRoutes;
    }
    int OnAuthLogin(IMessageReader* reader)
    {
        m_Log.push_back(reader ? "auth login reader" : "auth login none");
        return 5;
    }
    // Keeps its buffer.
    int OnLoginOk(CPacketBuffer* buffer)
    {
        m_Log.push_back("login ok");
        m_Kept.push_back(buffer);
        // The 1 goes with keeping the buffer, which the destructor frees later; a handler that
        // leaves its buffer to the dispatcher answers 0.
        return 1;
    }
    int OnLoginFail(CPacketBuffer*)
    {
        m_Log.push_back("login fail");
        return 0;
    }
    // Leaves its buffer to the dispatcher.
    int OnVersionFail(CPacketBuffer*)
    {
        m_Log.push_back("version fail");
        return 0;
    }

    std::vector<std::string>& m_Log;
    std::vector<CPacketBuffer*> m_Kept;
};

TEST_F(DataObjectTest, OneRouteTableRegistersAndDispatches)
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    // With the session's thread stopped, the queue holds just what the test pushes, and
    // PumpPackets handles it in that order.
    dispatcher->GetSession()->StopThread();
    std::vector<std::string> log;
    // Made first, it keeps LoginFail: the table's route for it never serves.
    RecordingSpec earlier("earlier", log);
    dispatcher->RegisterRawPacketHandler(LoginFail::kId, &earlier);
    RoutedSpec spec(log);

    EXPECT_EQ(dispatcher->HandleRequest(INLMSG_REQUEST_AUTH_LOGIN, nullptr), 5);
    // This id belongs to a packet route, so asking for it as a request finds nothing.
    EXPECT_EQ(dispatcher->HandleRequest(INLMSG_AUTH_LOGIN_OK, nullptr), 0);
    MessageQueue& incoming = *dispatcher->GetSession()->GetIncomingQueue();
    // VersionOk has no route here, so four messages go in and three packet entries come out in the
    // log.
    for (uint16_t id : {LoginOk::kId, LoginFail::kId, VersionFail::kId, VersionOk::kId})
        incoming.Push(MakeReceived(id));
    dispatcher->PumpPackets();
    EXPECT_EQ(log, (std::vector<std::string>{"auth login none", "login ok",
                                             "earlier raw " + std::to_string(LoginFail::kId), "version fail"}));

    // Each kind answers only its own routes; no route answers 0.
    EXPECT_EQ(spec.OnRequest(INLMSG_AUTH_LOGIN_OK, nullptr), 0);
    EXPECT_EQ(spec.OnPacket(INLMSG_REQUEST_AUTH_LOGIN, nullptr), 0);
    EXPECT_EQ(spec.OnRawPacket(LoginOk::kId, nullptr), 0);
    EXPECT_EQ(spec.OnPacket(INLMSG_AUTH_LOGIN_FAILED, nullptr), 0);
}

} // namespace
