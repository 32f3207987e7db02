// The character specs with the full spec set on the headless engine, a game
// connection open, a stand-in object manager whose players and NPCs record
// what they are told, and stand-ins for the specs the character specs ask
// (memberships, the guide, item cool-downs), put in through the
// spec pointers.
#pragma once

#include "LoginRoadTestSupport.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CharData.h"
#include "KyvTime.h"
#include "MoveCommand.h"
#include "MoveState.h"
#include "Npc.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "WorldRecords.h"
#include "kyvwin.h"

// What a stand-in game object was told, and what it answers.
template <class Base>
class TFakeObject : public Base {
public:
    // The kind is fixed here and GetObjectKind answers it for the object's whole life, so one
    // template can pass for a player, an NPC or a plain object without overriding anything more.
    explicit TFakeObject(uint32_t kind) : m_Kind(kind) {}

    HOBJECT GetHandle() override { return m_hHandle; }
    void GetPosition(LTVector& position) override { position = m_Position; }
    // The move is noted but m_Position stays as it is, so GetPosition goes on answering the
    // position the test set, even after a spec has moved the object.
    void MoveTo(const LTVector& position) override { m_MovedTo.push_back(position); }
    void SetVisible(bool visible) override { m_Visible = visible ? 1 : 0; }
    LTRESULT SetShadow(bool shadow) override
    {
        m_Shadow = shadow ? 1 : 0;
        return LT_OK;
    }
    uint32_t GetObjectKind() override { return m_Kind; }
    uint64_t GetOwnerId() override { return m_OwnerId; }
    CMoveState* GetMoveState() override { return &m_MoveState; }
    // The handle and the reader are ignored and nothing is read from the message; the id is noted
    // and m_Answer returned, so a test picks the answer before it triggers the call.
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT, IMessageReader*) override
    {
        m_AskedIds.push_back(messageId);
        return m_Answer;
    }
    // Starts and applied commands go into the same list as copies, which keeps their order against
    // each other: a start followed by an apply reads back as "start", "apply".
    int32_t StartMove(const CMoveCommand& command) override
    {
        m_Moves.push_back({"start", command});
        return 1;
    }
    int32_t ApplyMoveCommand(const CMoveCommand& command) override
    {
        m_Moves.push_back({"apply", command});
        return 1;
    }

    struct Move {
        std::string how;
        CMoveCommand command;
    };
    uint32_t m_Kind;
    HOBJECT m_hHandle = nullptr;
    LTVector m_Position;
    uint64_t m_OwnerId = 0;
    // A real move state, handed out by address, so what a spec writes through GetMoveState can be
    // read here afterwards. The pointer is good for as long as this object lives.
    CMoveState m_MoveState;
    int32_t m_Answer = 1;
    int32_t m_Visible = -1; // -1: never told
    // Uses the same three values as m_Visible: -1 before the first call, then 0 or 1 for the last
    // value told. This tells a spec that switched the shadow off from one that never touched it.
    int32_t m_Shadow = -1;
    std::vector<uint32_t> m_AskedIds;
    std::vector<Move> m_Moves;
    std::vector<LTVector> m_MovedTo;
};

class FakeObject : public TFakeObject<CGameObjectBase> {
public:
    using TFakeObject::TFakeObject;
};

class FakeNpc : public TFakeObject<CNpc> {
public:
    FakeNpc() : TFakeObject(kObjectKindNpc) {}
    // Keeps the modes in the order they were asked for, repeats included, so a test can check both
    // the sequence and the number of calls.
    void ChangeMoveMode(uint32_t mode) override { m_MoveModes.push_back(mode); }
    std::vector<uint32_t> m_MoveModes;
};

class FakePlayer : public TFakeObject<CPlayer> {
public:
    explicit FakePlayer(uint32_t kind = kObjectKindServerPlayer) : TFakeObject(kind) {}
    // The answer is 7 whatever the reason, so the reasons have to be checked in m_Cancels and not
    // by the return value.
    int32_t CancelSpellCast(int32_t reason) override
    {
        m_Cancels.push_back(reason);
        return 7;
    }
    void RemoveShadowEffect() override { ++m_ShadowEffectsRemoved; }
    // Riding is derived from m_pMount, as is GetMountOrSelf below, so the two cannot disagree:
    // setting the one pointer makes the player ride, and clearing it makes him his own mover
    // again.
    bool IsRiding() override { return m_pMount != nullptr; }
    CGameObjectBase* GetMountOrSelf() override { return m_pMount ? m_pMount : this; }
    CGameObjectBase* GetTalismanObject() override { return m_pTalisman; }
    uint32_t GetCurrentMoveType() override { return m_MoveType; }
    float GetAutoFlyStartTime() override { return m_fAutoFlyStart; }

