#include "DlgTrumpShortcutBar.h"

#include <algorithm>
#include <string>

#include <DataRecords.h>

#include "BuffSpec.h"
#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgProperty.h"
#include "DlgSpell.h"
#include "GameActions.h"
#include "GuideManage.h"
#include "GuideSystem.h"
#include "HUDButton.h"
#include "HUDClient.h"
#include "HUDCircularBar.h"
#include "HUDInput.h"
#include "HUDMessage.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "PanelPropertyEquipment.h"
#include "PlayerStatus.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "TalismanTemplate.h"
#include "TrumpRecord.h"
#include "TrumpSpec.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

const char kTrumpBarSource[] = "GuiInterfaces\\DlgTrumpShortcutBar";
const char kTrumpBarSprRing0[] = "hud\\Sprite\\XpActivation\\XP_ZT01.spr";
const char kTrumpBarSprRing1[] = "hud\\Sprite\\XpActivation\\XP_ZT02.spr";
const char kTrumpBarSprBurnt[] = "hud\\Sprite\\TrumpShortCutBar\\TrumpBarBtnBurnt.spr";
const char kTrumpBarSprPush[] = "hud\\Sprite\\TrumpShortCutBar\\TrumpBarBtnPush.spr";
const char kTrumpBarSprTimer[] = "hud\\Sprite\\TrumpShortCutBar\\TrumpBarBtnTimer.spr";

constexpr int32_t kTrumpBarClick = 107;
constexpr int32_t kTrumpBarPress = 7;
constexpr int32_t kTrumpBarRelease = 8;
constexpr int32_t kTrumpBarDragMove = 6;
constexpr int32_t kTrumpBarDragTest = 1;
constexpr int32_t kTrumpBarDrop = 2;
constexpr uint32_t kTrumpBarDragAccepted = 1;
constexpr uint32_t kTrumpBarDropDone = 4;
constexpr int32_t kTrumpBarSlotPayload = 101;
constexpr int32_t kTrumpBarShortcutKind = 7;
constexpr int32_t kTrumpBarAssistKind = 48;

constexpr int32_t kTrumpBarRingStyle = 1000405;
constexpr int32_t kTrumpBarRingActiveStyle = 1000413;
constexpr int32_t kTrumpBarExpandedStyle = 1000407;
constexpr int32_t kTrumpBarCollapsedStyle = 1000408;
constexpr int32_t kTrumpBarNimbusMaximum = 100;

// The talismans' worn positions: 11, 12 and 13.
constexpr int32_t kTrumpBarEquipKind = 11;
constexpr int32_t kTrumpBarPositions = 3;
// The XP waits this long after the server's ready report; while active it
// runs for a minute.
constexpr float kTrumpBarReadySeconds = 30.0f;
constexpr float kTrumpBarReadyRate = 33.333332f;
constexpr float kTrumpBarActiveRate = 16.666666f;
constexpr uint32_t kTrumpBarActivateAction = 120;
constexpr uint32_t kTrumpBarCastAction = 103;
constexpr int32_t kTrumpBarGuideSpellToBar = 24;
// The states that lock every spell (stun, sleep, fear ...).
constexpr uint32_t kTrumpBarBlockingBuffs[] = {10, 109, 110, 111, 112, 202};
constexpr int32_t kTrumpBarBlockedBits = 0x21;
constexpr int32_t kTrumpBarGreyBit = 0x1;

const uint32_t kTrumpBarEvents[] = {INLMSG_S2C_PLAYER_LOGIN,     INLMSG_S2C_PLAYER_LOGOUT,
                                    INLMSG_XP_SPELL_AUTO_ACTIVE_XP, INLMSG_CHAR_DATA,
                                    INLMSG_CHAR_DATA_UPDATE,     INLMSG_ITEM_INSTANCE_UPDATE,
                                    INLMSG_ITEM_CONTAINER_UPDATE, INLMSG_TRUMP_INFO_UPDATE,
                                    INLMSG_TRUMP_STATE,          INLMSG_TRUMP_SP_VALUE};

const CHAR_DATA* TrumpBarPlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

const TrumpDetail* TrumpBarTalismanOf(const ItemImage* item)
{
    if (!item || !g_pTrumpSpec)
        return nullptr;
    const std::string key(ItemView{item}.Key());
    return key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
}

