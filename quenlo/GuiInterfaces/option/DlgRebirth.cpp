/*
 * Opens and closes itself by comparing the player's life state with its own visibility, counts
 * down the time sent by the server, and sends the chosen way of rebirth. Server events fill the
 * options, the time and the map; Update, run from Render and from the dead-state event, turns them
 * into visibility, button states and the label. A button press goes through OnButton, which may
 * ask in ConfirmRebirth before SendRebirth. While that question is open Update can still run and
 * cancel it, so the dialog's state is tested again afterwards.
 */
#include "DlgRebirth.h"

#include <cmath>
#include <cstring>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "CurrencyManageSpec.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDStyles.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "PlayerStatus.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kRebirthEventClick = 107;
constexpr int32_t kRebirthUnitLimit = 10;
constexpr uint32_t kRebirthLabelFormat = 0x102;
constexpr int32_t kRebirthColourStyle = 10005;
constexpr int32_t kRebirthFontStyle = 10000;
constexpr int32_t kRebirthAnswerYes = 2;

// The index is the rebirth type, which is also the bit number in m_nOptions and the value sent to
// the server.
const char* const kRebirthButtons[3] = {"DlgRebirth_Button", "DlgRebirth_Button1", "DlgRebirth_Button2"};
const uint32_t kRebirthEvents[] = {INLMSG_S2C_REBIRTH_TIME, INLMSG_NOTIFY_DEATH_DROP_ITEM, INLMSG_S2C_DEAD_STATE};

// The sizes are unsigned, so they are compared before subtracting; a position past the end gives
// 0, not a huge count.
uint32_t RebirthBitsLeft(IMessageReader* reader)
{
    return reader && reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
}

// Without a client the clock stays at 0, so Update sees no positive step and the countdown stands
// still.
float RebirthNow()
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

const CHAR_DATA* RebirthPlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

int32_t RebirthLevel()
{
    const CHAR_DATA* record = RebirthPlayer();
    return record ? int32_t(record->nLevel) : 0;
}

uint32_t RebirthColour(int32_t style)
{
    CHUDRes* res = GetHUDRes();
    const HUDColorStyle* found = res ? res->GetColorStyle(style) : nullptr;
    return found ? found->colors[0][0] : 0xFFFFFFFF;
}

} // namespace

DlgRebirth::DlgRebirth() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgRebirth, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kRebirthEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgRebirth::OnGameEvent));
}

DlgRebirth::~DlgRebirth()
{
    if (g_pDlgRebirth == this)
        g_pDlgRebirth = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kRebirthEvents)
            events->Unregister(eventId, this);
}

int DlgRebirth::OnInitDialog()
{
    m_pRichLabel = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgRebirth_RichLabel"));
    m_pLabel = dynamic_cast<CHUDLabel*>(GetChildByName("DlgRebirth_Label"));
    for (int32_t type = 0; type < 3; ++type) {
        m_pButtons[type] = dynamic_cast<CHUDButton*>(GetChildByName(kRebirthButtons[type]));
        if (m_pButtons[type])
            m_pButtons[type]->AddEventHandler(this, kRebirthEventClick, [this, type](CHUDMessage*) { OnButton(type); });
    }
    Show(false);
    return 1;
}

// The fraction is dropped: level 10 gives 1.6 x 11 x 10.5 = 184.8, so 184, and level 0, used
// without character data, gives 10. The payment check and the question both take the price from
// here, so they agree for the same level.
int64_t DlgRebirth::RebirthCost(int32_t level)
{
    const int64_t l = level;
    return int64_t(std::trunc((double(l) * 0.06 + 1.0) * double(l + 1) * 10.5));
}

// Bit n offers type n: options 5 show buttons 0 and 2 and return false, while options 1 return
// true. Every existing button is enabled again here, so CheckPayments has to run afterwards to
// disable what the player can't pay.
bool DlgRebirth::ApplyOptions()
{
    for (int32_t type = 0; type < 3; ++type)
        if (m_pButtons[type]) {
            m_pButtons[type]->Show((m_nOptions >> type) & 1);
            m_pButtons[type]->Enable(true);
        }
    return (m_nOptions & 7) == 1;
}

