// The bed of the property window: the world windows' bed with the dialog's
// and its tabs' layouts copied in, a data table of item, title and
// race-level records, the player's containers, the local character record,
// and the system messages read back by id.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "WorldWindowTestSupport.h"

#include "DlgProperty.h"
#include "ItemDAO.h"
#include "PropertyCharData.h"
#include "SlotRecords.h"

namespace propertytest {

// Stands in for the game's data table and item store with in-memory maps that a test fills before
// it opens the property dialog. The fixture's set-up points the two globals at its own members and
// copies the layouts into the bed, and LoadProperty then opens the dialog over them. Player values
// go straight into the character record as 32-bit words, so a test changes them through SetWordAt
// or SetReal.
inline const char* const kPropertyLayouts[] = {
    "DlgProperty.xml",           "DlgProperty_PanelEquipment.xml", "DlgProperty_PanelProperty.xml",
    "DlgProperty_PanelReputation.xml", "DlgProperty_PanelTrump.xml", "DlgProperty_PnlHonor.xml",
    "DlgProperty_Assistant.xml", "DlgProperty_PanelTussle.xml",    "DlgProperty_PanelVip.xml",
};

inline void WritePropertyLayouts(CHudTestBed& bed)
{
    for (const char* layout : kPropertyLayouts)
        bed.WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
}

// Lookups hand out pointers into the maps. Map nodes do not move when others are added, so a
// pointer stays good until its own record is erased.
class CPropertyData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, TitleTemplate> m_Titles;
    std::map<std::pair<uint32_t, int32_t>, RaceLevelTemplate> m_RaceLevels;
    std::map<int32_t, int32_t> m_MonsterTao;
    std::map<uint32_t, Error> m_Errors;
    std::map<uint32_t, EquipAttrTemplate> m_EquipAttrs;
    std::map<uint32_t, TrumpTemplate> m_Trumps;

    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const TrumpTemplate* GetTrumpTemplate(uint32_t id) const override
    {
        auto it = m_Trumps.find(id);
        return it == m_Trumps.end() ? nullptr : &it->second;
    }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override
    {
        auto it = m_EquipAttrs.find(id);
        return it == m_EquipAttrs.end() ? nullptr : &it->second;
    }
    const TitleTemplate* GetTitleTemplate(uint32_t id) const override
    {
        auto it = m_Titles.find(id);
        return it == m_Titles.end() ? nullptr : &it->second;
    }
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t race, int32_t level) const override
    {
        auto it = m_RaceLevels.find({race, level});
        return it == m_RaceLevels.end() ? nullptr : &it->second;
    }
    // An unlisted level gives -1, which keeps it apart from a stored 0.
    int32_t GetMonsterTao(int32_t level) const override
    {
        auto it = m_MonsterTao.find(level);
        return it == m_MonsterTao.end() ? -1 : it->second;
    }
    std::u16string& GetProvinceName(std::u16string& out, int32_t provinceId) const override
    {
        // Only province 3 has a name; any other id empties the caller's string, so earlier text in
        // it does not survive.
        out = provinceId == 3 ? u"Eastmarch" : u"";
        return out;
    }
    // Every system message is a record whose colour is its own id, so that
    // a test reads the id back from the notification.
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        // The getter is const but the message map is passed as mutable, hence the cast; the
        // fixture's object is itself not const.
        return worldtest::MessageRecord(const_cast<CPropertyData*>(this)->m_Errors, id);
    }

    // Adding an id again wipes the existing record in place. Fields not set here read 0 until the
    // caller fills them through the returned reference.
    ItemTemplate& AddItem(uint32_t id, uint32_t type, int32_t equipSlot)
    {
        ItemTemplate& item = m_Items[id];
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = id;
        std::snprintf(item.szName, sizeof(item.szName), "item%u", id);
        item.nItemType = type;
        item.iEquipSlot = equipSlot;
        item.iIconID = 10000;
        return item;
    }
    void AddTitle(uint32_t id, uint32_t colour)
    {
        TitleTemplate& title = m_Titles[id];
        std::memset(static_cast<void*>(&title), 0, sizeof(title));
        title.nTitleId = id;
        title.nColor = colour;
    }
    RaceLevelTemplate& AddRaceLevel(uint32_t race, int32_t level)
    {
        RaceLevelTemplate& record = m_RaceLevels[{race, level}];
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.nRaceId = race;
        record.iLevel = level;
        return record;
    }
};

// The player's containers, by id; a slot whose template id is 0 is empty.
class CPropertyItems final : public CItemDAO {
public:
    std::map<uint32_t, std::vector<ItemImage>> m_Containers;
    // The result is a reference, so an unknown container needs an empty vector that outlives the
    // call.
    const std::vector<ItemImage>& GetContainer(uint32_t container) override
    {
        static const std::vector<ItemImage> kNone;
        auto it = m_Containers.find(container);
        return it == m_Containers.end() ? kNone : it->second;
    }
    // Overwrites whatever the slot held. The reference lasts only until a later Put grows the same
    // container, because resizing may move the images.
    ItemImage& Put(uint32_t container, uint8_t slot, uint32_t templateId, const char* key = "")
    {
        std::vector<ItemImage>& items = m_Containers[container];
        // Slot 5 in a new container makes six images, of which 0 to 4 stay empty.
        if (items.size() <= slot)
            items.resize(size_t(slot) + 1, ItemImage{});
        ItemImage& item = items[slot];
        item = ItemImage{};
        item.nTemplateId = templateId;
        item.nStackCount = 1;
        // At most size - 1 bytes are copied, so the zero left by the reset above ends a key that
        // is too long.
        std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
        item.byContainer = uint8_t(container);
        item.bySlot = slot;
        return item;
    }
};

class PropertyWindowTest : public worldtest::WorldWindowTest {
protected:
    // The base goes first because the layouts are written through its m_pBed.
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_Objects.m_Player = logintest::MakeChar(7, "Me", 1, 10);
        m_Objects.m_bHasPlayer = true;
        g_pDataTemplate = &m_PropertyData;
        g_pItemDAO = &m_Items;
        WritePropertyLayouts(*m_pBed);
    }
    void TearDown() override
    {
        // The global must not outlive m_Items, which is destroyed with the fixture.
        g_pItemDAO = nullptr;
        WorldWindowTest::TearDown();
    }

    DlgProperty* LoadProperty()
    {
        DlgProperty* dialog = LoadWorld<DlgProperty>("DlgProperty.xml");
        // Console lines written while loading are dropped, so a test sees just those it causes
        // itself.
        m_pBed->Engine().ClearConsoleLines();
        return dialog;
    }
    CHAR_DATA& Player() { return m_Objects.m_Player; }
    void SetWordAt(int word, uint32_t value) { m_Objects.m_Player.SetWordAt(word, value); }
    // Stores the float's bit pattern: 1.0f goes in as 0x3F800000, where a plain conversion would
    // store the integer 1.
    void SetReal(int word, float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        m_Objects.m_Player.SetWordAt(word, bits);
    }


    CPropertyData m_PropertyData;
    CPropertyItems m_Items;
};

} // namespace propertytest
