// What the emotion, model, buff, spell and player spec tests share: data
// tables filled per test, a system messenger that records the codes shown,
// stand-ins for the player and object-manager operations the specs reach
// through SpecObjectCalls, and a player that records its turns.
#pragma once

#include "CharacterSpecTestSupport.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "SpecObjectCalls.h"
#include "SystemMessageSink.h"

// Tables with the records a test puts in; every other look-up finds none.
class FightTables : public CDataTemplate {
public:
    const EmotionTemplate* GetEmotionTemplate(uint32_t id) const override { return Find(m_Emotions, id); }
    const BuffTemplate* GetBuffTemplate(uint32_t id) const override { return Find(m_Buffs, id); }
    const BuffPresent* GetBuffPresent(uint32_t id) const override { return Find(m_Presents, id); }
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override { return Find(m_Spells, id); }
    // A look-up of an id the test did not add gives null, so specs can be run against missing
    // records as well.
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return Find(m_Items, id); }
    const ModelTemplate* GetModelTemplate(uint32_t id) const override { return Find(m_Models, id); }

    EmotionTemplate& Emotion(uint32_t id) { return Add(m_Emotions, id); }
    BuffTemplate& Buff(uint32_t id, uint32_t effectType = 0)
    {
        BuffTemplate& buff = Add(m_Buffs, id);
        buff.nEffectType = effectType;
        // The zeroed record would otherwise name model 0; -1 has to be set after Add, which clears
        // the whole record.
        buff.iModelId = -1;
        return buff;
    }
    SpellTemplate& Spell(uint32_t id, int32_t node = 0, int32_t level = 0)
    {
        SpellTemplate& spell = Add(m_Spells, id);
        spell.iNodeId = node;
        spell.iSpellLevel = level;
        return spell;
    }
    // The returned reference lets the test fill in further fields. It stays valid while other
    // records are added, because std::map does not move its elements, but asking again for the
    // same id zeroes the record.
    ItemTemplate& Item(uint32_t id) { return Add(m_Items, id); }
    ModelTemplate& Model(uint32_t id) { return Add(m_Models, id); }
    BuffPresent& Present(uint32_t id) { return Add(m_Presents, id); }

private:
    template <class T>
    static const T* Find(const std::map<uint32_t, T>& table, uint32_t id)
    {
        auto it = table.find(id);
        return it == table.end() ? nullptr : &it->second;
    }
    template <class T>
    static T& Add(std::map<uint32_t, T>& table, uint32_t id)
    {
        T& record = table[id];
        // Clearing by bytes suits plain records; a member with a constructor, such as a
        // std::string, would be corrupted. The cast to void* keeps compilers from warning about a
        // memset on a class type.
        std::memset(static_cast<void*>(&record), 0, sizeof(T));
        return record;
    }
    std::map<uint32_t, EmotionTemplate> m_Emotions;
    std::map<uint32_t, BuffTemplate> m_Buffs;
    std::map<uint32_t, BuffPresent> m_Presents;
    std::map<uint32_t, SpellTemplate> m_Spells;
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, ModelTemplate> m_Models;
};

// The codes shown, in order.
struct CodeMessenger : ISystemMessageSink {
    void ShowSystemMessageV(uint32_t code, const KyvFormatArg*, size_t count) override
    {
        // The two lists grow together, so m_ArgCounts[i] belongs to m_Codes[i]. The arguments
        // themselves are dropped.
        m_Codes.push_back(code);
        m_ArgCounts.push_back(count);
    }
    void ShowSystemText(const char*) override {}
    void ShowSystemErrorMessage(const SystemErrorMessage&) override {}
    std::vector<uint32_t> m_Codes;
    std::vector<size_t> m_ArgCounts;
};

// The player operations and the active-model registry, recorded.
struct FakeObjectCalls : CSpecObjectCalls {
    bool CanAct(CGameObjectBase*) override { return m_bCanAct; }
    void ClearQueuedSpell(CGameObjectBase* player) override { m_QueueCleared.push_back(player); }
    void StartOrderedCast(CGameObjectBase* player, const SpellCastInfo&) override { m_OrderedCasts.push_back(player); }
    void SetFollowTarget(CGameObjectBase*, uint64_t id) override { m_Follow.push_back(id); }
    void AddActiveModel(uint64_t id, const ModelInfoEntry& record) override
    {
        // The first record for an id wins: adding a second one under the same id leaves the stored
        // record as it was. UpdateActiveModel is the way to replace it.
        if (!m_Models.count(id))
            m_Models[id] = record;
    }
    const ModelInfoEntry* FindActiveModelEntry(uint64_t id) override
    {
        auto it = m_Models.find(id);
        // The pointer leads into the map, so a later update of the same id shows through it.
        return it == m_Models.end() ? nullptr : &it->second;
    }
    void UpdateActiveModel(uint64_t id, const ModelInfoEntry& record) override
    {
        m_Models[id] = record;
        // The log keeps one value of the record, dwValues[1], next to the id. Adding a model is
        // not logged, so a test can tell an update from an add.
        m_ModelUpdates.push_back({id, record.dwValues[1]});
    }

    bool m_bCanAct = true;
    std::vector<CGameObjectBase*> m_QueueCleared;
    std::vector<CGameObjectBase*> m_OrderedCasts;
    std::vector<uint64_t> m_Follow;
    std::map<uint64_t, ModelInfoEntry> m_Models;
    std::vector<std::pair<uint64_t, uint32_t>> m_ModelUpdates;
};

// A player that records its turns and what its battle side is told.
class TurningPlayer : public FakePlayer {
public:
    using FakePlayer::FakePlayer;
    // The base method is not called, so a turn is noted here and goes no further.
    void SetRotation(const LTRotation& rotation) override { m_Rotations.push_back(rotation); }
    int32_t FaceObject(CGameObjectBase* other) override
    {
        m_Faced.push_back(other);
        return 1;
    }
    // The three buff calls share one log, so their order across kinds can be checked: adding 12
    // and then removing it gives "add 12", "remove 12".
    void OnBuffAdded(uint32_t id) override { m_Battle.push_back("add " + std::to_string(id)); }
    void OnBuffChanged(uint32_t id) override { m_Battle.push_back("update " + std::to_string(id)); }
    void OnBuffRemoved(uint32_t id) override { m_Battle.push_back("remove " + std::to_string(id)); }
    std::vector<LTRotation> m_Rotations;
    std::vector<CGameObjectBase*> m_Faced;
    std::vector<std::string> m_Battle;
};

class FightSpecTest : public CharacterSpecTest {
protected:
    // The base runs first, so the pointers set here replace any it installed. The player gets its
    // id before it is registered under the same id.
    void SetUp() override
    {
        CharacterSpecTest::SetUp();
        g_pDataTemplate = &m_Tables;
        SetSystemMessageSink(&m_Messenger);
        SetSpecObjectCalls(&m_Calls);
        m_Player.SetObjectId(kPlayerId);
        Objects().SetPlayer(&m_Player, kPlayerId);
    }
    // The globals point at members of this fixture, so they are cleared before those members are
    // destroyed. The base is taken down last, in the reverse of SetUp.
    void TearDown() override
    {
        SetSpecObjectCalls(nullptr);
        SetSystemMessageSink(nullptr);
        g_pDataTemplate = nullptr;
        CharacterSpecTest::TearDown();
    }

    FightTables m_Tables;
    CodeMessenger m_Messenger;
    FakeObjectCalls m_Calls;
    TurningPlayer m_Player;
};
