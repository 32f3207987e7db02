// The bed of the partner windows: the world windows' bed with the partner
// window's, the partner list's and their panels' layouts copied in, a data
// table of items, partner records, talents, moods, states, refine and
// open-slot records, the partner, refine, social and talisman specs filled
// by the test, the player's bag, and the system messages read back by id.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "WorldWindowTestSupport.h"
#include "TalismanTestWords.h"

#include "DAOPartner.h"
#include "DAORefine.h"
#include "DlgFellow.h"
#include "DlgFellowFriends.h"
#include "HUDScreen.h"
#include "ItemDAO.h"
#include "SlotRecords.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"

namespace fellowtest {

// SetUp copies these from the source tree into the bed's HUD/ folder. A test that opens a window
// with a further layout needs that file added here, unless the base bed already supplies it.
inline const char* const kFellowLayouts[] = {
    "DlgFellow.xml",           "DlgFellow_List.xml",          "DlgFellow_Property.xml",
    "DlgFellow_Inherence.xml", "DlgFellow_Property_State.xml", "DlgFellow_Property_Make.xml",
    "DlgFellow_InnateTree.xml", "DlgFellow_InnateTree_Node.xml", "DlgRichMessageBox.xml",
};

// Clears the record byte by byte, padding included. T must therefore be a plain record for which
// zero bytes are a valid value; a type with a std::string or virtual functions would be broken by
// it. The cast to void* keeps compilers from warning about types that are not trivial.
template <typename T>
T FellowZeroed()
{
    T record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    return record;
}

// The keyed getters return pointers into std::map nodes, which stay put while other records are
// added, so a reference from an Add method can be changed later and the windows see the change. An
// absent key gives null.
class CFellowData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<std::pair<uint32_t, int32_t>, TalentLevelTemplate> m_TalentLevels;
    std::map<uint32_t, TalentTemplate> m_Talents;
    // Holds pointers into m_Talents and is filled by AddTalentTemplate. A talent written straight
    // into m_Talents would be found by id but be missing from the index.
    TalentTemplateTable::Index m_TalentIndex;
    std::map<uint32_t, PartnerTemplate> m_Partners;
    std::map<uint32_t, PartnerStateTemplate> m_States;
    std::map<std::pair<uint32_t, int32_t>, RaceLevelTemplate> m_RaceLevels;
    std::map<uint32_t, RefineTemplate> m_Refines; // by item type
    std::map<uint32_t, PartnerOpenSlotTemplate> m_OpenSlots;
    PartnerMoodTemplate m_Mood = FellowZeroed<PartnerMoodTemplate>();
    std::map<uint32_t, Error> m_Errors;

    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const TalentTemplateTable::Index& GetTalentTemplateIndex() const override { return m_TalentIndex; }
    const TalentTemplate* GetTalentTemplate(uint32_t id) const override
    {
        auto it = m_Talents.find(id);
        return it == m_Talents.end() ? nullptr : &it->second;
    }
    const TalentLevelTemplate* GetTalentLevel(uint32_t talent, int32_t level) const override
    {
        auto it = m_TalentLevels.find({talent, level});
        return it == m_TalentLevels.end() ? nullptr : &it->second;
    }
    const PartnerTemplate* GetPartnerTemplate(uint32_t id) const override
    {
        auto it = m_Partners.find(id);
        return it == m_Partners.end() ? nullptr : &it->second;
    }
    // The value is ignored: one mood answers for the whole range, so a test changes m_Mood itself
    // to vary the result.
    const PartnerMoodTemplate* GetPartnerMoodByValue(int32_t) const override { return &m_Mood; }
    const PartnerStateTemplate* GetPartnerStateTemplate(uint32_t state) const override
    {
        auto it = m_States.find(state);
        return it == m_States.end() ? nullptr : &it->second;
    }
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t race, int32_t level) const override
    {
        auto it = m_RaceLevels.find({race, level});
        return it == m_RaceLevels.end() ? nullptr : &it->second;
    }
    // Matches on the item type alone; the other three arguments are ignored, so two recipes for
    // one type cannot be told apart here.
    const RefineTemplate* FindRefineTemplate(uint32_t itemType, uint32_t, uint32_t, uint32_t) const override
    {
        auto it = m_Refines.find(itemType);
        return it == m_Refines.end() ? nullptr : &it->second;
    }
    // Keyed by slot alone, so the same opening record answers whatever the first argument is.
    const PartnerOpenSlotTemplate* GetPartnerOpenSlot(int32_t, uint32_t slot) const override
    {
        auto it = m_OpenSlots.find(slot);
        return it == m_OpenSlots.end() ? nullptr : &it->second;
    }
    // Every system message is a record whose colour is its own id.
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        // The cast hands the helper a writable map from a const method. That is defined only while
        // the CFellowData object itself is not declared const, as m_Data is not.
        return worldtest::MessageRecord(const_cast<CFellowData*>(this)->m_Errors, id);
    }

    ItemTemplate& AddItem(uint32_t id, uint32_t type)
    {
        // The record is zeroed before it is filled, so adding an id a second time drops fields a
        // test had set on it, while pointers to the entry stay valid.
        ItemTemplate& item = m_Items[id] = FellowZeroed<ItemTemplate>();
        item.nTemplateId = id;
        // AddItem(501, 51) names the item "item501"; snprintf cuts a longer name to the field and
        // still terminates it.
        std::snprintf(item.szName, sizeof(item.szName), "item%u", id);
        item.nItemType = type;
        item.iIconID = 10000;
        return item;
    }
    TalentLevelTemplate& AddTalentLevel(uint32_t talent, int32_t level)
    {
        TalentLevelTemplate& record = m_TalentLevels[{talent, level}] = FellowZeroed<TalentLevelTemplate>();
        record.nTalentId = talent;
        record.iTalentLevel = level;
        return record;
    }
    // A node of the innate tree of that race, at (layer, position).
    TalentTemplate& AddTalentTemplate(uint32_t id, int32_t race, int32_t layer, int32_t pos)
    {
        TalentTemplate& talent = m_Talents[id] = FellowZeroed<TalentTemplate>();
        talent.nTalentId = id;
        talent.iRaceId = race;
        talent.iLayer = layer;
        talent.iPos = pos;
        // Nodes start with two levels; a test that needs another limit sets it through the
        // returned reference.
        talent.iLevelUpper = 2;
        talent.iIcon = 10000;
        // Adding the same id again reuses the map node, so this pointer stays right.
        m_TalentIndex[id] = &talent;
        return talent;
    }
    void AddPartner(uint32_t id, int32_t stoveMax)
    {
        PartnerTemplate& partner = m_Partners[id] = FellowZeroed<PartnerTemplate>();
        partner.nPartnerId = id;
        partner.stoveMax = stoveMax;
        // A partner is also an item of type 47 under the same id, so both the item and the partner
        // lookup answer for it. This call resets an item added earlier under that id.
        AddItem(id, 47);
    }
    void AddRaceLevel(int32_t level, int32_t nextExp)
    {
        // The race is fixed at 9: AddRaceLevel(3, 500) is found by GetRaceLevelTemplate(9, 3) and
        // by no other race.
        RaceLevelTemplate& record = m_RaceLevels[{9u, level}] = FellowZeroed<RaceLevelTemplate>();
        record.nRaceId = 9;
        record.iLevel = level;
        record.iNextLevelExp = nextExp;
    }
};

