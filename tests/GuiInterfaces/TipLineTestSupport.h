// The spell, reward, team and linked-equipment tips' bed: the rich text
// bed with an echo string table (a key's text is the key, then its
// conversions), a data table the test fills, and a reader that turns a
// document into its lines (text and colour per paragraph).
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <DataRecords.h>

#include "GuiTestSupport.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "HUDStringTable.h"
#include "KyvText.h"
#include "RichLabelElements.h"

namespace tiplines {

// One paragraph: its String texts joined, the colour and font style of its
// first String element; an image paragraph reads "<image N>".
struct TipLine {
    std::string text;
    // Stays 0, like the font, when the paragraph holds no String element.
    uint32_t colour = 0;
    int32_t font = 0;
};

// Scans the markup twice: once for paragraphs, then inside each for the elements it knows. Text
// outside those elements is dropped, and a document without a matching paragraph gives an empty
// list.
inline std::vector<TipLine> ReadTipLines(const std::string& document)
{
    // The lazy match ends at the first closing tag, so neighbouring paragraphs stay apart. The dot
    // does not cross a line break, and a self-closed paragraph does not match.
    static const std::regex kParagraph("<Paragraph>(.*?)</Paragraph>");
    // Groups 1 to 3 are a String's colour, font style and text, 4 an image's id, 5 a timer's text.
    // The spacing must match exactly and the colour must be eight lowercase hex digits, or the
    // String is skipped.
    static const std::regex kElement(
        "<String color = \"0x([0-9a-f]{8})\" fontstyle= \"(-?\\d+)\"[^>]*>(.*?)</String>|<Image [^>]*id=\"(\\d+)\"[^>]*/?>"
        "|<Timer [^>]*>(.*?)</Timer>");
    std::vector<TipLine> lines;
    for (auto p = std::sregex_iterator(document.begin(), document.end(), kParagraph); p != std::sregex_iterator();
         ++p) {
        // A named copy, because the element iterator keeps pointing into it throughout the inner
        // loop.
        const std::string body = (*p)[1];
        TipLine line;
        bool first = true;
        for (auto e = std::sregex_iterator(body.begin(), body.end(), kElement); e != std::sregex_iterator(); ++e) {
            // Images and timers leave before the colour is parsed: their groups 1 and 2 are empty,
            // and std::stoul would throw on them.
            if ((*e)[4].matched) {
                line.text += "<image " + (*e)[4].str() + ">";
                continue;
            }
            if ((*e)[5].matched) {
                line.text += "<timer " + (*e)[5].str() + ">";
                continue;
            }
            if (first) {
                line.colour = uint32_t(std::stoul((*e)[1].str(), nullptr, 16));
                line.font = std::stoi((*e)[2].str());
                first = false;
            }
            line.text += (*e)[3].str();
        }
        // Added even when no element matched, so an index in the result counts matched paragraphs.
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> TipTexts(const std::string& document)
{
    std::vector<std::string> texts;
    for (const TipLine& line : ReadTipLines(document))
        texts.push_back(line.text);
    return texts;
}

// Whether some line begins with the key.
inline bool HasKeyLine(const std::string& document, const std::string& key)
{
    // Compares a prefix only, so the key IDS_A also accepts a line that starts with IDS_AB.
    for (const TipLine& line : ReadTipLines(document))
        if (line.text.compare(0, key.size(), key) == 0)
            return true;
    return false;
}

// What a tip shows: per paragraph the texts of its elements joined, and the
// colour of its first string element.
inline std::vector<TipLine> ReadTipLines(CHUDRichTips* tips)
{
    std::vector<TipLine> lines;
    if (!tips || !tips->GetLabel())
        return lines;
    for (CHUDRichLabelParagraph* paragraph : tips->GetLabel()->GetParagraphs()) {
        // The font is not read on this path and stays 0; only text and colour can be compared.
        TipLine line;
        std::u16string text;
        bool first = true;
        for (CHUDRichLabelElement* element : paragraph->GetElements()) {
            text += element->GetText();
            if (auto* string = dynamic_cast<CHUDRichLabelString*>(element); string && first) {
                line.colour = string->GetColor();
                first = false;
            }
        }
        WStringToMultiByte(text, line.text, true);
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> TipTexts(CHUDRichTips* tips)
{
    std::vector<std::string> texts;
    for (const TipLine& line : ReadTipLines(tips))
        texts.push_back(line.text);
    return texts;
}

// The echo table: {key, conversions} gives the text "key conversions".
inline std::string EchoStringTable(const std::vector<std::pair<const char*, const char*>>& keys)
{
    // Nothing is escaped here, so keys and conversions must already be valid inside an XML
    // attribute. {"IDS_X", "%d"} gives the text "IDS_X %d"; empty conversions add no trailing
    // space.
    std::string xml = "<StringTable>";
    for (const auto& [key, conversions] : keys) {
        xml += "<String id=\"";
        xml += key;
        xml += "\" data=\"";
        xml += key;
        if (*conversions) {
            xml += " ";
            xml += conversions;
        }
        xml += "\"/>";
    }
    return xml + "</StringTable>";
}

// Zeroes the record even if the id exists. A std::map never moves its entries, so the returned
// reference survives later insertions.
template <typename T>
T& Put(std::map<uint32_t, T>& table, uint32_t id)
{
    return table[id] = guitest::Zeroed<T>();
}

// N comes from the array itself. At most N - 1 characters are copied over zeroes, so longer text
// is cut but still terminated.
template <size_t N>
void SetText(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

class CTipData : public guitest::CFakeGuiData {
public:
    std::map<uint32_t, BuffTemplate> m_Buffs;
    std::map<uint32_t, ConsumeTemplate> m_Consumes;
    std::map<uint32_t, RenownTemplate> m_RenownRecords;
    std::map<uint32_t, MapData> m_Maps;
    // The fight list getter serves m_Fights, so rows placed here alone are not seen through it.
    // Pointers to these rows go stale if the vector grows.
    std::vector<EquipFightTemplate> m_FightRows;
    RecordList<RenownTemplate> m_Renowns;
    RecordList<EquipFightTemplate> m_Fights;

    const BuffTemplate* GetBuffTemplate(uint32_t id) const override { return Find(m_Buffs, id); }
    const ConsumeTemplate* GetConsumeTemplate(uint32_t id) const override { return Find(m_Consumes, id); }
    const MapData* GetMapData(uint32_t id) const override { return Find(m_Maps, id); }
    const RecordList<RenownTemplate>& GetRenownTemplateList() const override { return m_Renowns; }
    const RecordList<EquipFightTemplate>& GetEquipFightTemplateList() const override { return m_Fights; }

    SpellTemplate& AddSpell(uint32_t id, int32_t node, const char* name = nullptr)
    {
        SpellTemplate& spell = Put(m_Spells, id);
        spell.nSpellId = id;
        spell.iNodeId = node;
        // Without a name, id 7 becomes "S7". The temporary string lives until SetText has copied
        // it.
        SetText(spell.szName, name ? name : ("S" + std::to_string(id)).c_str());
        return spell;
    }
    BuffTemplate& AddBuff(uint32_t id)
    {
        BuffTemplate& buff = Put(m_Buffs, id);
        buff.nBuffId = id;
        return buff;
    }
    void AddRenown(uint32_t id, const char* title)
    {
        RenownTemplate& renown = Put(m_RenownRecords, id);
        renown.nRenownId = id;
        SetText(renown.szTitle, title);
        // The list points at the map's record. Adding the same id again rewrites that record and
        // lists it twice.
        m_Renowns.push_back(&renown);
    }

private:
    template <typename T>
    static const T* Find(const std::map<uint32_t, T>& table, uint32_t id)
    {
        auto it = table.find(id);
        return it == table.end() ? nullptr : &it->second;
    }
};

class TipLineTest : public guitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Set after the base setup, so the test body starts with this table installed.
        g_pDataTemplate = &m_Tips;
    }
    void LoadEcho(const std::vector<std::pair<const char*, const char*>>& keys)
    {
        m_pBed->WriteFile("HUD/TipEchoStrings.xml", EchoStringTable(keys));
        LoadStringTable("HUD\\TipEchoStrings.xml");
    }
    void SetPlayerLevel(int32_t level)
    {
        // Captures the level by value, since the hook is called after this method has returned.
        GetGuiServiceHooks().getPlayerLevel = [level](int32_t& out) {
            out = level;
            return true;
        };
    }

    CTipData m_Tips;
};

} // namespace tiplines
