// Layout loading: the common attributes and readers, the factory table's
// rows, the dialog and panel fills, hostile documents, and a fixture dialog
// end to end on the test bed.
#include <memory>
#include <cstring>
#include <gtest/gtest.h>

#include <tinyxml.h>

extern "C" {
#include <lua.h>
}

#include "HUDControlFactories.h"
#include "HUDDialogFactory.h"
#include "HUDFactoryMgr.h"
#include "HUDWindowManager.h"
#include "HUDWindowProbe.h"
#include "HudTestBed.h"

namespace {

// Many expectations below rest on this rectangle: x 10, y 20, width 100, height 30. Changing it
// means changing them too.
const char* const kCommon = "<Rect x=\"10\" y=\"20\" width=\"100\" height=\"30\"/>"
                            "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>";

// The common part comes before the body. A body that brings its own Rect or Style passes common =
// false, so that the element does not hold two of them. Name and body go in unescaped.
std::string Element(const std::string& tag, int32_t id, const std::string& name, const std::string& body,
                    bool common = true)
{
    return "<" + tag + " id=\"" + std::to_string(id) + "\" name=\"" + name + "\">" + (common ? kCommon : "") + body +
           "</" + tag + ">";
}

// The first element of a parsed text.
class Doc {
public:
    // The document owns its nodes, so an element taken from it is valid only while the Doc lives.
    // Parse errors are not reported here; a text without any element shows as a null Root.
    explicit Doc(const std::string& text) { m_Doc.Parse(text.c_str()); }
    TiXmlElement* Root() { return m_Doc.RootElement(); }
    TiXmlElement* Child(const char* tag) { return Root()->FirstChildElement(tag); }

private:
    TiXmlDocument m_Doc;
};

class HUDLayoutTest : public ::testing::Test {
protected:
    // The parsed text is gone when this returns, so the window must not depend on its elements
    // afterwards.
    CHUDWindow* Create(const std::string& text, CHUDContainer* parent = nullptr)
    {
        Doc doc(text);
        return GetFactoryMgr()->CreateControl(doc.Root(), parent);
    }

