// A test bed booted with the captions of the message and input boxes in its
// string table and their fixture layouts (also the multi-line one) in its
// game folder, with one active screen.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

inline std::string ReadHudFixture(const char* name)
{
    std::ifstream file(std::string(KYV_HUD_FIXTURES) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class CModalBoxTest : public ::testing::Test {
public:
    CModalBoxTest() : m_Bed(NoBoot())
    {
        m_Bed.WriteFile("HUD/StringTable.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StringTable>\n"
                        "<String id=\"IDS_OK\" data=\"OK\"/>\n"
                        "<String id=\"IDS_CANCEL\" data=\"Cancel\"/>\n"
                        "<String id=\"IDS_YES\" data=\"Yes\"/>\n"
                        "<String id=\"IDS_NO\" data=\"No\"/>\n"
                        "<String id=\"IDS_MESSAGEBOX\" data=\"Message\"/>\n"
                        "<String id=\"IDS_INPUTBOX\" data=\"Input\"/>\n"
                        "</StringTable>\n");
        m_Bed.WriteFile("HUD/DlgMessageBox.xml", ReadHudFixture("DlgMessageBox.xml"));
        m_Bed.WriteFile("HUD/DlgInputBox.xml", ReadHudFixture("DlgInputBox.xml"));
        m_Bed.WriteFile("HUD/DlgMultilineInputBox.xml", ReadHudFixture("DlgMultilineInputBox.xml"));
        m_Bed.Boot();
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
    }
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // The fixture layout with one name replaced.
    void BreakLayout(const char* file, const std::string& name)
    {
        std::string layout = ReadHudFixture(file);
        layout.replace(layout.find("\"" + name + "\""), name.size() + 2, "\"Renamed\"");
        m_Bed.WriteFile(std::string("HUD/") + file, layout);
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
};