// Details and briefs are separate tables: AddDetail fills the first, while a test fills m_Briefs
// and m_Talents directly.
class CFellowPartners final : public CDAOPartner {
public:
    std::map<uint64_t, PartnerRecord> m_Details;
    std::map<uint32_t, FriendPartnerBrief> m_Briefs;
    std::vector<TalentRecord> m_Talents;

    const PartnerRecord* GetPartnerDetail(uint64_t charId) override
    {
        auto it = m_Details.find(charId);
        return it == m_Details.end() ? nullptr : &it->second;
    }
    const FriendPartnerBrief* GetFriendPartnerBrief(uint32_t charId) override
    {
        auto it = m_Briefs.find(charId);
        return it == m_Briefs.end() ? nullptr : &it->second;
    }
    const std::vector<TalentRecord>& GetTalentList() override { return m_Talents; }

    PartnerRecord& AddDetail(uint32_t owner, uint32_t partnerId, uint32_t level, const char* name = "Pip")
    {
        PartnerRecord& record = m_Details[owner];
        // The reset happens in place, so a second AddDetail for an owner starts from defaults, and
        // a pointer already fetched from GetPartnerDetail then shows the new values.
        record = PartnerRecord{};
        record.nOwner = owner;
        record.nItemTemplate = partnerId;
        record.nLevel = level;
        // strncpy does not terminate a name that fills its limit, so the last byte is left alone
        // and keeps the value the reset above gave it.
        std::strncpy(record.szName, name, sizeof(record.szName) - 1);
        return record;
    }
};