// Each currency must cover the whole price by itself. At a price of 184, 100 tickets and 100
// silver leave button 1 disabled, while 200 tickets are chosen even beside 500 silver. The choice
// is kept in m_bPayWithSilver for the text of the question. Missing currency data counts as zero
// coins.
void DlgRebirth::CheckPayments()
{
    const int64_t cost = RebirthCost(RebirthLevel());
    int64_t gold = 0, silver = 0, tickets = 0;
    if (g_pCurrencyManageSpec) {
        g_pCurrencyManageSpec->GetCoinInfo();
        if (const CharCurrencyBlock* money = g_pCurrencyManageSpec->GetCharCurrency()) {
            gold = int64_t(money->nGold);
            silver = int64_t(money->nSilver);
            tickets = int64_t(money->nSilverTicket);
        }
    }
    if (m_pButtons[0])
        m_pButtons[0]->Enable(gold >= cost);
    if (tickets >= cost) {
        if (m_pButtons[1])
            m_pButtons[1]->Enable(true);
        m_bPayWithSilver = 0;
    } else if (silver >= cost) {
        if (m_pButtons[1])
            m_pButtons[1]->Enable(true);
        m_bPayWithSilver = 1;
    } else if (m_pButtons[1]) {
        m_pButtons[1]->Enable(false);
    }
}

// Makes the dialog visible exactly when the character record says dead, then advances the
// countdown. Without the object manager the visibility is left alone.
void DlgRebirth::Update()
{
    if (g_pServerObjectMgr) {
        const CHAR_DATA* record = RebirthPlayer();
        const bool dead = record && record->nLifeState == kLifeStateDead;
        if (dead && !IsVisible()) {
            Show(true);
        } else if (!dead && IsVisible()) {
            // The open question returns no answer, so nothing is sent.
            if (CHUDMessageBox* box = m_ConfirmBox.Get())
                box->OnCancel();
            Show(false);
        }
    }
    const float now = RebirthNow();
    const float delta = now - m_fLastTime;
    // Written as a negated comparison so that a NaN step also stops here. Once the count is below
    // zero, the rest of Update is skipped until OnRebirthTime sets a new time.
    if (!(delta > 0.0f) || m_nRemainingSeconds < 0)
        return;
    const int64_t old = m_nRemainingSeconds;
    m_fLastTime = now;
    m_fRemainingTime -= delta;
    m_nRemainingSeconds = SaturateCast<int64_t>(m_fRemainingTime);
    // In the waiting state OnRebirthTime has disabled the buttons, and ApplyOptions would enable
    // them again. When type 0 is the sole offer its button stays enabled without a look at the
    // gold, matching OnButton, which then sends without a question.
    if (!m_bWaiting && !ApplyOptions())
        CheckPayments();
    // The caption is rebuilt only when the whole-second count drops, not on each frame.
    if (m_nRemainingSeconds < old && m_pLabel) {
        std::u16string duration;
        FormatDurationByFlags(duration, int64_t(int32_t(uint32_t(m_nRemainingSeconds))), kRebirthUnitLimit);
        m_pLabel->SetCaption(m_strPrefix + duration);
        m_pLabel->SetTextAlign(kRebirthLabelFormat);
    }
}

// Restarts the countdown in both its forms, the float that Update reduces and the whole seconds it
// displays. Map 0 means waiting: all buttons are disabled and another prefix is used. The prefix
// reaches the label with the next drop of the count.
void DlgRebirth::OnRebirthTime(uint64_t seconds, uint32_t mapId)
{
    m_nRemainingSeconds = int64_t(seconds);
    m_fRemainingTime = float(seconds);
    m_fLastTime = RebirthNow();
    const char* prefixKey = "IDS_REBIRTH_TELEPOINT2";
    if (mapId == 0) {
        for (CHUDButton* button : m_pButtons)
            if (button)
                button->Enable(false);
        m_bWaiting = 1;
        prefixKey = "IDS_REBIRTH_WAIT";
    } else {
        if (m_pButtons[2])
            m_pButtons[2]->Enable(true);
        m_bWaiting = 0;
    }
    FormatW(m_strPrefix, GetHUDString(prefixKey).c_str());
    if (!g_pDataTemplate)
        return;
    const MapData* map = g_pDataTemplate->GetMapData(mapId);
    // With no record for the map the old tele point text must go, or it would name the wrong
    // place.
    if (!map) {
        m_strTelePoint.clear();
        if (m_pRichLabel)
            m_pRichLabel->Show(false);
        return;
    }
    std::u16string name;
    // The name sits in a fixed array, so strnlen stops at its end even when no terminator fits.
    KyvUtf8ToWide(map->szName, strnlen(map->szName, sizeof(map->szName)), name);
    FormatW(m_strTelePoint, GetHUDString("IDS_REBIRTH_TELEPOINT1").c_str(), name);
    if (!m_pRichLabel)
        return;
    // The map's name is data, not markup.
    std::u16string escaped = m_strTelePoint;
    // Only the copy is escaped, and before the tags are added: m_strTelePoint stays plain for
    // GetTelePointText, and the tags themselves remain markup.
    EscapeRichText(escaped);
    std::string utf8;
    KyvWideToUtf8(escaped.data(), escaped.size(), utf8);
    std::string element;
    WriteRichString(element, 0, utf8.c_str(), RebirthColour(kRebirthColourStyle), kRebirthFontStyle);
    m_pRichLabel->Clear();
    m_pRichLabel->AppendContent(GetRichMarkupOpen(1) + GetRichMarkupOpen(2) + element + GetRichMarkupClose(2) +
                                GetRichMarkupClose(1));
    m_pRichLabel->Show(true);
}

