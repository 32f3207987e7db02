// The layout rows of the tree, the tree view, the multi-line edit box and
// the browser: the class and window type each builds, the tree's event name,
// the multi-line elements, and which rows export to scripts.
#include <gtest/gtest.h>

#include <tinyxml.h>

extern "C" {
#include <lua.h>
}

#include "HUDBrowser.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDMultilineEditBox.h"
#include "HUDMultilineEditBoxView.h"
#include "HUDTips.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "HUDTreeView.h"
#include "HudTestBed.h"

namespace {

// Builds controls from small XML elements through the factory manager and checks what comes back:
// the class, the window type, bound events, script globals and element values. Element wraps a
// body in a tag with a fixed id, rectangle and style, Create parses the text and hands its root to
// the factory, and the tests inspect the returned window, where null means that the element was
// refused. Built controls become children of the parent dialog, whose script state is created
// first when exports are checked.
std::string Element(const std::string& tag, const std::string& body, const std::string& name = "ctl")
{
    return "<" + tag + " id=\"3\" name=\"" + name + "\"><Rect x=\"10\" y=\"20\" width=\"120\" height=\"80\"/>"
           "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>" + body + "</" + tag + ">";
}

class HUDTreeAndTextRowsTest : public ::testing::Test {
protected:
    CHUDWindow* Create(const std::string& text, CHUDContainer* parent)
    {
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        // The document is destroyed on return, so nothing may use its elements afterwards; the
        // tests work only on the returned window.
        return GetFactoryMgr()->CreateControl(doc.RootElement(), parent);
    }

