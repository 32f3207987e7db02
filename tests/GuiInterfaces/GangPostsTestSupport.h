// The bed of the gang windows: the world windows' bed with the gang
// windows' layouts and fake gang, sociality, clan and item specs and data
// tables whose error records name every system message shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "ClanSpec.h"
#include "GangSpec.h"
#include "ItemDAO.h"
#include "PlayerPanelTestSupport.h"
#include "SocialitySpec.h"
#include "SaleAgentSpec.h"

namespace gangtest {

// The record is zeroed first and at most size - 1 characters are copied, so a name that is too
// long is cut and still ends in a zero byte.
inline BuddyInfoEntry GangBuddy(uint32_t id, const char* name, uint32_t post = 0)
{
    BuddyInfoEntry buddy{};
    buddy.byOnline = 1;
    buddy.nCharId = id;
    buddy.nGangPost = post;
    std::strncpy(buddy.szName, name, sizeof(buddy.szName) - 1);
    return buddy;
}

// Holds the gang data as public members that a test fills directly. The getters hand out
// references and pointers to these members instead of copies, so a change made by the test is seen
// at the next call, and a window may hold a pointer into them.
class CGangTestSpec final : public CGangSpec {
public:
    GuildDataEntry m_Guild{};
    bool m_bHas = false;
    uint32_t m_nPost = 0;
    std::set<uint32_t> m_Members;
    ClanMap m_Clans;
    std::vector<uint32_t> m_Times;
    std::vector<GuildActTemplateEntry> m_Templates;
    std::vector<ActivityEntry> m_States;
    ScienceMap m_Sciences;
    // Filled apart from m_Sciences. A test that adds a science and wants its layer counted has to
    // set the number here too.
    std::map<int32_t, uint32_t> m_LayerCounts;
    BuildingMap m_Buildings;

    // Null stands for a player without a gang; SetGuild is what turns the record on.
    const GuildDataEntry* GetGuildInfo() override { return m_bHas ? &m_Guild : nullptr; }
    const std::set<uint32_t>& GetPlayerMemberSet() override { return m_Members; }
    const ClanMap& GetMemberClanMap() override { return m_Clans; }
    const GuildClanMemberEntry* GetMemberClan(uint32_t id) override
    {
        auto it = m_Clans.find(id);
        return it == m_Clans.end() ? nullptr : &it->second;
    }
    // An exact comparison with one post, not a rank: with m_nPost 3, post 2 is refused as well as
    // post 4. Without a gang even the default post 0 gives false.
    bool IsPlayerGuildPost(uint32_t post) override { return m_bHas && post == m_nPost; }
    const std::vector<uint32_t>& GetActivityTimes() override { return m_Times; }
    const std::vector<GuildActTemplateEntry>& GetActivityTemplates() override { return m_Templates; }
    const std::vector<ActivityEntry>& GetActivityStates() override { return m_States; }
    const ScienceMap& GetScienceMap() override { return m_Sciences; }
    uint32_t GetScienceCount() override { return uint32_t(m_Sciences.size()); }
    uint32_t GetScienceCountInLayer(int32_t layer) override
    {
        // Uses find so that asking for an unknown layer gives 0 without adding an entry.
        auto it = m_LayerCounts.find(layer);
        return it == m_LayerCounts.end() ? 0 : it->second;
    }
    bool HasScience(uint32_t id) override { return m_Sciences.count(id) != 0; }
    int64_t GetTotalScienceGiveCost() override { return 0; }
    int64_t GetTotalScienceGiveBoom() override { return 0; }
    const BuildingList* GetBuildingList(uint32_t gangId) override
    {
        // A gang without an entry gives null, while an entry with no buildings gives an empty
        // list; callers can tell the two apart.
        auto it = m_Buildings.find(gangId);
        return it == m_Buildings.end() ? nullptr : &it->second;
    }
    const GuildBuildingEntry* GetBuilding(uint32_t gangId, uint32_t buildingId) override
    {
        const BuildingList* list = GetBuildingList(gangId);
        // The building id is matched against the second value of the entry, and the first match
        // wins. The pointer leads into the stored list, so it holds until that list is changed.
        if (list)
            for (const GuildBuildingEntry& entry : *list)
                if (entry.dwValues[1] == buildingId)
                    return &entry;
        return nullptr;
    }

