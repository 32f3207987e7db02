/*
 * Shows one partner, the player's own or another character's, and turns clicks and drops into
 * server requests or item moves. The shown id decides whose record is read: a change of character
 * or a data event clears the display, refills it from the partner record and asks the server for
 * the model, which arrives later as an event of its own. Actions do not touch the display
 * themselves; it changes when the data layer reports new data. Refilling relies on the clearing
 * before it, since it leaves out what the record lacks.
 */
#include "PnlFellowRefiningPet.h"

#include <string>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "CursorMgr.h"
#include "DAOPartner.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgFellowFriends.h"
#include "DlgFellowLog.h"
#include "HUDButton.h"
#include "HeldItem.h"
#include "HUDFrame.h"
#include "HUDInputBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDModelPicture.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "PartnerTips.h"
#include "PnlFellowRefining.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

constexpr const char* kPetFile = "GuiInterfaces\\PnlFellowRefiningPet";
constexpr int32_t kPetEventClick = 107;
constexpr int32_t kPetSlotDragQuery = 1;
constexpr int32_t kPetSlotDrop = 2;
constexpr int32_t kPetSlotPayload = 101;
constexpr uint32_t kPetWorn = 1;
constexpr uint32_t kPetBag = 2;
constexpr uint32_t kPetSlot = 14;
constexpr uint32_t kPetRace = 9;
constexpr int32_t kPetActionStyleBase = 2239;
constexpr uint32_t kPetMsgEmptyName = 17315;
constexpr uint32_t kPetMsgNoPartner = 17316;
constexpr uint32_t kPetMsgBagFull = 3941;
constexpr int32_t kPetNameFlags = 25;
constexpr int32_t kPetNameLength = 12;
constexpr int32_t kPetConfirmFlags = 9;

// The constructor registers this list and the destructor unregisters the same one, so the two stay
// matched. An event added here also needs a case in OnEvent, which otherwise returns 0 for it.
const uint32_t kPetEvents[] = {INLMSG_S2C_PLAYER_LOGOUT,          INLMSG_ITEM_INSTANCE_UPDATE,
                               INLMSG_D2C_PARTNER_GUI_OBJ_CREATED, INLMSG_O2C_PARTNER_UPDATE,
                               INLMSG_FRIEND_PARTNER_BRIEF,        INLMSG_PARTNER_EXP_NTFY};

uint32_t PetPlayerId()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
}

// Record texts are fixed-size fields that may fill their array without a closing zero, so the scan
// ends at the first zero or at the size, whichever comes first.
std::u16string PetWide(const char* text, size_t size)
{
    size_t n = 0;
    while (n < size && text[n])
        ++n;
    std::u16string wide;
    MultiByteToWide(std::string(text, n).c_str(), wide, false);
    return wide;
}

// The value is cut to 32 bits to match the %d format, so larger numbers would not be shown
// correctly.
std::u16string PetNumber(int64_t value)
{
    std::u16string out;
    FormatW(out, u"%d", int32_t(value));
    return out;
}

// Sizes and positions are counted in bits here. With fewer than 32 bits left nothing is read and
// the output keeps its value, so callers must test the result before they use it.
bool PetReadU32(IMessageReader* reader, uint32_t& out)
{
    if (!reader || reader->Size() - reader->Tell() < 32)
        return false;
    out = reader->ReadBits(32);
    return true;
}

// The cast makes a child of the wrong control type count as missing, just like a name not found:
// both give null, a log entry under the member's name, and false.
template <typename T>
bool PetBind(CHUDPanel* panel, T*& out, const char* name, const char* member, int line)
{
    out = dynamic_cast<T*>(panel->FindChildByName(name));
    if (!out)
        LogLoadControlFailed(member, kPetFile, line);
    return out != nullptr;
}

} // namespace

PnlFellowRefiningPet::PnlFellowRefiningPet(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPnlFellowRefiningPet, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kPetEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlFellowRefiningPet::OnEvent));
}

