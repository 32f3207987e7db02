#include "WorldScenes.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "CameraMgr.h"
#include "CharData.h"
#include "DialogFactory.h"
#include "ClientHUDBinding.h"
#include "GameOptionStore.h"
#include "HUDSystem.h"
#include "HeadGUIMgr.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "ItemDAO.h"
#include "MissionTrackGuiProxy.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

namespace worldbench {

// --- the floor ----------------------------------------------------------------------

void CFrameFloor::Add(const CRecordedDraw& draw)
{
    Batch batch{draw.m_Kind, draw.m_hTexture, 0, 0};
    switch (draw.m_Kind) {
    case EDrawKind::FlatQuads:
        batch.first = m_Flat.size();
        for (const LT_POLYF4& poly : draw.m_Flat) {
            HUDFlatQuad quad;
            quad.x = int32_t(poly.verts[0].x);
            quad.y = int32_t(poly.verts[0].y);
            quad.width = int32_t(poly.verts[2].x - poly.verts[0].x);
            quad.height = int32_t(poly.verts[2].y - poly.verts[0].y);
            quad.color = poly.rgba;
            m_Flat.push_back(quad);
            m_FlatDepths.push_back(poly.verts[0].z);
        }
        batch.count = draw.m_Flat.size();
        break;
    case EDrawKind::TexturedQuads:
        batch.first = m_Quads.size();
        for (const LT_POLYGT4& poly : draw.m_Quads) {
            HUDTexturedQuad quad;
            quad.x = int32_t(poly.verts[0].x);
            quad.y = int32_t(poly.verts[0].y);
            quad.width = int32_t(poly.verts[2].x - poly.verts[0].x);
            quad.height = int32_t(poly.verts[2].y - poly.verts[0].y);
            quad.u = poly.verts[0].u;
            quad.v = poly.verts[0].v;
            quad.uExtent = poly.verts[2].u - poly.verts[0].u;
            quad.vExtent = poly.verts[2].v - poly.verts[0].v;
            quad.color = poly.verts[0].rgba;
            m_Quads.push_back(quad);
            m_QuadDepths.push_back(poly.verts[0].z);
        }
        batch.count = draw.m_Quads.size();
        break;
    case EDrawKind::Triangles:
        batch.first = m_Triangles.size();
        for (const LT_POLYGT3& poly : draw.m_Triangles) {
            HUDTriangle triangle;
            for (int i = 0; i < 3; ++i)
                triangle.corners[i] = {poly.verts[i].x, poly.verts[i].y, poly.verts[i].u, poly.verts[i].v,
                                       poly.verts[i].rgba};
            m_Triangles.push_back(triangle);
            m_TriangleDepths.push_back(poly.verts[0].z);
        }
        batch.count = draw.m_Triangles.size();
        break;
    default:
        return;
    }
    if (batch.count)
        m_Batches.push_back(batch);
}

void CFrameFloor::Submit() const
{
    CHUDSystem* system = GetHUDSystem();
    for (const Batch& batch : m_Batches) {
        system->SetBatchTexture(batch.texture);
        switch (batch.kind) {
        case EDrawKind::FlatQuads:
            system->DrawRects(&m_Flat[batch.first], &m_FlatDepths[batch.first], int32_t(batch.count));
            break;
        case EDrawKind::TexturedQuads:
            system->DrawTexturedRects(&m_Quads[batch.first], &m_QuadDepths[batch.first], int32_t(batch.count));
            break;
        case EDrawKind::Triangles:
            system->DrawTriangles(&m_Triangles[batch.first], &m_TriangleDepths[batch.first], int32_t(batch.count));
            break;
        default:
            break;
        }
    }
    system->SetBatchTexture(nullptr);
}

// --- scenes -------------------------------------------------------------------------------

CFrameFloor CWorldScene::RecordFloor()
{
    CKyvEngine& engine = m_Session.Engine();
    engine.ClearRecordedDraws();
    engine.SetDrawRecording(true);
    BeforeFrame();
    m_Session.Frame();
    AfterFrame();
    CFrameFloor floor;
    for (const CRecordedDraw& draw : engine.GetRecordedDraws())
        floor.Add(draw);
    engine.SetDrawRecording(false);
    return floor;
}

CSteadyScene::CSteadyScene()
{
    if (!m_Session.Ready())
        return;
    m_Session.Engine().SetDrawRecording(false);
    m_Session.Engine().SetCallRecording(false);
    // A second of the world first: whatever entering set going settles.
    m_Session.Frames(60);
    // Then the world's first five minutes, in steps of a second: the server
    // list's refresh, which runs on in the world, starts its downloads once
    // at their end (a hidden list never collects them, so later refreshes
    // find them still held), and the frames after measure steady use.
    m_Session.Frames(kFirstMinutesFrames, 1000);
    m_Session.Frames(60);
    m_Session.DropSent();
}

namespace {

constexpr uint16_t kCharDataMessage = 1040;
constexpr uint16_t kInventoryMessage = 1041;
constexpr uint16_t kShortcutsMessage = 1061;
constexpr uint16_t kChatMessage = 1082;
constexpr uint16_t kShopInventoryMessage = 1091;
constexpr uint16_t kQuestInfoMessage = 1095;
constexpr uint16_t kNpcInfoMessage = 1105;
constexpr uint32_t kNearbyChannel = 0x2;
constexpr uint32_t kBagSlots = 60;
// The sample's item templates.
constexpr uint32_t kItems[] = {10001, 10002, 20001, 30001};

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A whole character record, as the server sends a player that comes into
// view: every word present.
CPayload FullRecord(const CHAR_DATA& record)
{
    CPayload payload;
    payload.U64(record.GetCharId()).U16(uint16_t(CHAR_DATA::kWordCount)).U16(uint16_t(CHAR_DATA::kWordCount));
    const size_t maskBytes = (size_t(CHAR_DATA::kWordCount) + 31) / 32 * 4;
    for (size_t i = 0; i < maskBytes; ++i)
        payload.U8(i * 8 + 8 <= size_t(CHAR_DATA::kWordCount) ? 0xFF
                                                                : uint8_t((1u << (CHAR_DATA::kWordCount % 8)) - 1));
    for (int word = 0; word < CHAR_DATA::kWordCount; ++word)
        payload.U32(record.GetWordAt(word));
    return payload.U8(0).U8(1);
}

} // namespace

CBusyScene::CBusyScene()
{
    if (!m_Session.Ready())
        return;
    // The account profile shows other players' chat as bubbles.
    g_GameOptionStore.m_nShowChatBubble = 1;
    g_DefGameOptionStore.m_nShowChatBubble = 1;
    m_Session.Engine().SetDrawRecording(false);
    m_Session.Engine().SetCallRecording(false);
    Populate();
    OpenWindows();
    m_Session.Frames(60);
    // The players and NPCs that came into view take their looks one at a
    // time, nearest first: the busy world is the one where all of them have.
    for (int frame = 0; frame < 20000 && g_pServerObjectMgr &&
                        (g_pServerObjectMgr->GetPendingCount(true) || g_pServerObjectMgr->GetPendingCount(false));
         ++frame)
        m_Session.Frame();
    // The chat runs as it will in the measured frames until every player
    // has spoken and the first bubbles have lived their whole life: the
    // plates' bubble frames, the bubble windows' pool and the speakers'
    // entries have then had their size, and what is measured is the world
    // as the player has it after a while, not its first seconds.
    const uint32_t bubbleLifeFrames =
        uint32_t(std::ceil(HeadGUIMgr::BubbleLife(int32_t(kNearbyChannel)) * 1000.0f / float(kFrameMs)));
    for (uint32_t frame = 0; frame < kPlayers * kChatEvery + bubbleLifeFrames + kCycleFrames; ++frame) {
        BeforeFrame();
        m_Session.Frame(kFrameMs);
        AfterFrame();
    }
    m_Session.DropSent();
    if (std::getenv("KYV_WORLD_DEBUG")) {
        std::string shown;
        if (CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld))
            for (CHUDWindow* window : world->GetTopWindows())
                if (window->IsVisible())
                    shown += window->GetWindowName() + " ";
        std::fprintf(stderr, "shown: %s\n", shown.c_str());
        MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance();
        std::fprintf(stderr, "tracked %d bubbles %zu showbubble %d bag %zu\n", tracker ? tracker->GetTrackedCount() : -1,
                     HeadGUIMgr::GetInstance()->GetBubbleCount(), HeadGUIMgr::GetInstance()->m_bShowBubble,
                     g_pItemDAO ? g_pItemDAO->GetContainer(CItemDAO::kContainerBag).size() : 0);
    }
}