CSkillSlotObject* TrumpBarSkill(CSlotObject* object)
{
    return object && object->GetKind() == kSlotSkill ? static_cast<CSkillSlotObject*>(object) : nullptr;
}

void TrumpBarStopShine(CSlotObject* object)
{
    if (object && object->GetEffectSprite())
        object->GetEffectSprite()->Show(false);
}

} // namespace

DlgTrumpShortcutBar::DlgTrumpShortcutBar() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTrumpShortcutBar, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTrumpBarEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgTrumpShortcutBar::OnGameEvent));
}

DlgTrumpShortcutBar::~DlgTrumpShortcutBar()
{
    if (g_pDlgTrumpShortcutBar == this)
        g_pDlgTrumpShortcutBar = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTrumpBarEvents)
            events->Unregister(eventId, this);
}

int DlgTrumpShortcutBar::OnInitDialog()
{
#define TRUMPBAR_BIND(member, type, name)                                                                             \
    do {                                                                                                               \
        m_ui.member = dynamic_cast<type*>(FindChildByName(name));                                                     \
        if (!m_ui.member) {                                                                                            \
            LogLoadControlFailed("m_ui." #member, kTrumpBarSource, __LINE__);                                         \
            return 0;                                                                                                  \
        }                                                                                                              \
    } while (0)
    TRUMPBAR_BIND(m_pMini, CHUDContainer, "DlgTrumpShortcutBar_Mini");
    if (!LoadControlArray(static_cast<CHUDContainer*>(m_ui.m_pMini), m_ui.m_pSlots, "DlgTrumpShortcutBar_Mini_Slot%d",
                          0, kSlotCount - 1))
        return 0;
    for (CHUDWindow* window : m_ui.m_pSlots)
        if (!dynamic_cast<CHUDSlot*>(window))
            return 0;
    TRUMPBAR_BIND(m_CircleBarXp, CHUDCircularBar, "DlgTrumpShortcutBar_cbr1");
    TRUMPBAR_BIND(m_pPicSprPbrShowBox, CHUDWindow, "DlgTrumpShortcutBar_PicSprPbrShowBox");
    TRUMPBAR_BIND(m_pPicSprPbrShowBox1, CHUDWindow, "DlgTrumpShortcutBar_PicSprPbrShowBox1");
    TRUMPBAR_BIND(m_pPicSprBtnShowBox, CHUDWindow, "DlgTrumpShortcutBar_PicSprBtnShowBox");
    TRUMPBAR_BIND(m_pBtnTrump, CHUDButton, "DlgTrumpShortcutBar_BtnTrump");
    TRUMPBAR_BIND(m_pCbrNimbus, CHUDProgressBar, "DlgTrumpShortcutBar_cbr");
    TRUMPBAR_BIND(m_pPicSprTimerShowBox_30s, CHUDWindow, "DlgTrumpShortcutBar_PicSprTimerShowBox_30s");
    TRUMPBAR_BIND(m_pBtnToggle, CHUDButton, "DlgTrumpShortcutBar_Btn");
#undef TRUMPBAR_BIND

    for (int32_t i = 0; i < kSlotCount; ++i) {
        CHUDSlot* slot = Slot(i);
        slot->SetSlotKind(kSlotKind);
        slot->EnableDrag(true);
        slot->SetDragEnable(true);
        slot->AddEventHandler(this, kSlotEventRightClick, [this, slot](CHUDMessage*) { OnSlotUse(slot); });
        slot->AddEventHandler(this, kTrumpBarDragTest,
                              [this, slot](CHUDMessage* message) { OnDragTest(slot, message); });
        slot->AddEventHandler(this, kTrumpBarDrop, [this, slot](CHUDMessage* message) { OnDrop(slot, message); });
    }
    m_ui.m_CircleBarXp->SetRange(0, kRingMaximum, 1);
    m_ui.m_CircleBarXp->SetProgress(0);
    m_ui.m_pCbrNimbus->SetProgressRange(0, kTrumpBarNimbusMaximum, 1);
    m_ui.m_pPicSprPbrShowBox->SetSprite(kTrumpBarSprRing0);
    m_ui.m_pPicSprPbrShowBox1->SetSprite(kTrumpBarSprRing1);
    m_ui.m_pPicSprBtnShowBox->SetSprite(kTrumpBarSprBurnt);
    m_ui.m_pPicSprTimerShowBox_30s->SetSprite(kTrumpBarSprTimer);
    m_ui.m_pPicSprTimerShowBox_30s->SetSpriteLoop(false);
    m_ui.m_pPicSprTimerShowBox_30s->ShowSprite(false);
    m_ui.m_pPicSprPbrShowBox->ShowSprite(false);
    m_ui.m_pPicSprPbrShowBox1->ShowSprite(false);
    m_ui.m_pPicSprBtnShowBox->ShowSprite(false);

    m_ui.m_pBtnTrump->AddEventHandler(this, kTrumpBarClick, [this](CHUDMessage*) { ActivateXp(); });
    m_ui.m_pBtnToggle->AddEventHandler(this, kTrumpBarClick, [this](CHUDMessage*) { SetExpanded(!IsExpanded()); });
    auto remember = [this](CHUDMessage*) {
        m_PressPos = GetPos();
        m_PressCursor = GetHUDCursorPos();
    };
    m_ui.m_pBtnToggle->AddEventHandler(this, kTrumpBarPress, remember);
    m_ui.m_pBtnToggle->AddEventHandler(this, kTrumpBarRelease, remember);
    m_ui.m_pBtnToggle->AddEventHandler(this, kTrumpBarDragMove, [this](CHUDMessage*) {
        const HUD_POSITION cursor = GetHUDCursorPos();
        SetPos(HUD_POSITION(m_PressPos.x + cursor.x - m_PressCursor.x, m_PressPos.y + cursor.y - m_PressCursor.y));
    });

    if (m_nXpState != XP_NONE)
        EnterState(XP_NONE, 0);
    else
        SetGreyed(true);
    m_ui.m_pBtnTrump->Enable(false);
    m_nCollapsedWidth = m_ui.m_pBtnToggle->GetRect().x + m_ui.m_pBtnToggle->GetRect().width;
    m_nExpandedWidth = GetRect().width;
    m_ui.m_pBtnToggle->SetTipsText(GetHUDString("IDS_DLGTRUMPSHORTCUTBAR_BTNTOGGLE"), true);
    return 1;
}

int DlgTrumpShortcutBar::LoadPosition()
{
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    SetPos(HUD_POSITION(screen.width / 2 + 100, screen.height - 185));
    const int loaded = CHUDDialog::LoadPosition();
    // Behind the rectangle the store keeps whether the bar was expanded
    // (2, expanded, when nothing was kept).
    int32_t expanded = 2;
    if (IHUDPositionStore* store = GetPositionStore(); !store || !store->PopState(expanded))
        expanded = 2;
    SetExpanded(expanded > 0);
    if (!loaded)
        AlignToScreen(kHUDAlignRight);
    return loaded;
}

int DlgTrumpShortcutBar::SavePosition()
{
    const int saved = CHUDDialog::SavePosition();
    if (saved)
        GetPositionStore()->PushState(IsExpanded() ? 1 : 0);
    return saved;
}

int DlgTrumpShortcutBar::Render(CHUDRenderMessage* message)
{
    // The buff block and the ring follow the character while the bar is
    // shown; both are worked out again before the first frame that shows it.
    if (!IsVisible())
        return 0;
    UpdateBuffBlock();
    UpdateRing();
    return CHUDDialog::Render(message);
}

CHUDSlot* DlgTrumpShortcutBar::Slot(int32_t index) const
{
    return index >= 0 && index < kSlotCount ? static_cast<CHUDSlot*>(m_ui.m_pSlots[index]) : nullptr;
}

CHUDSlot* DlgTrumpShortcutBar::GetSlot(int32_t index) const
{
    return Slot(index);
}

float DlgTrumpShortcutBar::Now() const
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

std::string DlgTrumpShortcutBar::EquippedKey(int32_t position) const
{
    const ItemImage* item = GetEquippedItem(kTrumpBarEquipKind, position);
    return item ? std::string(ItemView{item}.Key()) : std::string();
}

bool DlgTrumpShortcutBar::IsEquippedTrumpXpSpell(uint32_t spellId) const
{
    for (int32_t i = 0; i < kTrumpBarPositions; ++i)
        if (const TrumpDetail* talisman = TrumpBarTalismanOf(GetEquippedItem(kTrumpBarEquipKind, i)))
            if (TrumpRecord{talisman}.XpSpell() == spellId)
                return true;
    return false;
}

void DlgTrumpShortcutBar::ActivateXp()
{
    if (!IsXpReady() || IsActionBlocked(kTrumpBarActivateAction, true))
        return;
    CShellRequest(INLMSG_TRUMP_REQUESTACTIVEXP).ToServer(0);
    if (m_nXpState != XP_ACTIVE)
        EnterState(XP_ACTIVE, 0);
}

bool DlgTrumpShortcutBar::IsTrumpDisabled(const char* key) const
{
    if (!key || !*key)
        return false;
    return std::find(m_DisabledTrumps.begin(), m_DisabledTrumps.end(), key) != m_DisabledTrumps.end();
}

void DlgTrumpShortcutBar::SetXpSpellOption(int32_t flag)
{
    m_nXpSpellOption = flag;
    if (IsXpReady())
        ApplyReadyMarks();
}

bool DlgTrumpShortcutBar::IsExpanded() const
{
    return m_ui.m_pMini && m_ui.m_pMini->IsVisible();
}

void DlgTrumpShortcutBar::SetExpanded(bool expanded)
{
    if (!m_ui.m_pMini)
        return;
    m_ui.m_pMini->Show(expanded);
    SetSize(HUD_SIZE(expanded ? m_nExpandedWidth : m_nCollapsedWidth, GetRect().height));
    m_ui.m_pBtnToggle->SetBGStyle(
        GetHUDRes()->GetBGStyle(expanded ? kTrumpBarExpandedStyle : kTrumpBarCollapsedStyle));
}

// --- slots ---------------------------------------------------------------

void DlgTrumpShortcutBar::EmptySlot(int32_t index)
{
    CHUDSlot* slot = Slot(index);
    if (!slot)
        return;
    slot->SetObject(nullptr);
    slot->SetSlotIndex(-1);
    slot->Enable(false);
    slot->SetDragEnable(false);
}

void DlgTrumpShortcutBar::FillSlots()
{
    if (!Slot(0))
        return;
    for (int32_t i = 0; i < kTrumpBarPositions; ++i) {
        const TrumpDetail* talisman = TrumpBarTalismanOf(GetEquippedItem(kTrumpBarEquipKind, i));
        const uint32_t spells[2] = {talisman ? TrumpRecord{talisman}.ActiveSpell() : 0,
                                    talisman ? TrumpRecord{talisman}.XpSpell() : 0};
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t index = 2 * i + k;
            const SpellTemplate* spell =
                spells[k] && g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spells[k]) : nullptr;
            CSkillSlotObject* object = spell && g_pDlgSpell ? g_pDlgSpell->FindSpellSlot(spell->iNodeId) : nullptr;
            if (!object) {
                EmptySlot(index);
                continue;
            }
            CHUDSlot* slot = Slot(index);
            slot->SetObject(object);
            slot->SetSlotIndex(DlgSpell::NodeOf(object));
            slot->Enable(true);
            slot->SetDragEnable(true);
        }
    }
}

