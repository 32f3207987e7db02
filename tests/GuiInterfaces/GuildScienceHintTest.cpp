// The guild science tooltip: requirement lines met and unmet, gains,
// description and the closing status line.
#include <gtest/gtest.h>

#include <cstring>

#include "GuildScienceHint.h"
#include "HUDRichTips.h"
#include "TipTestSupport.h"

namespace {

using tiptest::Line;
using tiptest::StringElement;

// Checks the markup that BuildGuildScienceText appends for one science record, using fake data
// tables, a fake guild and fake item containers. SetUp loads texts and base records, AddScience
// and SetGuild put a blank science and a known guild in place, and Text runs the builder and
// strips the document wrapper so that tests compare only paragraphs. One test covers a learned
// science, one walks a table of requirements against a fixture reset for each row, and the last
// covers a null record and the tip window. The colours are part of each expected string, so a met
// and an unmet requirement cannot be mistaken for each other.
class GuildScienceHintTest : public tiptest::TipTest {
protected:
    // The base set-up runs first, because the lines after it fill the fakes and string tables that
    // the fixture inherits.
    void SetUp() override
    {
        tiptest::TipTest::SetUp();
        // Each text comes out as its own id followed by the suffix given here, so a result names
        // the string used and shows its arguments: LIMIT7 with " %d" and level 5 reads
        // "IDS_DLG_GANGTECHNOLOGY_LIMIT7_TIPS 5". The suffix must match the arguments the builder
        // passes for that id.
        LoadEcho({{"IDS_DLG_GANGTECHNOLOGY_NAME_TIPS", " %s"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT7_TIPS", " %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT1_TIPS", " %d %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT1A_TIPS", ""},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT1B_TIPS", " %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT1C_TIPS", ""},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT1D_TIPS", " %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT2_TIPS", " %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT2A_TIPS", ""},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT2B_TIPS", " %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT3_TIPS", " %s"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT3A_TIPS", ""},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT3B_TIPS", " %s"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT10A_TIPS", ""},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT10B_TIPS", " %s %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT4_TIPS", " %s %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT4A_TIPS", ""},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT4B_TIPS", " %s %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT5_TIPS", " %s"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT5A_TIPS", ""},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT5B_TIPS", " %s"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT6_TIPS", " %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT6A_TIPS", ""},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT6B_TIPS", " %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT8_TIPS", " %s"},
                  {"IDS_DLG_GANGTECHNOLOGY_LIMIT9_TIPS", " %d"},
                  {"IDS_DLG_GANGTECHNOLOGY_MASTER_TIPS", ""},
                  {"IDS_DLG_GANGTECHNOLOGY_USAGE_TIPS", ""},
                  {"IDS_DLG_GANGTECHNOLOGY_CANTSTUDY_TIPS", ""}});
        // Money needs real formats instead of echoed ids. 10000 makes one D and 100 one L, and a
        // unit of zero is left out: 20100 reads "2D1L", 30000 reads "3D" and 100 reads "1L".
        LoadTexts({{"IDS_DLG_CURRENCY_UNIT_FROMAT_DING", "%dD"}, {"IDS_DLG_CURRENCY_UNIT_FROMAT_LIANG", "%dL"}});
        m_Data.AddItem(500, "Ore", 3);
        // Science 9 is the one the layer, total and preceding cases refer to. It stays unlearned
        // until a case sets m_Learned[9].
        GuildScienceTemplate& before = AddScience(9, "Roots");
        (void)before;
        // Places science 9 in layer 1, so learning it counts towards a layer 1 requirement but not
        // towards layer 2.
        m_Gang.m_Layers[9] = 1;
        // Only building 12 gets a template; the case for building 13 depends on that id staying
        // absent from this table.
        GuildBuildingTemplate& forge = m_Data.m_Buildings[12] = guitest::Zeroed<GuildBuildingTemplate>();
        forge.nBuildingId = 12;
        std::strcpy(forge.szName, "Forge");
    }
    // Stores a fresh zeroed record under the id, replacing an earlier one, and returns a reference
    // into the table so that the caller can set requirements on it. Calling it again for id 10
    // therefore clears what the previous case had set.
    GuildScienceTemplate& AddScience(uint32_t id, const char* name)
    {
        GuildScienceTemplate& science = m_Data.m_Sciences[id] = guitest::Zeroed<GuildScienceTemplate>();
        science.nScienceId = id;
        std::strcpy(science.szName, name);
        // The ampersand is deliberate: the expected description reads "Tools &amp; arms", which
        // proves that record text is escaped before it goes into the markup.
        std::strcpy(science.szDesc, "Tools & arms");
        return science;
    }
    // A guild of level 5 with 3 ding; every word no description places is
    // filled, so that a reader of a guessed word would show it.
    void SetGuild()
    {
        m_Gang.m_bHasGuild = true;
        // The fill has to come before the named fields, or it would overwrite them.
        std::memset(static_cast<void*>(&m_Gang.m_Info), 0x28, sizeof(m_Gang.m_Info));
        m_Gang.m_Info.nGuildId = 77;
        m_Gang.m_Info.nLevel = 5;
        // 30000 is exactly 3D, the boundary for the funds cases: a cost of 30000 is met, while
        // 30100 is short by one L.
        m_Gang.m_Info.nFund = 30000;
    }
    // Returns only the paragraphs between the opening and closing Content tags. The string starts
    // as "kept" to show that the builder appends to its output and does not replace it.
    std::string Text(const GuildScienceTemplate& science)
    {
        std::string out = "kept";
        EXPECT_EQ(BuildGuildScienceText(out, &science), 1);
        const std::string open = "kept<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content>";
        EXPECT_EQ(out.rfind(open, 0), 0u);
        // 10 is the length of "</Content>", the same count that is taken off the end in the return
        // below.
        EXPECT_EQ(out.substr(out.size() - 10), "</Content>");
        return out.substr(open.size(), out.size() - open.size() - 10);
    }
    // One paragraph holding two separately coloured elements, as met requirements use for a white
    // label and a yellow value. Line gives a paragraph with a single colour.
    static std::string Pair(const std::string& a, uint32_t ca, const std::string& b, uint32_t cb)
    {
        return "<Paragraph>" + StringElement(a, ca) + StringElement(b, cb) + "</Paragraph>";
    }
};