// Points in front of the camera, spread over a field 300 to 2,700 units
// ahead and 1,600 wide.
LTVector CBusyScene::Place(uint32_t index) const
{
    const float row = float(index % 24), depth = float(index / 24);
    const float right = (row - 11.5f) * 70.0f, ahead = 300.0f + depth * 95.0f;
    return LTVector(m_Origin.x + m_Forward.x * ahead + m_Right.x * right, m_Origin.y,
                    m_Origin.z + m_Forward.z * ahead + m_Right.z * right);
}

void CBusyScene::Populate()
{
    CCameraMgr* camera = CCameraMgr::GetInstance();
    m_Origin = camera->GetCameraPosition();
    m_Forward = camera->GetForward();
    m_Forward.y = 0.0f;
    const float length = std::sqrt(m_Forward.x * m_Forward.x + m_Forward.z * m_Forward.z);
    if (length > 0.001f) {
        m_Forward.x /= length;
        m_Forward.z /= length;
    } else {
        m_Forward = LTVector(0.0f, 0.0f, 1.0f);
    }
    m_Right = LTVector(m_Forward.z, 0.0f, -m_Forward.x);
    if (const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr) {
        m_Origin.y = own->fPosY;
    }

    // Other players come into view: each its whole record.
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    for (uint32_t i = 0; i < kPlayers && own; ++i) {
        CHAR_DATA record = *own;
        record.nCharId = kFirstPlayer + i;
        std::memset(record.szName, 0, sizeof(record.szName));
        std::snprintf(record.szName, sizeof(record.szName), "Player%u", i);
        std::memset(record.szGangName, 0, sizeof(record.szGangName));
        std::snprintf(record.szGangName, sizeof(record.szGangName), "Guild%u", i % 12);
        const LTVector at = Place(i);
        record.fPosX = at.x;
        record.fPosY = at.y;
        record.fPosZ = at.z;
        m_Session.Receive(kCharDataMessage, FullRecord(record));
    }
    // NPCs of the sample's templates among them.
    for (uint32_t i = 0; i < kNpcs; ++i) {
        const LTVector at = Place(kPlayers + i);
        CPayload npc;
        npc.U64(uint64_t('o') << 56 | (1000 + i));
        const uint32_t words[10] = {i % 2 ? 2001u : 2002u, 100, 100, 0, 0, 0, FloatBits(at.x), FloatBits(at.y),
                                    FloatBits(at.z), 0};
        for (uint32_t word : words)
            npc.U32(word);
        npc.Chars(i % 2 ? "Meadow Wolf" : "Thornback Boar", 32).Chars("", 64).U8(0).U8(0).U64(0);
        npc.U8(2).U8(0).U8(0).U8(0).U8(2);
        for (int k = 0; k < 4; ++k)
            npc.U32(0);
        m_Session.Receive(kNpcInfoMessage, npc);
    }
    // Two quests taken, both followed by the tracker.
    CPayload quests;
    quests.U64(CWorldSession::kCharId).U32(0).U16(2);
    for (uint32_t quest : {1u, 2u}) {
        const uint32_t values[7] = {0, quest, 1, 0, 0, 0, 0};
        for (uint32_t value : values)
            quests.U32(value);
        quests.U16(6);
        for (int k = 0; k < 6 * 4; ++k)
            quests.U32(0);
        quests.U32(0);
    }
    quests.U32(0).U32(0).U16(0);
    m_Session.Receive(kQuestInfoMessage, quests);
    m_Session.Frames(4);
    Refill(0);
}