void DlgTrumpShortcutBar::RebuildSlots()
{
    FillSlots();
    if (!Slot(0))
        return;
    switch (m_nXpState) {
    case XP_CHARGING:
    case XP_READY_TIMED:
    case XP_READY: MarkXpSlots(true); break;
    case XP_ACTIVE: MarkXpSlots(false); break;
    default: break;
    }
    PanelPropertyEquipment* equipment =
        g_pDlgProperty ? dynamic_cast<PanelPropertyEquipment*>(g_pDlgProperty->GetTabPanel(DlgProperty::TAB_EQUIPMENT))
                       : nullptr;
    for (int32_t i = 0; i < kTrumpBarPositions; ++i) {
        Slot(2 * i)->RemoveObjectState(kSlotStateNoUse);
        if (equipment)
            if (CHUDSlot* worn = equipment->GetSlot(kTrumpBarEquipKind + i))
                worn->RemoveObjectState(kSlotStateNoUse);
    }
    // Only talismans still worn stay switched off.
    std::vector<std::string> kept;
    for (int32_t i = 0; i < kTrumpBarPositions; ++i) {
        const std::string key = EquippedKey(i);
        if (key.empty() || !IsTrumpDisabled(key.c_str()))
            continue;
        kept.push_back(key);
        Slot(2 * i)->AddObjectState(kSlotStateNoUse);
        Slot(2 * i + 1)->AddObjectState(kSlotStateNoUse);
        if (equipment)
            if (CHUDSlot* worn = equipment->GetSlot(kTrumpBarEquipKind + i))
                worn->AddObjectState(kSlotStateNoUse);
    }
    m_DisabledTrumps = kept;
}