// Furnaces are kept per character in vectors. Adding one may move the others, so a pointer from
// FindRefineState should not be held across AddFurnace for the same character.
class CFellowRefine final : public CDAORefine {
public:
    std::map<uint32_t, std::vector<CRefineState>> m_States;
    std::map<uint32_t, std::vector<RefineProduct>> m_Products;
    // Independent of m_Products: a test that adds products also sets this flag if the code under
    // test asks HasRefineProduct.
    bool m_bHasProduct = false;

    // Returns the live list, or null for a character that has no entry, which differs from an
    // entry with an empty list.
    std::vector<CRefineState>* GetRefineState(uint32_t charId) override
    {
        auto it = m_States.find(charId);
        return it == m_States.end() ? nullptr : &it->second;
    }
    std::vector<RefineProduct>* GetRefineProducts(uint32_t charId) override
    {
        auto it = m_Products.find(charId);
        return it == m_Products.end() ? nullptr : &it->second;
    }
    bool HasRefineProduct(uint32_t) override { return m_bHasProduct; }
    CRefineState* FindRefineState(uint64_t charId, uint32_t furnace) override
    {
        // The lists are keyed by 32-bit ids, so the 64-bit id is narrowed before the lookup.
        auto it = m_States.find(uint32_t(charId));
        if (it != m_States.end())
            for (CRefineState& state : it->second)
                if (state.GetFurnaceKey() == furnace)
                    return &state;
        // Reached both for an unknown character and for a known one without that furnace.
        return nullptr;
    }
    RefineProduct* FindRefineProduct(uint64_t charId, uint32_t furnace) override
    {
        auto it = m_Products.find(uint32_t(charId));
        if (it != m_Products.end())
            for (RefineProduct& product : it->second)
                if (product.GetFurnaceKey() == furnace)
                    return &product;
        return nullptr;
    }

    // A furnace of the character in the phase, with the need flags and the
    // refined item.
    void AddFurnace(uint32_t charId, uint32_t furnace, uint32_t phase, uint32_t needs = 0, uint32_t item = 0)
    {
        RefineStateData record;
        record.nCharId = charId;
        record.nFurnaceKey = furnace;
        record.nItemTemplateId = item;
        record.nState = phase;
        record.nFlags = needs;
        // Indexing creates the character's list with its first furnace. Duplicate furnace keys are
        // not merged; FindRefineState returns the one added first.
        m_States[charId].emplace_back(record);
    }
};

class CFellowSocial final : public CSocialitySpec {
public:
    BuddyMap m_Buddies;
    RelationMap m_Relations;
    const BuddyInfoEntry* FindBuddy(uint32_t charId) override
    {
        auto it = m_Buddies.find(charId);
        return it == m_Buddies.end() ? nullptr : &it->second;
    }
    const RelationMap& GetRelationMap() override { return m_Relations; }

    void AddFriend(uint32_t charId, const char* name, uint32_t flags = 0x2)
    {
        // The buddy and the relation are stored under the same id, so FindBuddy and GetRelationMap
        // agree on who is a friend.
        BuddyInfoEntry& buddy = m_Buddies[charId];
        buddy = BuddyInfoEntry{};
        buddy.nCharId = charId;
        std::strncpy(buddy.szName, name, sizeof(buddy.szName) - 1);
        SocialRelation& relation = m_Relations[charId];
        relation.nCharId = charId;
        relation.nFlags = flags;
    }
};

class CFellowTrumps final : public CTrumpSpec {
public:
    std::map<std::string, TrumpDetail> m_ByKey;
    const TrumpDetail* GetTrumpInfo(const char* key) override
    {
        // A null key is looked up as an empty one, because building a std::string from null is
        // undefined.
        auto it = m_ByKey.find(key ? key : "");
        return it == m_ByKey.end() ? nullptr : &it->second;
    }
    // A talisman whose five aptitudes are all the value.
    void Add(const char* key, int32_t aptitude)
    {
        TrumpDetail& detail = m_ByKey[key];
        detail = TrumpDetail{};
        // Writes words 4 to 8: Add("k", 30) leaves each of those five at 30 and the rest at their
        // defaults.
        for (int i = 0; i < 5; ++i)
            SetTalismanWord(detail, 4 + i, uint32_t(aptitude));
    }
};