    std::vector<int32_t> m_Cancels;
    int m_ShadowEffectsRemoved = 0;
    // Neither this pointer nor m_pTalisman is owned; the test must keep the objects alive while a
    // spec may still ask for them.
    CGameObjectBase* m_pMount = nullptr;
    CGameObjectBase* m_pTalisman = nullptr;
    uint32_t m_MoveType = 0;
    float m_fAutoFlyStart = 0.0f;
};

// A character record with its id and, optionally, an open stall.
inline CHAR_DATA MakeCharData(uint32_t charId, bool stall = false)
{
    CHAR_DATA data{};
    // SetWordAt counts in words while offsetof counts in bytes, hence the step through WordOf. The
    // 312 below is already a word index. The record starts out zeroed, so whatever is not set here
    // reads as 0.
    data.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nCharId)), charId);
    data.SetWordAt(312, stall ? 1 : 0);
    return data;
}

// An NPC appear record: its id, its kind, its owner, the flag byte after its
// names, its template id and position.
inline NpcInfoEntry MakeNpcRecord(uint64_t id, uint8_t kind, uint64_t owner = 0, uint8_t flag = 0)
{
    // The four parameters are the fields filled here; a test that needs a template id or a
    // position sets it on the returned record.
    NpcInfoEntry record;
    record.nObjectId = id;
    record.byKind = kind;
    record.nOwnerId = owner;
    record.byFlag2 = flag;
    return record;
}

// The object manager's registries, filled by the tests.
class FakeObjects : public CServerObjectMgr {
public:
    CGameObjectBase* GetPlayer() override { return m_pPlayer; }
    const CHAR_DATA* GetPlayerCharData() override { return m_pPlayerData.get(); }
    CGameObjectBase* FindGameObject(uint64_t id) override
    {
        // The local player is not entered in m_Objects, so his id is compared first. Without this
        // step a lookup by his own id would end in null.
        if (m_pPlayer && id == uint64_t(GetPlayerId()))
            return m_pPlayer;
        auto it = m_Objects.find(id);
        return it == m_Objects.end() ? nullptr : it->second;
    }
    CPlayer* GetAnyPlayer(uint64_t id) override
    {
        // The cast gives null when no local player is set or when the test set an object that is
        // not a CPlayer, so such an object is found by FindGameObject but not here.
        if (id == uint64_t(GetPlayerId()))
            return dynamic_cast<CPlayer*>(m_pPlayer);
        // Other players are matched by the id inside their record, so a row without data is passed
        // over. If two rows have the same id, the first one wins.
        for (const OtherPlayerEntry& entry : m_OtherPlayers)
            if (entry.pData && entry.pData->GetCharId() == id)
                return entry.pObject;
        return nullptr;
    }
    const CHAR_DATA* GetOtherPlayerCharData(uint64_t id) override
    {
        auto it = m_CharData.find(id);
        return it == m_CharData.end() ? nullptr : &it->second;
    }
    NpcEntry* FindNpcEntry(uint64_t id) override
    {
        auto it = m_NpcEntries.find(id);
        return it == m_NpcEntries.end() ? nullptr : &it->second;
    }
    const NpcInfoEntry* GetNpcData(uint64_t id) override
    {
        // The record and the object both come from FindNpcEntry, so an unknown id gives null for
        // either, and changing an entry in m_NpcEntries changes both answers.
        NpcEntry* entry = FindNpcEntry(id);
        return entry ? entry->pData : nullptr;
    }
    CGameObjectBase* GetNpcObject(uint64_t id) override
    {
        NpcEntry* entry = FindNpcEntry(id);
        return entry ? entry->pObject : nullptr;
    }
    bool IsNpcDead(uint64_t id) override { return m_Dead.count(id) != 0; }
    std::vector<OtherPlayerEntry> GetOtherPlayerTable() override { return m_OtherPlayers; }
    std::vector<NpcEntry> GetNpcTable() override
    {
        std::vector<NpcEntry> table;
        // The rows are copies in ascending id order, because the map is sorted by id, not in the
        // order the tests added them.
        for (auto& [id, entry] : m_NpcEntries)
            table.push_back(entry);
        return table;
    }
    std::vector<CGameObjectBase*> GetAttachmentTable() override { return m_Attachments; }
    CGameObjectBase* AddNpc(uint64_t id, const NpcInfoEntry& record) override
    {
        // The request is recorded and goes no further: the NPC does not become findable and the
        // caller gets null. A test that wants the NPC to exist calls AddNpcEntry.
        m_Added.push_back({id, record});
        return nullptr;
    }
    int UpdateNpcValues(uint64_t id, const IdValuePair* pairs, size_t count) override
    {
        // The pairs are copied since the array belongs to the caller. The kept NPC record is not
        // changed, so a test checks m_Updates and not GetNpcData.
        m_Updates.push_back({id, std::vector<IdValuePair>(pairs, pairs + count)});
        return 1;
    }