void DlgTrumpShortcutBar::RefreshHoverTips()
{
    for (int32_t i = 0; i < kSlotCount; ++i) {
        CHUDSlot* slot = Slot(i);
        if (slot && slot->GetObject() && slot->IsMouseOver())
            slot->RefreshTips();
    }
}

void DlgTrumpShortcutBar::MarkXpSlots(bool red)
{
    for (int32_t i = 0; i < kTrumpBarPositions; ++i)
        if (CHUDSlot* slot = Slot(2 * i + 1)) {
            if (red)
                slot->AddObjectState(kSlotStateNoUse);
            else
                slot->RemoveObjectState(kSlotStateNoUse);
        }
}

void DlgTrumpShortcutBar::MarkDisabledXpSlots()
{
    MarkXpSlots(false);
    for (int32_t i = 0; i < kTrumpBarPositions; ++i) {
        const std::string key = EquippedKey(i);
        if (!key.empty() && IsTrumpDisabled(key.c_str()))
            if (CHUDSlot* slot = Slot(2 * i + 1))
                slot->AddObjectState(kSlotStateNoUse);
    }
}

void DlgTrumpShortcutBar::ApplyReadyMarks()
{
    if (!m_nXpSpellOption)
        MarkXpSlots(true);
    else
        MarkDisabledXpSlots();
}

