// The bed of the quest texts and the quest windows: the world windows' bed
// with data tables of the test's own (quests, circle quests, rewards, items,
// titles, renowns, places), a quest list, a player whose name carries markup
// characters, and colour styles that tell the quest styles apart.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CharData.h"
#include "DataTemplate.h"
#include "InlMsg.h"
#include "MissionManage.h"
#include "WorldWindowTestSupport.h"

namespace questtest {

// Fills a fixed text field of a record. The text is cut to N - 1 bytes so that the zero fill
// leaves a terminator: for a field of 8, "abcdefghij" is stored as "abcdefg" and a zero byte.
template <size_t N>
void SetText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

// Answers the client's record lookups from tables that the test fills. The getters hand out
// pointers into these containers. Map nodes keep their address when others are added, so a
// QuestEntry may keep pointing at its QuestData while further quests are added.
class CQuestTestData final : public CDataTemplate {
public:
    std::map<uint32_t, QuestData> m_Quests;
    std::map<uint32_t, CircleQuestData> m_Circles;
    std::map<uint32_t, QuestRewardInfo> m_Rewards;
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, TitleTemplate> m_Titles;
    std::map<uint32_t, RenownTemplate> m_Renowns;
    std::map<uint32_t, KeyWord> m_Places;
    std::map<uint32_t, ModelTemplate> m_Models;
    // A vector, since it is searched by two different keys; the first match wins. Adding a record
    // may move the others, so a pointer from GetInstanceHelp must not be kept across a push_back.
    std::vector<InstanceHelpTemplate> m_Helps;

    template <typename T>
    static const T* Find(const std::map<uint32_t, T>& table, uint32_t id)
    {
        // Looks up with find, so asking for an unknown id gives null and creates no record.
        auto it = table.find(id);
        return it == table.end() ? nullptr : &it->second;
    }
    const QuestData* GetQuestData(uint32_t id) const override { return Find(m_Quests, id); }
    const CircleQuestData* GetCircleQuestData(uint32_t id) const override { return Find(m_Circles, id); }
    const QuestRewardInfo* GetQuestRewardInfo(uint32_t id) const override { return Find(m_Rewards, id); }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return Find(m_Items, id); }
    const TitleTemplate* GetTitleTemplate(uint32_t id) const override { return Find(m_Titles, id); }
    const RenownTemplate* GetRenownTemplate(uint32_t id) const override { return Find(m_Renowns, id); }
    const KeyWord* GetKeyWord(uint32_t id) const override { return Find(m_Places, id); }
    const ModelTemplate* GetModelTemplate(uint32_t id) const override { return Find(m_Models, id); }
    const InstanceHelpTemplate* GetInstanceHelp(uint32_t helpId) const override
    {
        for (const InstanceHelpTemplate& help : m_Helps)
            if (help.nHelpId == helpId)
                return &help;
        return nullptr;
    }
    const InstanceHelpTemplate* GetInstanceHelpByTeamIntent(uint32_t teamIntentId) const override
    {
        for (const InstanceHelpTemplate& help : m_Helps)
            if (help.nTeamIntentId == teamIntentId)
                return &help;
        return nullptr;
    }

    QuestData& AddQuest(uint32_t id, const std::string& title)
    {
        QuestData& quest = m_Quests[id];
        // The whole record is zeroed, so goals, paths and flags the test does not set read as 0.
        // Adding the same id again wipes the old record in place, and pointers to it then see the
        // new contents.
        std::memset(static_cast<void*>(&quest), 0, sizeof(quest));
        quest.nQuestId = id;
        SetText(quest.szTitle, title);
        return quest;
    }
    ItemTemplate& AddItem(uint32_t id, int32_t icon, const std::string& desc = std::string())
    {
        ItemTemplate& item = m_Items[id];
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = id;
        item.iIconID = icon;
        item.iReqRace = 1;
        SetText(item.szDesc, desc);
        return item;
    }
    // A reward id naming an item.
    void AddReward(uint32_t rewardId, uint32_t itemId)
    {
        QuestRewardInfo& reward = m_Rewards[rewardId];
        std::memset(static_cast<void*>(&reward), 0, sizeof(reward));
        reward.nRewardId = rewardId;
        reward.nItemId = itemId;
    }
    void AddTitle(uint32_t id, const std::string& name, uint32_t colour)
    {
        TitleTemplate& title = m_Titles[id];
        std::memset(static_cast<void*>(&title), 0, sizeof(title));
        title.nTitleId = id;
        SetText(title.szName, name);
        title.nColor = colour;
    }
    void AddRenown(uint32_t id, const std::string& name)
    {
        RenownTemplate& renown = m_Renowns[id];
        std::memset(static_cast<void*>(&renown), 0, sizeof(renown));
        renown.nRenownId = id;
        SetText(renown.szTitle, name);
    }
};

// The quest list the windows read.
class CQuestTestMissions final : public CMissionManage {
public:
    // GetQuest and GetQuestList hand out pointers into this vector. A push_back or RemoveQuest can
    // move the entries, so fetch a quest again after the list has changed.
    std::vector<QuestEntry> m_List;
    QuestEntry* GetQuest(uint32_t questId) override
    {
        for (QuestEntry& quest : m_List)
            if (quest.nQuestId == questId)
                return &quest;
        return nullptr;
    }
    std::vector<QuestEntry>* GetQuestList() override { return &m_List; }
    uint32_t GetQuestCount() override { return uint32_t(m_List.size()); }
    uint8_t GetQuestFlag() override { return m_nFlag; }
    void RemoveQuest(uint32_t questId) override
    {
        for (auto it = m_List.begin(); it != m_List.end(); ++it)
            if (it->nQuestId == questId) {
                m_List.erase(it);
                // The erase has invalidated the iterator, so the loop must stop here. Only the
                // first entry with the id is removed.
                break;
            }
    }
    uint8_t m_nFlag = 1;
};

