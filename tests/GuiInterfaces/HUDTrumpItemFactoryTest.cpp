// The talisman item cell's layout factory: the exact tag, the cell made
// from its own layout with the element's attributes, and the refusal when
// the layout is missing; a layout that names the cell gets it through the
// client's registration.
#include "GuiTestSupport.h"

#include <string>

#include <tinyxml.h>

#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDTrumpItem.h"
#include "HUDTrumpItemFactory.h"

namespace {

// The row's layout with the controls its bind needs.
const std::string kTrumpItemLayout = [] {
    // Builds the text once, before the tests run. Each control gets the next id from 1 and the
    // row's name prefix, so the first is id 1, DlgTrumpSynthesize_Item_Slot.
    std::string children;
    const struct {
        const char* tag;
        const char* name;
    } controls[] = {{"HUDSlot", "Slot"},       {"HUDLabel", "LblName"},   {"HUDPicture", "PicMain"},
                    {"HUDPicture", "PicSub"}, {"HUDButton", "BtnBody"}, {"HUDButton", "BtnBook"},
                    {"HUDLabel", "LblLevel"}};
    int id = 1;
    for (const auto& c : controls)
        children += std::string("<") + c.tag + " id=\"" + std::to_string(id++) + "\" name=\"DlgTrumpSynthesize_Item_" +
                    c.name + "\"><Rect x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>" +
                    "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/></" + c.tag + ">";
    // The panel is 10 by 10 at the origin, unlike the element that places the cell, so the size
    // and position checks below can tell which of the two won.
    return "<HUDPanel id=\"-1\" name=\"DlgTrumpSynthesize_Item\"><Rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
           "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/><Children>" +
           children + "</Children></HUDPanel>";
}();

// The element as a window layout would hold it, with the tag in both the opening and closing place
// so that a wrong tag still parses. The extra text goes in as further children.
std::string TrumpItemElement(const char* tag, const char* extra = "")
{
    return std::string("<") + tag +
           " id=\"9\" name=\"Cell\"><Rect x=\"5\" y=\"6\" width=\"70\" height=\"80\"/>"
           "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>" +
           extra + "</" + tag + ">";
}

class HUDTrumpItemFactoryTest : public guitest::GuiTest {};

TEST_F(HUDTrumpItemFactoryTest, OnlyTheExactTagMatches)
{
    CHUDTrumpItemFactory factory;
    // A null element must be refused, not read.
    EXPECT_FALSE(factory.Accept(nullptr));
    // The near misses include the tag one letter longer and one letter shorter, so a comparison by
    // prefix in either direction would fail here.
    const struct {
        const char* tag;
        bool accepted;
    } cases[] = {{"HUDTrumpItem", true},
                 {"HUDTrumpItemX", false},
                 {"HUDTrumpIte", false},
                 {"hudtrumpitem", false},
                 {"HUDTrumpCard", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        TiXmlDocument document;
        document.Parse(TrumpItemElement(c.tag).c_str());
        // Without a root element the refusals below would pass for the wrong reason, since null is
        // refused too.
        ASSERT_NE(document.RootElement(), nullptr);
        EXPECT_EQ(factory.Accept(document.RootElement()), c.accepted);
    }
}

TEST_F(HUDTrumpItemFactoryTest, TheCellTakesItsLayoutAndTheElementsAttributes)
{
    // The missing layout has to come first: a later case writes the file into the game folder, and
    // it stays there for the cases after it.
    const struct {
        const char* name;
        bool layout;
        const char* extra;
    } cases[] = {
        {"missing layout", false, ""},
        {"shown", true, ""},
        {"hidden and disabled", true, "<Visible>0</Visible><Enable>0</Enable>"},
    };
    // The client's registration, as a window layout reaches it.
    CHUDFactoryMgr registry;
    RegisterGuiFactories(registry);
    // The cell's own layout loads through the toolkit's registry, which
    // knows the client's slot once the client registered it.
    RegisterGuiFactories(*GetFactoryMgr());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.layout)
            m_pBed->WriteFile("HUD/DlgTrumpSynthesize_Item.xml", kTrumpItemLayout);
        // The count before the build shows that a failed cell leaves nothing behind in the dialog
        // and that a good one adds exactly one child.
        const size_t children = m_pDialog->GetChildCount();
        TiXmlDocument document;
        document.Parse(TrumpItemElement("HUDTrumpItem", c.extra).c_str());
        CHUDWindow* window = registry.CreateControl(document.RootElement(), m_pDialog);
        if (!c.layout) {
            EXPECT_EQ(window, nullptr);
            EXPECT_EQ(m_pDialog->GetChildCount(), children);
            // The log line names the window first and its id second, both taken from the element.
            EXPECT_NE(m_pBed->ReadFile("HudDebugMsg.log").find("Error, Parse HUDTrumpItem Failed Cell, 9"),
                      std::string::npos);
            continue;
        }
        auto* cell = dynamic_cast<CHUDTrumpItem*>(window);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetType(), 51);
        EXPECT_EQ(cell->GetID(), 9);
        EXPECT_EQ(cell->GetWindowName(), "Cell");
        // Position and size come from the element, 5, 6 and 70 by 80, and not from the cell's own
        // layout.
        EXPECT_EQ(cell->GetPos().x, 5);
        EXPECT_EQ(cell->GetPos().y, 6);
        EXPECT_EQ(cell->GetSize().width, 70);
        EXPECT_EQ(cell->GetSize().height, 80);
        // An empty extra stands for shown and enabled, anything else for both switched off. A case
        // that sets only one of the two would need its own expected values.
        EXPECT_EQ(cell->IsVisible(), c.extra[0] == '\0');
        EXPECT_EQ(cell->IsEnable(), c.extra[0] == '\0');
        EXPECT_TRUE(cell->IsLoaded());
        EXPECT_EQ(m_pDialog->GetChildCount(), children + 1);
        // The cell is removed so that the next case does not build a second one with the same id
        // and name beside it.
        m_pDialog->DeleteChild(cell);
    }
}

} // namespace