void DlgTrumpShortcutBar::SetGreyed(bool greyed)
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (CHUDSlot* slot = Slot(i)) {
            if (greyed)
                slot->AddObjectState(kTrumpBarGreyBit);
            else
                slot->RemoveObjectState(kTrumpBarGreyBit);
        }
}

// --- XP states -------------------------------------------------------------

void DlgTrumpShortcutBar::ShowRingSprite(int32_t which)
{
    m_ui.m_pPicSprPbrShowBox->ShowSprite(which == 0);
    m_ui.m_pPicSprPbrShowBox1->ShowSprite(which == 1);
}

void DlgTrumpShortcutBar::SetRingStyle(int32_t style)
{
    m_ui.m_CircleBarXp->SetBGStyle(GetHUDRes()->GetBGStyle(style));
}

void DlgTrumpShortcutBar::EnterState(int32_t state, uint32_t seconds, bool force)
{
    if (state == XP_READY_TIMED)
        m_fReadyTimeLeft = float(seconds);
    if ((state == m_nXpState && !force) || !m_ui.m_CircleBarXp)
        return;
    m_nXpState = state;
    switch (state) {
    case XP_NONE:
        m_ui.m_pBtnTrump->Enable(false);
        SetGreyed(true);
        ShowRingSprite(-1);
        m_ui.m_pPicSprBtnShowBox->ShowSprite(false);
        SetRingStyle(kTrumpBarRingStyle);
        m_ui.m_pPicSprTimerShowBox_30s->ShowSprite(false);
        m_fStateStart = 0.0f;
        return;
    case XP_CHARGING:
        m_ui.m_pBtnTrump->Enable(false);
        SetGreyed(false);
        MarkXpSlots(true);
        ShowRingSprite(-1);
        m_ui.m_pPicSprBtnShowBox->ShowSprite(false);
        SetRingStyle(kTrumpBarRingStyle);
        m_ui.m_CircleBarXp->SetProgress(0);
        m_nRingValue = 0;
        m_ui.m_pPicSprTimerShowBox_30s->ShowSprite(false);
        break;
    case XP_READY_TIMED:
    case XP_READY:
        ApplyReadyMarks();
        m_ui.m_pPicSprBtnShowBox->SetSprite(kTrumpBarSprBurnt);
        m_ui.m_pPicSprBtnShowBox->SetSpriteLoop(true);
        m_ui.m_pPicSprBtnShowBox->ShowSprite(true);
        ShowRingSprite(0);
        m_ui.m_pPicSprPbrShowBox->SetSpriteLoop(true);
        m_ui.m_pBtnTrump->Enable(true);
        SetRingStyle(kTrumpBarRingStyle);
        if (state == XP_READY_TIMED) {
            if (CHUDSprite* timer = m_ui.m_pPicSprTimerShowBox_30s->GetSprite())
                timer->Restart();
            m_ui.m_pPicSprTimerShowBox_30s->ShowSprite(true);
        } else {
            m_ui.m_pPicSprTimerShowBox_30s->ShowSprite(false);
        }
        break;
    case XP_ACTIVE:
        m_ui.m_pBtnTrump->Enable(false);
        if (!m_nXpSpellOption)
            MarkDisabledXpSlots();
        m_ui.m_pPicSprBtnShowBox->SetSprite(kTrumpBarSprPush);
        m_ui.m_pPicSprBtnShowBox->SetSpriteLoop(false);
        m_ui.m_pPicSprBtnShowBox->ShowSprite(true);
        ShowRingSprite(1);
        m_ui.m_pPicSprPbrShowBox1->SetSpriteLoop(true);
        SetRingStyle(kTrumpBarRingActiveStyle);
        m_ui.m_pPicSprTimerShowBox_30s->ShowSprite(false);
        break;
    default: break;
    }
    m_fStateStart = Now();
}

