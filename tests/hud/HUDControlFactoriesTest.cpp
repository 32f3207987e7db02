// The built-in control factory table as a whole: every row in its place,
// each tag building its class, matched case-exactly, with its export rule;
// and the tab pages, the one row that builds no control of its own.
#include <gtest/gtest.h>

#include <string>
#include <tinyxml.h>

extern "C" {
#include <lua.h>
}

#include "HUDControlFactories.h"
#include "HUDControlFactory.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDPanel.h"
#include "HudTestBed.h"

namespace {

const char* const kCommon = "<Rect x=\"10\" y=\"20\" width=\"100\" height=\"30\"/>"
                            "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>";

std::string Element(const std::string& tag, int32_t id, const std::string& name, const std::string& body)
{
    return "<" + tag + " id=\"" + std::to_string(id) + "\" name=\"" + name + "\">" + kCommon + body + "</" + tag +
           ">";
}

std::string Panel(const std::string& labelName, int32_t id = 1)
{
    return "<?xml version=\"1.0\"?>\n" +
           Element("HUDPanel", id, "pnl", "<Children>" + Element("HUDLabel", 11, labelName, "") + "</Children>");
}

class HUDControlFactoriesTest : public ::testing::Test {
protected:
    CHUDWindow* Create(const std::string& text, CHUDContainer* parent)
    {
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        return GetFactoryMgr()->CreateControl(doc.RootElement(), parent);
    }

    CHudTestBed m_Bed;
};

struct Row {
    const char* tag;
    int32_t type;  // the window type the tag builds
    bool exports;  // whether "ToLua" makes it a script global
};

// The registration order and what each tag makes; "HUDTabPages" yields the
// last of its panels.
const Row kRows[] = {
    {"HUDDialog", 9, true},          {"HUDLabel", 15, true},         {"HUDTimerLabel", 36, true},
    {"HUDButton", 4, true},          {"HUDRadioButton", 31, true},   {"HUDCheckBox", 5, true},
    {"HUDEditBox", 10, true},        {"HUDPasswordEditBox", 28, true}, {"HUDNumberEditBox", 25, true},
    {"HUDTree", 37, true},           {"HUDList", 17, true},          {"HUDFrame", 11, true},
    {"HUDPicture", 29, true},        {"HUDBlank", 2, true},          {"HUDTabPages", 27, false},
    {"HUDPanel", 27, true},          {"HUDProgressBar", 30, true},   {"HUDTicker", 35, true},
    {"HUDResizeButton", 32, true},   {"HUDComboBox", 7, true},       {"HUDRoller", 33, true},
    {"HUDListView", 18, true},       {"HUDTreeView", 38, true},      {"HUDPageNavigator", 26, true},
    {"HUDMultilineEditBox", 22, true}, {"HUDCircularBar", 6, false}, {"HUDImage", 12, false},
    {"HUDBrowser", 3, false},
};

std::string Mangled(const std::string& tag, bool lower)
{
    std::string out = tag;
    for (char& c : out)
        c = char(lower ? std::tolower(c) : std::toupper(c));
    return out;
}

TEST_F(HUDControlFactoriesTest, EveryRowStandsInItsPlaceAndBuildsItsClass)
{
    m_Bed.WriteFile("HUD/PnlPage.xml", Panel("lblPage"));
    m_Bed.WriteFile("HUD/Empty.lua", "");
    CHUDFactoryMgr* registry = GetFactoryMgr();
    ASSERT_EQ(registry->GetFactoryCount(), std::size(kRows));
    ASSERT_EQ(kHUDBuiltInFactoryCount, std::size(kRows));
    EXPECT_EQ(registry->GetFactory(std::size(kRows)), nullptr);

    for (size_t place = 0; place < std::size(kRows); ++place) {
        const Row& row = kRows[place];
        SCOPED_TRACE(row.tag);
        EXPECT_STREQ(kHUDBuiltInFactoryOrder[place], row.tag);
        // The factory in this place takes this tag and no other: no tag is
        // missing or registered twice.
        for (size_t other = 0; other < std::size(kRows); ++other) {
            TiXmlElement element(kRows[other].tag);
            EXPECT_EQ(registry->GetFactory(place)->Accept(&element), other == place) << kRows[other].tag;
        }

        CHUDDialog parent(nullptr, 1, HUD_RECT(0, 0, 800, 600));
        parent.CreateScriptState();
        lua_State* state = parent.GetScriptState();
        ASSERT_NE(state, nullptr);
        const std::string name = std::string("ctl") + row.tag;
        // Dialogs and panels export themselves into the script state of
        // their own "ScriptFile"; every other control into its parent's.
        const bool root = std::string(row.tag) == "HUDDialog" || std::string(row.tag) == "HUDPanel";
        const std::string body = std::string(row.tag) == "HUDTabPages"
                                     ? "<Pages><SubString>PnlPage.xml</SubString></Pages>"
                                     : root ? "<ScriptFile>Empty.lua</ScriptFile>" : "";
        CHUDWindow* window = Create(Element(row.tag, 3, name, body), &parent);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetType(), row.type);
        EXPECT_TRUE(parent.HasChild(window));
        if (root)
            state = dynamic_cast<CHUDContainer*>(window)->GetScriptState();
        ASSERT_NE(state, nullptr);
        lua_getglobal(state, name.c_str());
        EXPECT_EQ(lua_isuserdata(state, -1) != 0, row.exports);
        lua_settop(state, 0);

        for (bool lower : {true, false}) {
            const std::string tag = Mangled(row.tag, lower);
            EXPECT_EQ(Create(Element(tag, 4, "x", body), &parent), nullptr) << tag;
            TiXmlElement element(tag.c_str());
            for (size_t other = 0; other < std::size(kRows); ++other)
                EXPECT_FALSE(registry->GetFactory(other)->Accept(&element)) << tag;
        }
    }
}