    // The local player with its character id (and data).
    void SetPlayer(CGameObjectBase* player, uint32_t charId)
    {
        // The object may be null, which gives a player with data and no object. A second call
        // replaces the record, and references taken from PlayerData before it are then dead.
        m_pPlayer = player;
        m_pPlayerData = std::make_unique<CHAR_DATA>(MakeCharData(charId));
    }
    // Dereferences without a check, so SetPlayer must have run and m_pPlayerData must not have
    // been reset since.
    CHAR_DATA& PlayerData() { return *m_pPlayerData; }
    // Another player: its object, data and id (its character id).
    void AddOtherPlayer(FakePlayer& player, const CHAR_DATA& data)
    {
        // The three tables are filled under the same id. The row points at the copy in m_CharData,
        // not at the caller's data, so later changes must be made to that copy; map elements stay
        // in place when others are added.
        const uint64_t id = data.GetCharId();
        m_CharData[id] = data;
        m_Objects[id] = &player;
        m_OtherPlayers.push_back({&player, &m_CharData[id]});
    }
    // An NPC and its record.
    void AddNpcEntry(CGameObjectBase& npc, const NpcInfoEntry& record)
    {
        // The record is stored before its address is taken for the entry, which does not own it.
        // Adding an id again frees the former record and renews the entry, so pointers got earlier
        // from GetNpcData must not be used after that.
        m_Records[record.nObjectId] = std::make_unique<NpcInfoEntry>(record);
        m_NpcEntries[record.nObjectId] = {&npc, m_Records[record.nObjectId].get()};
        m_Objects[record.nObjectId] = &npc;
    }

    CGameObjectBase* m_pPlayer = nullptr;
    std::unique_ptr<CHAR_DATA> m_pPlayerData;
    std::map<uint64_t, CGameObjectBase*> m_Objects;
    std::map<uint64_t, CHAR_DATA> m_CharData;
    std::vector<OtherPlayerEntry> m_OtherPlayers;
    std::map<uint64_t, std::unique_ptr<NpcInfoEntry>> m_Records;
    std::map<uint64_t, NpcEntry> m_NpcEntries;
    std::set<uint64_t> m_Dead;
    std::vector<CGameObjectBase*> m_Attachments;
    std::vector<std::pair<uint64_t, NpcInfoEntry>> m_Added;
    std::vector<std::pair<uint64_t, std::vector<IdValuePair>>> m_Updates;
};

// The memberships, the guide and the cool-downs, as the character specs
// reach them.
struct FakeClan : CClanSpec {
    // Membership is whatever ids the test has put into the set. Clan, gang and team have a set
    // each, so a character can be in one and not in the others.
    bool IsClanMember(uint32_t charId) override { return m_Members.count(charId) != 0; }
    std::set<uint32_t> m_Members;
};
struct FakeGang : CGangSpec {
    bool IsPlayerMember(uint32_t charId) override { return m_Members.count(charId) != 0; }
    std::set<uint32_t> m_Members;
};
struct FakeTeam : CTeamManage {
    bool IsMember(uint32_t charId) override { return m_Members.count(charId) != 0; }
    std::set<uint32_t> m_Members;
};
struct FakeGuide : CGuideManage {
    int FireCheckPoints(int32_t type, uint32_t, uint32_t, const char*) override
    {
        // Of the four arguments the type alone is kept; a test cannot check the others through
        // this list.
        m_Fired.push_back(uint32_t(type));
        return 1;
    }
    std::vector<uint32_t> m_Fired;
};
struct FakeItems : CItemDAO {
    void SetItemCooldown(const CoolInfoEntry& record) override { m_Cooldowns.push_back(record.nValue); }
    void AddRewardSprite(uint32_t id) override { m_Sprites.push_back(id); }
    std::vector<uint32_t> m_Cooldowns;
    std::vector<uint32_t> m_Sprites;
};

