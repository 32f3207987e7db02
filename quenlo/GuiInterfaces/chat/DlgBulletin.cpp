/*
 * Feeds one ticker with bulletins. Timers built from the bulletin list put ids into m_Queue, and
 * when the ticker reports that a text has passed, ShowNextBulletin takes the next entry through
 * ChooseNext. Login, logout and bulletin updates arrive as Datalayer events, which place the bar,
 * blank it or rebuild the timers. The ticker pointer stays null until OnInitDialog finds it, so
 * the methods test it before use.
 */
#include "DlgBulletin.h"

#include <algorithm>

#include "ChatMgr.h"
#include "ChatSpec.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgMiddlePrompt.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HUDTicker.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr uint32_t kBulletinList = 0;
constexpr int32_t kEventPassed = 125;
const uint32_t kEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_CHAT_BULLETIN_UPDATE};

} // namespace

DlgBulletin::DlgBulletin() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgBulletin, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t event : kEvents)
        events->Register(event, NewDatalayerCallback(this, &DlgBulletin::OnDatalayerEvent));
}

DlgBulletin::~DlgBulletin()
{
    // The timers call back into this object, so they must go before it does.
    DeleteTimers();
    // Another instance may have claimed the global since; then it is left alone.
    if (g_pDlgBulletin == this)
        g_pDlgBulletin = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t event : kEvents)
            events->Unregister(event, this);
}

int DlgBulletin::OnInitDialog()
{
    m_pTicker = dynamic_cast<CHUDTicker*>(GetChildByName("DlgBulletin_BulletinText"));
    if (!m_pTicker)
        return 0;
    m_pTicker->AddEventHandler(this, kEventPassed, [this](CHUDMessage*) { ShowNextBulletin(); });
    return 1;
}

void DlgBulletin::SetSize(const HUD_SIZE& size)
{
    CHUDDialog::SetSize(size);
    if (m_pTicker)
        m_pTicker->SetSize(size);
}

// Spans the gap between the two neighbours and keeps its own y and height. On a screen 1024 wide,
// with a head 200 and a map 180 wide, x becomes 200 and the width 644.
void DlgBulletin::Place()
{
    CHUDWindow* head = FindWorldDialog("DlgChar_Head");
    CHUDWindow* map = FindWorldDialog("DlgMiniMap");
    if (!head || !map || !GetHUDSystem())
        return;
    const int32_t screen = GetHUDSystem()->GetScreenSize().width;
    SetPos(HUD_POSITION(head->GetRect().width, m_Rect.y));
    SetSize(HUD_SIZE(screen - head->GetRect().width - map->GetRect().width, m_Rect.height));
}

// Ids are looked up only when their turn comes, as an entry may have left the list while it
// waited; such ids are dropped and the next one is tried.
const BulletinEntry* DlgBulletin::PopQueuedBulletin()
{
    while (!m_Queue.empty()) {
        const uint32_t id = m_Queue.front();
        m_Queue.pop_front();
        if (const BulletinEntry* entry = g_pChatSpec->FindChannel(kBulletinList, id))
            return entry;
    }
    return nullptr;
}

// An active entry wins over the queue, and the queue over GetNextBulletin. Queued ids keep waiting
// while an active entry exists.
const BulletinEntry* DlgBulletin::ChooseNext()
{
    if (!g_pChatSpec)
        return nullptr;
    if (const BulletinEntry* fixed = g_pChatSpec->GetActiveChannel(kBulletinList))
        return fixed;
    if (const BulletinEntry* queued = PopQueuedBulletin())
        return queued;
    return g_pChatSpec->GetNextBulletin();
}

void DlgBulletin::ShowNextBulletin()
{
    if (const BulletinEntry* entry = ChooseNext())
        ShowBulletin(*entry);
    else if (m_pTicker)
        m_pTicker->SetCaption(std::u16string());
}

void DlgBulletin::ShowBulletin(const BulletinEntry& entry)
{
    // Set even without a ticker; OnBulletinTimer compares against it so that the bulletin on show
    // is not queued.
    m_nCurrentId = entry.nValue;
    if (!m_pTicker)
        return;
    std::u16string text;
    MultiByteToWide(entry.strText.c_str(), text, false);
    if (CHUDRes* res = GetHUDRes()) {
        m_pTicker->SetColorStyle(res->GetColorStyle(int32_t(entry.nColourStyle)));
        m_pTicker->SetFontStyle(res->GetFontStyle(int32_t(entry.nFontStyle)));
    }
    ReplaceLineBreaks(text);
    m_pTicker->SetCaption(text);
}

void DlgBulletin::Refresh(uint32_t operation)
{
    if (operation != 0 && operation != 1 && operation != 2 && operation != 5)
        return;
    if (const BulletinEntry* entry = ChooseNext(); entry && m_pTicker && m_pTicker->GetCaption().empty())
        ShowBulletin(*entry);
    RebuildTimers();
}

void DlgBulletin::DeleteTimers()
{
    StopBulletinTimers(m_Timers);
}

void DlgBulletin::RebuildTimers()
{
    // The old timers go first, so a rebuild does not leave two for one bulletin.
    DeleteTimers();
    const std::vector<BulletinEntry>* list = g_pChatSpec ? g_pChatSpec->GetChannelList(kBulletinList) : nullptr;
    if (!list)
        return;
    StartBulletinTimers(*list, [this] { return NewTimerCallback(this, &DlgBulletin::OnBulletinTimer); }, m_Timers);
}

void DlgBulletin::OnBulletinTimer(CTimer* timer)
{
    if (!timer || !g_pChatSpec)
        return;
    const uint32_t id = timer->GetUserData();
    // The current id is 64 bits wide, so its start value -1 equals no 32-bit timer id.
    if (int64_t(id) == m_nCurrentId || !g_pChatSpec->FindChannel(kBulletinList, id))
        return;
    // A bulletin whose timer fires twice before its turn waits in the queue once.
    if (std::find(m_Queue.begin(), m_Queue.end(), id) == m_Queue.end())
        m_Queue.push_back(id);
}

uint32_t DlgBulletin::OnDatalayerEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        Place();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        if (m_pTicker)
            m_pTicker->SetCaption(std::u16string());
        DeleteTimers();
        return 1;
    case INLMSG_CHAT_BULLETIN_UPDATE:
        Refresh(reader ? reader->ReadBits(32) : 0);
        return 1;
    default:
        return 0;
    }
}