class CFellowItems final : public CItemDAO {
public:
    std::map<uint32_t, std::vector<ItemImage>> m_Containers;
    const std::vector<ItemImage>& GetContainer(uint32_t container) override
    {
        // The interface returns a reference, so a missing container needs an empty vector that
        // outlives the call.
        static const std::vector<ItemImage> kNone;
        auto it = m_Containers.find(container);
        return it == m_Containers.end() ? kNone : it->second;
    }
    ItemImage& Put(uint32_t container, uint8_t slot, uint32_t templateId, const char* key = "")
    {
        std::vector<ItemImage>& items = m_Containers[container];
        // The vector is indexed by slot and grows to reach it: Put(1, 4, id) on an empty container
        // makes five entries, with 0 to 3 left default. Growing may move the items, so a reference
        // from an earlier Put into the same container can go stale.
        if (items.size() <= slot)
            items.resize(size_t(slot) + 1, ItemImage{});
        ItemImage& item = items[slot];
        item = ItemImage{};
        item.nTemplateId = templateId;
        item.nStackCount = 1;
        std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
        item.byContainer = uint8_t(container);
        item.bySlot = slot;
        return item;
    }
};

class FellowWindowTest : public worldtest::WorldWindowTest {
protected:
    static constexpr uint32_t kPlayer = 7;

    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // Read before the stubs are installed below; afterwards the earlier pointers would be lost
        // and TearDown could not put them back.
        m_pSavedSocial = g_pSocialitySpec;
        m_pSavedTrumps = g_pTrumpSpec;
        m_Objects.m_Player = logintest::MakeChar(kPlayer, "Me", 1, 10);
        m_Objects.m_bHasPlayer = true;
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Items;
        g_pDaoFellow = &m_Partners;
        g_pDaoFellowRefine = &m_Refine;
        g_pSocialitySpec = &m_Social;
        g_pTrumpSpec = &m_Trumps;
        // The layouts go into the bed created by the base SetUp, and must be there before
        // LoadFellowWindows asks for them by name.
        for (const char* layout : kFellowLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    }
    void TearDown() override
    {
        // The stubs are members of this fixture, so these globals are detached before the members
        // are destroyed. The social and talisman specs return to their saved values, the other
        // three become null.
        g_pTrumpSpec = m_pSavedTrumps;
        g_pSocialitySpec = m_pSavedSocial;
        g_pDaoFellowRefine = nullptr;
        g_pDaoFellow = nullptr;
        g_pItemDAO = nullptr;
        WorldWindowTest::TearDown();
    }

    // The partner window and its list, as the world screen makes them.
    void LoadFellowWindows()
    {
        m_pFellow = LoadWorld<DlgFellow>("DlgFellow.xml");
        m_pFriends = LoadWorld<DlgFellowFriends>("DlgFellow_List.xml");
        // A failed ASSERT leaves just this helper; the calling test runs on unless it checks for a
        // fatal failure itself.
        ASSERT_NE(m_pFellow, nullptr);
        ASSERT_NE(m_pFriends, nullptr);
        // Drops the console lines and messages produced by loading, so a test's checks start from
        // its own actions.
        m_pBed->Engine().ClearConsoleLines();
        ClearSent();
    }

    // The newest top window of that name on the active screen.
    template <typename T>
    T* Newest(const char* name) const
    {
        CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
        // The lambda captures nothing, so the name travels through the void* argument; the
        // callback only reads it, which makes the const_cast harmless. A match of another type
        // than T comes back as null.
        return dynamic_cast<T*>(screen->FindTopWindowIf(
            [](CHUDWindow* window, void* wanted) {
                return window->GetWindowName() == static_cast<const char*>(wanted);
            },
            const_cast<char*>(name), true));
    }


    CFellowData m_Data;
    CFellowItems m_Items;
    CFellowPartners m_Partners;
    CFellowRefine m_Refine;
    CFellowSocial m_Social;
    CFellowTrumps m_Trumps;
    CSocialitySpec* m_pSavedSocial = nullptr;
    CTrumpSpec* m_pSavedTrumps = nullptr;
    // Both window pointers stay null until LoadFellowWindows is called.
    DlgFellow* m_pFellow = nullptr;
    DlgFellowFriends* m_pFriends = nullptr;
};

} // namespace fellowtest
