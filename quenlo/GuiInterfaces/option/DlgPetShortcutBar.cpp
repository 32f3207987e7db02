/*
 * Ties three slots to the pet's modes, sends mode and dismiss requests to the server, and follows
 * the pet's events. A press or right click on a slot, or UseCommand, ends in SetMode, which sends
 * the request and then moves the highlight through Select. A create event goes straight to Select
 * instead, so the mode found in the pet's record is highlighted without a request going back. The
 * enable flag set by the events gates SetMode, and the highlighted sprite is remembered so that
 * one highlight can replace another.
 */
#include "DlgPetShortcutBar.h"

#include <WorldRecords.h>

#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "MiscSpec.h"
#include "ObjectBankMgr.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kPetEventPress = 7;

// Rows are read as kPetModes[mode - 1], so their order must follow EPetMode: mode 2 reads row 1,
// with icon 2110 and message 12201.
struct PetModeRow {
    const char* slot;
    int32_t icon;
    const char* tip;
    uint32_t message;
};
// By mode 1 to 3.
const PetModeRow kPetModes[3] = {
    {"DlgPetShortcutBar_Slot2", 2112, "IDS_DLG_GF_ICON_COOPRATIVE", 12203},
    {"DlgPetShortcutBar_Slot", 2110, "IDS_DLG_GF_ICON_AGREESIV", 12201},
    {"DlgPetShortcutBar_Slot1", 2111, "IDS_DLG_GF_ICON_GUARD", 12202},
};
constexpr uint32_t kPetDismissMessage = 12204;

const uint32_t kPetEvents[] = {INLMSG_D2C_GF_CREATE, INLMSG_D2C_GF_DELETE, INLMSG_S2C_PLAYER_LOGOUT,
                               INLMSG_D2C_GF_ENABLE, INLMSG_D2C_GF_UNENABLE};

// Guards the mode - 1 indexing: mode 0 would read index -1 and mode 4 would read past the third
// entry.
bool IsPetMode(int32_t mode)
{
    return mode >= DlgPetShortcutBar::kModeCooperative && mode <= DlgPetShortcutBar::kModeGuard;
}

// The order of the calls is the order of the fields in the message: pet, command, mode, target.
void SendPetCommand(uint64_t pet, uint32_t command, uint32_t mode, uint64_t target)
{
    CShellRequest(INLMSG_C2D_GF_COMMAND).U64(pet).U32(command).U32(mode).U64(target).ToServer(0);
}

} // namespace

DlgPetShortcutBar::DlgPetShortcutBar() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgPetShortcutBar, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kPetEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgPetShortcutBar::OnGameEvent));
}

DlgPetShortcutBar::~DlgPetShortcutBar()
{
    m_pHighlighted = nullptr;
    if (g_pDlgPetShortcutBar == this)
        g_pDlgPetShortcutBar = nullptr;
    // FindInstance may give null, and then there is nothing left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPetEvents)
            events->Unregister(eventId, this);
}

int DlgPetShortcutBar::OnInitDialog()
{
    for (int32_t mode = kModeCooperative; mode <= kModeGuard; ++mode) {
        const PetModeRow& row = kPetModes[mode - 1];
        auto* slot = dynamic_cast<CHUDSlot*>(GetChildByName(row.slot));
        m_pSlots[mode - 1] = slot;
        // A slot the layout lacks leaves a null entry; the other modes still get their buttons.
        if (!slot)
            continue;
        // The handler captures mode by value, since the loop variable changes and is gone by the
        // time a slot is pressed.
        for (int32_t eventId : {kPetEventPress, kSlotEventRightClick})
            slot->AddEventHandler(this, eventId, [this, mode](CHUDMessage*) { SetMode(mode); });
        if (CSkillSlotObject* object = CObjectBankMgr::GetInstance()->CreateSlotObjectKind()) {
            object->SetIcon(row.icon);
            object->SetEffectSprite(kSelectionSprite);
            // The effect sprite serves as the highlight, so it starts hidden until Select shows
            // it.
            if (CHUDSprite* sprite = object->GetEffectSprite())
                sprite->Show(false);
            slot->SetObject(object);
        }
        slot->ShowSprite(false);
        slot->EnableDrag(false);
        slot->SetTipsText(GetHUDString(row.tip), true);
    }
    return 1;
}

CHUDSlot* DlgPetShortcutBar::GetModeSlot(int32_t mode) const
{
    return IsPetMode(mode) ? m_pSlots[mode - 1] : nullptr;
}