    CHudTestBed m_Bed;
};

TEST_F(HUDLayoutTest, TheReadersFollowTheirTextRules)
{
    // In these rows a bool is 0 for a text that begins with "0" and 1 for the others, so "false"
    // reads as 1 and "0x10" as 0. The integer reader stops at the x and gives 0, while the hex
    // reader takes "0x10" as 16 but still reads a plain "16" as decimal.
    struct Case {
        const char* text;
        int32_t boolValue, intValue, hexValue;
    } cases[] = {
        {"1", 1, 1, 1}, {"true", 1, 0, 0}, {"false", 1, 0, 0}, {"0", 0, 0, 0}, {"0x10", 0, 0, 16}, {"16", 1, 16, 16},
        {"0xZZ", 0, 0, 0}, {"-5", 1, -5, -5},
    };
    for (const Case& c : cases) {
        Doc doc(std::string("<V>") + c.text + "</V>");
        // Starts at 9, a value no row expects, so a reader that reports success without writing is
        // caught.
        int32_t b = 9, i = 9, h = 9;
        uint8_t flag = 9;
        EXPECT_EQ(CHUDControlFactory::ReadBool(doc.Root(), b), 1);
        EXPECT_EQ(CHUDControlFactory::ReadFlag(doc.Root(), flag), 1);
        EXPECT_EQ(CHUDControlFactory::ReadInt(doc.Root(), i), 1);
        EXPECT_EQ(CHUDControlFactory::ReadHex(doc.Root(), h), 1);
        EXPECT_EQ(b, c.boolValue) << c.text;
        EXPECT_EQ(flag, uint8_t(c.boolValue)) << c.text;
        EXPECT_EQ(i, c.intValue) << c.text;
        EXPECT_EQ(h, c.hexValue) << c.text;
    }
    // An empty element and a null one both make the readers return 0 and leave the output as it
    // was, which lets a caller set a default beforehand.
    Doc empty("<V></V>");
    int32_t untouched = 9;
    EXPECT_EQ(CHUDControlFactory::ReadBool(empty.Root(), untouched), 0);
    EXPECT_EQ(CHUDControlFactory::ReadInt(nullptr, untouched), 0);
    EXPECT_EQ(untouched, 9);
    EXPECT_TRUE(CHUDControlFactory::ReadText(empty.Root()).empty());
    Doc key("<V>IDS_OK</V>");
    // ReadText looks the key up in the string table, while ReadString hands back the key itself.
    EXPECT_EQ(CHUDControlFactory::ReadText(key.Root()), u"OK");
    EXPECT_EQ(CHUDControlFactory::ReadString(key.Root()), u"IDS_OK");
}

TEST_F(HUDLayoutTest, TheCommonAttributesAreRequiredOrDefaulted)
{
    // The visible column counts only for rows that build. "false" still gives a visible window by
    // the bool rule above, "0" hides it, and an empty element keeps the default of visible.
    struct Case {
        const char* what;
        std::string text;
        bool builds;
        bool visible;
    } cases[] = {
        {"complete", Element("HUDLabel", 1, "l", ""), true, true},
        {"no id", "<HUDLabel name=\"l\">" + std::string(kCommon) + "</HUDLabel>", false, false},
        {"no name", "<HUDLabel id=\"1\">" + std::string(kCommon) + "</HUDLabel>", false, false},
        {"rect without height",
         Element("HUDLabel", 1, "l",
                 "<Rect x=\"1\" y=\"2\" width=\"3\"/><Style color=\"1\" background=\"1\" split=\"1\" font=\"1\"/>", false),
         false, false},
        {"style without font",
         Element("HUDLabel", 1, "l",
                 "<Rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/><Style color=\"1\" background=\"1\" split=\"1\"/>", false),
         false, false},
        {"visible false", Element("HUDLabel", 1, "l", "<Visible>false</Visible>"), true, true},
        {"visible 0", Element("HUDLabel", 1, "l", "<Visible>0</Visible>"), true, false},
        {"visible empty", Element("HUDLabel", 1, "l", "<Visible></Visible>"), true, true},
    };
    for (const Case& c : cases) {
        CHUDContainer parent(nullptr, 1, HUD_RECT(0, 0, 800, 600));
        CHUDWindow* window = Create(c.text, &parent);
        EXPECT_EQ(window != nullptr, c.builds) << c.what;
        if (window) {
            EXPECT_EQ(window->IsVisible(), c.visible) << c.what;
            // Position and height come from kCommon, which shows that the rectangle was carried
            // over as well as accepted.
            EXPECT_EQ(window->GetRect().x, 10) << c.what;
            EXPECT_EQ(window->GetRect().height, 30) << c.what;
        }
    }
    // Align is read as a decimal integer, so "0x10" ends at the x and gives 0, not 16.
    Doc align(Element("HUDLabel", 1, "l", "<Align>0x10</Align>"));
    HUD_CONTROL_DESC desc;
    ASSERT_EQ(CHUDControlFactory::ReadCommon(desc, align.Root(), nullptr), 1);
    EXPECT_EQ(desc.align, 0);
}

TEST_F(HUDLayoutTest, TheTableRowsBuildTheirClasses)
{
    // Tags must match exactly: neither a different case nor an extra letter finds a factory.
    struct Case {
        std::string tag;
        int32_t type; // -1: no factory
    } cases[] = {{"HUDDialog", 9}, {"HUDLabel", 15}, {"HUDPanel", 27}, {"hudlabel", -1}, {"HUDLabelX", -1}};
    for (const Case& c : cases) {
        CHUDContainer parent(nullptr, 1, HUD_RECT(0, 0, 800, 600));
        CHUDWindow* window = Create(Element(c.tag, 3, "w", ""), &parent);
        if (c.type < 0) {
            EXPECT_EQ(window, nullptr) << c.tag;
            continue;
        }
        ASSERT_NE(window, nullptr) << c.tag;
        EXPECT_EQ(window->GetType(), c.type) << c.tag;
        EXPECT_EQ(window->GetWindowName(), "w");
        EXPECT_TRUE(parent.HasChild(window));
    }
    // A null element gives null instead of a crash, so a caller may pass on a missing root.
    EXPECT_EQ(GetFactoryMgr()->CreateControl(nullptr, nullptr), nullptr);
    // These pin the size and order of the built-in table; a row added or moved there has to be
    // followed here.
    EXPECT_EQ(kHUDBuiltInFactoryCount, 28u);
    EXPECT_EQ(std::string(kHUDBuiltInFactoryOrder[0]), "HUDDialog");
    EXPECT_EQ(std::string(kHUDBuiltInFactoryOrder[15]), "HUDPanel");
}

TEST_F(HUDLayoutTest, LabelElementsSetAlignmentFormatShadowAndProperties)
{
    // The rows fit one formula: clear the bits 0x1F80 of the format, then add the alignment
    // shifted left by 7. For 0x0F08 and 0x21 that leaves 0x8, and 0x21 << 7 is 0x1080, together
    // 0x1088.
    struct Case {
        uint32_t format;
        int32_t align;
        uint32_t want;
    } cases[] = {{0x0F08, 0x21, 0x1088}, {0x8, 0, 0x8}, {0x1F80, 0x3F, 0x1F80}, {0x6001, 0x40, 0x6001}};
    for (const Case& c : cases)
        EXPECT_EQ(ApplyTextAlign(c.format, c.align), c.want) << std::hex << c.format;

    CHUDContainer parent(nullptr, 1, HUD_RECT(0, 0, 800, 600));
    // The properties cover a name given twice, a missing value, a datatype with no meaning and a
    // missing name. None of them may stop the label from being built.
    auto* label = static_cast<CHUDLabel*>(Create(
        Element("HUDLabel", 2, "l",
                "<TextAlign>33</TextAlign><Format>16384</Format><CustomizeShadowColor>1</CustomizeShadowColor>"
                "<ShadowColor>0xFF102030</ShadowColor>"
                "<PropDynamic name=\"n\" datatype=\"2\" datavalue=\"1\"/>"
                "<PropDynamic name=\"n\" datatype=\"2\" datavalue=\"2\"/>"
                "<PropDynamic name=\"s\" datatype=\"4\"/>"
                "<PropDynamic name=\"f\" datatype=\"3\" datavalue=\"1.5\"/>"
                "<PropDynamic name=\"b\" datatype=\"1\" datavalue=\"7\"/>"
                "<PropDynamic name=\"x\" datatype=\"9\" datavalue=\"1\"/>"
                "<PropDynamic datatype=\"2\" datavalue=\"1\"/>"),
        &parent));
    ASSERT_NE(label, nullptr);
    // TextAlign 33 is 0x21 and gives 0x1080, Format 16384 is 0x4000; the remaining 0x8 comes from
    // neither element but from the label's own format.
    EXPECT_EQ(label->GetTextAlign(), 0x1088u | 0x4000u);
    EXPECT_TRUE(label->m_bCustomShadow);
    EXPECT_EQ(label->m_ShadowColour, 0xFF102030u);
    int32_t number = 0;
    float real = 0;
    uint8_t flag = 0;
    std::string text;
    // For a repeated name the later element wins, so "n" is 2 and not 1.
    EXPECT_TRUE(label->GetProperties().GetInt("n", number));
    EXPECT_EQ(number, 2);
    // A property without a datavalue is not stored, not even as an empty string.
    EXPECT_FALSE(label->GetProperties().GetString("s", text));
    EXPECT_TRUE(label->GetProperties().GetFloat("f", real));
    EXPECT_EQ(real, 1.5f);
    EXPECT_TRUE(label->GetProperties().GetBool("b", flag));
    // Any nonzero value is kept as 1 in a bool property: the 7 of the layout does not survive.
    EXPECT_EQ(flag, 1);
    EXPECT_FALSE(label->GetProperties().GetInt("x", number));
    // An empty caption reaches the label too: its text is replaced by nothing.
    auto* captioned = static_cast<CHUDLabel*>(Create(Element("HUDLabel", 3, "c", "<Caption>IDS_OK</Caption>"), &parent));
    EXPECT_EQ(captioned->GetCaption(), u"OK");
}

// Rows of the factory table with tags of their own: the caption rule decides
// whether the class's setter sees an empty caption.
std::vector<std::u16string> g_CaptionsSeen;

// The setters only record what they are given, and as they capture nothing the list has to be a
// global. Besides the caption rule the rows differ in the last flag, which decides whether the
// control is exported to the script state.
const HUDFactoryRow kTestRows[] = {
    {"TestAlways", [](const HUD_CONTROL_DESC& d) -> CHUDWindow* { return new CHUDLabel(d.parent, d.id, d.rect); },
     EHUDCaptionRule::kAlways, [](CHUDWindow*, const std::u16string& c) { g_CaptionsSeen.push_back(c); }, nullptr,
     false, kHUDClickEvents, false},
    {"TestWhenSet", [](const HUD_CONTROL_DESC& d) -> CHUDWindow* { return new CHUDLabel(d.parent, d.id, d.rect); },
     EHUDCaptionRule::kWhenSet, [](CHUDWindow*, const std::u16string& c) { g_CaptionsSeen.push_back(c); }, nullptr,
     false, kHUDClickEvents, true},
};

TEST_F(HUDLayoutTest, TableRowsApplyTheirCaptionRuleEventsAndExport)
{
    // The factory manager outlives this loop and keeps the added factories, so the test has to
    // reset it at its end.
    for (const HUDFactoryRow& row : kTestRows)
        GetFactoryMgr()->RegisterFactory(new CHUDTableFactory(row));
    // With kAlways the setter is called once even without a caption and sees an empty text. With
    // kWhenSet it is left out both for a missing caption and for IDS_NONE, whose text counts as no
    // caption.
    struct Case {
        const char* tag;
        const char* caption;
        std::vector<std::u16string> seen;
    } cases[] = {{"TestAlways", "", {u""}},
                 {"TestAlways", "<Caption>IDS_OK</Caption>", {u"OK"}},
                 {"TestWhenSet", "", {}},
                 {"TestWhenSet", "<Caption>IDS_NONE</Caption>", {}},
                 {"TestWhenSet", "<Caption>IDS_OK</Caption>", {u"OK"}}};
    for (const Case& c : cases) {
        // The list is shared by all cases, so what an earlier one recorded has to go first.
        g_CaptionsSeen.clear();
        CHUDContainer parent(nullptr, 1, HUD_RECT());
        EXPECT_NE(Create(Element(c.tag, 2, "n", c.caption), &parent), nullptr) << c.tag;
        EXPECT_EQ(g_CaptionsSeen, c.seen) << c.tag << " " << c.caption;
    }
    // A bad event deletes the control from its parent; a good one binds in
    // the parent's script state, where the control is exported.
    CHUDDialog parent(nullptr, 1, HUD_RECT());
    // The bad event here is an OnClick with no handler name.
    EXPECT_EQ(Create(Element("TestWhenSet", 2, "n", "<Events><OnClick></OnClick></Events>"), &parent), nullptr);
    EXPECT_EQ(parent.GetChildCount(), 0);
    // The script state has to exist before the next control is made, since both the event binding
    // and the export go into it.
    parent.CreateScriptState();
    CHUDWindow* bound = Create(Element("TestWhenSet", 3, "exported", "<Events><OnClick>f</OnClick></Events>"), &parent);
    ASSERT_NE(bound, nullptr);
    // 107 is the number under which OnClick is stored. The label has no script state of its own
    // here, so the owner is the parent dialog.
    EXPECT_EQ(bound->GetEventHandler(107)->scriptOwner, &parent);
    lua_getglobal(parent.GetScriptState(), "exported");
    EXPECT_TRUE(lua_isuserdata(parent.GetScriptState(), -1));
    Create(Element("TestAlways", 4, "hidden", ""), &parent); // a row that never exports
    lua_getglobal(parent.GetScriptState(), "hidden");
    EXPECT_TRUE(lua_isnil(parent.GetScriptState(), -1));
    // Each lua_getglobal left a value on the stack; this drops them all.
    lua_settop(parent.GetScriptState(), 0);
    DestroyFactoryMgr(); // the next use registers the built-in rows only
}

// A dialog whose hooks can refuse and which counts its show notices.
class CHookDialog : public CHUDDialog {
public:
    // The unusual rectangle serves as a marker: x is still 1 as long as no layout has been
    // applied.
    CHookDialog(int32_t id) : CHUDDialog(nullptr, id, HUD_RECT(1, 2, 3, 4)) {}
    int OnCreate() override
    {
        ++creates;
        return createResult;
    }
    int OnInitDialog() override
    {
        ++inits;
        return initResult;
    }
    // The results are set before the load, and a 0 makes the hook refuse. The counters show how
    // far the fill got.
    int createResult = 1, initResult = 1, creates = 0, inits = 0;
};

TEST_F(HUDLayoutTest, LoadingIntoADialogFollowsTheFillOrder)
{
    // Holds a caption, the flags, both sounds and two children, so a single load exercises each
    // part of the dialog fill.
    const std::string good = Element("HUDDialog", 77, "DlgGood",
                                     "<Caption>IDS_OK</Caption><Floating>0</Floating><StayOnTop>1</StayOnTop>"
                                     "<CanFocus>0</CanFocus><Sound_Show>12</Sound_Show><Sound_Hide>13</Sound_Hide>"
                                     "<Children>" +
                                         Element("HUDLabel", 5, "lbl", "") + Element("HUDPanel", 6, "pnl", "") +
                                         "</Children>");
    // A dialog made with a real id keeps it, while -1 means that the id is taken from the layout:
    // 42 stays 42 and -1 becomes 77.
    for (int32_t id : {42, -1}) {
        CHookDialog dialog(id);
        EXPECT_EQ(GetFactoryMgr()->LoadFromText(good.c_str(), "HUDDialog", nullptr, &dialog), 1);
        EXPECT_EQ(dialog.GetID(), id == 42 ? 42 : 77);
        EXPECT_EQ(dialog.GetRect().x, 10);
        EXPECT_TRUE(dialog.IsLoaded());
        // Floating 0 is what turns moving off.
        EXPECT_FALSE(dialog.IsMoveable());
        EXPECT_TRUE(dialog.IsStayOnTop());
        EXPECT_FALSE(dialog.CanFocus());
        EXPECT_EQ(dialog.GetChildCount(), 2);
        EXPECT_EQ(dialog.FindChildByName("pnl")->GetType(), kHUDTypePanel);
        int32_t sound = 0;
        // The sounds are not fields of the dialog but integer properties under their element
        // names.
        EXPECT_TRUE(dialog.GetProperties().GetInt("Sound_Hide", sound));
        EXPECT_EQ(sound, 13);
    }

    // A refused creation hook: no children, not loaded; Create deletes.
    CHookDialog refusing(1);
    // Has to be set before the load, because OnCreate is called during it. The children are built
    // and OnInitDialog is called only after OnCreate has agreed, so both stay at 0 here.
    refusing.createResult = 0;
    EXPECT_EQ(GetFactoryMgr()->LoadFromText(good.c_str(), "HUDDialog", nullptr, &refusing), 0);
    EXPECT_EQ(refusing.GetChildCount(), 0);
    EXPECT_EQ(refusing.inits, 0);
    EXPECT_FALSE(refusing.IsLoaded());

    // A panel root is no dialog layout: the dialog is not touched.
    CHookDialog untouched(5);
    // The root tag is checked before anything else is done, so the rectangle keeps its marker and
    // OnCreate is never called.
    EXPECT_EQ(GetFactoryMgr()->LoadFromText(Element("HUDPanel", 9, "p", "").c_str(), "HUDDialog", nullptr, &untouched), 0);
    EXPECT_EQ(untouched.GetRect().x, 1);
    EXPECT_EQ(untouched.creates, 0);

    // A nonzero "Align" places the dialog on the screen; 0 keeps the rect.
    CHookDialog centred(-1);
    // Align 18 centres the dialog both ways: on the 800 x 600 screen the 100 x 30 dialog lands at
    // (350, 285) and the layout's own (10, 20) is dropped.
    const std::string aligned = Element("HUDDialog", 1, "a", "<Align>18</Align>");
    EXPECT_EQ(GetFactoryMgr()->LoadFromText(aligned.c_str(), "HUDDialog", nullptr, &centred), 1);
    EXPECT_EQ(centred.GetRect().x, (800 - 100) / 2);
    EXPECT_EQ(centred.GetRect().y, (600 - 30) / 2);

    // Only the first dialog element counts.
    CHookDialog twice(-1);
    // The leading R element is passed over and the search goes on to the first HUDDialog, so
    // "first" is loaded and "second" ignored.
    const std::string two = Element("HUDDialog", 1, "first", "") + Element("HUDDialog", 2, "second", "");
    EXPECT_EQ(GetFactoryMgr()->LoadFromText(("<R/>" + two).c_str(), "HUDDialog", nullptr, &twice), 1);
    EXPECT_EQ(twice.GetWindowName(), "first");
}

TEST_F(HUDLayoutTest, AFailingChildStopsTheLoadAndKeepsWhatCameBefore)
{
    CHUDScreen* screen = new CHUDScreen(1, "S");
    GetWindowManager()->AddScreen(screen);
    CHookDialog* dialog = new CHookDialog(-1);
    screen->AddWindow(dialog);
    int shows = 0;
    // Counts the 103 messages, which a shown dialog sends, through a pointer to the local counter.
    struct Count {
        int* shows;
        void On(CHUDMessage*) { ++*shows; }
    } count{&shows};
    dialog->AddEventHandler(&count, 103, &Count::On);
    const std::string text = Element("HUDDialog", 1, "d",
                                     "<Visible>0</Visible><Children>" + Element("HUDLabel", 5, "a", "") +
                                         Element("HUDUnknown", 6, "b", "") + Element("HUDLabel", 7, "c", "") +
                                         "</Children>");
    // The children are built in order. "a" exists already when the unknown tag of "b" stops the
    // load, and "c" is never reached, hence one child.
    EXPECT_EQ(GetFactoryMgr()->LoadFromText(text.c_str(), "HUDDialog", nullptr, dialog), 0);
    EXPECT_EQ(dialog->GetChildCount(), 1);
    EXPECT_NE(dialog->GetChildByName("a"), nullptr);
    EXPECT_FALSE(dialog->IsLoaded());
    // The dialog is not marked as loaded, so showing it must not send the notice: its handlers
    // could otherwise run on a half-built dialog.
    dialog->Show(true);
    EXPECT_EQ(shows, 0);

    // OnClick works for the click rows above but is not an event of a dialog, so each class has
    // its own list of allowed names.
    struct Case {
        const char* what;
        std::string events;
    } bad[] = {{"unknown event", "<Events><OnClick>f</OnClick></Events>"},
               {"event without text", "<Events><OnShow></OnShow></Events>"}};
    for (const Case& c : bad) {
        CHUDContainer parent(nullptr, 1, HUD_RECT());
        EXPECT_EQ(Create(Element("HUDDialog", 3, "d", c.events), &parent), nullptr) << c.what;
        // The dialog must not stay behind in its parent when its events are refused.
        EXPECT_EQ(parent.GetChildCount(), 0) << c.what;
    }
    // A panel ignores events and captions.
    CHUDContainer parent(nullptr, 1, HUD_RECT());
    // The same OnClick that makes a dialog fail is passed over by a panel, which still ends up
    // loaded.
    CHUDWindow* panel =
        Create(Element("HUDPanel", 3, "p", "<Events><OnClick>f</OnClick></Events><Caption>IDS_OK</Caption>"), &parent);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(static_cast<CHUDPanel*>(panel)->IsLoaded());
}

TEST_F(HUDLayoutTest, ScriptFilesAndExportsUseTheWindowsScriptState)
{
    // The script counts its own calls, so the test can tell one show from two. The second file
    // lies one folder above the layouts and sets a global that would give away that it had run.
    m_Bed.WriteFile("HUD/Dlg.lua", "shown = 0 function OnShowDlg() shown = shown + 1 end");
    m_Bed.WriteFile("evil.lua", "escaped = 1");
    // Refused are a ".." step anywhere in the path, a leading separator and a drive letter, with
    // either kind of slash. Two dots inside a name, as in "x..y.lua", are allowed.
    struct Case {
        const char* name;
        bool safe;
    } names[] = {{"Dlg.lua", true},        {"Sub\\Dlg.lua", true},     {"..\\evil.lua", false},
                 {"a/../../evil.lua", false}, {"\\evil.lua", false},  {"C:\\evil.lua", false},
                 {"..", false},            {"x..y.lua", true}};
    for (const Case& c : names)
        EXPECT_EQ(IsSafeScriptName(c.name), c.safe) << c.name;

    const std::string text =
        Element("HUDDialog", 1, "DlgScript",
                "<ScriptFile>Dlg.lua</ScriptFile><Events><OnShow>OnShowDlg</OnShow></Events><Children>" +
                    Element("HUDLabel", 2, "lblName", "") + Element("HUDLabel", 3, "", "") + "</Children>");
    CHUDDialog dialog(nullptr, -1, HUD_RECT());
    // Hidden before the load, so the load does not start from a dialog already on show.
    dialog.Show(false);
    ASSERT_EQ(GetFactoryMgr()->LoadFromText(text.c_str(), "HUDDialog", nullptr, &dialog), 1);
    lua_State* state = dialog.GetScriptState();
    ASSERT_NE(state, nullptr);
    // Hiding comes first so that the next Show is a real change. The script sets the counter to 0
    // when it runs, and the expected 1 leaves no room for a further call during the load.
    dialog.Show(false);
    dialog.Show(true);
    lua_getglobal(state, "shown");
    EXPECT_EQ(lua_tointeger(state, -1), 1);
    lua_getglobal(state, "DlgScript");
    lua_getglobal(state, "lblName");
    // The stack now holds the counter, the dialog and the label, so -2 is DlgScript and -1 is
    // lblName: both are exported under their names.
    EXPECT_TRUE(lua_isuserdata(state, -2));
    EXPECT_TRUE(lua_isuserdata(state, -1));
    lua_settop(state, 0);

    CHUDDialog climbing(nullptr, -1, HUD_RECT());
    const std::string evil = Element("HUDDialog", 1, "e", "<ScriptFile>..\\evil.lua</ScriptFile>");
    // A refused script name does not fail the load. The dialog still gets its script state, and
    // only the file is left out, so "escaped" stays nil.
    ASSERT_EQ(GetFactoryMgr()->LoadFromText(evil.c_str(), "HUDDialog", nullptr, &climbing), 1);
    ASSERT_NE(climbing.GetScriptState(), nullptr);
    lua_getglobal(climbing.GetScriptState(), "escaped");
    EXPECT_TRUE(lua_isnil(climbing.GetScriptState(), -1));
    lua_settop(climbing.GetScriptState(), 0);
}

TEST_F(HUDLayoutTest, MalformedAndTruncatedLayoutsFailCleanly)
{
    // Mixes a script file, events, properties and nested children, so the cuts below fall inside
    // each kind of element.
    const std::string full = Element(
        "HUDDialog", 1, "d",
        "<ScriptFile>none.lua</ScriptFile><Events><OnShow>f</OnShow></Events><Children>" +
            Element("HUDLabel", 2, "l", "<TextAlign>1</TextAlign><PropDynamic name=\"a\" datatype=\"4\" datavalue=\"v\"/>") +
            Element("HUDPanel", 3, "p", "<Children>" + Element("HUDLabel", 4, "m", "") + "</Children>") +
            "</Children>");
    // Runs from the empty text up to the full one less its last character. The whole text loads
    // further down, which shows that the failures here come from the cut alone.
    for (size_t length = 0; length < full.size(); ++length) {
        const std::string prefix = full.substr(0, length);
        CHUDDialog dialog(nullptr, -1, HUD_RECT());
        EXPECT_EQ(GetFactoryMgr()->LoadFromText(prefix.c_str(), "HUDDialog", nullptr, &dialog), 0) << length;
        CHUDWindow* created = GetFactoryMgr()->CreateFromText(prefix.c_str(), "HUDDialog", nullptr);
        EXPECT_EQ(created, nullptr) << length;
        // Expected to be null, where delete does nothing; a window built by mistake is freed so
        // that the loop does not pile them up.
        delete created;
    }
    // A text that ends inside a UTF-8 character (its first byte claims up to
    // three more), held in a buffer of exactly its size: the parser must not
    // step past the end.
    for (const char* lead : {"\xC3", "\xE6\x97", "\xF0", "\xF0\x9F\x98"})
        for (const char* opening : {"<HUDDialog id=\"1\" name=\"", "<HUDDialog id=\"1\">", "<HUDDialog><!-- ", "<"}) {
            const std::string cut = std::string(opening) + lead;
            std::unique_ptr<char[]> exact(new char[cut.size() + 1]);
            // The terminating zero is copied too, so the buffer's last byte is that zero and a
            // read beyond it leaves the allocation, where a memory checker can see it.
            std::memcpy(exact.get(), cut.c_str(), cut.size() + 1);
            EXPECT_EQ(GetFactoryMgr()->CreateFromText(exact.get(), "HUDDialog", nullptr), nullptr) << cut;
        }
    CHUDDialog dialog(nullptr, -1, HUD_RECT());
    EXPECT_EQ(GetFactoryMgr()->LoadFromText(full.c_str(), "HUDDialog", nullptr, &dialog), 1);
    // Nesting beyond any real layout is refused before it reaches the
    // parser; a few hundred thousand levels would exhaust the stack.
    std::string deep = Element("HUDDialog", 1, "d", "<Children>", true);
    // Removes the closing tag that Element added, so the panels that follow are opened inside
    // Children and none is ever closed.
    deep.resize(deep.size() - std::string("</HUDDialog>").size());
    for (int level = 0; level < 200000; ++level)
        deep += "<HUDPanel id=\"-1\" name=\"p\">";
    EXPECT_EQ(GetFactoryMgr()->CreateFromText(deep.c_str(), "HUDDialog", nullptr), nullptr);
    // The "<" signs inside a comment are not elements and must not count as nesting, or this
    // ordinary layout would be refused as well.
    std::string nested = Element("HUDDialog", 1, "d", "<Children>" + Element("HUDPanel", 2, "p", "<!-- <<<<< -->") + "</Children>");
    CHUDDialog shallow(nullptr, -1, HUD_RECT());
    EXPECT_EQ(GetFactoryMgr()->LoadFromText(nested.c_str(), "HUDDialog", nullptr, &shallow), 1);
    // A null text and a file that does not exist are reported through the usual failure results, 0
    // for a fill and null for a created window.
    EXPECT_EQ(GetFactoryMgr()->LoadFromText(nullptr, "HUDDialog", nullptr, &dialog), 0);
    EXPECT_EQ(GetFactoryMgr()->LoadDialogLayout(&dialog, "Missing.xml"), 0);
    EXPECT_EQ(GetFactoryMgr()->LoadMenu("Missing.xml"), nullptr);
}

// A layout file loaded again builds from its parsed form while its text is
// the same, and from its new text once the file changed.
TEST_F(HUDLayoutTest, ALayoutLoadedAgainFollowsItsFile)
{
    // Replaces the same file each time; only the label's name differs, and that tells which
    // version a panel was built from.
    const auto write = [&](const char* label) {
        m_Bed.WriteFile("HUD/PnlRow.xml", Element("HUDPanel", 1, "row",
                                                  "<Children>" + Element("HUDLabel", 11, label, "") + "</Children>"));
    };
    CHUDDialog host(nullptr, -1, HUD_RECT(0, 0, 300, 300));
    write("lblFirst");
    // Compared with the count before the loads, so layouts cached earlier do not matter.
    const size_t cached = GetFactoryMgr()->GetCachedLayoutCount();
    for (int i = 0; i < 3; ++i) {
        // Each call builds a new panel under the host; what the loads share is the parsed form,
        // not the windows.
        CHUDPanel* row = GetFactoryMgr()->LoadPanel("PnlRow.xml", &host);
        ASSERT_NE(row, nullptr);
        EXPECT_NE(row->FindChildByName("lblFirst"), nullptr);
    }
    EXPECT_EQ(GetFactoryMgr()->GetCachedLayoutCount(), cached + 1) << "one parsed form for the three loads";

    write("lblSecond");
    // The file name is the same as before, so a cache that went by name alone would still build
    // lblFirst.
    CHUDPanel* row = GetFactoryMgr()->LoadPanel("PnlRow.xml", &host);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FindChildByName("lblFirst"), nullptr);
    EXPECT_NE(row->FindChildByName("lblSecond"), nullptr);

