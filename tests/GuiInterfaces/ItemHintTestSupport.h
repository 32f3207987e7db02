// The item tooltip tests' bed: the toolkit bed of the rich text tests, data
// tables with the records the item lines look up, the local player, the
// specs the lines ask, and an echo string table: a key's text is the key
// followed by its arguments in brackets ("IDS_HINT_ITEM_FRAY(10,100)"), so a
// line shows which key it used with which values.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CharData.h"
#include "GuiTestSupport.h"
#include "HUDRes.h"
#include "ItemHelpers.h"
#include "ItemHint.h"
#include "ItemInstanceHint.h"
#include "MakeItemSpec.h"
#include "MakeMaterialSpec.h"
#include "ReputationSpec.h"
#include "ServerObjectMgr.h"
#include "SpellSpec.h"
#include "TitelSpec.h"

namespace itemhinttest {

using guitest::Zeroed;

class CItemHintData : public guitest::CFakeGuiData {
public:
    std::map<uint32_t, SuiteTemplate> m_Suites;
    std::map<uint32_t, ItemTypeProperty> m_Types;
    std::map<uint32_t, RenownTemplate> m_Renowns;
    std::map<uint32_t, PartnerTemplate> m_Partners;
    std::map<int32_t, RaceLevelTemplate> m_PartnerLevels;
    std::map<uint32_t, ItemMixTemplate> m_Mixes;
    std::map<uint32_t, MapData> m_Maps;
    std::map<uint32_t, std::string> m_Positions;

    const SuiteTemplate* GetSuiteTemplate(uint32_t id) const override { return Find(m_Suites, id); }
    const ItemTypeProperty* GetItemTypeProperty(uint32_t type) const override { return Find(m_Types, type); }
    const RenownTemplate* GetRenownTemplate(uint32_t id) const override { return Find(m_Renowns, id); }
    const PartnerTemplate* GetPartnerTemplate(uint32_t id) const override { return Find(m_Partners, id); }
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t race, int32_t level) const override
    {
        return race == 9 ? Find(m_PartnerLevels, level) : nullptr;
    }
    const ItemMixTemplate* GetItemMixTemplate(uint32_t id) const override { return Find(m_Mixes, id); }
    const MapData* GetMapData(uint32_t id) const override { return Find(m_Maps, id); }
    const char* GetEquipmentPosName(uint32_t pos) const override
    {
        auto it = m_Positions.find(pos);
        return it == m_Positions.end() ? nullptr : it->second.c_str();
    }

private:
    template <typename Map, typename Key>
    static const typename Map::mapped_type* Find(const Map& map, Key key)
    {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    }
};

class CItemHintObjects final : public CServerObjectMgr {
public:
    bool m_bHasPlayer = true;
    CHAR_DATA m_Player{};
    const CHAR_DATA* GetPlayerCharData() override { return m_bHasPlayer ? &m_Player : nullptr; }
};

// Equipment worn by the player, found by template.
class CItemHintItems final : public guitest::CFakeItemDAO {
public:
    std::vector<ItemImage> m_Worn;
    const ITEM_INSTANCE* FindItemByTemplate(uint32_t container, uint32_t templateId, uint32_t) override
    {
        if (container != 1)
            return nullptr;
        for (const ItemImage& item : m_Worn)
            if (item.nTemplateId == templateId)
                return &item;
        return nullptr;
    }
};

class CItemHintRenown final : public CReputationSpec {
public:
    std::map<uint32_t, RenownEntry> m_Values;
    const RenownEntry* GetRenown(uint32_t id) override
    {
        auto it = m_Values.find(id);
        return it == m_Values.end() ? nullptr : &it->second;
    }
};

class CItemHintSpells final : public CSpellSpec {
public:
    std::set<uint32_t> m_Learned;
    int32_t IsSpellLearned(uint32_t id) override { return m_Learned.count(id) ? 1 : 0; }
};

class CItemHintMaterials final : public CMakeMaterialSpec {
public:
    std::set<uint32_t> m_Known;
    bool HasRecipe(uint32_t id) override { return m_Known.count(id) != 0; }
};

