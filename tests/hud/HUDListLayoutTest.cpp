// The layout rows of the list classes: each builds its class, reads its own
// elements (column lists, styles, scaled lengths, navigator settings), binds
// the select events, and survives hostile values.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include <tinyxml.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDControlFactories.h"
#include "HUDDialog.h"
#include "HUDEditBox.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDListWindow.h"
#include "HUDListView.h"
#include "HUDPageNavigator.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDTicker.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Wraps the body in a control element whose id is 3 and whose Rect and Style come before it. The
// rect is a separate argument, so a test can leave it out with an empty string or pass a malformed
// one while the rest of the element stays valid.
std::string Element(const std::string& tag, const std::string& body,
                    const std::string& rect = "<Rect x=\"10\" y=\"20\" width=\"200\" height=\"100\"/>")
{
    return "<" + tag + " id=\"3\" name=\"ctl\">" + rect +
           "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>" + body + "</" + tag + ">";
}

// Builds one SubString per entry, in order, so the position of an entry in the list is the column
// index it describes.
std::string Columns(std::initializer_list<const char*> entries)
{
    std::string out = "<ColumnInfo>";
    for (const char* entry : entries)
        out += std::string("<SubString>") + entry + "</SubString>";
    return out + "</ColumnInfo>";
}

class HUDListLayoutTest : public ::testing::Test {
protected:
    // The screen is added and made active under its own id, 1, before the dialog joins it. Tests
    // build every control as a child of this dialog. Nothing in the fixture deletes the screen or
    // the dialog.
    HUDListLayoutTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        GetWindowManager()->SetActiveScreen(1);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }
    // One test changes the UI scale, so it is set back to 1 for whatever runs next. The destructor
    // body runs before the members are destroyed, so m_Bed still exists at this point.
    ~HUDListLayoutTest() override { GetHUDSystem()->SetUIScaleForTest(1.0f); }

    template <typename T = CHUDWindow>
    T* Create(const std::string& text)
    {
        // The document lives only for this call, so a built control must not be expected to refer
        // back to its elements. The cast is unchecked: T has to match the tag in the text. A null
        // from the factory stays null through the cast, which the failure tests rely on.
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        return static_cast<T*>(GetFactoryMgr()->CreateControl(doc.RootElement(), m_pDialog));
    }
    // Tests that count children or build many controls remove each one, so that the next control
    // starts in an empty dialog. Pointers and references into the control are not to be used after
    // this.
    void Remove(CHUDWindow* window) { m_pDialog->DeleteChild(window); }

    // Must stay the first member. It is constructed before the constructor body creates the screen
    // and destroyed after the other members.
    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
};

TEST_F(HUDListLayoutTest, EachRowBuildsItsClassAndSelectEventsBind)
{
    // One row per class: the layout tag, the type number the built window must report, and the
    // events element to try. The expected class name is the tag with a C in front, so it needs no
    // column of its own.
    struct Case {
        const char* tag;
        int32_t type;
        const char* events; // bound, or null when the class takes none
    } cases[] = {
        {"HUDList", 17, "<Events><OnSelectedItem>pick</OnSelectedItem></Events>"},
        {"HUDListView", 18, "<Events><OnSelectedItem>pick</OnSelectedItem></Events>"},
        {"HUDComboBox", 7, "<Events><OnSelectedItem>pick</OnSelectedItem></Events>"},
        {"HUDTicker", 35, nullptr},
        {"HUDPageNavigator", 26, nullptr},
    };
    for (const Case& c : cases) {
        // First build with an empty body: the common id, name, Rect and Style are enough for each
        // of these classes.
        CHUDWindow* window = Create(Element(c.tag, ""));
        ASSERT_NE(window, nullptr) << c.tag;
        EXPECT_EQ(window->GetType(), c.type) << c.tag;
        EXPECT_STREQ(window->GetClassName(), (std::string("C") + c.tag).c_str());
        EXPECT_TRUE(m_pDialog->HasChild(window));
        Remove(window);
        if (!c.events)
            continue;
        window = Create(Element(c.tag, c.events));
        ASSERT_NE(window, nullptr) << c.tag;
        // The handler is stored under event 117, the same id the list raises when its selection
        // changes, and it keeps the script function's name as text.
        ASSERT_NE(window->GetEventHandler(117), nullptr);
        EXPECT_EQ(window->GetEventHandler(117)->scriptFunction, "pick");
        Remove(window);
        // The tree's spelling is no name of the select table.
        EXPECT_EQ(Create(Element(c.tag, "<Events><OnSelecteItem>pick</OnSelecteItem></Events>")), nullptr) << c.tag;
        // Checked after the refused build as well: a control that fails on its events must not
        // stay behind as a child of the dialog.
        EXPECT_EQ(m_pDialog->GetChildCount(), 0) << c.tag;
    }
    size_t registered = 0;
    // The factory table ends at a row with a null tag. The count is taken over the whole table, so
    // a tag that is not registered, or is registered twice, moves the total away from 5.
    for (const HUDFactoryRow* row = kHUDFactoryRows; row->tag; ++row)
        for (const char* tag : {"HUDList", "HUDTicker", "HUDComboBox", "HUDListView", "HUDPageNavigator"})
            if (std::strcmp(row->tag, tag) == 0) {
                ++registered;
                EXPECT_TRUE(row->exportToScript) << tag;
            }
    EXPECT_EQ(registered, 5u);
}

