// The tooltip tests' bed: the rich text bed with an echo string table (a
// key's text is the key followed by its conversions, so a line shows which
// key it used and with which numbers), colour styles for the grades and
// the tooltip colours, and helpers that cut markup into paragraphs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <DataRecords.h>

#include "GangSpec.h"
#include "GuiTestSupport.h"
#include "ServerObjectMgr.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HintBase.h"
#include "KyvFormat.h"
#include "KyvText.h"

namespace tiptest {

// One echo key: the key and the conversions that follow it in its text,
// e.g. {"IDS_HINT_X", " %d/%d"} gives the text "IDS_HINT_X %d/%d".
using EchoKey = std::pair<const char*, const char*>;

// The paragraphs of a markup, in order (each with its tags).
inline std::vector<std::string> SplitParagraphs(const std::string& markup)
{
    std::vector<std::string> out;
    const std::string close = "</Paragraph>";
    size_t from = 0;
    while (from < markup.size()) {
        const size_t end = markup.find(close, from);
        if (end == std::string::npos) {
            out.push_back(markup.substr(from));
            break;
        }
        out.push_back(markup.substr(from, end + close.size() - from));
        from = end + close.size();
    }
    return out;
}

// The String element the hint base writes.
inline std::string StringElement(const std::string& utf8, uint32_t colour, int32_t fontStyle = kHintFontDefault)
{
    std::string out;
    FormatA(out, "<String color = \"0x%08x\" fontstyle= \"%d\">", colour, fontStyle);
    return out + utf8 + "</String>";
}
// A paragraph of one String element.
inline std::string Line(const std::string& utf8, uint32_t colour, int32_t fontStyle = kHintFontDefault)
{
    return "<Paragraph>" + StringElement(utf8, colour, fontStyle) + "</Paragraph>";
}

// The first colour of a colour style as the fixtures write it.
inline std::string ColourStyleXml(int32_t id, uint32_t colour)
{
    std::string out;
    FormatA(out, "<ColorStyle id=\"%d\"><ItemColor><Normal color=\"0x%08X\"/></ItemColor></ColorStyle>", id, colour);
    return out;
}

// Colour styles of the grades: style id n is given the colour 0xFF00nnnn,
// so that a colour names its style.
inline uint32_t StyleColour(int32_t id) { return 0xFF000000u | uint32_t(id); }
inline constexpr int32_t kTipTestStyles[] = {1211, 1212, 1213, 1242, 1243, 1244, 1245, 1250};

// The data tables the tooltips read, beside the rich text bed's.
class CTipData : public guitest::CFakeGuiData {
public:
    std::map<uint32_t, BuffTemplate> m_Buffs;
    std::map<uint32_t, NobleTemplate> m_Nobles;
    std::map<uint64_t, ActivityTypeTemplate> m_Activities;
    std::map<uint32_t, GuildScienceTemplate> m_Sciences;
    std::map<uint32_t, GuildBuildingTemplate> m_Buildings;
    std::map<uint32_t, PartnerTemplate> m_Partners;

    template <typename Map, typename Key>
    static const typename Map::mapped_type* Find(const Map& map, Key key)
    {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    }
    const BuffTemplate* GetBuffTemplate(uint32_t id) const override { return Find(m_Buffs, id); }
    const NobleTemplate* GetNobleTemplate(uint32_t level) const override { return Find(m_Nobles, level); }
    const ActivityTypeTemplate* GetActivityType(uint32_t infoId, uint32_t typeId) const override
    {
        return Find(m_Activities, (uint64_t(infoId) << 32) | typeId);
    }
    const GuildScienceTemplate* GetGuildScienceTemplate(uint32_t id) const override { return Find(m_Sciences, id); }
    const GuildBuildingTemplate* GetGuildBuildingTemplate(uint32_t id) const override
    {
        return Find(m_Buildings, id);
    }
    const PartnerTemplate* GetPartnerTemplate(uint32_t id) const override { return Find(m_Partners, id); }

