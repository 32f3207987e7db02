// Every layout of the sample game folder (its dialogs, panels and menus),
// read as the client reads it: the toolkit booted on a copy of the folder
// with the client's control factories. Each layout loads; names only style
// ids, string keys, resource ids and files the folder holds; shows each
// caption whole in the sample font; starts its dialog hidden unless the
// window's own description shows it at start; and lies inside the screen it
// is made for. The sample's nine-piece frames, stretched over a window,
// show only their own pieces.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GuiFactories.h"
#include "HUDDialog.h"
#include "HUDDrawBatcher.h"
#include "HUDFactoryMgr.h"
#include "HUDMenu.h"
#include "HUDPanel.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSplitFrame.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

namespace fs = std::filesystem;

// The dialogs whose layouts start shown, with the reason: every other dialog
// of the folder starts hidden until its window or a player shows it.
const std::map<std::string, const char*> kShownAtStart = {
    // The world screen at entry.
    {"DlgChat_Top.xml", "the upper chat view, shown unless the player hid it"},
    {"DlgChat_Bottom.xml", "the lower chat view"},
    {"DlgChat_Input.xml", "the chat input at the bottom of the world screen, collapsed when idle"},
    {"DlgSystem_Prompt.xml", "the system prompt above the chat input"},
    {"DlgMiddlePrompt.xml", "the roller of middle-screen messages (frameless: shows only its messages)"},
    {"DlgMiddlePromptb.xml", "the roller of system bulletins in the middle (frameless: shows only its messages)"},
    {"DlgBulletin.xml", "the bulletin line between the portrait and the mini map"},
    {"DlgShortcutBar.xml", "the always-visible strip at the bottom"},
    {"DlgShortcutBar_8X6.xml", "the same strip on screens narrower than 1024 pixels"},
    {"DlgTypeSpell.xml", "the two pose spells beside the shortcut bar"},
    {"DlgChar_Head.xml", "the always-visible portrait"},
    {"DlgChar_Buff.xml", "the buff bar: it shows its slots only while buffs last"},
    {"DlgMiniMap.xml", "the always-present map corner"},
    {"DlgMissionTrack.xml", "the quest tracker that stays on the world screen"},
    {"DlgMiddlePromptState.xml", "the frameless state labels in the middle, each shown only while its state holds"},
    {"DlgPeaceDuelTime.xml", "the frameless duel countdown; its label shows only during a duel"},
    {"DlgRide.xml", "the quick mount slot left of the system prompt"},
    // The loading screen's one dialog.
    {"DlgLevelLoading.xml", "the loading screen's picture, bar and tip"},
    // A guide's pointing label: its window hides it as soon as it is loaded,
    // but for the console's test label, which stays as loaded.
    {"DlgGuideLabel.xml", "the console's test guide label, shown as loaded"},
    // Pop-up menus: pushing them on the screen shows them.
    {"DlgMenu_FindNPC.xml", "a pop-up menu, shown by being pushed on the screen"},
    {"DlgSubMenu_FindNPC.xml", "a pop-up submenu, shown by being pushed on the screen"},
};

struct Layout {
    std::string file;
    std::string tag; // the root element's: HUDDialog, HUDPanel or ChildMenu
    std::shared_ptr<TiXmlDocument> document;
    const TiXmlElement* Root() const { return document->RootElement(); }
};

// The toolkit's layouts among the folder's XML files.
std::vector<Layout> ReadLayouts(const fs::path& folder)
{
    std::vector<Layout> layouts;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        auto document = std::make_shared<TiXmlDocument>();
        if (!document->LoadFile(path.string().c_str()) || !document->RootElement()) {
            ADD_FAILURE() << path.filename() << " does not parse";
            continue;
        }
        const std::string tag = document->RootElement()->Value();
        if (tag == "HUDDialog" || tag == "HUDPanel" || tag == "ChildMenu")
            layouts.push_back({path.filename().string(), tag, document});
    }
    return layouts;
}