PnlFellowRefiningPet::~PnlFellowRefiningPet()
{
    // A newer panel may have claimed the global, so it is cleared only while it still points to
    // this one.
    if (g_pPnlFellowRefiningPet == this)
        g_pPnlFellowRefiningPet = nullptr;
    // The data layer may be gone by now, so it is looked up and tested for null before
    // unregistering.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPetEvents)
            events->Unregister(eventId, this);
}

// Binds the controls, then attaches the handlers. The first control that cannot be bound ends it
// with 0, so no handler is attached unless every control exists, and the handlers can use them
// without null tests.
int PnlFellowRefiningPet::OnInitPanel()
{
    if (!PetBind(this, m_pFrm, "DlgFellow_Property_State_Frm", "m_pFrm", __LINE__) ||
        !PetBind(this, m_pSlotFellow, "DlgFellow_Property_State_SlotFellow", "m_pSlotFellow", __LINE__) ||
        !PetBind(this, m_pFrmLblLevelBG, "DlgFellow_Property_State_FrmLblLevelBG", "m_pFrmLblLevelBG", __LINE__) ||
        !PetBind(this, m_pPicEXPCutwork, "DlgFellow_Property_State_PicEXPCutwork", "m_pPicEXPCutwork", __LINE__) ||
        !PetBind(this, m_pPbrFellowEXP, "DlgFellow_Property_State_PbrFellowEXP", "m_pPbrFellowEXP", __LINE__) ||
        !PetBind(this, m_pLblLevel, "DlgFellow_Property_State_LblLevel", "m_pLblLevel", __LINE__) ||
        !PetBind(this, m_pBtnRename, "DlgFellow_Property_State_BtnRename", "m_pBtnRename", __LINE__) ||
        !PetBind(this, m_pBtnFree, "DlgFellow_Property_State_BtnFree", "m_pBtnFree", __LINE__) ||
        !PetBind(this, m_pLblFellowName, "DlgFellow_Property_State_LblFellowName", "m_pLblFellowName", __LINE__) ||
        !PetBind(this, m_pMpic, "DlgFellow_Property_State_Mpic", "m_pMpic", __LINE__))
        return 0;
    for (int32_t i = 0; i < 4; ++i) {
        // The index is part of the layout name and of the logged member: 2 gives
        // DlgFellow_Property_State_SlotEquip_2 and m_pSlotEquips[2].
        const std::string name = "DlgFellow_Property_State_SlotEquip_" + std::to_string(i);
        const std::string member = "m_pSlotEquips[" + std::to_string(i) + "]";
        if (!PetBind(this, m_pSlotEquips[i], name.c_str(), member.c_str(), __LINE__))
            return 0;
    }
    if (!PetBind(this, m_pLblMood, "DlgFellow_Property_State_LblMood", "m_pLblMood", __LINE__) ||
        !PetBind(this, m_pLblState, "DlgFellow_Property_State_LblState", "m_pLblState", __LINE__) ||
        !PetBind(this, m_pLblStar, "DlgFellow_Property_State_LblStar", "m_pLblStar", __LINE__))
        return 0;
    for (int32_t i = 0; i < 5; ++i) {
        const std::string name = "DlgFellow_Property_State_PicStar_" + std::to_string(i);
        const std::string member = "m_pPicStars[" + std::to_string(i) + "]";
        if (!PetBind(this, m_pPicStars[i], name.c_str(), member.c_str(), __LINE__))
            return 0;
    }
    if (!PetBind(this, m_pBtnAction, "DlgFellow_Property_State_BtnAction", "m_pBtnAction", __LINE__) ||
        !PetBind(this, m_pBtnOperateLog, "DlgFellow_Property_State_BtnNote", "m_pBtnOperateLog", __LINE__))
        return 0;

    // Ties the control to the worn partner slot, the same container and index that PutBack, Free
    // and the item update event use.
    SetSlotPlace(m_pSlotFellow, kPetWorn, int32_t(kPetSlot));
    m_pSlotFellow->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage* message) {
        // While another character's partner is shown, a right click does nothing; PutBack works on
        // the player's own worn item, not on the shown one.
        if (message && message->GetSender() == m_pSlotFellow && IsOwnPartner())
            PutBack();
    });
    // Only answers whether a drop would be accepted; nothing moves yet. The source must be another
    // slot that allows dragging, lie in the worn or bag container and carry the slot payload.
    m_pSlotFellow->AddEventHandler(this, kPetSlotDragQuery, [this](CHUDMessage* message) {
        auto* drag = static_cast<CHUDDragMessage*>(message);
        const CHUDDragData* payload = drag->GetDragData();
        auto* source = dynamic_cast<CHUDSlot*>(drag->GetSource());
        if (!payload || payload->GetPayloadID() != kPetSlotPayload || !source || source == m_pSlotFellow ||
            !source->CanDrag())
            return;
        const uint32_t container = GetSlotContainer(source);
        if (container == kPetWorn || container == kPetBag)
            drag->SetResultFlags(bag_actions::kDragAccepted, 1);
    });
    m_pSlotFellow->AddEventHandler(this, kPetSlotDrop, [this](CHUDMessage* message) {
        auto* drag = static_cast<CHUDDragMessage*>(message);
        // The drop counts as handled even when the player declines the question, because
        // ChangePartner returns true once it has found an item.
        if (ChangePartner(drag->GetSource()))
            drag->SetResultFlags(bag_actions::kDropHandled, 1);
    });
    m_pBtnRename->AddEventHandler(this, kPetEventClick, [this](CHUDMessage*) { Rename(); });
    m_pBtnFree->AddEventHandler(this, kPetEventClick, [this](CHUDMessage*) { Free(); });
    m_pBtnAction->AddEventHandler(this, kPetEventClick, [this](CHUDMessage*) { ClearBadStatus(); });
    m_pBtnOperateLog->AddEventHandler(this, kPetEventClick, [this](CHUDMessage*) { ShowPartnerLog(); });
    ClearDisplay();
    return 1;
}