void DlgTrumpShortcutBar::UpdateBuffBlock()
{
    int32_t blocked = 0;
    if (g_pBuffSpec)
        for (uint32_t state : kTrumpBarBlockingBuffs)
            if (g_pBuffSpec->HasBuffState(state)) {
                blocked = 1;
                break;
            }
    if (blocked == m_nBuffBlocked)
        return;
    m_nBuffBlocked = blocked;
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (CHUDSlot* slot = Slot(i)) {
            if (blocked)
                slot->AddObjectState(kTrumpBarBlockedBits);
            else
                slot->RemoveObjectState(kTrumpBarBlockedBits);
        }
}

void DlgTrumpShortcutBar::UpdateRing()
{
    if (!m_ui.m_CircleBarXp)
        return;
    int32_t value = 0;
    const float elapsed = Now() - m_fStateStart;
    switch (m_nXpState) {
    case XP_NONE:
    case XP_CHARGING: {
        const CHAR_DATA* data = TrumpBarPlayer();
        const std::optional<uint32_t> sp = data ? data->GetTalismanSp() : std::nullopt;
        if (!sp)
            return;
        value = std::min<int32_t>(int32_t(*sp), kRingMaximum);
        break;
    }
    case XP_READY_TIMED:
        value = SaturateCast<int32_t>(float(kRingMaximum) -
                                      (elapsed + kTrumpBarReadySeconds - m_fReadyTimeLeft) * kTrumpBarReadyRate);
        break;
    case XP_ACTIVE: value = int32_t(float(kRingMaximum) - elapsed * kTrumpBarActiveRate); break;
    case XP_READY: value = kRingMaximum; break;
    default: return;
    }
    if (value != m_nRingValue) {
        m_nRingValue = value;
        m_ui.m_CircleBarXp->SetProgress(std::min(value, kRingMaximum));
    }
    // The tip follows the shown value: made again only when that changes.
    const int32_t shown = std::clamp(value, 0, kRingMaximum);
    if (shown == m_nRingTipValue)
        return;
    m_nRingTipValue = shown;
    std::u16string tip;
    FormatW(tip, GetHUDString("IDS_TRUMPSHORTCUTBAR_SP_TIP").c_str(), shown, kRingMaximum);
    m_ui.m_CircleBarXp->RenewTipsText(tip, true);
}