std::string Text(const TiXmlElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

// Every element of the tree, depth first, the root first.
template <typename Visit>
void ForEachElement(const TiXmlElement* element, Visit&& visit)
{
    visit(element);
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        ForEachElement(child, visit);
}

bool HasString(const std::string& key)
{
    return &GetHUDString(key.c_str()) != &GetHUDString(nullptr);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

HUD_RECT ReadRect(const TiXmlElement* element)
{
    const TiXmlElement* rect = element ? element->FirstChildElement("Rect") : nullptr;
    HUD_RECT out;
    if (rect) {
        rect->QueryIntAttribute("x", &out.x);
        rect->QueryIntAttribute("y", &out.y);
        rect->QueryIntAttribute("width", &out.width);
        rect->QueryIntAttribute("height", &out.height);
    }
    return out;
}

class SampleLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHudTestBed::Options options;
        options.width = 1024;
        options.height = 768;
        options.gameFolder = KYV_SAMPLE_GAME_FOLDER;
        options.boot = false;
        m_pBed = std::make_unique<CHudTestBed>(options);
        ASSERT_EQ(m_pBed->Boot(), 1);
        RegisterGuiFactories(*GetFactoryMgr());
        m_Layouts = ReadLayouts(fs::path(m_pBed->GameFolder()) / "HUD");
        ASSERT_GT(m_Layouts.size(), 250u);
    }

    std::unique_ptr<CHudTestBed> m_pBed;
    std::vector<Layout> m_Layouts;
};

TEST_F(SampleLayoutsTest, EveryLayoutLoadsAndNamesOnlyWhatTheFolderHolds)
{
    const CHUDRes& res = *GetHUDRes();
    auto* screen = new CHUDScreen(1, "ScreenLayouts");
    GetWindowManager()->AddScreen(screen);
    GetWindowManager()->SetActiveScreen(1);
    for (const Layout& layout : m_Layouts) {
        SCOPED_TRACE(layout.file);
        ForEachElement(layout.Root(), [&](const TiXmlElement* element) {
            const std::string tag = element->Value();
            const std::string name = element->Attribute("name") ? element->Attribute("name") : tag;
            if (tag == "Style") {
                int32_t color = 0, background = 0, split = 0, font = 0;
                const bool complete = element->QueryIntAttribute("color", &color) == TIXML_SUCCESS &&
                                      element->QueryIntAttribute("background", &background) == TIXML_SUCCESS &&
                                      element->QueryIntAttribute("split", &split) == TIXML_SUCCESS &&
                                      element->QueryIntAttribute("font", &font) == TIXML_SUCCESS;
                EXPECT_TRUE(complete) << "a style without all four ids";
                // An unknown id gives the sheet's default entry.
                EXPECT_TRUE(color == kHUDDefaultStyleId || res.GetColorStyle(color) != res.GetColorStyle(kHUDDefaultStyleId))
                    << "colour style " << color;
                EXPECT_TRUE(background == kHUDDefaultStyleId || res.HasItemBG(background) ||
                            res.GetBGStyle(background) != res.GetBGStyle(kHUDDefaultStyleId))
                    << "background style " << background;
                EXPECT_TRUE(split == kHUDDefaultStyleId || res.GetSplitStyle(split) != res.GetSplitStyle(kHUDDefaultStyleId))
                    << "split style " << split;
                EXPECT_TRUE(font == kHUDDefaultStyleId || res.GetFontStyle(font) != res.GetFontStyle(kHUDDefaultStyleId))
                    << "font style " << font;
            }
            // String keys: captions, tips, column headers, menu items.
            std::vector<std::string> keys;
            if (tag == "Caption" || tag == "Tips")
                keys.push_back(Text(element));
            if (tag == "SubString") {
                const std::vector<std::string> parts = Split(Text(element), ';');
                keys.push_back(parts.front());
                if (parts.size() > 2)
                    keys.push_back(parts[2]);
            }
            for (const char* attribute : {"caption", "DefaultTips"})
                if (const char* key = element->Attribute(attribute))
                    keys.push_back(key);
            // A caption is always a key: a text given in its place shows
            // nothing.
            for (const std::string& key : keys)
                EXPECT_TRUE(HasString(key)) << "string key " << key << " of " << name;
            // Resource ids: any text or attribute that names one.
            const std::string text = Text(element);
            if (text.rfind("ID_", 0) == 0) {
                EXPECT_NE(GetResID(text.c_str()), -1) << "resource id " << text << " of " << name;
            }
            for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
                if (std::string(a->Value()).rfind("ID_", 0) == 0) {
                    EXPECT_NE(GetResID(a->Value()), -1) << "resource id " << a->Value() << " of " << name;
                }
            }
            // Files: scripts beside the layout.
            if (tag == "ScriptFile") {
                EXPECT_TRUE(m_pBed->FileExists("HUD/" + text)) << "script " << text;
            }
        });

        // The layout loads with the client's factories.
        m_pBed->Engine().ClearConsoleLines();
        if (layout.tag == "HUDDialog") {
            CHUDDialog* dialog = GetFactoryMgr()->LoadDialog(layout.file.c_str(), nullptr);
            EXPECT_NE(dialog, nullptr) << "the dialog does not load";
            delete dialog;
        } else if (layout.tag == "HUDPanel") {
            auto* host = new CHUDDialog(nullptr, 1, HUD_RECT(0, 0, 1024, 768));
            EXPECT_NE(GetFactoryMgr()->LoadPanel(layout.file.c_str(), host), nullptr) << "the panel does not load";
            delete host;
        } else {
            std::unique_ptr<CHUDMenu> menu(GetFactoryMgr()->LoadMenu(layout.file.c_str()));
            EXPECT_NE(menu, nullptr) << "the menu does not load";
        }
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
    }
    // Every texture the sheets and the layouts asked for was there.
    EXPECT_EQ(m_pBed->Engine().GetMissingImages(), std::vector<std::string>());
}