// Every showing goes back to the player's own partner, whoever was shown before, and the friends
// window's selection follows. If the player's partner is already the shown one, ShowCharacter
// returns without a refill.
void PnlFellowRefiningPet::OnPanelShow()
{
    CHUDPanel::OnPanelShow();
    ShowCharacter(PetPlayerId());
    if (g_pDlgFellowFriends)
        g_pDlgFellowFriends->SelectCharacter(int32_t(PetPlayerId()));
}

void PnlFellowRefiningPet::OnRButtonDown(CHUDMouseMessage* message)
{
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    // A right click on the panel drops any special cursor first, then goes on to the base
    // handling.
    if (cursors->GetCurrent() != 1) {
        cursors->Unlock();
        cursors->SetDefaultCursor();
    }
    CHUDPanel::OnRButtonDown(message);
}

uint32_t PnlFellowRefiningPet::GetOwnerId() const
{
    // With no character chosen yet, the id is -1 and the player stands in as the owner.
    return m_nShownId == -1 ? PetPlayerId() : uint32_t(m_nShownId);
}

bool PnlFellowRefiningPet::IsOwnPartner() const
{
    // Without the server object manager there is no player id to compare, and the partner counts
    // as the player's own.
    return !g_pServerObjectMgr || GetOwnerId() == PetPlayerId();
}

const PartnerRecord* PnlFellowRefiningPet::OwnerRecord() const
{
    return g_pDaoFellow && g_pServerObjectMgr ? g_pDaoFellow->GetPartnerDetail(GetOwnerId()) : nullptr;
}

void PnlFellowRefiningPet::ShowCharacter(uint32_t charId)
{
    // Nothing is shown while the id is -1, so the first call always fills
    // the display.
    if (int32_t(charId) == m_nShownId)
        return;
    // The id must be set first, since the refresh and the model request read it through
    // GetOwnerId. Clearing before the refresh keeps the former partner's data from staying when
    // the new owner has no record.
    m_nShownId = int32_t(charId);
    ClearDisplay();
    RefreshDisplay();
    RequestModel();
}

void PnlFellowRefiningPet::ShowOwnPartner()
{
    const uint32_t player = PetPlayerId();
    ShowCharacter(player);
    if (g_pDlgFellowFriends)
        g_pDlgFellowFriends->SelectCharacter(int32_t(player));
}