TEST_F(HUDListLayoutTest, CaptionsReachOnlyTheClassesThatTakeThem)
{
    // The caption is a string id. IDS_OK is looked up in the string table, and the control
    // receives the text "OK", not the id.
    auto* combo = Create<CHUDComboBox>(Element("HUDComboBox", "<Caption>IDS_OK</Caption>"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetText(), u"OK");
    Remove(combo);
    // The rule is checked in the table itself, because a control with an empty text looks the same
    // whether or not its setter was called.
    for (const HUDFactoryRow* row = kHUDFactoryRows; row->tag; ++row)
        if (std::strcmp(row->tag, "HUDComboBox") == 0 || std::strcmp(row->tag, "HUDTicker") == 0) {
            EXPECT_EQ(row->captionRule, EHUDCaptionRule::kWhenSet) << "an empty caption reaches no setter";
        }
    auto* ticker = Create<CHUDTicker>(Element("HUDTicker", "<Caption>IDS_OK</Caption><RollingSpeed>25</RollingSpeed>"));
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->GetCaption(), u"OK");
    EXPECT_EQ(ticker->GetRollingSpeed(), 25);
    // An empty caption leaves the ticker's text null, not an empty string, and without a
    // RollingSpeed element the speed stays at 40.
    auto* bare = Create<CHUDTicker>(Element("HUDTicker", "<Caption></Caption>"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetText(), nullptr);
    EXPECT_EQ(bare->GetRollingSpeed(), 40);
    // The list takes no caption, yet the element does no harm: the list is still built, and the
    // text does not turn up as a row.
    auto* list = Create<CHUDList>(Element("HUDList", "<Caption>IDS_OK</Caption>"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(HUDListLayoutTest, ColumnEntriesFollowTheFieldRule)
{
    // An entry is split at semicolons and empty fields are dropped, so ";IDS_OK;;50;" yields the
    // same two fields as "IDS_OK;50". Two fields are a caption and a width, and a width of zero or
    // below becomes 100. The list accepts exactly two fields, while the list view also accepts a
    // third as tips. Any other count leaves the column unset.
    struct Case {
        const char* entry;
        int32_t listWidth;  // -1: the list leaves the column as it was
        int32_t viewWidth;  // -1: so does the list view
        const char16_t* tips;
    } cases[] = {
        {"IDS_OK;0", 100, 100, nullptr},
        {"IDS_OK;-7", 100, 100, nullptr},
        {"IDS_OK;;50", 50, 50, nullptr},
        {";IDS_OK;;50;", 50, 50, nullptr},
        {"IDS_OK", -1, -1, nullptr},
        {"IDS_OK;50;IDS_CANCEL", -1, 50, u"Cancel"},
        {"IDS_OK;50;IDS_CANCEL;x", -1, -1, nullptr},
        {"", -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        // The first entry is always valid, so the entry under test is column 1. This also shows
        // that a refused entry does not disturb the column before it and still counts as a column,
        // since the count is 2 in each case.
        const std::string body = Columns({"IDS_CANCEL;30", c.entry});
        auto* list = Create<CHUDList>(Element("HUDList", body));
        ASSERT_NE(list, nullptr) << c.entry;
        ASSERT_EQ(list->GetColumnCount(), 2);
        EXPECT_EQ(list->GetColumnWidth(0), 30);
        // This refers into the list's own column set, so it is valid only until the list is
        // removed below.
        const HUDColumnInfo& column = list->GetColumnSet().GetColumn(1);
        if (c.listWidth < 0) {
            EXPECT_EQ(column.width, 0) << c.entry;
            EXPECT_EQ(column.header, nullptr) << c.entry;
        } else {
            EXPECT_EQ(column.width, c.listWidth) << c.entry;
            EXPECT_EQ(column.caption, u"OK") << c.entry;
            ASSERT_NE(column.header, nullptr);
            // Header buttons are numbered from 5100 by column index, so column 1 has 5101.
            EXPECT_EQ(column.header->GetID(), 5101);
        }
        Remove(list);

        auto* view = Create<CHUDListView>(Element("HUDListView", body));
        ASSERT_NE(view, nullptr) << c.entry;
        const HUDColumnInfo& viewColumn = view->GetColumn(1);
        if (c.viewWidth < 0) {
            EXPECT_EQ(viewColumn.header, nullptr) << c.entry;
        } else {
            EXPECT_EQ(viewColumn.width, c.viewWidth) << c.entry;
            ASSERT_NE(viewColumn.header, nullptr);
            EXPECT_EQ(viewColumn.header->GetID(), 5101);
            // Only the three-field entry gives the header tips. The two-field entries must leave
            // them null, not empty.
            EXPECT_EQ(viewColumn.header->GetTips() != nullptr, c.tips != nullptr) << c.entry;
        }
        Remove(view);
    }
}

TEST_F(HUDListLayoutTest, ScaledLengthsUseTheUIScale)
{
    // The expected values match adding one half and cutting toward zero: 0.5 x 3 is 1.5, plus 0.5
    // gives 2, and -5 plus 0.5 is -4.5, which gives -4. A product beyond the integer range stops
    // at INT_MAX instead of wrapping.
    struct Case {
        float scale;
        int32_t value, expected;
    } cases[] = {{1.0f, 100, 100}, {1.25f, 100, 125}, {0.5f, 3, 2}, {1.25f, INT_MAX, INT_MAX}, {1.0f, -5, -4}};
    for (const Case& c : cases) {
        // The scale has to be set before the controls are built, because lengths are scaled while
        // the layout is read.
        GetHUDSystem()->SetUIScaleForTest(c.scale);
        const std::string value = std::to_string(c.value);
        auto* combo = Create<CHUDComboBox>(Element("HUDComboBox", "<ListHeight>" + value + "</ListHeight>"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetListHeight(), c.expected) << c.scale << " x " << c.value;
        Remove(combo);
        auto* list = Create<CHUDList>(Element("HUDList", "<ColumnHeight>" + value + "</ColumnHeight>"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetColumnSet().GetHeaderHeight(), c.expected);
        Remove(list);
        // The same number serves as header height and as column width. The entry's temporary
        // string lives until the end of this whole statement, so the pointer handed to Columns
        // stays valid while it is read.
        auto* view = Create<CHUDListView>(
            Element("HUDListView", "<ColumnHeight>" + value + "</ColumnHeight>" + Columns({("IDS_OK;" + value).c_str()})));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetColumnSet().GetHeaderHeight(), c.expected);
        // A width of zero or below is replaced by a default, as the column entry test shows, so
        // the -5 case has no scaled width to compare.
        if (c.value > 0) {
            EXPECT_EQ(view->GetColumn(0).width, c.expected);
        }
        Remove(view);
    }
}

TEST_F(HUDListLayoutTest, ComboListViewAndNavigatorElementsSetTheirValues)
{
    // Each of the three parts gets a style group that differs from the common Style in at least
    // one number, so the checks below can tell whether a group reached its own part. The resource
    // lookups return pointers, and equal pointers mean the same style.
    auto* combo = Create<CHUDComboBox>(Element(
        "HUDComboBox", "<ButtonStyle color=\"10001\" background=\"1002\" split=\"1005\" font=\"10001\"/>"
                       "<EditStyle color=\"10002\" background=\"10000\" split=\"10000\" font=\"10000\"/>"
                       "<ListStyle color=\"10001\" background=\"10000\" split=\"1000\" font=\"10000\"/>"
                       "<Tips>IDS_OK</Tips><Editable>0</Editable><EditBoxMaxLength>6</EditBoxMaxLength>"));
    ASSERT_NE(combo, nullptr);
    CHUDRes* res = GetHUDRes();
    EXPECT_EQ(combo->GetButton()->GetSplitStyle(), res->GetSplitStyle(1005));
    EXPECT_EQ(combo->GetEditBox()->GetColorStyle(), res->GetColorStyle(10002));
    EXPECT_EQ(combo->GetList()->GetSplitStyle(), res->GetSplitStyle(1000));
    EXPECT_NE(combo->GetButton()->GetTips(), nullptr);
    EXPECT_EQ(combo->GetEditBox()->GetMaxLength(), 6);
    EXPECT_EQ(combo->GetList()->GetColumnSet().GetTotalWidth(), combo->GetList()->GetClientArea().width)
        << "the list's one column fills it";

    // An incomplete style group is ignored as a whole.
    auto* partial = Create<CHUDComboBox>(
        Element("HUDComboBox", "<ButtonStyle color=\"10001\" background=\"1002\" split=\"1005\"/>"));
    // The font is left out of this group, so its split style 1005 must not be applied either: the
    // button keeps 10000.
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->GetButton()->GetSplitStyle(), res->GetSplitStyle(10000));

    auto* view = Create<CHUDListView>(
        Element("HUDListView", "<ColumnStyle color=\"10001\" background=\"10000\" split=\"1005\" font=\"10001\"/>"
                               "<HoverItemSplitStyle>2110</HoverItemSplitStyle>" +
                                   Columns({"IDS_OK;40"})));
    ASSERT_NE(view, nullptr);
    // The header button is made from the column entry, and it must carry the split style of
    // ColumnStyle, not the 10000 of the common Style.
    EXPECT_EQ(view->GetColumn(0).header->GetSplitStyle(), res->GetSplitStyle(1005));

    // DispalyPageCount is the spelling the reader knows: the 7 checked below arrives through it.
    // Correcting the name here would stop the value from being read.
    auto* navigator = Create<CHUDPageNavigator>(
        Element("HUDPageNavigator", "<ButtonStyle color=\"10001\" background=\"1002\" split=\"1005\" font=\"10001\"/>"
                                    "<ButtonForceBGRender>1</ButtonForceBGRender><ButtonSelColor>10002</ButtonSelColor>"
                                    "<ButtonWidth>24</ButtonWidth><ButtonHeight>18</ButtonHeight>"
                                    "<DispalyPageCount>7</DispalyPageCount>"));
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(navigator->GetPageCount(), 1);
    EXPECT_EQ(navigator->GetDisplayPageCount(), 7);
    EXPECT_EQ(navigator->GetCurPage(), 0);
    // Buttons are made for the pages that exist, not for the number that may be shown. One page
    // gives one button, although up to 7 may be displayed. Page numbers count from 0 and captions
    // from 1.
    ASSERT_EQ(navigator->GetPageButtons().size(), 1u);
    EXPECT_EQ(navigator->GetPageButtons()[0]->GetCaption(), u"1") << "numbered by the final SetCurPage(0)";
    EXPECT_EQ(navigator->GetPageButtons()[0]->GetSize().width, 24);
    EXPECT_EQ(navigator->GetPageButtons()[0]->GetForceBGRender(), 1);
    EXPECT_EQ(navigator->GetFirstButton()->GetSize().height, 18);
    EXPECT_EQ(navigator->GetSelColorStyle(), res->GetColorStyle(10002));
    EXPECT_EQ(navigator->GetNextButton()->GetSplitStyle(), res->GetSplitStyle(1005));

    auto* halfSize = Create<CHUDPageNavigator>(Element("HUDPageNavigator", "<ButtonWidth>24</ButtonWidth>"));
    ASSERT_NE(halfSize, nullptr);
    EXPECT_EQ(halfSize->GetFirstButton()->GetSize().width, 10) << "a width without a height is ignored";
}

TEST_F(HUDListLayoutTest, HostileValuesBuildNothingBrokenAndDrawSafely)
{
    // Missing common attributes: the common reader's failure.
    EXPECT_EQ(Create(Element("HUDList", "", "")), nullptr);
    EXPECT_EQ(Create(Element("HUDComboBox", "", "<Rect x=\"1\" y=\"2\" width=\"3\"/>")), nullptr);
    // Both refused builds, one without a Rect and one whose Rect lacks a height, leave no child in
    // the dialog.
    EXPECT_EQ(m_pDialog->GetChildCount(), 0);

    // Far beyond any screen, yet such that the toolkit's own sums of a few
    // positions and sizes stay in range.
    const std::string negative = "<Rect x=\"10\" y=\"10\" width=\"-300\" height=\"-40\"/>";
    // With 300000000 per value, position plus width is 600000000. Even seven such terms add up to
    // 2100000000, still below INT_MAX at 2147483647.
    const std::string huge = "<Rect x=\"300000000\" y=\"10\" width=\"300000000\" height=\"300000000\"/>";
    // Each body is tried with each tag, so most combinations give a class elements it does not
    // use, such as a ListHeight for a ticker. These must be skipped, not treated as errors,
    // because the window has to be built in all 80 combinations.
    const char* const bodies[] = {
        "<ColumnHeight>-50</ColumnHeight>",
        "<ColumnHeight>300000000</ColumnHeight>",
        "<ListHeight>-300000000</ListHeight>",
        "<ListHeight>300000000</ListHeight>",
        "<DispalyPageCount>-3</DispalyPageCount><ButtonWidth>2147483647</ButtonWidth><ButtonHeight>-9</ButtonHeight>",
        "<DispalyPageCount>1000000000</DispalyPageCount>",
        "<RollingSpeed>2147483647</RollingSpeed><Caption>IDS_OK</Caption>",
        "<ColumnInfo><SubString>IDS_OK;300000000</SubString><SubString>IDS_OK;-1</SubString></ColumnInfo>",
    };
    for (const char* tag : {"HUDList", "HUDListView", "HUDComboBox", "HUDTicker", "HUDPageNavigator"})
        for (const std::string& rect : {negative, huge})
            for (const char* body : bodies) {
                CHUDWindow* window = Create(Element(tag, body, rect));
                ASSERT_NE(window, nullptr) << tag << " " << body;
                // The loop knows the class only by its tag, so the casts pick out the extra steps
                // that each class can take.
                if (auto* navigator = dynamic_cast<CHUDPageNavigator*>(window)) {
                    EXPECT_LE(navigator->GetPageButtons().size(), 1u) << "one page, however many it may show";
                }
                if (auto* list = dynamic_cast<CHUDList*>(window)) {
                    list->InsertItem(u"row", 0);
                    // The row exists before the wide column is set, so the width has to be applied
                    // to a row that is already there.
                    list->SetColumnInfo(0, 300000000, u"wide");
                }
                if (auto* view = dynamic_cast<CHUDListView*>(window)) {
                    view->InsertItem(1, 0, view->CreateCellLabel(0, u"x", 0), 0, 0);
                    view->GetIdealSize();
                }
                // The frame and the input after it have no expected result. They pass if drawing,
                // hit testing and scrolling run through with these extreme sizes.
                m_Bed.Frame(500);
                m_Bed.MouseMove(20, 20);
                m_Bed.Click(20, 20);
                m_Bed.Wheel(-120);
                Remove(window);
            }
}

TEST_F(HUDListLayoutTest, SelectionsReachTheLayoutsScriptHandlers)
{
    // The script state and the pick function exist before the list is built. The function appends
    // the sender's id to a global string, so both the number of calls and their ids can be read
    // afterwards.
    ASSERT_EQ(m_pDialog->CreateScriptState(), 1);
    lua_State* state = m_pDialog->GetScriptState();
    ASSERT_EQ(luaL_dostring(state, "seen = '' function pick(id, item) seen = seen .. id .. ';' end"), 0);
    auto* list = Create<CHUDList>(Element("HUDList", Columns({"IDS_OK;80"}) +
                                                         "<Events><OnSelectedItem>pick</OnSelectedItem></Events>"));
    ASSERT_NE(list, nullptr);
    list->InsertItem(u"a", 0);
    list->InsertItem(u"b", 1);
    const HUD_POSITION rows = list->GetRowWindow()->GetScreenPos();
    const int32_t h = list->GetItem(0)->GetSize().height;
    // Adding one row height plus two pixels lands just inside the second row. The first and third
    // clicks change the selection and the second does not, so pick runs twice, each time with the
    // list's id 3.
    m_Bed.Click(rows.x + 3, rows.y + h + 2);
    m_Bed.Click(rows.x + 3, rows.y + h + 2); // the same row: no selection change
    m_Bed.Click(rows.x + 3, rows.y + 2);
    // The global is pushed, compared and then popped. The text from lua_tostring may only be used
    // while its value is on the stack, so the pop comes last.
    lua_getglobal(state, "seen");
    EXPECT_STREQ(lua_tostring(state, -1), "3;3;");
    lua_pop(state, 1);
}

TEST_F(HUDListLayoutTest, ColumnWidthsSumWithinTheIntegerRange)
{
    auto* view = Create<CHUDListView>(
        Element("HUDListView", Columns({"IDS_OK;2147483647", "IDS_OK;2147483647", "IDS_OK;2147483647"})));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetColumnSet().GetTotalWidth(), INT_MAX) << "the sum stops at the end of the range";
    EXPECT_EQ(view->GetIdealSize().width, INT_MAX);
    CHUDColumnSet& columns = view->GetColumnSet();
    // The exact sum is INT_MIN + INT_MIN + INT_MAX, one below INT_MIN, so it is held at INT_MIN.
    // The total must be limited once, at the end: limiting after each column in this order would
    // stop at INT_MIN and then add INT_MAX, giving -1.
    columns.SetColumnWidth(0, INT_MIN);
    columns.SetColumnWidth(1, INT_MIN);
    EXPECT_EQ(columns.GetTotalWidth(), INT_MIN) << "and at its start";
}

} // namespace