TEST_F(SampleLayoutsTest, EveryCaptionFitsItsControlInTheSampleFont)
{
    const CHUDRes& res = *GetHUDRes();
    CHUDText* text = nullptr;
    // The caption's size in its font, laid out as its control lays it out:
    // on one line, or wrapped in the control's width for format 4.
    const auto measure = [&](const std::u16string& caption, int32_t fontId, uint32_t format, int32_t width) {
        if (text)
            GetHUDSystem()->FreeText(text);
        text = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        text->SetFont(res.GetFontStyle(fontId));
        text->SetFormat(format | CHUDText::kClip);
        text->SetExtent(width, 0);
        text->SetText(caption.c_str(), int32_t(caption.size()));
        return text->GetSize();
    };
    static const std::set<std::string> kCaptioned = {"HUDButton", "HUDLabel", "HUDCheckBox", "HUDRadioButton"};
    size_t measured = 0;
    for (const Layout& layout : m_Layouts) {
        ForEachElement(layout.Root(), [&](const TiXmlElement* element) {
            const std::string tag = element->Value();
            const HUD_RECT rect = ReadRect(element);
            const TiXmlElement* style = element->FirstChildElement("Style");
            int32_t font = kHUDDefaultStyleId;
            if (style)
                style->QueryIntAttribute("font", &font);
            const std::string name = element->Attribute("name") ? element->Attribute("name") : tag;
            if (kCaptioned.count(tag) && element->FirstChildElement("Caption")) {
                const std::string key = Text(element->FirstChildElement("Caption"));
                const std::u16string& caption = GetHUDString(key.c_str());
                uint32_t format = CHUDText::kSingleLine;
                if (const TiXmlElement* given = element->FirstChildElement("Format"))
                    if ((std::atoi(Text(given).c_str()) & CHUDText::kWrap) != 0)
                        format = CHUDText::kWrap;
                if (caption.find(u'\n') != std::u16string::npos && format == CHUDText::kSingleLine)
                    format = CHUDText::kLineFeeds;
                // Check boxes and radio buttons draw their box at its own
                // size on the left and the caption right of it.
                int32_t room = rect.width;
                if ((tag == "HUDCheckBox" || tag == "HUDRadioButton") &&
                    !element->FirstChildElement("ForceTextCenter")) {
                    int32_t background = kHUDDefaultStyleId;
                    if (style)
                        style->QueryIntAttribute("background", &background);
                    if (const HUDBGStyle* box = res.GetBGStyle(background))
                        room -= box->sets[0].states[kStateNormal].width + 2;
                }
                const HUD_SIZE size = measure(caption, font, format, room);
                ++measured;
                EXPECT_TRUE(size.width <= room && size.height <= rect.height)
                    << layout.file << ": " << name << " shows " << key << " in " << size.width << "x" << size.height
                    << ", its control has " << room << "x" << rect.height;
            }
            // Column headers: "key;width;key" per column.
            if (tag == "SubString") {
                const std::vector<std::string> parts = Split(Text(element), ';');
                if (parts.size() >= 2 && HasString(parts[0])) {
                    const int32_t width = std::atoi(parts[1].c_str());
                    const HUD_SIZE size = measure(GetHUDString(parts[0].c_str()), font, CHUDText::kSingleLine, width);
                    ++measured;
                    EXPECT_LE(size.width, width) << layout.file << ": the column header " << parts[0];
                }
            }
        });
    }
    if (text)
        GetHUDSystem()->FreeText(text);
    EXPECT_GT(measured, 500u);
}