// The server builds the model; it comes back through INLMSG_D2C_PARTNER_GUI_OBJ_CREATED, and until
// then the picture stays as ClearDisplay left it.
void PnlFellowRefiningPet::RequestModel()
{
    CShellRequest(INLMSG_C2D_PARTNER_CREATE_GUI_OBJ).U32(GetOwnerId()).ToServer(0);
}

void PnlFellowRefiningPet::ClearDisplay()
{
    // The name label stands for all the controls: it is null until OnInitPanel has bound them, and
    // events may call this earlier because they are registered in the constructor.
    if (!m_pLblFellowName)
        return;
    m_pLblFellowName->SetCaption(u"");
    m_pLblLevel->SetCaption(u"");
    m_pSlotFellow->SetObject(nullptr);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_FELLOW_PROPERTY_LBLMOOD").c_str(), u" ");
    m_pLblMood->SetCaption(text);
    m_pLblMood->SetTips(nullptr, false);
    FormatW(text, GetHUDString("IDS_DLG_FELLOW_PROPERTY_LBLSTATE").c_str(), u" ");
    m_pLblState->SetCaption(text);
    m_pLblState->SetTips(nullptr, false);
    m_pPbrFellowEXP->SetCaption(u"");
    m_pPbrFellowEXP->SetProgressRange(0, 100, 1);
    m_pPbrFellowEXP->SetProgress(0);
    m_pPbrFellowEXP->SetTips(nullptr, false);
    for (CHUDSlot* slot : m_pSlotEquips)
        slot->SetObject(nullptr);
    for (CHUDPicture* star : m_pPicStars)
        star->Show(false);
    FormatW(text, GetHUDString("IDS_DLG_FELLOW_PROPERTY_LBLSTAR").c_str(), 0);
    m_pLblStar->SetCaption(text);
    m_pBtnAction->SetBGStyle(nullptr);
    m_pBtnAction->SetTipsText(u"", false);
    m_pBtnAction->Show(false);
    m_pBtnFree->Show(false);
    m_pMpic->SetModel(nullptr, false);
}