void DlgTrumpShortcutBar::UpdateNimbus()
{
    const CHAR_DATA* data = TrumpBarPlayer();
    // The ring shows the nimbus against its maximum, which the character
    // data does not hold: it shows nothing.
    const std::optional<uint32_t> known = data ? data->GetMaxNimbus() : std::nullopt;
    if (!known || !m_ui.m_pCbrNimbus)
        return;
    const int32_t nimbus = int32_t(data->nNimbus);
    const int32_t maximum = int32_t(*known);
    const int64_t divisor = maximum == 0 ? 1 : maximum;
    m_ui.m_pCbrNimbus->SetProgress(int32_t(int64_t(nimbus) * kTrumpBarNimbusMaximum / divisor));
    std::u16string tip;
    FormatW(tip, GetHUDString("IDS_TRUMPSHORTCUTBAR_NIMBUS_TIP").c_str(), nimbus, maximum);
    m_ui.m_pCbrNimbus->SetTipsText(tip, true);
}

void DlgTrumpShortcutBar::AutoTrigger(uint32_t spellId)
{
    if (m_nXpState == XP_ACTIVE || !m_nXpSpellOption || !g_pDlgProperty || g_pDlgProperty->IsAutoFighting())
        return;
    const CHAR_DATA* data = TrumpBarPlayer();
    if (!data || !g_pDataTemplate)
        return;
    const int32_t nimbus = int32_t(data->nNimbus);
    const int32_t level = int32_t(data->nLevel);
    const ItemImage* ownerItem = nullptr;
    const TrumpDetail* owner = nullptr;
    for (int32_t i = 0; i < kTrumpBarPositions && !owner; ++i) {
        const ItemImage* item = GetEquippedItem(kTrumpBarEquipKind, i);
        if (const TrumpDetail* talisman = TrumpBarTalismanOf(item))
            if (TrumpRecord{talisman}.XpSpell() == spellId) {
                ownerItem = item;
                owner = talisman;
            }
    }
    if (!owner)
        return;
    const TrumpTemplate* trump = GetTalismanTemplate(ownerItem);
    if (!trump || nimbus < trump->iNimbusConsume || level < TrumpRecord{owner}.Level())
        return;
    const SpellTemplate* spell = g_pDataTemplate->GetSpellTemplate(spellId);
    if (!spell || float(nimbus) < spell->fConsumeNimbus)
        return;
    ActivateXp();
}

void DlgTrumpShortcutBar::OnTrumpState(uint32_t position, uint8_t flag)
{
    if (position < uint32_t(kTrumpBarEquipKind) || position >= uint32_t(kTrumpBarEquipKind + kTrumpBarPositions))
        return;
    const int32_t i = int32_t(position) - kTrumpBarEquipKind;
    const std::string key = EquippedKey(i);
    if (key.empty())
        return;
    const auto found = std::find(m_DisabledTrumps.begin(), m_DisabledTrumps.end(), key);
    if (flag == 1) {
        if (found != m_DisabledTrumps.end())
            m_DisabledTrumps.erase(found);
        for (int32_t k = 0; k < 2; ++k)
            if (CHUDSlot* slot = Slot(2 * i + k))
                slot->RemoveObjectState(kSlotStateNoUse);
        return;
    }
    if (found == m_DisabledTrumps.end() && m_DisabledTrumps.size() < size_t(kTrumpBarPositions))
        m_DisabledTrumps.push_back(key);
    for (int32_t k = 0; k < 2; ++k)
        if (CHUDSlot* slot = Slot(2 * i + k))
            slot->AddObjectState(kSlotStateNoUse);
}

void DlgTrumpShortcutBar::OnSlotUse(CHUDSlot* slot)
{
    CSlotObject* object = slot ? slot->GetObject() : nullptr;
    if (!object)
        return;
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (CHUDSlot* each = Slot(i))
            TrumpBarStopShine(each->GetObject());
    CSkillSlotObject* skill = TrumpBarSkill(object);
    if (!skill || IsActionBlocked(kTrumpBarCastAction, true))
        return;
    if (g_pDlgProperty && g_pDlgProperty->IsAutoFighting()) {
        g_pDlgProperty->CastDuringAutoFight(int32_t(skill->m_SkillId));
        return;
    }
    if (!CastSpell(skill->m_SkillId))
        return;
    const SpellTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(skill->m_SkillId) : nullptr;
    if (data && data->isSetDefault && object->GetEffectSprite())
        object->GetEffectSprite()->Show(true);
}