TEST_F(GuildScienceHintTest, LearnedScienceShowsGainsAndMasterOnly)
{
    SetGuild();
    GuildScienceTemplate& science = AddScience(10, "Smithing");
    // Level 9 is above the guild's 5 and the cost of 50000 is above its 30000, so both would give
    // red lines if the science were not learned. The expected text has neither.
    science.iReqGuildLevel = 9;
    science.iCost = 50000;
    science.iGiveCost = 20100;
    science.iGiveBoom = 5;
    // Being learned replaces the requirement lines with the two gains, and the usage or refusal
    // line with the master line.
    m_Gang.m_Learned[10] = 1;
    EXPECT_EQ(Text(science), Line("IDS_DLG_GANGTECHNOLOGY_NAME_TIPS Smithing", kHintWhite, kHintFontTitle) +
                                 Line("IDS_DLG_GANGTECHNOLOGY_LIMIT8_TIPS 2D1L", kHintWhite) +
                                 Line("IDS_DLG_GANGTECHNOLOGY_LIMIT9_TIPS 5", kHintWhite) +
                                 Line("Tools &amp; arms", kHintGold) +
                                 Line("IDS_DLG_GANGTECHNOLOGY_MASTER_TIPS", kHintWhite));
}

TEST_F(GuildScienceHintTest, EachRequirementMetAndUnmet)
{
    const std::string usage = Line("IDS_DLG_GANGTECHNOLOGY_USAGE_TIPS", kHintGreen);
    const std::string cannot = Line("IDS_DLG_GANGTECHNOLOGY_CANTSTUDY_TIPS", kHintRed);
    const std::string desc = Line("Tools &amp; arms", kHintGold);
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture; whatever they
        // change comes in through the three parameters.
        void (*setUp)(GuildScienceTemplate&, tiptest::CTipGangSpec&, guitest::CFakeItemDAO&);
        // Whether SetGuild runs before setUp; without it the guild record stays empty.
        bool guild;
        // The requirement's markup alone; the loop adds the name, description and closing line
        // around it. Empty means that no line is expected.
        std::string requirement;
        // Picks the closing line: green usage when true, red refusal when false. It is separate
        // from the requirement because a missing line does not always mean the same as a met one.
        bool canStudy;
    };
    using Gang = tiptest::CTipGangSpec;
    using Items = guitest::CFakeItemDAO;
    const Case cases[] = {
        {"nothing required", [](GuildScienceTemplate&, Gang&, Items&) {}, false, "", true},
        {"guild level met", [](GuildScienceTemplate& s, Gang&, Items&) { s.iReqGuildLevel = 5; }, true,
         Line("IDS_DLG_GANGTECHNOLOGY_LIMIT7_TIPS 5", kHintWhite), true},
        {"guild level unmet", [](GuildScienceTemplate& s, Gang&, Items&) { s.iReqGuildLevel = 6; }, true,
         Line("IDS_DLG_GANGTECHNOLOGY_LIMIT7_TIPS 6", kHintRed), false},
        {"guild level without a guild", [](GuildScienceTemplate& s, Gang&, Items&) { s.iReqGuildLevel = 1; }, false,
         Line("IDS_DLG_GANGTECHNOLOGY_LIMIT7_TIPS 1", kHintRed), false},
        // The layer's learned sciences count, not the guild's points.
        {"layer met",
         [](GuildScienceTemplate& s, Gang& g, Items&) {
             s.iPreLayers = 1;
             s.iPreLayerPoints = 1;
             g.m_Learned[9] = 1;
         },
         true,
         "<Paragraph>" + StringElement("IDS_DLG_GANGTECHNOLOGY_LIMIT1A_TIPS", kHintWhite) +
             StringElement("IDS_DLG_GANGTECHNOLOGY_LIMIT1B_TIPS 1", kHintYellow) +
             StringElement("IDS_DLG_GANGTECHNOLOGY_LIMIT1C_TIPS", kHintWhite) +
             StringElement("IDS_DLG_GANGTECHNOLOGY_LIMIT1D_TIPS 1", kHintYellow) + "</Paragraph>",
         true},
        {"layer unmet",
         [](GuildScienceTemplate& s, Gang& g, Items&) {
             // Science 9 is learned but sits in layer 1, so layer 2 has 0 of the 1 needed. An
             // unmet layer gives one red line with the layer first and the count second.
             s.iPreLayers = 2;
             s.iPreLayerPoints = 1;
             g.m_Learned[9] = 1;
         },
         true, Line("IDS_DLG_GANGTECHNOLOGY_LIMIT1_TIPS 2 1", kHintRed), false},
        {"total met",
         [](GuildScienceTemplate& s, Gang& g, Items&) {
             // One learned science meets a total of 1; the next case asks for 2 with none learned.
             s.iPrePoints = 1;
             g.m_Learned[9] = 1;
         },
         true,
         Pair("IDS_DLG_GANGTECHNOLOGY_LIMIT2A_TIPS", kHintWhite, "IDS_DLG_GANGTECHNOLOGY_LIMIT2B_TIPS 1", kHintYellow),
         true},
        {"total unmet", [](GuildScienceTemplate& s, Gang&, Items&) { s.iPrePoints = 2; }, true,
         Line("IDS_DLG_GANGTECHNOLOGY_LIMIT2_TIPS 2", kHintRed), false},
        {"preceding learned",
         [](GuildScienceTemplate& s, Gang& g, Items&) {
             s.iPreScienceId = 9;
             g.m_Learned[9] = 1;
         },
         true,
         Pair("IDS_DLG_GANGTECHNOLOGY_LIMIT3A_TIPS", kHintWhite, "IDS_DLG_GANGTECHNOLOGY_LIMIT3B_TIPS Roots",
              kHintYellow),
         true},
        {"preceding not learned", [](GuildScienceTemplate& s, Gang&, Items&) { s.iPreScienceId = 9; }, true,
         Line("IDS_DLG_GANGTECHNOLOGY_LIMIT3_TIPS Roots", kHintRed), false},
        // A missing record gives no line and does not block.
        {"preceding without record", [](GuildScienceTemplate& s, Gang&, Items&) { s.iPreScienceId = 404; }, true,
         "", true},
        {"building met",
         [](GuildScienceTemplate& s, Gang& g, Items&) {
             s.iPreBuildingId = 12;
             s.iPreBuildingLevel = 2;
             // The guild's building level is read from dwValues[3]; here 2 meets the required 2,
             // and the name Forge comes from the template.
             g.m_BuildingsById[12].dwValues[3] = 2;
         },
         true,
         Pair("IDS_DLG_GANGTECHNOLOGY_LIMIT10A_TIPS", kHintWhite, "IDS_DLG_GANGTECHNOLOGY_LIMIT10B_TIPS Forge 2",
              kHintYellow),
         true},
        {"building too low",
         [](GuildScienceTemplate& s, Gang& g, Items&) {
             // Unlike the other requirements, an unmet building keeps the two-element form and
             // turns both parts red.
             s.iPreBuildingId = 12;
             s.iPreBuildingLevel = 3;
             g.m_BuildingsById[12].dwValues[3] = 2;
         },
         true,
         Pair("IDS_DLG_GANGTECHNOLOGY_LIMIT10A_TIPS", kHintRed, "IDS_DLG_GANGTECHNOLOGY_LIMIT10B_TIPS Forge 3",
              kHintRed),
         false},
        {"building without record",
         [](GuildScienceTemplate& s, Gang& g, Items&) {
             // Level 5 would satisfy the required 1, yet without a template the requirement still
             // blocks. The name is empty, which leaves two spaces before the 1 in the expected
             // text.
             s.iPreBuildingId = 13;
             s.iPreBuildingLevel = 1;
             g.m_BuildingsById[13].dwValues[3] = 5;
         },
         true,
         Pair("IDS_DLG_GANGTECHNOLOGY_LIMIT10A_TIPS", kHintRed, "IDS_DLG_GANGTECHNOLOGY_LIMIT10B_TIPS  1", kHintRed),
         false},
        {"building without a guild",
         [](GuildScienceTemplate& s, Gang&, Items&) {
             // With no guild the building requirement is skipped and does not block, whereas a
             // guild level or funds requirement is refused in the same situation.
             s.iPreBuildingId = 12;
             s.iPreBuildingLevel = 1;
         },
         false, "", true},
        {"item held",
         [](GuildScienceTemplate& s, Gang&, Items& items) {
             s.iItemId = 500;
             s.iItemCount = 3;
             // Stacks of the same item add up: 2 and 1 make the required 3, and the second still
             // counts although it is made with the extra 0x2 argument.
             items.m_Containers[2] = {guitest::MakeItem(500, 2), guitest::MakeItem(500, 1, 0x2)};
         },
         true,
         Pair("IDS_DLG_GANGTECHNOLOGY_LIMIT4A_TIPS", kHintWhite, "IDS_DLG_GANGTECHNOLOGY_LIMIT4B_TIPS Ore 3",
              kHintYellow),
         true},
        {"item short",
         [](GuildScienceTemplate& s, Gang&, Items& items) {
             s.iItemId = 500;
             s.iItemCount = 3;
             items.m_Containers[2] = {guitest::MakeItem(500, 2)};
         },
         true, Line("IDS_DLG_GANGTECHNOLOGY_LIMIT4_TIPS Ore 3", kHintRed), false},
        {"item without template", [](GuildScienceTemplate& s, Gang&, Items&) { s.iItemId = 501; }, true, "", true},
        {"funds met", [](GuildScienceTemplate& s, Gang&, Items&) { s.iCost = 30000; }, true,
         Pair("IDS_DLG_GANGTECHNOLOGY_LIMIT5A_TIPS", kHintWhite, "IDS_DLG_GANGTECHNOLOGY_LIMIT5B_TIPS 3D",
              kHintYellow),
         true},
        {"funds short", [](GuildScienceTemplate& s, Gang&, Items&) { s.iCost = 30100; }, true,
         Line("IDS_DLG_GANGTECHNOLOGY_LIMIT5_TIPS 3D1L", kHintRed), false},
        {"funds without a guild", [](GuildScienceTemplate& s, Gang&, Items&) { s.iCost = 100; }, false,
         Line("IDS_DLG_GANGTECHNOLOGY_LIMIT5_TIPS 1L", kHintRed), false},
        // The guild record holds no prosperity: with a guild the line would
        // be a guess, so none is shown and nothing is refused; without one
        // the requirement is unmet.
        {"prosperity with a guild", [](GuildScienceTemplate& s, Gang&, Items&) { s.iBoom = 40; }, true, "", true},
        {"prosperity without a guild", [](GuildScienceTemplate& s, Gang&, Items&) { s.iBoom = 41; }, false,
         Line("IDS_DLG_GANGTECHNOLOGY_LIMIT6_TIPS 41", kHintRed), false},
    };
    // All rows share one fixture, so the state a row may change is cleared first. The layers, the
    // building template and science 9 from SetUp stay, since the rows rely on them.
    for (const Case& c : cases) {
        m_Gang.m_bHasGuild = false;
        m_Gang.m_Info = GuildDataEntry{};
        m_Gang.m_Learned.clear();
        m_Gang.m_BuildingsById.clear();
        m_Items.m_Containers.clear();
        if (c.guild)
            SetGuild();
        // The record is blanked before setUp fills it, so a row carries one requirement at most.
        // Its gains stay zero, which is why no gain lines appear in the expected text.
        GuildScienceTemplate& science = AddScience(10, "Smithing");
        c.setUp(science, m_Gang, m_Items);
        EXPECT_EQ(Text(science), Line("IDS_DLG_GANGTECHNOLOGY_NAME_TIPS Smithing", kHintWhite, kHintFontTitle) +
                                     c.requirement + desc + (c.canStudy ? usage : cannot))
            << c.name;
    }
}

TEST_F(GuildScienceHintTest, NullRecordGivesNothing)
{
    // A null record must leave the caller's text as it was, without even the document opening.
    std::string out = "kept";
    EXPECT_EQ(BuildGuildScienceText(out, nullptr), 0);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(CreateGuildScienceTip(nullptr), nullptr);
    CHUDRichTips* tip = CreateGuildScienceTip(&AddScience(10, "Smithing"));
    // Stops the test here on null, because the next check dereferences the tip.
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetIcon(), nullptr);
    // The created tip is not freed by the fixture; the test hands it back to the object bank
    // itself.
    CObjectBankMgr::GetInstance()->DestroyTips(tip);
}

} // namespace