// The keys the item lines use and the conversions each takes.
struct ItemHintEchoKey {
    const char* key;
    const char* args; // printf conversions, comma-separated; "" for none
};
inline const ItemHintEchoKey kItemHintEchoKeys[] = {
    {"IDS_HINT_BRACKET1", ""}, {"IDS_HINT_BRACKET2", ""}, {"IDS_HINT_COMMA", ""},
    {"IDS_HINT_EQUIP_POW", "%d"}, {"IDS_HINT_ITEM_EXIST_TIME", "%s"}, {"IDS_HINT_ITEM_BIND_USE", ""},
    {"IDS_HINT_ITEM_BIND_PICK", ""}, {"IDS_HINT_ITEM_BIND", ""}, {"IDS_HINT_ITEM_NUMLIMT", "%d"},
    {"IDS_HINT_ITEM_EQUIP_LIMT", ""}, {"IDS_HINT_ITEM_INTONATE", "%s"}, {"IDS_HINT_ITEM_INTONATE_MSEL", "%.1f"},
    {"IDS_HINT_SPELL_RACE", ""}, {"IDS_HINT_ITEM_MALE", ""}, {"IDS_HINT_ITEM_FEMALE", ""},
    {"IDS_HINT_ITEM_REQUIRED_LEVEL", "%d,%d"}, {"IDS_HINT_ITEM_REQUIRED_LEVEL1", "%d"},
    {"IDS_HINT_SPELL_REQ_REPUT", "%s,%s"}, {"IDS_HINT_SPELL_REQ_TITLE", "%s"},
    {"IDS_HINT_SPELL_REQ_SPELL", "%s,%s"}, {"IDS_HINT_SPELL_LEVEL", ""},
    {"IDS_HINT_ITEM_TEMPLATE_FRAY", "%d"}, {"IDS_HINT_ITEM_PHYSICAL_ATTACK", "%.0f,%.0f"},
    {"IDS_HINT_ITEM_MAGICAL_ATTACK", "%.0f,%.0f"}, {"IDS_HINT_ITEM_EQUIP_FIGHT", "%d"},
    {"IDS_HINT_ITEM_EQUIP_SP_REG_SPEED", "%d"}, {"IDS_HINT_ITEM_PHYSICAL_DEF", "%.0f"},
    {"IDS_HINT_ITEM_MAGICAL_DEF", "%.0f"}, {"IDS_HINT_ITEM_EQUIP_HP_LEVEL", "%.0f"},
    {"IDS_HINT_ITEM_EQUIP_HP_LEVEL_PST", "%.1f"}, {"IDS_HINT_ITEM_EQUIP_HP_REG_SPEED", "%.0f"},
    {"IDS_HINT_ITEM_EQUIP_MP_LEVEL", "%.0f"}, {"IDS_HINT_ITEM_EQUIP_MP_LEVEL_PST", "%.1f"},
    {"IDS_HINT_ITEM_EQUIP_MP_REG_SPEED", "%.0f"}, {"IDS_HINT_ITEM_EQUIP_PHY_ATTACK_LEVEL", "%.0f"},
    {"IDS_HINT_ITEM_EQUIP_PHY_ATTACK_LEVEL_PST", "%.1f"}, {"IDS_HINT_ITEM_EQUIP_MAG_ATTACK_LEVEL", "%.0f"},
    {"IDS_HINT_ITEM_EQUIP_MAG_ATTACK_LEVEL_PST", "%.1f"}, {"IDS_HINT_ITEM_EQUIP_PHY_HIT_LEVEL", "%.0f"},
    {"IDS_HINT_ITEM_EQUIP_MAG_HIT_LEVEL", "%.0f"}, {"IDS_HINT_ITEM_EQUIP_PHY_DODGE_LEVEL", "%.1f"},
    {"IDS_HINT_ITEM_EQUIP_MAG_DODGE_LEVEL", "%.0f"}, {"IDS_HINT_ITEM_EQUIP_PHY_BIGHIT_LEVEL", "%.0f"},
    {"IDS_HINT_ITEM_EQUIP_MAG_BIGHIT_LEVEL", "%.0f"}, {"IDS_HINT_ITEM_EQUIP_ATTACK_SPEED_LEVEL", "%.0f"},
    {"IDS_HINT_ITEM_EQUIP_PHY_TOUGH_LEVEL", "%.0f"}, {"IDS_HINT_ITEM_EQUIP_MAG_TOUGH_LEVEL", "%.0f"},
    {"IDS_HINT_ITEM_EQUIP_INC_MOVE_SPEED", "%.0f"}, {"IDS_HINT_ITEM_EQUIP_INC_MOVE_SPEED_PST", "%.1f"},
    {"IDS_HINT_ITEM_IMMUNE_TYPE1", ""}, {"IDS_HINT_ITEM_IMMUNE_TYPE4", ""},
    {"IDS_HINT_ITEM_EQUIP_INC_IMMUNE", "%s"}, {"IDS_HINT_ITEM_EQUIP_INC_REPUT_SPEC", "%s,%d"},
    {"IDS_HINT_ITEM_EQUIP_INC_REPUT", "%d"}, {"IDS_HINT_ITEM_TAO_ADD", "%.1f"},
    {"IDS_HINT_ITEM_EQUIP_SUITE_NAME_FMT", "%s,%d,%d"}, {"IDS_HINT_ITEM_EQUIP_SUITE_DESC_FMT", "%d,%s"},
    {"IDS_HINT_ITEM_MAGICITEM", ""}, {"IDS_HINT_ITEM_JEWEL_CAN_EMBED", ""}, {"IDS_HINT_ITEM_EQUIP_EMBED_HINT", ""},
    {"IDS_HINT_ITEM_INLAY_TAO_ADD", "%.1f"}, {"IDS_HINT_ITEM_JEWEL_PHY_DEF", "%d"},
    {"IDS_HINT_ITEM_JEWEL_HP_LEVEL", "%d"}, {"IDS_HINT_FELLOW_TOTELEVEL", "%d"}, {"IDS_HINT_FELLOW_LEVEL", "%d"},
    {"IDS_HINT_FELLOW_EXP", "%d"}, {"IDS_HINT_FELLOW_UPGRADEEXP", "%d"}, {"IDS_HINT_FELLOW_ENERGY", "%d"},
    {"IDS_HINT_FELLOW_STOVES", "%d,%d"}, {"IDS_HINT_FELLOW_EQUIPASLOTS", "%d,%d"},
    {"IDS_HINT_FELLOW_EQUIPBSLOTS", "%d,%d"}, {"IDS_HINT_FELLOW_EQUIPCSLOTS", "%d,%d"},
    {"IDS_HINT_FELLOW_EQUIP_DEFEND", "%d"}, {"IDS_HINT_FELLOW_EQUIP_MOODUP", "%d"},
    {"IDS_HINT_ITEM_OBTAIN_SPELL", "%s"}, {"IDS_HINT_ITEM_RIGHTCLICK", ""}, {"IDS_HINT_ITEM_RECOVER_HP", ""},
    {"IDS_HINT_ITEM_RECOVER_MP", ""}, {"IDS_HINT_ITEM_USE", ""}, {"IDS_HINT_ITEM_USE_IMMEDIATE", ""},
    {"IDS_HINT_ITEM_USE_INTERVAL", "%s"}, {"IDS_HINT_ITEM_USE_PERSIST", "%s"},
    {"IDS_HINT_ITEM_USE_ENERGY_HP", "%d"}, {"IDS_HINT_ITEM_USE_ENERGY_MP", "%d"}, {"IDS_HINT_ITEM_COOLTIME", ""},
    {"IDS_HINT_ITEM_COOLTIME_FMT", ""}, {"IDS_HINT_ITEM_AVAILABLE_TIME", "%d"},
    {"IDS_HINT_ITEM_GROUP_STACK", "%d"}, {"IDS_HINT_ITEM_LEVEL", "%d"}, {"IDS_HINT_ITEM_JUDEG_PRICE", "%s"},
    {"IDS_HINT_ITEM_CANT_SALE", ""}, {"IDS_HINT_ITEM_PRICE", "%s"}, {"IDS_HINT_BUSINESSITEM_PRICE", "%d,%d"},
    {"IDS_TRUMP_MIXCOUNT_ADDNUMBER", "%d"}, {"IDS_HINT_SPELL_STUDIED", ""}, {"IDS_HINT_SPELL_UNSTUDIED", ""},
    {"IDS_HINT_SPELL_PRECONDITION", "%s,%s"}, {"IDS_HINT_SPELL_PRECONDITIONZERO", "%s"},
    {"IDS_HINT_ITEM_LEARNED", ""}, {"IDS_HINT_ITEM_UNLEARNED", ""}, {"IDS_HINT_ITEM_STALL_HOLD_YES", ""},
    {"IDS_HINT_ITEM_STALL_HOLD_NO", ""}, {"IDS_CHART_SPEAKER_TIME", "%d,%d"}, {"IDS_HINT_ITEM_HANGUP_INVALID", ""},
    {"IDS_HINT_ITEM_HANGUP_REMAINTIME", "%s"}, {"IDS_HINT_ITEM_REMAIN_ENERGY_HP", "%d,%d"},
    {"IDS_HINT_ITEM_REMAIN_ENERGY_MP", "%d,%d"}, {"IDS_HINT_ITEM_DRESSING", ""}, {"IDS_HINT_ITEM_REMAIN_TIME", ""},
    {"IDS_HINT_BUSINESSITEM_TICKET", "%d"}, {"IDS_HINT_ITEM_FRAY", "%d,%d"}, {"IDS_HINT_ITEM_REPAIRPRICE", "%s"},
    {"IDS_HINT_ITEM_CAN_BROACH", ""}, {"IDS_HINT_ITEM_PET_SUM", "%d"}, {"IDS_HINT_ITEM_PET_ATTACK_YES", ""},
    {"IDS_HINT_ITEM_PET_ATTACK_NO", ""}, {"IDS_HINT_ITEM_PARTNEREXP", "%d"}, {"IDS_HINT_ITEM_FORGE_WHO", "%s"},
    {"IDS_HINT_MEMORY_ITEM", "%s,%d,%d"},
};