    // A file that no longer parses fails, as it did when read each time.
    m_Bed.WriteFile("HUD/PnlRow.xml", "<HUDPanel id=\"1\" name=\"row\"><Rect");
    // The earlier parsed form must not stand in for the broken text.
    EXPECT_EQ(GetFactoryMgr()->LoadPanel("PnlRow.xml", &host), nullptr);
}

TEST_F(HUDLayoutTest, AFixtureDialogLoadsDrawsAndTakesClicks)
{
    // The panel has a file of its own, because it is loaded separately and placed into the dialog
    // afterwards, unlike pnlNested, which is part of the dialog's layout.
    m_Bed.WriteFile("HUD/PnlInner.xml",
                    "<?xml version=\"1.0\"?>\n" +
                        Element("HUDPanel", 1, "pnl", "<Children>" + Element("HUDLabel", 11, "lblInner", "<Caption>IDS_CANCEL</Caption>") + "</Children>"));
    m_Bed.WriteFile("HUD/DlgSample.xml",
                    "<?xml version=\"1.0\"?>\n<!-- a sample -->\n" +
                        Element("HUDDialog", 500, "DlgSample",
                                "<Caption>IDS_PLEASE_CONFIRM</Caption><Children>" +
                                    Element("HUDLabel", 10, "lblOk", "<Caption>IDS_OK</Caption>") +
                                    "<HUDPanel id=\"20\" name=\"pnlNested\"><Rect x=\"10\" y=\"60\" width=\"200\" height=\"40\"/>"
                                    "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/><Children>" +
                                    Element("HUDLabel", 21, "lblNested", "<Caption>IDS_CANCEL</Caption>") +
                                    "</Children></HUDPanel></Children>"));
    CHUDScreen* screen = new CHUDScreen(1, "ScreenLogin");
    GetWindowManager()->AddScreen(screen);
    CHUDDialog* dialog = GetFactoryMgr()->LoadDialog("DlgSample.xml", nullptr);
    ASSERT_NE(dialog, nullptr);
    // The common rectangle makes the dialog only 100 x 30, too small for a nested panel that ends
    // at y = 100, so it is enlarged before drawing and clicking.
    dialog->SetSize(HUD_SIZE(400, 200));
    ASSERT_EQ(screen->AddWindow(dialog), 1);
    CHUDPanel* loose = GetFactoryMgr()->LoadPanel("PnlInner.xml", dialog);
    ASSERT_NE(loose, nullptr);
    // From its layout the panel would lie at (10, 20), the very rectangle of lblOk. Moved to x =
    // 250 it leaves that label free for the click below.
    loose->SetPos(HUD_POSITION(250, 10));
    loose->SetSize(HUD_SIZE(120, 30));

    const std::vector<std::u16string> lines = m_Bed.DecodeText(m_Bed.Frame());
    std::u16string all;
    // The separator keeps a phrase from being found across the end of one line and the start of
    // the next.
    for (const std::u16string& line : lines)
        all += line + u"|";
    EXPECT_NE(all.find(u"Please confirm"), std::u16string::npos) << std::string(all.begin(), all.end());
    EXPECT_NE(all.find(u"OK"), std::u16string::npos);
    EXPECT_NE(all.find(u"Cancel"), std::u16string::npos);

    CHUDWindow* label = dialog->FindChildByName("lblOk");
    ASSERT_NE(label, nullptr);
    // Both labels report to this one list, so it records the order of the clicks as well as their
    // senders.
    struct Clicks {
        std::vector<int32_t> ids;
        void On(CHUDMessage* m) { ids.push_back(m->GetSenderID()); }
    } clicks;
    label->AddEventHandler(&clicks, 107, &Clicks::On);
    dialog->FindChildByName("lblNested")->AddEventHandler(&clicks, 107, &Clicks::On);
    // Taken from the label after the layout is done, so the click follows the real position and
    // not numbers copied from the XML.
    const HUD_POSITION at = label->GetScreenPos();
    m_Bed.MouseMove(at.x + 5, at.y + 5);
    EXPECT_EQ(m_Bed.Click(at.x + 5, at.y + 5), 1);
    const HUD_POSITION nested = dialog->FindChildByName("lblNested")->GetScreenPos();
    EXPECT_EQ(nested.x, 30); // dialog 10 + panel 10 + label 10
    // Adds up in the same way: dialog 20 + panel 60 + label 20.
    EXPECT_EQ(nested.y, 100);
    m_Bed.Click(nested.x + 2, nested.y + 2);
    // Each click arrives once and from the label under the pointer: the nested one reports its own
    // id 21, not that of its panel.
    EXPECT_EQ(clicks.ids, (std::vector<int32_t>{10, 21}));
}

} // namespace
