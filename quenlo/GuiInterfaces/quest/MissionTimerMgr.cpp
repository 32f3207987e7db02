/*
 * Keeps a list of running countdowns and deals the newest of them out to a fixed set of windows
 * made once in the constructor. AddTimer, RemoveTimer and Clear change the list and then call
 * Refresh, which assigns the windows again from the end of the list. Labels come from the object
 * bank and go back to it, and one is taken off its window before it is destroyed. A window's
 * time-out message leads to RemoveTimer, and the data layer's logout event to Clear.
 */
#include "MissionTimerMgr.h"

#include "ClientFXService.h"
#include "ClientHUDBinding.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgMissionTimer.h"
#include "HUDFactoryMgr.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "ObjectBankMgr.h"
#include "RichLabelElements.h"

namespace {

constexpr int32_t kMissionTimerFont = 10000;
constexpr uint32_t kMissionTimerColour = 0xFF00FF00u;
constexpr uint32_t kMissionTimerFormat = 8;

} // namespace

CMissionTimerMgr::CMissionTimerMgr()
{
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    for (int i = 0; i < kWindows; ++i) {
        auto* window = new DlgMissionTimer();
        dialog_factory::SetFrameWork(window);
        // The tests run in order and stop at the first failure. A window that fails is deleted
        // here and its slot gets no watch, so GetWindow gives null for it and the other slots
        // still work.
        if (!GetFactoryMgr()->LoadDialogLayout(window, "DlgMissionTimer.xml") || !world ||
            !world->AddWindow(window)) {
            delete window;
            continue;
        }
        window->Show(false);
        const HUD_POSITION at = window->GetPos();
        // The windows are stacked downwards by their own height: with y 100 and height 40 they
        // stand at 100, 140 and 180.
        window->SetPos(HUD_POSITION(at.x, at.y + window->GetRect().height * i));
        window->AddEventHandler(this, DlgMissionTimer::kEventTimeOut, [this](CHUDMessage* message) {
            RemoveTimer(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(0)));
        });
        m_pWindows[i] = window;
        m_Watches[i] = std::make_unique<CHUDSourceWatch>(window);
    }
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &CMissionTimerMgr::OnEvent));
    events->Register(INLMSG_QUEST_FINISHED, NewDatalayerCallback(this, &CMissionTimerMgr::OnEvent));
}

CMissionTimerMgr::~CMissionTimerMgr()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : {uint32_t(INLMSG_S2C_PLAYER_LOGOUT), uint32_t(INLMSG_QUEST_FINISHED)})
            events->Unregister(eventId, this);
    // The screen's windows can outlive the manager, so the handler that captured it and the labels
    // it is about to destroy must come off them first.
    for (int i = 0; i < kWindows; ++i)
        if (DlgMissionTimer* window = GetWindow(i)) {
            window->SetTimer(0, nullptr);
            window->RemoveEventHandler(DlgMissionTimer::kEventTimeOut);
        }
    for (const Entry& entry : m_Timers)
        CObjectBankMgr::GetInstance()->DestroyObject(entry.pTimer);
    m_Timers.clear();
}

DlgMissionTimer* CMissionTimerMgr::GetWindow(int index) const
{
    // The raw pointer stays set after the screen deletes the window, so the watch has to be asked
    // before it is handed out.
    if (index < 0 || index >= kWindows || !m_Watches[index] || !m_Watches[index]->Alive())
        return nullptr;
    return m_pWindows[index];
}

bool CMissionTimerMgr::HasTimer(int32_t key) const
{
    for (const Entry& entry : m_Timers)
        if (entry.nKey == key)
            return true;
    return false;
}

int32_t CMissionTimerMgr::GetRemaining(int32_t key) const
{
    for (const Entry& entry : m_Timers)
        if (entry.nKey == key)
            return entry.pTimer->GetRemaining();
    return -1;
}

void CMissionTimerMgr::AddTimer(int32_t key, const std::string& text, int32_t seconds, bool utf8)
{
    // A repeated key keeps the running countdown with its remaining seconds; restarting one takes
    // a RemoveTimer first.
    if (HasTimer(key))
        return;
    std::u16string format;
    if (utf8)
        KyvUtf8ToWide(text.data(), text.size(), format);
    else
        KyvAnsiToWide(text.data(), text.size(), format);
    format += u"%s";
    CHUDRichLabelTimer* timer = CObjectBankMgr::GetInstance()->CreateRichLabelTimer();
    if (!timer)
        return;
    const CHUDRes* res = GetHUDRes();
    timer->Init(nullptr, seconds, res ? res->GetFontStyle(kMissionTimerFont) : nullptr, format, std::u16string());
    timer->SetFormat(kMissionTimerFormat);
    timer->SetColor(kMissionTimerColour);
    m_Timers.push_back({key, timer});
    Refresh();
}

void CMissionTimerMgr::RemoveTimer(int32_t key)
{
    for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it)
        if (it->nKey == key) {
            // The label pointer is copied because erase invalidates the iterator. Refresh runs
            // before the destruction, so the windows have already let go of the label.
            CHUDRichLabelTimer* timer = it->pTimer;
            m_Timers.erase(it);
            Refresh();
            CObjectBankMgr::GetInstance()->DestroyObject(timer);
            return;
        }
}

void CMissionTimerMgr::Clear()
{
    // Swapping empties the member list first, so Refresh clears and hides every window while the
    // labels still exist.
    std::vector<Entry> timers;
    timers.swap(m_Timers);
    Refresh();
    for (const Entry& entry : timers)
        CObjectBankMgr::GetInstance()->DestroyObject(entry.pTimer);
}

void CMissionTimerMgr::Refresh()
{
    for (int i = 0; i < kWindows; ++i) {
        DlgMissionTimer* window = GetWindow(i);
        if (!window)
            continue;
        window->SetTimer(0, nullptr);
        // Counts back from the end: with five countdowns the windows take entries 4, 3 and 2,
        // while 0 and 1 wait in the list until a newer one leaves. With one countdown, windows 1
        // and 2 get negative indexes and hide.
        const int index = int(m_Timers.size()) - 1 - i;
        if (index >= 0) {
            window->SetTimer(m_Timers[size_t(index)].nKey, m_Timers[size_t(index)].pTimer);
            window->Show(true);
        } else {
            window->Show(false);
        }
    }
}

uint32_t CMissionTimerMgr::OnEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId == INLMSG_S2C_PLAYER_LOGOUT) {
        Clear();
        return 1;
    }
    if (eventId == INLMSG_QUEST_FINISHED) {
        PlayInterfaceFX("jqrw_wanchen", 1, 70.0f);
        return 1;
    }
    return 0;
}