// The echo text of a key: "KEY" or "KEY(args)".
inline std::string ItemHintEchoText(const ItemHintEchoKey& entry)
{
    return *entry.args ? std::string(entry.key) + "(" + entry.args + ")" : std::string(entry.key);
}

// The paragraphs of a markup, in order.
inline std::vector<std::string> ItemHintParagraphs(const std::string& markup)
{
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = markup.find("<Paragraph>", at)) != std::string::npos) {
        const size_t end = markup.find("</Paragraph>", at);
        if (end == std::string::npos)
            break;
        out.push_back(markup.substr(at, end + 12 - at));
        at = end + 12;
    }
    return out;
}

class ItemHintTest : public guitest::GuiTest {
protected:
    void SetUp() override
    {
        guitest::GuiTest::SetUp();
        g_pDataTemplate = &m_Hints;
        g_pItemDAO = &m_Worn;
        g_pServerObjectMgr = &m_Objects;
        g_pRequtationSpec = &m_Renown;
        g_pSpellSpec = &m_Spells;
        g_pMakeMaterialSpec = &m_Materials;
        std::string table = "<StringTable>";
        for (const ItemHintEchoKey& entry : kItemHintEchoKeys)
            table += "<String id=\"" + std::string(entry.key) + "\" data=\"" + ItemHintEchoText(entry) + "\"/>";
        table += "</StringTable>";
        m_pBed->WriteFile("HUD/ItemHintStrings.xml", table);
        LoadStringTable("HUD\\ItemHintStrings.xml");
        // A warrior (profession 1), male, level 30.
        m_Objects.m_Player.nRace = 1;
        m_Objects.m_Player.nSex = 1;
        m_Objects.m_Player.nLevel = 30;
    }
    void TearDown() override
    {
        g_pServerObjectMgr = nullptr;
        g_pRequtationSpec = nullptr;
        g_pSpellSpec = nullptr;
        g_pMakeMaterialSpec = nullptr;
        guitest::GuiTest::TearDown();
    }