// Fills the display from the owner's record and does nothing without one. Call ClearDisplay first:
// a missing mood or state template, an empty equipment slot or a zero status is skipped here, so
// old contents would remain.
void PnlFellowRefiningPet::RefreshDisplay()
{
    const PartnerRecord* record = OwnerRecord();
    if (!m_pLblFellowName || !record)
        return;
    const bool own = IsOwnPartner();
    // The player's own partner is a worn item and is shown from its slot. Another character's item
    // is not at hand, so the slot object is made from the partner record alone, with a null item
    // image.
    if (own) {
        UpdateItemSlot(m_pSlotFellow, kPetWorn, kPetSlot);
    } else {
        const ItemImage* none = nullptr;
        m_pSlotFellow->SetObject(CreateItemInstanceSlotObject(record, none));
    }
    m_pLblFellowName->SetCaption(PetWide(record->szName, sizeof(record->szName)));
    m_pLblLevel->SetCaption(PetNumber(record->nLevel));
    // Freeing needs both the player as the record's owner and a level of at least kFreeLevel.
    m_pBtnFree->Show(record->nOwner == PetPlayerId() && record->nLevel >= kFreeLevel);

    std::u16string text;
    const PartnerMoodTemplate* mood =
        g_pDataTemplate ? g_pDataTemplate->GetPartnerMoodByValue(int32_t(record->nMood)) : nullptr;
    if (mood) {
        FormatW(text, GetHUDString("IDS_DLG_FELLOW_PROPERTY_LBLMOOD").c_str(),
                PetWide(mood->szMoodName, sizeof(mood->szMoodName)));
        m_pLblMood->SetCaption(text);
        m_pLblMood->SetTips(tips::CreatePartnerMoodTip(mood), true);
    }
    const PartnerStateTemplate* state =
        g_pDataTemplate ? g_pDataTemplate->GetPartnerStateTemplate(record->nStatus) : nullptr;
    if (state) {
        FormatW(text, GetHUDString("IDS_DLG_FELLOW_PROPERTY_LBLSTATE").c_str(),
                PetWide(state->szStateName, sizeof(state->szStateName)));
        m_pLblState->SetCaption(text);
        m_pLblState->SetTips(tips::CreatePartnerStateTip(state), true);
    }

    // Experience within the level: from the total needed for the level
    // below to the total needed for this one.
    const int32_t level = int32_t(record->nLevel);
    const RaceLevelTemplate* upper = g_pDataTemplate ? g_pDataTemplate->GetRaceLevelTemplate(kPetRace, level) : nullptr;
    const RaceLevelTemplate* lower =
        level > 0 && g_pDataTemplate ? g_pDataTemplate->GetRaceLevelTemplate(kPetRace, level - 1) : nullptr;
    if (upper) {
        // iNextLevelExp is a running total, so the level below gives the start; level 0 has none
        // and starts at 0. With 1000 below, 1500 for this level and 1200 gained in all, need is
        // 500 and gained 200: the bar stands at 200 of 500, or 40 %.
        const int64_t floor = lower ? int64_t(lower->iNextLevelExp) : 0;
        const int64_t need = int64_t(upper->iNextLevelExp) - floor;
        const int64_t gained = int64_t(record->nExperience) - floor;
        // A level that needs nothing shows 0 %.
        const double percent = need > 0 ? double(gained) * 100.0 / double(need) : 0.0;
        FormatW(text, GetHUDString("IDS_DLG_FELLOW_PROPERTY_EXPPROGRESS").c_str(), percent);
        m_pPbrFellowEXP->SetCaption(text);
        m_pPbrFellowEXP->SetProgressRange(0, int32_t(need), 1);
        m_pPbrFellowEXP->SetProgress(int32_t(gained));
        FormatW(text, GetHUDString("IDS_NUM_DIV_NUM").c_str(), int32_t(gained), int32_t(need));
        m_pPbrFellowEXP->SetTipsText(text, true);
    }

    // The order here decides which equipment control shows which part, head at 0 to lower limb at
    // 3. An id of 0 means nothing is worn there.
    const uint32_t equipment[] = {record->nHeadEquip, record->nBackEquip, record->nUpperLimbEquip,
                                  record->nLowerLimbEquip};
    for (int32_t i = 0; i < 4; ++i) {
        const ItemTemplate* item =
            equipment[i] && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(equipment[i]) : nullptr;
        if (item)
            m_pSlotEquips[i]->SetObject(CreateItemTemplateSlotObject(item));
    }

    // Whole division drops a started star: a value of two and a half times kStarValuePerStar gives
    // 2, which lights pictures 0 and 1 and puts 2 in the label.
    const int32_t stars = int32_t(record->nValue13) / kStarValuePerStar;
    for (int32_t i = 0; i < 5; ++i)
        m_pPicStars[i]->Show(i < stars);
    FormatW(text, GetHUDString("IDS_DLG_FELLOW_PROPERTY_LBLSTAR").c_str(), stars);
    m_pLblStar->SetCaption(text);

    // Status 0 needs no cure, and the button stays hidden as ClearDisplay left it. Otherwise the
    // status picks both look and tip: 3 gives style 2242 and the text
    // IDS_DLG_FELLOW_CLEAR_STATUS3. A new status needs both resources.
    if (record->nStatus != 0) {
        if (GetHUDRes())
            m_pBtnAction->SetBGStyle(GetHUDRes()->GetBGStyle(kPetActionStyleBase + int32_t(record->nStatus)));
        const std::string key = "IDS_DLG_FELLOW_CLEAR_STATUS" + std::to_string(record->nStatus);
        m_pBtnAction->SetTipsText(GetHUDString(key.c_str()), true);
        m_pBtnAction->Show(true);
    }
    m_pBtnRename->Show(own);
}