void DlgPetShortcutBar::SetMode(int32_t mode)
{
    if (!m_bEnabled || !g_pServerObjectMgr || !g_pMiscSpec || !IsPetMode(mode))
        return;
    const uint64_t pet = g_pMiscSpec->GetOwnGfId();
    if (pet == 0)
        return;
    // The highlight does not wait for an answer from the server; it moves as soon as the request
    // is sent.
    SendPetCommand(pet, kCommandSetMode, uint32_t(mode), g_pMiscSpec->GetSelectedTargetId());
    Select(mode);
}

void DlgPetShortcutBar::UseCommand(int32_t mode)
{
    // Keys do nothing while the bar is hidden; the enable flag is tested later, in SetMode.
    if (!IsVisible())
        return;
    switch (mode) {
    case kModeCooperative:
        SetCooperative();
        break;
    case kModeAggressive:
        SetAggressive();
        break;
    case kModeGuard:
        SetGuard();
        break;
    default:
        break;
    }
}

void DlgPetShortcutBar::Dismiss()
{
    // Both ids need both globals; if either is missing, pet and target are sent as 0.
    const bool known = g_pServerObjectMgr && g_pMiscSpec;
    SendPetCommand(known ? g_pMiscSpec->GetOwnGfId() : 0, kCommandDismiss, 0,
                   known ? g_pMiscSpec->GetSelectedTargetId() : 0);
    CSystemMessage::GetInstance()->ShowById(kPetDismissMessage);
}

void DlgPetShortcutBar::Select(int32_t mode)
{
    CHUDSlot* slot = GetModeSlot(mode);
    // If a link in this chain is missing, the previous highlight stays as it was.
    CSlotObject* object = slot ? slot->GetObject() : nullptr;
    CHUDSprite* sprite = object ? object->GetEffectSprite() : nullptr;
    if (!sprite)
        return;
    // The old sprite is hidden before the new one is shown, because choosing the same mode again
    // makes them the same sprite, and the reverse order would leave it hidden.
    if (m_pHighlighted)
        m_pHighlighted->Show(false);
    sprite->Show(true);
    m_pHighlighted = sprite;
    CSystemMessage::GetInstance()->ShowById(kPetModes[mode - 1].message);
}

void DlgPetShortcutBar::ClearHighlight()
{
    if (m_pHighlighted)
        m_pHighlighted->Show(false);
    m_pHighlighted = nullptr;
}

void DlgPetShortcutBar::Show(bool show)
{
    CHUDScreen* screen = GetScreen();
    if (!screen) {
        CHUDDialog::Show(show);
        return;
    }
    // The through-over flag is raised only around the base call and then put back, so a caller's
    // own setting survives.
    const bool keep = IsThroughOver();
    if (show) {
        SetThroughOver(true);
        CHUDDialog::Show(true);
        SetThroughOver(keep);
        screen->BringToFront(this);
        return;
    }
    if (screen->GetFocusWindow() == this) {
        CHUDDialog::Show(false);
        return;
    }
    SetThroughOver(true);
    CHUDDialog::Show(false);
    SetThroughOver(keep);
}

void DlgPetShortcutBar::OnShow()
{
    CHUDDialog::OnShow();
    // The position is recorded at the first showing only; later showings put the bar back there,
    // wherever it was moved meanwhile.
    if (!m_bPositionSaved) {
        m_SavedPos = GetPos();
        m_bPositionSaved = 1;
    }
    SetPos(m_SavedPos);
}

uint32_t DlgPetShortcutBar::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_D2C_GF_CREATE: {
        const uint64_t pet = reader ? reader->ReadBits64(64) : 0;
        Show(true);
        // Cleared before Select, which does nothing for a mode outside 1 to 3; otherwise the
        // previous pet's mode could stay lit.
        ClearHighlight();
        if (const NpcInfoEntry* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcData(pet) : nullptr)
            Select(int8_t(data->byFlag1));
        return 1;
    }
    case INLMSG_D2C_GF_DELETE:
        Show(false);
        ClearHighlight();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        Show(false);
        return 1;
    case INLMSG_D2C_GF_ENABLE:
    case INLMSG_D2C_GF_UNENABLE:
        m_bEnabled = eventId == INLMSG_D2C_GF_ENABLE ? 1 : 0;
        for (CHUDSlot* slot : m_pSlots)
            if (slot)
                slot->Enable(m_bEnabled != 0);
        return 1;
    default:
        return 0;
    }
}