    ItemTemplate& AddItem(uint32_t id, const char* name, uint32_t type, int32_t quality = 1)
    {
        ItemTemplate& item = m_Hints.AddItem(id, name, type, quality);
        item.iReqRace = 1;
        item.iReqMaxLevel = -1;
        item.iUseCount = -1;
        return item;
    }
    EquipAttrTemplate& AddAttr(uint32_t id, int32_t level)
    {
        EquipAttrTemplate& attr = m_Hints.m_EquipAttrs[id] = Zeroed<EquipAttrTemplate>();
        attr.nAttrId = id;
        attr.iAttrLevel = level;
        return attr;
    }
    // The colour of a grade as the style sheets give it.
    static uint32_t Grade(int32_t grade) { return tips::GetGradeColor(grade); }

    // Expected markup, written out.
    static std::string Str(const std::string& text, uint32_t colour, int32_t font = 10000)
    {
        char opener[96];
        std::snprintf(opener, sizeof(opener), "<String color = \"0x%08x\" fontstyle= \"%d\">", colour, font);
        return opener + text + "</String>";
    }
    static std::string Para(const std::string& elements) { return "<Paragraph>" + elements + "</Paragraph>"; }
    static std::string Line(const std::string& text, uint32_t colour, int32_t font = 10000)
    {
        return Para(Str(text, colour, font));
    }
    static std::string Image(int32_t id, int32_t w, int32_t h)
    {
        return "<Image id=\"" + std::to_string(id) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\"></Image>";
    }

    CItemHintData m_Hints;
    CItemHintItems m_Worn;
    CItemHintObjects m_Objects;
    CItemHintRenown m_Renown;
    CItemHintSpells m_Spells;
    CItemHintMaterials m_Materials;
};

} // namespace itemhinttest