// Waits for the input box, then checks the answer and sends the name as multibyte text. The label
// is not changed here.
void PnlFellowRefiningPet::Rename()
{
    std::u16string name;
    const int32_t answer = CHUDInputBox::Show(name, GetHUDString("IDS_DLG_STALLHOST_LBLEDIT_FELLOWNAME"),
                                              GetEmptyHUDText(), kPetNameFlags, u"", kPetNameLength, &m_RenameBox);
    if (answer != kHUDInputBoxOK)
        return;
    if (name.empty()) {
        CSystemMessage::GetInstance()->ShowById(kPetMsgEmptyName);
        return;
    }
    // Checked after the box has closed, so a partner taken off while the player was typing is
    // noticed.
    if (!GetEquippedItem(int32_t(kPetSlot), 0)) {
        CSystemMessage::GetInstance()->ShowById(kPetMsgNoPartner);
        return;
    }
    std::string text;
    WStringToMultiByte(name, text, false);
    CShellRequest(INLMSG_C2D_PARTNER_SETNAME).Text(text.c_str()).ToServer(0);
}

void PnlFellowRefiningPet::Free()
{
    const ItemImage* item = g_pItemDAO ? g_pItemDAO->GetItem(kPetWorn, kPetSlot) : nullptr;
    if (!item || !CheckItemNotLocked(item))
        return;
    // Reads the player's own record, not the shown owner's, to match the worn item checked above.
    const PartnerRecord* record = g_pDaoFellow ? g_pDaoFellow->GetPartnerDetail(PetPlayerId()) : nullptr;
    if (!record)
        return;
    std::u16string text;
    // The question names 80 % of the partner's experience: 1000 gives 800.
    FormatW(text, GetHUDString("IDS_DLG_PACKAGE_FREEPARTNER").c_str(), SaturateCast<int32_t>(double(record->nExperience) * 0.8));
    // The request leaves from the OK callback; cancelling has no handler and sends nothing.
    ShowMessageBoxOKCancel(
        this, [](CHUDWindow*, TKyvMessageBox*) { CShellRequest(INLMSG_C2D_PARTNER_FREE).ToServer(0); }, nullptr,
        GetEmptyHUDText(), text, GetWindowManager()->FindScreen(kScreenWorld));
}

void PnlFellowRefiningPet::ClearBadStatus()
{
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    const PartnerRecord* record = OwnerRecord();
    if (!player || !record)
        return;
    // The player and the owner are sent separately, as the shown partner may belong to someone
    // else. The status names the condition to clear.
    CShellRequest(INLMSG_C2D_PARTNER_CLEAR_BADSTATUS)
        .U32(PetPlayerId())
        .U32(GetOwnerId())
        .U32(record->nStatus)
        .ToServer(0);
}

void PnlFellowRefiningPet::ShowPartnerLog()
{
    if (!g_pDlgFellowLog)
        return;
    g_pDlgFellowLog->Show(!g_pDlgFellowLog->IsVisible());
    // The owner is passed on at each click, so the log follows the character shown in this panel.
    g_pDlgFellowLog->QueryOwner(int32_t(GetOwnerId()));
}

// Moves the worn partner to the bag after a question. Everything that may change while the
// question is open is looked up again afterwards.
void PnlFellowRefiningPet::PutBack()
{
    const ItemImage* item = g_pItemDAO ? g_pItemDAO->GetItem(kPetWorn, kPetSlot) : nullptr;
    if (!item)
        return;
    // Another partner may stand in the slot when the question returns.
    const CHeldItem held(*item);
    if (CHUDMessageBox::Show(GetHUDString("IDS_DLG_PACKAGE_CHANGEFELLOW_CONFIRM"), GetEmptyHUDText(),
                             kPetConfirmFlags) != 1)
        return;
    const ItemImage* still = held.Find();
    if (!still)
        return;
    const uint32_t stack = still->nStackCount;
    // The empty slot is sought only now, because the bag may have filled up during the question; a
    // negative index means there is none.
    const int32_t empty = g_pItemDAO ? g_pItemDAO->GetFirstEmptySlot(kPetBag) : -1;
    if (empty < 0) {
        CSystemMessage::GetInstance()->ShowById(kPetMsgBagFull);
        return;
    }
    MoveItem(kPetWorn, kPetSlot, kPetBag, uint32_t(empty), stack);
}