void CBusyScene::OpenWindows()
{
    for (const char* name : {"DlgPackage", "DlgProperty", "DlgSpell", "DlgMissionMap", "DlgChat_Top"})
        ShowWorldDialog(name, true);
    // An NPC shop: the server sends its goods.
    CPayload shop;
    shop.U16(12).U8(0);
    for (uint32_t i = 0; i < 12; ++i) {
        uint32_t values[21] = {};
        values[0] = i;
        values[1] = kItems[i % 4];
        values[3] = 1;
        for (uint32_t value : values)
            shop.U32(value);
    }
    m_Session.Receive(kShopInventoryMessage, shop);
    m_Session.Frames(2);
}

// The bag's whole content and the shortcut bar, as the server sends them
// after a change.
void CBusyScene::Refill(uint32_t round)
{
    CPayload bag;
    bag.U16(uint16_t(CItemDAO::kContainerBag)).U16(uint16_t(kBagSlots)).U16(uint16_t(kBagSlots)).U16(0);
    for (uint32_t slot = 0; slot < kBagSlots; ++slot) {
        ITEM_INSTANCE item{};
        item.nTemplateId = kItems[(slot + round) % 4];
        item.nStackCount = 1 + (slot + round) % 20;
        item.byContainer = uint8_t(CItemDAO::kContainerBag);
        item.bySlot = uint8_t(slot);
        std::snprintf(item.szGuid, sizeof(item.szGuid), "bench-%u", slot);
        bag.Raw(&item, sizeof(item));
    }
    m_Session.Receive(kInventoryMessage, bag);

    CPayload bar;
    bar.U8(12).U16(12);
    for (uint32_t slot = 0; slot < 12; ++slot) {
        const bool spell = slot < 3;
        bar.U8(uint8_t(slot)).U8(spell ? 0 : 1).U32(spell ? 101 + (slot + round) % 3 : slot - 3);
    }
    m_Session.Receive(kShortcutsMessage, bar);
}