    ActivityTypeTemplate& AddActivity(uint32_t infoId, uint32_t typeId, const char* tips, const char* desc = "")
    {
        ActivityTypeTemplate& record = m_Activities[(uint64_t(infoId) << 32) | typeId] =
            guitest::Zeroed<ActivityTypeTemplate>();
        record.nInfoID = infoId;
        record.nTypeID = typeId;
        std::strncpy(record.szTips, tips, sizeof(record.szTips) - 1);
        std::strncpy(record.szDesc, desc, sizeof(record.szDesc) - 1);
        return record;
    }
};

// The local player's record.
class CTipObjects final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
};

// The guild of the local player: its record, learned sciences and buildings.
class CTipGangSpec final : public CGangSpec {
public:
    GuildDataEntry m_Info{};
    bool m_bHasGuild = false;
    std::map<uint32_t, uint32_t> m_Learned; // science id -> value
    std::map<uint32_t, int32_t> m_Layers;   // science id -> layer
    std::map<uint32_t, GuildBuildingEntry> m_BuildingsById;

    const GuildDataEntry* GetGuildInfo() override { return m_bHasGuild ? &m_Info : nullptr; }
    const uint32_t* GetScienceValue(uint32_t id) override
    {
        auto it = m_Learned.find(id);
        return it == m_Learned.end() ? nullptr : &it->second;
    }
    bool HasScience(uint32_t id) override { return m_Learned.count(id) != 0; }
    uint32_t GetScienceCount() override { return uint32_t(m_Learned.size()); }
    uint32_t GetScienceCountInLayer(int32_t layer) override
    {
        uint32_t n = 0;
        for (const auto& learned : m_Learned)
            n += m_Layers.count(learned.first) && m_Layers[learned.first] == layer ? 1 : 0;
        return n;
    }
    const GuildBuildingEntry* GetBuilding(uint32_t key, uint32_t id) override
    {
        auto it = m_BuildingsById.find(id);
        return key == m_Info.nGuildId && it != m_BuildingsById.end() ? &it->second : nullptr;
    }
};

// The bed booted with the tooltip colour styles, the fake data tables and
// specs installed, the hooks cleared; all undone after.
class TipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHudTestBed::Options options;
        options.boot = false;
        m_pBed = std::make_unique<CHudTestBed>(options);
        std::string extra;
        for (int32_t id : kTipTestStyles)
            extra += ColourStyleXml(id, StyleColour(id));
        ASSERT_TRUE(m_pBed->AppendToSheet("HUD/ColorStyle.xml", extra));
        ASSERT_EQ(m_pBed->Boot(), 1);
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Items;
        g_pTrumpSpec = &m_Trumps;
        g_pServerObjectMgr = &m_Objects;
        g_pGangSpec = &m_Gang;
        GetGuiServiceHooks() = GuiServiceHooks();
    }
    void TearDown() override
    {
        GetGuiServiceHooks() = GuiServiceHooks();
        g_pDataTemplate = nullptr;
        g_pItemDAO = nullptr;
        g_pTrumpSpec = nullptr;
        g_pServerObjectMgr = nullptr;
        g_pGangSpec = nullptr;
        m_pBed.reset();
    }

    // Loads the echo table of these keys.
    void LoadEcho(std::initializer_list<EchoKey> keys)
    {
        std::vector<std::pair<std::string, std::string>> texts;
        for (const EchoKey& key : keys)
            texts.emplace_back(key.first, std::string(key.first) + key.second);
        LoadTexts(texts);
    }
    // Loads a table of (key, text) as given.
    void LoadTexts(const std::vector<std::pair<std::string, std::string>>& texts)
    {
        std::string xml = "<StringTable>";
        for (const auto& entry : texts) {
            std::string text = entry.second;
            XmlEscape(text);
            xml += "<String id=\"" + entry.first + "\" data=\"" + text + "\"/>";
        }
        xml += "</StringTable>";
        const std::string name = "HUD/Echo" + std::to_string(++m_EchoFiles) + ".xml";
        m_pBed->WriteFile(name, xml);
        std::string path = name;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        LoadStringTable(path.c_str());
    }

    CTipData m_Data;
    CTipObjects m_Objects;
    CTipGangSpec m_Gang;
    guitest::CFakeItemDAO m_Items;
    guitest::CFakeTrumpSpec m_Trumps;
    std::unique_ptr<CHudTestBed> m_pBed;
    int m_EchoFiles = 0;
};

} // namespace tiptest