// Puts the item of the dragged slot into the partner slot after a question. False means that the
// source is no slot or holds no item; true says nothing about whether the item was moved.
bool PnlFellowRefiningPet::ChangePartner(CHUDWindow* source)
{
    auto* slot = dynamic_cast<CHUDSlot*>(source);
    if (!slot || !m_pSlotFellow || !g_pItemDAO)
        return false;
    const ItemImage* item = g_pItemDAO->GetItem(GetSlotContainer(slot), uint32_t(GetSlotIndex(slot)));
    if (!item)
        return false;
    // The slot dragged from may hold another partner when the question
    // returns.
    const CHeldItem held(*item);
    // The cursor is released before the question opens, so the box is not answered with the drag
    // cursor.
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    cursors->Unlock();
    cursors->SetDefaultCursor();
    if (CHUDMessageBox::Show(GetHUDString("IDS_DLG_PACKAGE_CHANGEFELLOW_CONFIRM"), GetEmptyHUDText(),
                             kPetConfirmFlags) == 1)
        if (const ItemImage* still = held.Find())
            MoveItem(still->byContainer, still->bySlot, kPetWorn, kPetSlot, still->nStackCount);
    return true;
}

// Returns 1 for each event of kPetEvents, even when it concerns another character or is too short
// to read, and 0 for others.
uint32_t PnlFellowRefiningPet::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
        ClearDisplay();
        // Going back to -1 makes the next ShowCharacter fill the display even if the same
        // character logs in again.
        m_nShownId = -1;
        return 1;
    case INLMSG_ITEM_INSTANCE_UPDATE: {
        // Container comes before slot in the message. Only a change of the worn partner slot
        // matters, and only while the player's own partner is shown; another character's partner
        // is refreshed by INLMSG_O2C_PARTNER_UPDATE.
        uint32_t container = 0, slot = 0;
        if (PetReadU32(reader, container) && PetReadU32(reader, slot) && container == kPetWorn &&
            slot == kPetSlot && IsOwnPartner()) {
            ClearDisplay();
            RefreshDisplay();
            RequestModel();
        }
        return 1;
    }
    case INLMSG_D2C_PARTNER_GUI_OBJ_CREATED:
        if (reader && m_pMpic) {
            m_pMpic->SetModel(reader->ReadObject(), true);
            m_pMpic->SetAlpha(255);
        }
        return 1;
    case INLMSG_O2C_PARTNER_UPDATE: {
        uint32_t charId = 0;
        if (PetReadU32(reader, charId) && charId == GetOwnerId()) {
            ClearDisplay();
            RefreshDisplay();
            RequestModel();
        }
        return 1;
    }
    // A lighter refresh than a partner update: level and state texts change, while the model, the
    // slots and the state's tip stay as they are.
    case INLMSG_FRIEND_PARTNER_BRIEF: {
        uint32_t charId = 0;
        if (!PetReadU32(reader, charId) || charId != GetOwnerId() || !m_pLblLevel)
            return 1;
        const PartnerRecord* record = OwnerRecord();
        if (!record)
            return 1;
        m_pLblLevel->SetCaption(PetNumber(record->nLevel));
        const PartnerStateTemplate* state =
            g_pDataTemplate ? g_pDataTemplate->GetPartnerStateTemplate(record->nStatus) : nullptr;
        if (state) {
            std::u16string text;
            FormatW(text, GetHUDString("IDS_DLG_FELLOW_PROPERTY_LBLSTATE").c_str(),
                    PetWide(state->szStateName, sizeof(state->szStateName)));
            m_pLblState->SetCaption(text);
        }
        // This can hide the button but not bring it up; only RefreshDisplay, which knows the level
        // rule, shows it.
        m_pBtnFree->Show(m_pBtnFree->IsVisible() && charId == PetPlayerId());
        CShellRequest(INLMSG_C2S_FRIEND_VISIT_REQUEST).U32(charId).ToServer(0);
        return 1;
    }
    case INLMSG_PARTNER_EXP_NTFY: {
        uint32_t experience = 0, naza = 0;
        // Experience is read before naza, and a message too short for both shows nothing. The
        // numbers rise at the action button's position, which holds even while that button is
        // hidden.
        if (PetReadU32(reader, experience) && PetReadU32(reader, naza) && m_pBtnAction)
            ShowGrowthNumbers(this, m_pRollers, m_pBtnAction->GetPos(), experience, naza);
        return 1;
    }
    default:
        return 0;
    }
}