void DlgTrumpShortcutBar::OnDragTest(CHUDSlot*, CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    const CHUDDragData* payload = drag->GetDragData();
    auto* target = dynamic_cast<CHUDSlot*>(drag->GetTarget());
    bool accepted = payload && payload->GetPayloadID() == kTrumpBarSlotPayload && target &&
                    target->GetType() == kHUDTypeSlot && target->IsEnable() && target->CanDrag();
    if (accepted) {
        const int32_t kind = target->GetSlotKind();
        accepted = kind == kTrumpBarShortcutKind || kind == kTrumpBarAssistKind;
    }
    drag->SetResultFlags(kTrumpBarDragAccepted, accepted ? 1 : 0);
}

void DlgTrumpShortcutBar::OnDrop(CHUDSlot* source, CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    auto* target = dynamic_cast<CHUDSlot*>(drag->GetTarget());
    if (!target || !source)
        return;
    switch (target->GetSlotKind()) {
    case kTrumpBarShortcutKind:
        SendShortcutSet(kSlotKind, source->GetSlotIndex(), kTrumpBarShortcutKind, target->GetSlotIndex());
        if (g_pGuideManage)
            g_pGuideManage->FireCheckPoints(kTrumpBarGuideSpellToBar, 1, 0, nullptr);
        CGuideSystem::GetInstance()->FireEvent(kTrumpBarGuideSpellToBar, 1, nullptr);
        drag->SetResultFlags(kTrumpBarDropDone, 1);
        break;
    case kTrumpBarAssistKind:
        if (g_pDlgProperty && target->GetSlotIndex() >= 2 && target->GetSlotIndex() <= 4)
            g_pDlgProperty->SetAssistSpellSlot(source->GetObject(), target->GetSlotIndex());
        drag->SetResultFlags(kTrumpBarDropDone, 1);
        break;
    default: break;
    }
}

void DlgTrumpShortcutBar::Logout()
{
    if (!m_ui.m_CircleBarXp)
        return;
    EnterState(XP_NONE, 0, true);
    for (int32_t i = 0; i < kSlotCount; ++i)
        EmptySlot(i);
    m_ui.m_CircleBarXp->SetProgress(0);
    m_nRingValue = 0;
    Show(false);
}

uint32_t DlgTrumpShortcutBar::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN: return 1;
    case INLMSG_S2C_PLAYER_LOGOUT: Logout(); return 1;
    case INLMSG_XP_SPELL_AUTO_ACTIVE_XP:
        if (reader)
            AutoTrigger(reader->ReadBits(32));
        return 1;
    case INLMSG_CHAR_DATA:
    case INLMSG_CHAR_DATA_UPDATE: UpdateNimbus(); return 1;
    case INLMSG_ITEM_INSTANCE_UPDATE: {
        if (!reader || reader->ReadBits(32) != 1)
            return 1;
        FillSlots();
        bool worn = false;
        for (int32_t i = 0; i < kTrumpBarPositions && !worn; ++i)
            worn = TrumpBarTalismanOf(GetEquippedItem(kTrumpBarEquipKind, i)) != nullptr;
        Show(worn);
        return 1;
    }
    case INLMSG_ITEM_CONTAINER_UPDATE:
        if (reader && reader->ReadBits(32) == 1)
            FillSlots();
        return 1;
    case INLMSG_TRUMP_INFO_UPDATE:
        if (reader && reader->ReadBits(32) == 1)
            FillSlots();
        return 1;
    case INLMSG_TRUMP_STATE: {
        if (!reader)
            return 1;
        const uint32_t position = reader->ReadBits(32);
        OnTrumpState(position, uint8_t(reader->ReadBits(8)));
        return 1;
    }
    case INLMSG_TRUMP_SP_VALUE: {
        if (!reader)
            return 1;
        const uint32_t state = reader->ReadBits(32);
        const uint32_t seconds = reader->ReadBits(32);
        if (state <= uint32_t(XP_READY))
            EnterState(int32_t(state), seconds);
        return 1;
    }
    default: return 0;
    }
}