    void SetGuild(uint32_t id, uint32_t level, uint32_t fund)
    {
        // Sets the three fields below and leaves the rest of m_Guild and m_nPost as they were. A
        // test that needs a certain post sets m_nPost itself.
        m_bHas = true;
        m_Guild.nGuildId = id;
        m_Guild.nLevel = level;
        m_Guild.nFund = fund;
    }
};

class CGangTestSocial final : public CSocialitySpec {
public:
    BuddyMap m_Buddies;
    std::vector<GuildTitleNameEntry> m_Titles;
    int m_TitleClears = 0;
    // The key comes from the record, so adding a second buddy with the same id replaces the first.
    void Add(const BuddyInfoEntry& buddy) { m_Buddies[BuddyCharId(buddy)] = buddy; }
    const BuddyInfoEntry* FindBuddy(uint32_t id) override { return GetBuddy(id); }
    const BuddyInfoEntry* GetBuddy(uint32_t id) override
    {
        auto it = m_Buddies.find(id);
        return it == m_Buddies.end() ? nullptr : &it->second;
    }
    const BuddyMap& GetBuddyMap() override { return m_Buddies; }
    const std::vector<GuildTitleNameEntry>& GetGuildTitleNames() override { return m_Titles; }
    // Counts the calls and leaves m_Titles filled, so a test can see that a clear was asked for
    // and still read the names.
    void ClearGuildTitleNames() override { ++m_TitleClears; }
};

class CGangTestClan final : public CClanSpec {
public:
    bool m_bLeader = false;
    bool IsPlayerClanLeader() override { return m_bLeader; }
};

// Answers for container 2 alone and ignores the third argument. With m_Counts[5] = 3, id 5 gives 3
// in container 2 and 0 in container 1. The count check comes before the subscript, which would
// otherwise add an entry for an unknown id.
class CGangTestItems final : public CItemDAO {
public:
    std::map<uint32_t, uint32_t> m_Counts;
    uint32_t CountItemsByTemplate(uint32_t container, uint32_t id, uint32_t) override
    {
        return container == 2 && m_Counts.count(id) ? m_Counts[id] : 0;
    }
};

class CGangTestSale final : public CSaleAgentSpec {
public:
    std::string m_Url;
    const char* GetUrlAddress() override { return m_Url.c_str(); }
};

// Data tables filled by the test. Lookups return null for an unknown id, except GetErrorTemplate,
// which makes a record for whatever id is asked and notes it, so that a test can tell which
// messages were looked up.
class CGangTestData final : public CDataTemplate {
public:
    std::map<uint32_t, GangPossieTemplate> m_Possies;
    std::map<int32_t, GuildLevelTemplate> m_Levels;
    // A deque because m_Sciences and the callers of AddScience keep addresses of its records:
    // adding at the end of a deque leaves the existing elements in place, where a vector could
    // move them.
    std::deque<GuildScienceTemplate> m_ScienceRecords;
    GuildScienceTemplateTable::Index m_Sciences;
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, GuildBuildingTemplate> m_Buildings;
    std::map<uint32_t, NpcTemplate> m_Npcs;
    // The records themselves; m_LevelList holds pointers to them. Growing this vector can move the
    // records, so IndexLevels has to run after the last one is added.
    std::vector<GuildBuildingLevel> m_LevelRecords;
    RecordList<GuildBuildingLevel> m_LevelList;
    // Mutable because GetErrorTemplate is const and still has to write down what was asked.
    // Repeated ids are kept, in the order of the calls.
    mutable std::vector<uint32_t> m_Messages;
    mutable std::map<uint32_t, Error> m_Errors;

    const GangPossieTemplate* GetGangPossie(uint32_t id) const override
    {
        auto it = m_Possies.find(id);
        return it == m_Possies.end() ? nullptr : &it->second;
    }
    const GuildLevelTemplate* GetGuildLevelTemplate(int32_t level) const override
    {
        auto it = m_Levels.find(level);
        return it == m_Levels.end() ? nullptr : &it->second;
    }
    const GuildScienceTemplateTable::Index& GetGuildScienceIndex() const override { return m_Sciences; }
    const GuildScienceTemplate* GetGuildScienceTemplate(uint32_t id) const override
    {
        auto it = m_Sciences.find(id);
        return it == m_Sciences.end() ? nullptr : it->second;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const NpcTemplate* GetNpcTemplate(uint32_t id) const override
    {
        auto it = m_Npcs.find(id);
        return it == m_Npcs.end() ? nullptr : &it->second;
    }
    const GuildBuildingTemplate* GetGuildBuildingTemplate(uint32_t id) const override
    {
        auto it = m_Buildings.find(id);
        return it == m_Buildings.end() ? nullptr : &it->second;
    }
    const RecordList<GuildBuildingLevel>& GetGuildBuildingLevelList() const override { return m_LevelList; }
    const GuildBuildingLevel* GetGuildBuildingLevel(uint32_t building, int32_t level) const override
    {
        // Searches the list and not the records, so a level added without a following IndexLevels
        // is not found.
        for (const GuildBuildingLevel* record : m_LevelList)
            if (record->nBuildingId == building && record->iLevel == level)
                return record;
        return nullptr;
    }
    // The list over the records (after they are all in place).
    void IndexLevels()
    {
        // Emptied first, so a second call after more records were added neither doubles entries
        // nor keeps old addresses.
        m_LevelList.clear();
        for (const GuildBuildingLevel& record : m_LevelRecords)
            m_LevelList.push_back(&record);
    }
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        m_Messages.push_back(id);
        // The map keeps each record at its address, so a pointer returned for one id stays good
        // when others are asked for. The text is made from the id: 1234 gives "#1234", which a
        // test can look for on the screen.
        Error& record = m_Errors[id];
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.iID = id;
        std::snprintf(record.szChinese, sizeof(record.szChinese), "#%u", id);
        return &record;
    }

