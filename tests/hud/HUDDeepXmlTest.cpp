// XML nested far deeper than the parser's stack can take, disguised from a
// count that does not read the text as the parser does, at every file the
// toolkit reads: the resource list, the string and resource-id tables, the
// four style sheets and the layouts of dialogs, panels and menus. Each is
// refused before the parser descends; a layout nested to the bound builds.
#include <gtest/gtest.h>

#include <string>

#include "DeepXml.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDPanel.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HudTestBed.h"
#include "XmlText.h"

namespace {

CHudTestBed::Options Unbooted()
{
    CHudTestBed::Options options;
    options.boot = false;
    return options;
}

TEST(HUDDeepXml, EveryResourceFileRefusesDisguisedNesting)
{
    const struct {
        const char* file;
        const char* root;
    } files[] = {
        {"HUD/HUDRes.xml", "<Root>"},          {"HUD/StringTable.xml", "<StringTable>"},
        {"HUD/ResID.xml", "<ResIDTable>"},     {"HUD/ColorStyle.xml", "<Root>"},
        {"HUD/BGStyle.xml", "<Root>"},         {"HUD/SplitStyle.xml", "<Root>"},
        {"HUD/FontStyle.xml", "<Root>"},
    };
    for (const auto& file : files)
        for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments(file.root)) {
            SCOPED_TRACE(std::string(file.file) + ": " + deep.name);
            // The client's start on the files, the one replaced.
            CHudTestBed bed(Unbooted());
            bed.WriteFile(file.file, deep.text);
            const int started = bed.Boot();
            if (std::string(file.file) == "HUD/StringTable.xml") {
                // The table is not read; the styles are.
                EXPECT_EQ(started, 1);
                EXPECT_TRUE(GetHUDString("IDS_OK").empty());
            } else {
                EXPECT_EQ(started, 0);
                EXPECT_FALSE(GetHUDRes()->IsLoaded());
            }
        }
}

class HUDDeepLayoutTest : public ::testing::Test {
protected:
    CHudTestBed m_Bed;
};

TEST_F(HUDDeepLayoutTest, EveryLayoutLoaderRefusesDisguisedNesting)
{
    CHUDFactoryMgr* factories = GetFactoryMgr();
    const size_t cached = factories->GetCachedLayoutCount();
    const std::string dialogRoot = "<HUDDialog id=\"1\" name=\"d\"><Children>";
    const std::string panelRoot = "<HUDPanel id=\"2\" name=\"p\"><Children>";
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments(dialogRoot)) {
        SCOPED_TRACE(deep.name);
        m_Bed.WriteFile("HUD/Deep.xml", deep.text);
        EXPECT_EQ(factories->LoadDialog("Deep.xml", nullptr), nullptr);
        CHUDDialog dialog(nullptr, -1, HUD_RECT());
        EXPECT_EQ(factories->LoadDialogLayout(&dialog, "Deep.xml"), 0);
        EXPECT_EQ(factories->CreateFromText(deep.text.c_str(), "HUDDialog", nullptr), nullptr);
        EXPECT_EQ(factories->LoadFromText(deep.text.c_str(), "HUDDialog", nullptr, &dialog), 0);
    }
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments(panelRoot)) {
        SCOPED_TRACE(deep.name);
        m_Bed.WriteFile("HUD/Deep.xml", deep.text);
        EXPECT_EQ(factories->LoadPanel("Deep.xml", nullptr), nullptr);
        CHUDPanel panel(nullptr, -1, HUD_RECT());
        EXPECT_EQ(factories->LoadPanelLayout(&panel, "Deep.xml"), 0);
    }
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments("<ChildMenu id=\"1\" name=\"m\">")) {
        SCOPED_TRACE(deep.name);
        m_Bed.WriteFile("HUD/Deep.xml", deep.text);
        EXPECT_EQ(factories->LoadMenu("Deep.xml"), nullptr);
    }
    // None of them was kept as a parsed layout.
    EXPECT_EQ(factories->GetCachedLayoutCount(), cached);
}

// Dialogs of panels in panels, and menus of submenus, nested as deep as a
// layout may go, build whole; one level more is refused.
TEST_F(HUDDeepLayoutTest, LayoutsNestedToTheBoundBuild)
{
    const std::string common = "<Rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
                               "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>";
    // Dialog 1, its children 2, panel n at 2n + 1, its children 2n + 2; the
    // innermost panel's rectangle and style one below it.
    const int panels = (kMaxXmlDepth - 2) / 2;
    const auto dialog = [&](const std::string& innermost) {
        std::string open = "<HUDDialog id=\"1\" name=\"d\">" + common + "<Children>", close = "</Children></HUDDialog>";
        for (int n = 1; n <= panels; ++n) {
            open += "<HUDPanel id=\"" + std::to_string(n + 1) + "\" name=\"p" + std::to_string(n) + "\">" + common;
            close = "</HUDPanel>" + close;
            if (n < panels) {
                open += "<Children>";
                close = "</Children>" + close;
            }
        }
        return open + innermost + close;
    };
    m_Bed.WriteFile("HUD/Nested.xml", dialog(""));
    CHUDDialog* built = GetFactoryMgr()->LoadDialog("Nested.xml", nullptr);
    ASSERT_NE(built, nullptr);
    EXPECT_NE(built->FindChildByName(("p" + std::to_string(panels)).c_str()), nullptr);
    delete built;
    m_Bed.WriteFile("HUD/Nested.xml",
                    dialog("<Children><HUDPanel id=\"999\" name=\"deeper\">" + common + "</HUDPanel></Children>"));
    EXPECT_EQ(GetFactoryMgr()->LoadDialog("Nested.xml", nullptr), nullptr);

    // Menu 1, its item 2, menu n at 2n - 1, its item 2n.
    const int menus = kMaxXmlDepth / 2;
    const auto menu = [&](int count) {
        std::string open, close;
        for (int n = 1; n <= count; ++n) {
            open += "<ChildMenu id=\"" + std::to_string(n) + "\" name=\"m\"><MenuItem id=\"" + std::to_string(n) +
                    "\" caption=\"IDS_OK\">";
            close = "</MenuItem></ChildMenu>" + close;
        }
        return open + close;
    };
    m_Bed.WriteFile("HUD/Nested.xml", menu(menus));
    CHUDMenu* submenus = GetFactoryMgr()->LoadMenu("Nested.xml");
    ASSERT_NE(submenus, nullptr);
    int depth = 1;
    for (CHUDMenu* at = submenus; at->GetItemCount() && at->GetItem(0)->GetSubMenu();
         at = at->GetItem(0)->GetSubMenu())
        ++depth;
    EXPECT_EQ(depth, menus);
    delete submenus;
    m_Bed.WriteFile("HUD/Nested.xml", menu(menus + 1));
    EXPECT_EQ(GetFactoryMgr()->LoadMenu("Nested.xml"), nullptr);
}

} // namespace