// Returns only once the box is answered or cancelled. The box is held in m_ConfirmBox so that
// Update can cancel it when the player is alive again.
bool DlgRebirth::ConfirmRebirth(int32_t type)
{
    const char* key = type == 0 ? "IDS_REBIRTH_HEALTH" : m_bPayWithSilver ? "IDS_REBIRTH_WEAK_2" : "IDS_REBIRTH_WEAK";
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), FormatMoney(RebirthCost(RebirthLevel()), false, 0));
    const int32_t answer = CHUDMessageBox::Show(text, GetHUDString("IDS_REBIRTH_MESSAGE"), 6, &m_ConfirmBox);
    return answer == kRebirthAnswerYes;
}

void DlgRebirth::SendRebirth(int32_t type)
{
    CShellRequest(INLMSG_C2D_REQUEST_REBIRTH).Bits(uint32_t(type), 8).ToServer(0);
}

void DlgRebirth::OnButton(int32_t type)
{
    // The confirmation runs server messages: the dialog may be hidden (the
    // player raised meanwhile) or gone when it returns.
    CHUDBoxOwner owner(this);
    switch (type) {
    case 0:
        // The order of the tests matters: a sole offer skips the question, and the owner is asked
        // only after the box has closed, before the dialog is used again.
        if (ApplyOptions() || (ConfirmRebirth(0) && owner.Shown()))
            SendRebirth(0);
        break;
    case 1:
        if (ConfirmRebirth(1) && owner.Shown())
            SendRebirth(1);
        break;
    case 2:
        SendRebirth(2);
        break;
    default:
        break;
    }
}

uint32_t DlgRebirth::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_REBIRTH_TIME:
        // 160 bits are the 64, 64 and 32 read below; a shorter message changes nothing.
        if (RebirthBitsLeft(reader) >= 160) {
            reader->ReadBits64(64);
            // Read into a local first, because C++ does not fix the order in which call arguments
            // are evaluated and the two reads could swap.
            const uint64_t seconds = reader->ReadBits64(64);
            OnRebirthTime(seconds, reader->ReadBits(32));
        }
        return 1;
    case INLMSG_NOTIFY_DEATH_DROP_ITEM:
        if (CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld)) {
            // Kept by a handle the box empties however it goes (its OK, the
            // way back to the login, the screen's end).
            m_DeathDropNotice.Set(
                ShowMessageBoxOK(this, nullptr, GetEmptyHUDText(), GetHUDString("IDS_DEAD_DROP"), screen));
        }
        return 1;
    case INLMSG_S2C_DEAD_STATE:
        // A message too short for the field counts as no offers. The options are stored before
        // Update, which may apply them at once.
        m_nOptions = RebirthBitsLeft(reader) >= 32 ? reader->ReadBits(32) : 0;
        Update();
        return 1;
    default:
        return 0;
    }
}

TKyvMessageBox* DlgRebirth::GetDeathDropNotice() const
{
    TKyvMessageBox* notice = m_DeathDropNotice.Get();
    return notice && notice->IsVisible() ? notice : nullptr;
}

int DlgRebirth::Render(CHUDRenderMessage* message)
{
    // Runs before drawing, so the frame shows the current time and button states.
    Update();
    return CHUDDialog::Render(message);
}

void DlgRebirth::Show(bool show)
{
    const bool keep = IsThroughOver();
    SetThroughOver(true);
    CHUDDialog::Show(show);
    SetThroughOver(keep);
    CHUDScreen* screen = GetScreen();
    if (screen)
        screen->BringToFront(this);
    // Bringing the dialog to the front could cover an open drop notice, so the notice is made the
    // active window again.
    TKyvMessageBox* notice = m_DeathDropNotice.Get();
    if (show && notice && notice->IsVisible())
        if (CHUDScreen* active = GetWindowManager()->GetActiveScreen())
            active->SetActiveWindow(notice);
}

void DlgRebirth::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kPlayerStatus);
}

void DlgRebirth::OnHide()
{
    // The texts belong to one death; the next OnRebirthTime fills them again.
    m_strPrefix.clear();
    m_strTelePoint.clear();
    CHUDDialog::OnHide();
    RemovePlayerStatus(kPlayerStatus);
}