TEST_F(SampleLayoutsTest, DialogsStartHiddenUnlessTheirWindowIsShownAtStart)
{
    std::set<std::string> listed;
    for (const Layout& layout : m_Layouts) {
        if (layout.tag != "HUDDialog")
            continue;
        const TiXmlElement* visible = layout.Root()->FirstChildElement("Visible");
        const bool shown = !visible || Text(visible).substr(0, 1) != "0";
        const auto reason = kShownAtStart.find(layout.file);
        if (reason != kShownAtStart.end()) {
            listed.insert(layout.file);
            EXPECT_TRUE(shown) << layout.file << " starts hidden, yet it is " << reason->second;
        } else {
            EXPECT_FALSE(shown) << layout.file << " starts shown, and nothing shows it at start";
        }
    }
    EXPECT_EQ(listed.size(), kShownAtStart.size()) << "every listed dialog is a layout of the folder";
}

TEST_F(SampleLayoutsTest, EveryWindowLiesInsideTheScreenItIsMadeFor)
{
    for (const Layout& layout : m_Layouts) {
        if (layout.tag == "ChildMenu")
            continue;
        // Screens narrower than 1024 pixels take the 8X6 layouts.
        const bool narrow = layout.file.find("_8X6") != std::string::npos;
        const int32_t width = narrow ? 800 : 1024, height = narrow ? 600 : 768;
        HUD_RECT rect = ReadRect(layout.Root());
        // A panel lies in its dialog's client area; a dialog on the screen.
        EXPECT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
                    int64_t(rect.x) + rect.width <= width && int64_t(rect.y) + rect.height <= height)
            << layout.file << " at " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
            << " leaves a " << width << "x" << height << " screen";
    }
}

// A frame stretched far beyond its art samples its centre's last pixels half
// a texel past the piece, as the engine's device does: the sheet's pieces
// keep a texel of their own colour there, so the centre shows nothing of the
// border beside it.
TEST_F(SampleLayoutsTest, StretchedFramesShowOnlyTheirOwnPieces)
{
    const CHUDRes& res = *GetHUDRes();
    std::vector<int32_t> ids;
    TiXmlDocument sheet;
    ASSERT_TRUE(sheet.LoadFile((fs::path(m_pBed->GameFolder()) / "HUD" / "SplitStyle.xml").string().c_str()));
    for (const TiXmlElement* style = sheet.RootElement()->FirstChildElement("SplitStyle"); style;
         style = style->NextSiblingElement("SplitStyle")) {
        int32_t id = 0;
        style->QueryIntAttribute("id", &id);
        ids.push_back(id);
    }
    ASSERT_FALSE(ids.empty());
    const HUD_POSITION at(100, 100);
    for (int32_t id : ids) {
        CHUDSplitFrame frame;
        frame.SetStyle(res.GetSplitStyle(id));
        frame.SetSize(HUD_SIZE(360, 300));
        m_pBed->SetDrawHook([&] { frame.Draw(at, GetHUDSystem()->GetScreenRect()); });
        const CHudImage picture = m_pBed->Rasterise(m_pBed->Frame(), 0xFF000000);
        const HUD_RECT centre = frame.GetPieceRect(1, 1);
        const uint32_t fill = picture.At(uint32_t(at.x + centre.x), uint32_t(at.y + centre.y));
        size_t other = 0;
        for (int32_t y = centre.y; y < centre.y + centre.height; ++y)
            for (int32_t x = centre.x; x < centre.x + centre.width; ++x)
                other += picture.At(uint32_t(at.x + x), uint32_t(at.y + y)) != fill ? 1 : 0;
        EXPECT_EQ(other, 0u) << "split style " << id << ": pixels of another colour in the stretched centre";
    }
    m_pBed->SetDrawHook(nullptr);
}

} // namespace
