// The bed of the world screen's framework windows: the road-into-the-game
// bed (the client's code on the window test bed with the product's string
// table) with the world windows' layouts copied in, the world screen
// active, the client effects and the system messages recorded, and the
// requests read back field by field.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgShortcutBar.h"
#include "DlgSystem.h"
#include "FakeClientFXService.h"
#include "GuiFactories.h"
#include "HUDCheckBox.h"
#include "HUDRadioButton.h"
#include "HUDWindow.h"
#include "InlMsg.h"
#include "KeyInput.h"
#include "KyvTime.h"
#include "LoginWindowTestSupport.h"
#include "MiscSpec.h"
#include "PanelShortcutFunc.h"
#include "PnlHelp.h"
#include "SystemMessage.h"
#include "kyvwin.h"

namespace worldtest {

using logintest::CFields;

// A request's fields: 32-bit words, then what is left as bits.
struct Request {
    std::vector<uint32_t> words;
    uint32_t restBits = 0;
};

// The record of a system message in a test's data table, made on first
// use: the text "message <id>", one point, and the id as its colour, so that
// a test reads the id back from the notification.
inline const Error* MessageRecord(std::map<uint32_t, Error>& records, uint32_t id)
{
    auto it = records.find(id);
    if (it == records.end()) {
        Error record;
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.iID = id;
        std::snprintf(record.szChinese, sizeof(record.szChinese), "message %u", id);
        record.iColor = int32_t(id);
        record.iPoint = 1;
        it = records.emplace(id, record).first;
    }
    return &it->second;
}

class WorldWindowTest : public logintest::LoginWindowTest {
protected:
    void SetUp() override
    {
        LoginWindowTest::SetUp();
        for (const char* layout :
             {"DlgSystem.xml", "DlgIntonate.xml", "DlgPlayerHint.xml", "DlgClosePlayers.xml", "MenuClosePlayers.xml",
              "DlgTickMessageBox.xml", "DlgChar_Head.xml", "MenuChar_Head.xml", "MenuHeadGF.xml", "MenuPkMode.xml",
              "Dlg_Equipment_Life.xml", "DlgMiddlePromptb.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        RegisterGuiFactories(*GetFactoryMgr());
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        SetClientFXService(&m_Effects);
        g_pMiscSpec = &m_Misc;
        CTimerList::CreateInstance();
        m_pBed->Engine().ClearRecordedMessages();
        m_pBed->Engine().ClearConsoleLines();
    }
    void TearDown() override
    {
        g_pMiscSpec = nullptr;
        SetClientFXService(nullptr);
        LoginWindowTest::TearDown();
    }

    // A key as the player gives it: the keyboard reports it down, and the
    // engine hands it to the client shell's key handler.
    static uint32_t ShellKeyDown(uint32_t key)
    {
        KyvSetAsyncKeyState(int(key), true);
        return HandleShellKeyDown(key, 0);
    }
    static uint32_t ShellKeyUp(uint32_t key)
    {
        KyvSetAsyncKeyState(int(key), false);
        return HandleShellKeyUp(key, 0);
    }

    template <typename T>
    T* LoadWorld(const char* layout)
    {
        return LoadUi<T>(layout, GetWindowManager()->FindScreen(kScreenWorld));
    }
    // The layout without the named control, for the bind failure.
    std::string LayoutWithout(const char* layout, const char* control) const
    {
        std::string text = logintest::ReadSourceFile(layout);
        const std::string marker = std::string("name=\"") + control + "\"";
        const size_t at = text.find(marker);
        if (at == std::string::npos)
            return text;
        const size_t open = text.rfind('<', at);
        const std::string tag = text.substr(open + 1, text.find(' ', open) - open - 1);
        const size_t close = text.find("</" + tag + ">", at);
        text.erase(open, close + tag.size() + 3 - open);
        return text;
    }

    // The guide book on the world screen: a window's help button opens it
    // at the layout's topic (ShownHelpTopic).
    DlgGuideSystem* LoadGuideBook()
    {
        for (const char* layout :
             {"DlgGuide.xml", "DlgGuide_Help.xml", "DlgGuide_Level.xml", "DlgGuide_Placard.xml",
              "DlgGuide_ActivityReward.xml", "DlgGuide_ActivityAssistant.xml", "DlgGuide_VipCard.xml",
              "DlgGuide_OnlineSurprise.xml", "DlgGuide_ActivityAssistant_Item.xml", "TreeHelp.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        return LoadWorld<DlgGuideSystem>("DlgGuide.xml");
    }
    // The topic of the guide book's help page while the book shows that
    // page; -1 otherwise.
    static int32_t ShownHelpTopic()
    {
        const DlgGuideSystem* book = g_pDlgGuideSystem;
        if (!book || !book->IsVisible() || !book->GetHelpTab() || book->GetHelpTab()->GetCheck() != 1)
            return -1;
        return book->GetHelpPage()->GetCurrentTopic();
    }
    // The shortcut bar, whose function panel's buttons follow the main
    // windows (FuncButtonChecked).
    DlgShortcutBar* LoadShortcutBar()
    {
        for (const char* size : {"", "_8X6"}) {
            for (const char* part : {"", "_Middle", "_Left_Bottom", "_Right_Bottom", "_Left_Top", "_Right_Top"}) {
                const std::string layout = std::string("DlgShortcutBar") + part + size + ".xml";
                m_pBed->WriteFile("HUD/" + layout, logintest::ReadSourceFile(layout.c_str()));
            }
        }
        // The bar makes the pose spell bar beside itself.
        m_pBed->WriteFile("HUD/DlgTypeSpell.xml", logintest::ReadSourceFile("DlgTypeSpell.xml"));
        return LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml");
    }
    // The check state of a function button (PanelShortcutFunc::ST_...).
    static bool FuncButtonChecked(int32_t button)
    {
        const CHUDCheckBox* box = g_pPanelShortcutFunc ? g_pPanelShortcutFunc->GetFuncButton(button) : nullptr;
        return box && box->GetCheck() == 1;
    }

    // The world left for the character selection while the next box waits,
    // as the server's answer to a logout takes it there (the system menu
    // cancels the screen's boxes): the box is answered by nobody. The menu
    // is loaded when no test loaded it.
    void ReturnToCharSelDuringBox()
    {
        if (!g_pDlgSystem) {
            ASSERT_NE(LoadWorld<DlgSystem>("DlgSystem.xml"), nullptr);
        }
        m_pBed->QueueInput([this] { Notify(INLMSG_RETURN_TO_CHARSEL); });
    }

    std::vector<Request> Requests() const
    {
        std::vector<Request> requests;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            Request request;
            CFields read(m);
            while (read.Remaining() >= 32)
                request.words.push_back(read.U32());
            request.restBits = read.Remaining();
            requests.push_back(request);
        }
        return requests;
    }
    void ClearSent() { m_pBed->Engine().ClearRecordedMessages(); }
    // A frame of the given length; how many hidden windows it drew (a hidden
    // window with nothing to do is left out).
    uint64_t HiddenVisitsOfAFrame(uint32_t milliseconds = 16)
    {
        const uint64_t before = CHUDWindowDrawList::GetHiddenVisits();
        m_pBed->Frame(milliseconds);
        return CHUDWindowDrawList::GetHiddenVisits() - before;
    }
    // How often a frame draws this hidden top window of the world screen: a
    // frame's hidden visits with it, less those of a frame without it.
    uint64_t HiddenVisitsOf(CHUDWindow* window)
    {
        CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
        const uint64_t with = HiddenVisitsOfAFrame();
        world->RemoveWindow(window, false);
        const uint64_t without = HiddenVisitsOfAFrame();
        world->AddWindow(window);
        return with - without;
    }
    // The ids of the system messages shown, oldest first: the colour of a
    // record made by MessageRecord.
    std::vector<uint32_t> SystemMessageIds() const
    {
        std::vector<uint32_t> ids;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages()) {
            if (m.GetGroup() != 7 || m.GetEventId() != uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY))
                continue;
            CFields read(m);
            read.U32();
            read.U32();
            ids.push_back(read.U32());
        }
        return ids;
    }
    // The bottom prompts the client posted to itself (a system message
    // without a data-table record is one).
    size_t Prompts() const
    {
        size_t count = 0;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages())
            if (m.GetGroup() == 7 && m.GetEventId() == uint32_t(INLMSG_GS2C_BOTTOM_PROMPT))
                ++count;
        return count;
    }

    shelltest::CFakeClientFXService m_Effects;
    CMiscSpec m_Misc;
};

} // namespace worldtest
