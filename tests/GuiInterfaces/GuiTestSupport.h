// The rich text and slot tests' bed: the window test bed (the toolkit on the
// headless engine with fixture resources), data tables with the records a
// test puts in, fakes of the item, talisman and buff specs, and the game
// windows' hooks recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "BuffInfo.h"
#include "BuffSpec.h"
#include "DataTemplate.h"
#include "GuiServices.h"
#include "HUDDialog.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "ItemDAO.h"
#include "ItemLinkTag.h"
#include "ObjectBankMgr.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "TalismanTestWords.h"
#include "TrumpSpec.h"

namespace guitest {

template <typename T>
T Zeroed()
{
    T record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    return record;
}

class CFakeGuiData : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, SpellTemplate> m_Spells;
    std::map<uint32_t, TrumpTemplate> m_Trumps;
    std::map<int32_t, ChatFaceTemplate> m_Faces;
    std::map<uint32_t, EquipAttrTemplate> m_EquipAttrs;
    std::map<std::string, std::string> m_QualitySprites; // "group/quality/star"
    std::string m_LastQualityKey;

    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto it = m_Spells.find(id);
        return it == m_Spells.end() ? nullptr : &it->second;
    }
    const TrumpTemplate* GetTrumpTemplate(uint32_t id) const override
    {
        auto it = m_Trumps.find(id);
        return it == m_Trumps.end() ? nullptr : &it->second;
    }
    const ChatFaceTemplate* GetChatFace(int32_t id) const override
    {
        auto it = m_Faces.find(id);
        return it == m_Faces.end() ? nullptr : &it->second;
    }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override
    {
        auto it = m_EquipAttrs.find(id);
        return it == m_EquipAttrs.end() ? nullptr : &it->second;
    }
    const char* GetEfxQualitySprite(uint32_t group, uint32_t quality, uint32_t star) const override
    {
        const std::string key = std::to_string(group) + "/" + std::to_string(quality) + "/" + std::to_string(star);
        const_cast<CFakeGuiData*>(this)->m_LastQualityKey = key;
        auto it = m_QualitySprites.find(key);
        return it == m_QualitySprites.end() ? nullptr : it->second.c_str();
    }

    ItemTemplate& AddItem(uint32_t id, const char* name, uint32_t itemClass, int32_t quality = 1, int32_t icon = 10000)
    {
        ItemTemplate& item = m_Items[id] = Zeroed<ItemTemplate>();
        item.nTemplateId = id;
        std::strncpy(item.szName, name, sizeof(item.szName) - 1);
        item.nItemType = itemClass;
        item.iQuality = quality;
        item.iIconID = icon;
        return item;
    }
    void AddFace(int32_t id, const char* path)
    {
        ChatFaceTemplate& face = m_Faces[id] = Zeroed<ChatFaceTemplate>();
        std::strncpy(face.szPath, path, sizeof(face.szPath) - 1);
    }
};

// Containers of items; container 2 is the bag.
class CFakeItemDAO : public CItemDAO {
public:
    std::map<uint32_t, std::vector<ItemImage>> m_Containers;
    const std::vector<ItemImage>& GetContainer(uint32_t id) override
    {
        static const std::vector<ItemImage> kNone;
        auto it = m_Containers.find(id);
        return it == m_Containers.end() ? kNone : it->second;
    }
};

class CFakeTrumpSpec : public CTrumpSpec {
public:
    std::map<std::string, TrumpDetail> m_ByKey;
    const TrumpDetail* GetTrumpInfo(const char* key) override
    {
        auto it = m_ByKey.find(key ? key : "");
        return it == m_ByKey.end() ? nullptr : &it->second;
    }
};

// An item entry image: template id, stack count, flags, key, place.
inline ItemImage MakeItem(uint32_t templateId, int32_t stack = 1, uint32_t flags = 0, const char* key = "",
                          uint8_t container = 2, uint8_t slot = 0)
{
    ItemImage item{};
    item.nTemplateId = templateId;
    item.nStackCount = uint32_t(stack);
    item.dwFlags = flags;
    std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
    item.byContainer = container;
    item.bySlot = slot;
    return item;
}

// A talisman record with the required level (the level, byte 8) and, in the
// words the windows once read them from (word 1, word 3 and from word 4 on),
// a template id, an icon item and attributes, which the record does not hold
// there.
inline TrumpDetail MakeTalisman(uint32_t templateId, uint32_t iconItem, int32_t requiredLevel,
                                std::initializer_list<int32_t> attributes)
{
    TrumpDetail talisman;
    talisman.nLevel = uint32_t(requiredLevel);
    SetTalismanWord(talisman, 1, templateId);
    SetTalismanWord(talisman, 3, iconItem);
    int word = 4;
    for (int32_t a : attributes)
        SetTalismanWord(talisman, word++, uint32_t(a));
    return talisman;
}

// The bed: toolkit booted, fakes installed, hooks cleared; all undone after.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pBed = std::make_unique<CHudTestBed>();
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Items;
        g_pTrumpSpec = &m_Trumps;
        GetGuiServiceHooks() = GuiServiceHooks();
        KyvClipboardReset();
        // The item link's display format.
        m_pBed->WriteFile("HUD/GuiStrings.xml", "<StringTable><String id=\"IDS_RICHLABEL_ITEM_FMT\" "
                                                "data=\"[%s]\"/></StringTable>");
        LoadStringTable("HUD\\GuiStrings.xml");
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }
    void TearDown() override
    {
        GetGuiServiceHooks() = GuiServiceHooks();
        g_pDataTemplate = nullptr;
        g_pItemDAO = nullptr;
        g_pTrumpSpec = nullptr;
        g_pBuffSpec = nullptr;
        m_pBed.reset();
    }

    CFakeGuiData m_Data;
    CFakeItemDAO m_Items;
    CFakeTrumpSpec m_Trumps;
    std::unique_ptr<CHudTestBed> m_pBed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
};

// What a window raised: event ids in order.
struct EventLog {
    std::vector<int32_t> seen;
    void Listen(CHUDWindow* window, std::initializer_list<int32_t> events)
    {
        for (int32_t event : events)
            window->AddEventHandler(this, event, [this, event](CHUDMessage*) { seen.push_back(event); });
    }
};

} // namespace guitest