    CHudTestBed m_Bed;
};

TEST_F(HUDTreeAndTextRowsTest, EachRowBuildsItsClassAndBindsItsEvents)
{
    struct Case {
        const char* tag;
        // Compared only when the control is built, so the refused hudtree row just carries 0.
        int32_t type;
        const char* events;
        bool built;
        bool exported;
    } cases[] = {
        {"HUDTree", 37, "", true, true},
        {"HUDTreeView", 38, "", true, true},
        {"HUDMultilineEditBox", 22, "", true, true},
        {"HUDBrowser", 3, "", true, false},
        {"HUDTree", 37, "<Events><OnSelecteItem>picked</OnSelecteItem></Events>", true, true},
        {"HUDTreeView", 38, "<Events><OnSelecteItem>picked</OnSelecteItem></Events>", true, true},
        {"HUDTree", 37, "<Events><OnSelectedItem>picked</OnSelectedItem></Events>", false, false},
        {"HUDTreeView", 38, "<Events><OnSelectedItem>picked</OnSelectedItem></Events>", false, false},
        {"HUDTree", 37, "<Events><OnSelecteItem></OnSelecteItem></Events>", false, false},
        {"hudtree", 0, "", false, false},
        {"HUDBrowser", 3, "<Events><OnClick>f</OnClick></Events>", true, false},
    };
    // With a shared name, a case that expects no export could find userdata left by an earlier
    // one.
    int index = 0;
    for (const Case& c : cases) {
        CHUDDialog parent(nullptr, 1, HUD_RECT(0, 0, 800, 600));
        parent.CreateScriptState();
        // Script globals outlive the dialog: a fresh name per case.
        const std::string name = "ctl" + std::to_string(index++);
        // The tree rows accept the event element OnSelecteItem only in that spelling:
        // OnSelectedItem, an empty function name and a lower-case tag each give null here, while
        // the browser is still built with an events element it does not bind.
        CHUDWindow* window = Create(Element(c.tag, c.events, name), &parent);
        ASSERT_EQ(window != nullptr, c.built) << c.tag << c.events;
        // A refused element must not leave a half-built child behind in the dialog.
        EXPECT_EQ(parent.GetChildCount(), c.built ? 1 : 0) << c.tag << c.events;
        // An undefined global pushes nil, which is not userdata, so refused and unexported cases
        // read as false; lua_settop below clears the pushed value.
        lua_getglobal(parent.GetScriptState(), name.c_str());
        EXPECT_EQ(lua_isuserdata(parent.GetScriptState(), -1) != 0, c.exported) << c.tag << c.events;
        lua_settop(parent.GetScriptState(), 0);
        if (!window)
            continue;
        EXPECT_EQ(window->GetType(), c.type) << c.tag;
        if (std::string(c.events).find("picked") != std::string::npos) {
            ASSERT_NE(window->GetEventHandler(117), nullptr);
            EXPECT_EQ(window->GetEventHandler(117)->scriptFunction, "picked");
        }
        // The browser's row binds no events at all.
        if (c.type == 3) {
            EXPECT_EQ(window->GetEventHandler(107), nullptr);
        }
    }
}

TEST_F(HUDTreeAndTextRowsTest, MultilineAndBrowserElements)
{
    CHUDDialog parent(nullptr, 1, HUD_RECT(0, 0, 800, 600));
    struct Case {
        std::string body;
        // IDS_OK is looked up and gives OK; an unknown key gives an empty text, and no tooltip.
        std::u16string text;
        int32_t readOnly;
        // Stays -1 without a MaxLength element, while a value that is not a number gives 0.
        int32_t maxLength;
        bool tips;
    } cases[] = {
        {"", u"", 0, -1, false},
        {"<Caption>IDS_OK</Caption><ReadOnly>1</ReadOnly><MaxLength>12</MaxLength><Tips>IDS_OK</Tips>", u"OK", 1,
         12, true},
        {"<Caption>IDS_UNKNOWN</Caption><ReadOnly>0</ReadOnly><MaxLength>x</MaxLength><Tips>IDS_UNKNOWN</Tips>",
         u"", 0, 0, false},
    };
    for (const Case& c : cases) {
        auto* box = dynamic_cast<CHUDMultilineEditBox*>(Create(Element("HUDMultilineEditBox", c.body), &parent));
        ASSERT_NE(box, nullptr) << c.body;
        EXPECT_EQ(box->GetText(), c.text) << c.body;
        EXPECT_EQ(box->GetView()->m_bReadOnly, c.readOnly) << c.body;
        EXPECT_EQ(box->GetView()->m_MaxLength, c.maxLength) << c.body;
        EXPECT_EQ(box->GetTips() != nullptr, c.tips) << c.body;
        EXPECT_EQ(box->GetView()->GetTips() != nullptr, c.tips) << c.body;
        parent.DeleteChild(box);
    }
    // The address is a raw string, not a string-table key.
    auto* browser = dynamic_cast<CHUDBrowser*>(
        Create(Element("HUDBrowser", "<URL>http://127.0.0.1/IDS_OK</URL><Tips>IDS_OK</Tips>"), &parent));
    ASSERT_NE(browser, nullptr);
    // The address ends in IDS_OK, which the caption case above turns into OK, so getting it back
    // unchanged shows that no lookup took place.
    EXPECT_EQ(browser->GetURL(), u"http://127.0.0.1/IDS_OK");
    EXPECT_FALSE(browser->IsStarted());
    EXPECT_NE(browser->GetTips(), nullptr);
    // Hostile rectangles still build working controls.
    for (const char* tag : {"HUDTree", "HUDTreeView", "HUDMultilineEditBox"}) {
        const std::string text = "<" + std::string(tag) +
                                 " id=\"4\" name=\"odd\"><Rect x=\"-99999\" y=\"7\" width=\"-50\" height=\"1000000\"/>"
                                 "<Style color=\"1\" background=\"2\" split=\"3\" font=\"4\"/></" + tag + ">";
        CHUDWindow* window = Create(text, &parent);
        ASSERT_NE(window, nullptr) << tag;
        // The tree gets an item with a nested child; InsertItem runs first because its result is
        // the parent argument.
        if (auto* tree = dynamic_cast<CHUDTree*>(window))
            tree->InsertChildItem(tree->InsertItem(u"a", 0), u"b", 0);
        if (auto* box = dynamic_cast<CHUDMultilineEditBox*>(window))
            box->SetText(u"a\nb\nc");
        m_Bed.Frame();
        parent.DeleteChild(window);
    }
}

} // namespace