TEST_F(HUDControlFactoriesTest, TabPagesLoadEachPageAndAnswerTheLast)
{
    m_Bed.WriteFile("HUD/PnlFirst.xml", Panel("lblFirst"));
    m_Bed.WriteFile("HUD/Tabs/PnlSecond.xml", Panel("lblSecond", 2));
    m_Bed.WriteFile("PnlOutside.xml", Panel("lblOutside"));
    struct Case {
        const char* pages;            // the body of the "HUDTabPages" element
        bool built;                   // whether a page comes back
        std::vector<const char*> kept; // labels of the pages left with the parent
    } cases[] = {
        {"<Pages><SubString>PnlFirst.xml</SubString><SubString>Tabs\\PnlSecond.xml</SubString></Pages>", true,
         {"lblFirst", "lblSecond"}},
        {"<Pages><SubString>PnlFirst.xml</SubString><SubString>PnlMissing.xml</SubString></Pages>", false,
         {"lblFirst"}},
        {"<Pages><SubString>PnlFirst.xml</SubString><SubString></SubString></Pages>", false, {"lblFirst"}},
        {"<Pages><SubString>..\\PnlOutside.xml</SubString></Pages>", false, {}},
        {"<Pages><SubString>Tabs/../../PnlOutside.xml</SubString></Pages>", false, {}},
        {"<Pages><SubString>\\PnlOutside.xml</SubString></Pages>", false, {}},
        {"<Pages><SubString>C:\\PnlOutside.xml</SubString></Pages>", false, {}},
        {"<Pages></Pages>", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        CHUDDialog parent(nullptr, 1, HUD_RECT(0, 0, 800, 600));
        CHUDWindow* last = Create(Element("HUDTabPages", 7, "tabs", c.pages), &parent);
        EXPECT_EQ(last != nullptr, c.built);
        EXPECT_EQ(parent.GetChildCount(), int32_t(c.kept.size()));
        for (const char* label : c.kept) {
            CHUDWindow* inner = parent.FindChildByName(label);
            ASSERT_NE(inner, nullptr) << label;
            CHUDWindow* page = inner->GetParent();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetParent(), &parent);
            // Every page stands on the element's rect and keeps its own
            // name.
            EXPECT_EQ(page->GetPos().x, 10);
            EXPECT_EQ(page->GetPos().y, 20);
            EXPECT_EQ(page->GetSize().width, 100);
            EXPECT_EQ(page->GetSize().height, 30);
            EXPECT_EQ(page->GetWindowName(), "pnl");
        }
        if (last) {
            EXPECT_EQ(last, parent.FindChildByName("lblSecond")->GetParent());
        }
        EXPECT_EQ(parent.FindChildByName("lblOutside"), nullptr);
    }
    // The common attributes are still required, though no page uses them.
    CHUDDialog parent(nullptr, 1, HUD_RECT(0, 0, 800, 600));
    EXPECT_EQ(Create("<HUDTabPages id=\"7\" name=\"tabs\"><Pages><SubString>PnlFirst.xml</SubString></Pages>"
                     "</HUDTabPages>",
                     &parent),
              nullptr);
    EXPECT_EQ(parent.GetChildCount(), 0);
}

} // namespace