class CharacterSpecTest : public LoginRoadTest {
public:
    static constexpr uint32_t kPlayerId = 4711;
    static constexpr uint64_t kLocalMs = 1'700'000'000'000ull;

    void SetUp() override
    {
        // The manual clock is put in place first, so what is created below starts from known time:
        // 100,000 milliseconds here and 100.0 on the engine's clock. Time then moves when a test
        // advances it.
        KyvClockSetManual(100'000, kLocalMs);
        m_Engine.RestartClock(100.0f);
        // The server shell's timer list, which the specs find at creation.
        CTimerList::CreateInstance();
        LoginRoadTest::SetUp();
        m_pObjects = new FakeObjects(); // sets g_pServerObjectMgr
        // A clan spec publishes itself and registers its messages when it
        // is made: after the real one, which keeps the messages.
        m_pSavedClan = g_pClanSpec;
        m_pClan = std::make_unique<FakeClan>();
        g_pClanSpec = m_pClan.get();
        m_pGang = std::make_unique<FakeGang>();
        Swap(g_pGangSpec, *m_pGang, m_pSavedGang);
        Swap(g_pTeamManage, m_Team, m_pSavedTeam);
        // The guide spec registers its messages too: after the real one.
        m_pGuide = std::make_unique<FakeGuide>();
        Swap(g_pGuideManage, *m_pGuide, m_pSavedGuide);
        Swap(g_pItemDAO, m_Items, m_pSavedItems);
        OpenGame();
    }
    void TearDown() override
    {
        g_pClanSpec = m_pSavedClan;
        m_pClan.reset();
        g_pGangSpec = m_pSavedGang;
        m_pGang.reset();
        g_pTeamManage = m_pSavedTeam;
        g_pGuideManage = m_pSavedGuide;
        m_pGuide.reset();
        g_pItemDAO = m_pSavedItems;
        // Frees the FakeObjects made in SetUp, so m_pObjects must not be used from here on.
        delete g_pServerObjectMgr;
        LoginRoadTest::TearDown();
        CTimerList::DestroyInstance();
        KyvClockSetReal();
    }

    void OpenGame()
    {
        // The 1 given to Connect is repeated in OpenSlot for slot 0. The packets and notices this
        // causes are thrown away, so a test counts just what it triggers itself.
        m_pDispatcher->Connect("127.0.0.1", "7000", 1);
        OpenSlot(0, 1);
        TakeSent();
        ClearNotices();
    }
    // The payloads sent to the game server since the last call, each with
    // its message id.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> TakePayloads()
    {
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> out;
        // Copies the bytes from behind the header up to the buffer's length: a buffer of
        // PACKET_HEADER_SIZE + 4 bytes gives a payload of 4, and one with a header alone gives an
        // empty vector.
        for (CPacketBuffer* buffer : TakeSent())
            out.push_back({buffer->GetMessageId(), std::vector<uint8_t>(buffer->GetData() + PACKET_HEADER_SIZE,
                                                                        buffer->GetData() + buffer->GetLength())});
        return out;
    }
    FakeObjects& Objects() { return *m_pObjects; }
    std::vector<CRecordedMessage> Sent(EMessageRoute route) const
    {
        // Filters copies out of the engine's record and clears nothing, so a second call returns
        // the earlier messages again, unlike TakePayloads.
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
            if (message.m_Route == route)
                sent.push_back(message);
        return sent;
    }

    FakeObjects* m_pObjects = nullptr;
    std::unique_ptr<FakeClan> m_pClan;
    std::unique_ptr<FakeGang> m_pGang;
    FakeTeam m_Team;
    std::unique_ptr<FakeGuide> m_pGuide;
    FakeItems m_Items;

private:
    template <class T, class F>
    static void Swap(T*& pointer, F& fake, T*& saved)
    {
        // The old value is saved before it is overwritten. The pointer then refers to the caller's
        // object, which has to live until TearDown puts the saved value back.
        saved = pointer;
        pointer = &fake;
    }
    CClanSpec* m_pSavedClan = nullptr;
    CGangSpec* m_pSavedGang = nullptr;
    CTeamManage* m_pSavedTeam = nullptr;
    CGuideManage* m_pSavedGuide = nullptr;
    CItemDAO* m_pSavedItems = nullptr;
};