void CBusyScene::BeforeFrame()
{
    m_nFrame = (m_nFrame + 1) % kCycleFrames;
    // 20 lines a second: one every third frame, from the players in view.
    if (m_nFrame % kChatEvery == 0) {
        const uint32_t speaker = m_nChatLine % kPlayers;
        // Lines of one length: each pooled bubble and log paragraph has
        // room for the next line once it has held one (a longer line than
        // any before grows them, once).
        char text[160];
        std::snprintf(text, sizeof(text),
                      "<Content><Paragraph><String>Line %04u of the market chatter</String></Paragraph></Content>",
                      m_nChatLine % 10000);
        char name[32];
        std::snprintf(name, sizeof(name), "Player%u", speaker);
        CPayload line;
        line.U8(0).U32(kNearbyChannel).Str(name).U64(kFirstPlayer + speaker).Str("").Str(text);
        for (int k = 0; k < 4; ++k)
            line.U32(0);
        line.U16(0);
        m_Session.Receive(kChatMessage, line, 1);
        ++m_nChatLine;
    }
    if (m_nFrame == 0 || m_nFrame == kCycleFrames / 2)
        Refill(m_nFrame == 0 ? ++m_nRound : m_nRound);
}

size_t CBusyScene::CountInView() const
{
    size_t seen = 0;
    HeadGUIMgr::PlatePoint point;
    for (uint32_t i = 0; i < kPlayers + kNpcs; ++i)
        if (HeadGUIMgr::GetInstance()->ProjectVisible(Place(i), point))
            ++seen;
    return seen;
}

} // namespace worldbench