    void AddPossie(uint32_t id, const char* name)
    {
        GangPossieTemplate possie;
        std::memset(static_cast<void*>(&possie), 0, sizeof(possie));
        possie.nID = id;
        std::strncpy(possie.szName, name, sizeof(possie.szName) - 1);
        m_Possies[id] = possie;
    }
    GuildScienceTemplate& AddScience(uint32_t id, int32_t layer, int32_t node)
    {
        GuildScienceTemplate science;
        std::memset(static_cast<void*>(&science), 0, sizeof(science));
        science.nScienceId = id;
        science.iLayer = layer;
        science.iNode = node;
        m_ScienceRecords.push_back(science);
        // Points at the stored copy, not at the local one, which ends with this method. For an id
        // used twice the index leads to the newer record.
        m_Sciences[id] = &m_ScienceRecords.back();
        // Handed back by reference so the test can fill in costs or other fields after the call;
        // the index sees them too.
        return m_ScienceRecords.back();
    }
};

// A society action read back: the names, type, value and text.
struct GangAction {
    std::string own, target;
    uint32_t type = 0, value = 0;
    std::string text;
    // Compares the members one by one, which lets a test check a whole list from Actions against
    // the expected one.
    bool operator==(const GangAction&) const = default;
};

class GangWindowTest : public paneltest::PlayerPanelTest {
protected:
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgGangManage.xml", "DlgGangAppoint.xml", "DlgGang_Technology.xml",
                      "DlgGang_Technology_Tree.xml", "DlgGang_Activity.xml", "DlgGang_Dispatch.xml",
                      "DlgGuide_ActivityAssistant_Item.xml", "DlgGang_Inquire.xml", "MenuGangInquire.xml"});
        // These pointers are set after the base SetUp, so nothing it assigns can take their place.
        g_pDataTemplate = &m_GangData;
        g_pGangSpec = &m_Gang;
        g_pSocialitySpec = &m_Social;
        g_pClanSpec = &m_Clan;
        g_pItemDAO = &m_Items;
    }
    void TearDown() override
    {
        // The specs are members of this fixture, so the pointers to them are dropped here, before
        // the members are destroyed. The sale agent is cleared too although SetUp leaves it alone:
        // a test that needs m_Sale installs it itself.
        g_pGangSpec = nullptr;
        g_pSocialitySpec = nullptr;
        g_pClanSpec = nullptr;
        g_pItemDAO = nullptr;
        g_pSaleAgentSpec = nullptr;
        PlayerPanelTest::TearDown();
    }

    std::vector<GangAction> Actions() const
    {
        std::vector<GangAction> actions;
        // Takes the messages in the order Sent gives them and passes over those with another id.
        // The fields must be read in the order of the request: both names, type, value, then the
        // text.
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            read.U32();
            if (read.U32() != uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION))
                continue;
            GangAction action;
            action.own = Str(read);
            action.target = Str(read);
            action.type = read.U32();
            action.value = read.U32();
            action.text = Str(read);
            actions.push_back(action);
        }
        return actions;
    }
    static std::string Str(logintest::CFields& read)
    {
        // The closing zero byte is consumed with the text, which leaves the reader at the next
        // field.
        std::string text;
        for (char c; (c = char(read.Bits(8))) != 0;)
            text += c;
        return text;
    }
    // The requests other than society actions, their words.
    std::vector<std::vector<uint32_t>> RequestWords() const
    {
        std::vector<std::vector<uint32_t>> out;
        for (const worldtest::Request& request : Requests())
            out.push_back(request.words);
        return out;
    }
    std::u16string Fmt(const char* key, const std::u16string& a) const
    {
        // The text stored under the key is itself the format, and a fills its one place. The
        // expected caption thus follows the string table instead of a wording fixed here.
        std::u16string out;
        FormatW(out, Text(key).c_str(), a);
        return out;
    }

    CGangTestData m_GangData;
    CGangTestSpec m_Gang;
    CGangTestSocial m_Social;
    CGangTestClan m_Clan;
    CGangTestItems m_Items;
    CGangTestSale m_Sale;
};

} // namespace gangtest