// A quest record as the server sends it: state, and per goal {type, -,
// count, state}.
inline QuestEntry MakeQuestEntry(const QuestData* data, uint32_t state,
                                 std::vector<std::pair<int32_t, int32_t>> goals = {})
{
    QuestEntry quest;
    quest.nQuestId = data ? data->nQuestId : 0;
    quest.nState = state;
    // The entry only borrows the record, which must outlive it. Null data gives an entry with id 0
    // and no record.
    quest.pQuestData = data;
    // Each pair is {count, state}; pairs beyond kCheckCount are dropped. The goal type is not set
    // here, so a test that needs it writes nGoalType itself.
    for (size_t i = 0; i < goals.size() && i < QuestEntry::kCheckCount; ++i) {
        quest.stChecks[i].nCount = uint32_t(goals[i].first);
        quest.stChecks[i].nGoalState = uint32_t(goals[i].second);
    }
    return quest;
}

// Each quest colour style gets the colour 0xFF000000 | id.
inline constexpr int32_t kQuestTestStyles[] = {1100, 1101, 1104, 1108, 1109, 1110, 1111,
                                                1242, 1243, 1244, 1280, 1282};

class MissionTest : public worldtest::WorldWindowTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    void WriteBootFiles() override
    {
        std::string extra;
        for (int32_t id : kQuestTestStyles) {
            char colour[16];
            // The id becomes the low part of an opaque colour, so a colour found in a text names
            // its style: 1100 is 0x44C and gives "0xFF00044C". That is 10 characters and a
            // terminator, within the 16 bytes.
            std::snprintf(colour, sizeof(colour), "0x%08X", 0xFF000000u | uint32_t(id));
            extra += "<ColorStyle id=\"" + std::to_string(id) + "\"><ItemColor><Normal color=\"" + colour +
                     "\"/></ItemColor></ColorStyle>";
        }
        ASSERT_TRUE(m_pBed->AppendToSheet("HUD/ColorStyle.xml", extra));
    }
    void SetUp() override
    {
        // The base is set up first, so the pointers assigned below are the ones in force when the
        // test body runs.
        WorldWindowTest::SetUp();
        g_pDataTemplate = &m_Quests;
        g_pMissionManage = &m_Missions;
        m_Objects.m_bHasPlayer = true;
        // A text that inserts this name without escaping it would have "<b>" read as a tag.
        m_Objects.m_Player = logintest::MakeChar(7, "A<b>", 1, 33);
        m_Objects.m_Player.SetWordAt(84 / 4, 2);
    }
    void TearDown() override
    {
        // The list is a member of this fixture, so the global pointer must not outlive it.
        g_pMissionManage = nullptr;
        WorldWindowTest::TearDown();
    }

    // Hands the client the notifications it sent itself since the last
    // call, as the engine would on the next frame.
    void DeliverOwnNotices()
    {
        std::vector<CRecordedMessage> own = Sent(EMessageRoute::ToClient, 7);
        // Starts after the notices already handed over: with 3 recorded and 2 delivered, only
        // index 2 goes out. The list is a copy taken before the loop, so a notice sent by a
        // handler meanwhile waits for the next call.
        for (size_t i = m_nDelivered; i < own.size(); ++i) {
            const CRecordedMessage& m = own[i];
            Notify(m.GetEventId(), [&m](IMessageWriter& w) {
                logintest::CFields read(m);
                // The first two words are the message header; the event id is passed to Notify
                // separately, so only the payload behind them is copied.
                read.U32();
                read.U32();
                // Remaining counts bits. A payload of 45 bits is copied as one word of 32 and a
                // rest of 13, so its length stays exact.
                while (read.Remaining() >= 32)
                    w.WriteBits(read.U32(), 32);
                if (const uint32_t rest = read.Remaining())
                    w.WriteBits(uint32_t(read.Bits(rest)), rest);
            });
        }
        m_nDelivered = own.size();
    }
    void ClearSent()
    {
        WorldWindowTest::ClearSent();
        // The recorded messages are gone, so counting restarts. With the old index kept,
        // DeliverOwnNotices would skip that many new notices.
        m_nDelivered = 0;
    }
    // The command texts of the conversation requests, oldest first.
    std::vector<std::string> TalkCommands() const
    {
        std::vector<std::string> commands;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            read.U32();
            // The second word is the event id; other requests on the same route are passed over.
            if (read.U32() != uint32_t(INLMSG_NPC_TALK_SELECT))
                continue;
            std::string text;
            // Reads up to the terminating zero, or until less than a whole byte is left.
            for (char ch; read.Remaining() >= 8 && (ch = char(read.Bits(8))) != 0;)
                text += ch;
            commands.push_back(text);
        }
        return commands;
    }

    CQuestTestData m_Quests;
    CQuestTestMissions m_Missions;
    size_t m_nDelivered = 0;
};

} // namespace questtest
