/*
 * Shows the worn equipment with the character's figures, star row and turnable preview model, and
 * turns clicks and drags on the slots into item moves. The constructor subscribes to game events,
 * OnInitPanel then binds the controls and attaches their handlers, and OnEvent redraws slots and
 * labels from the item store and the server's character record. Taking an item off towards the
 * alteration window runs in steps joined by m_Pending: a confirmation, a move to the bag, then the
 * placing once the item is in the bag. Swaps of equipment or talismans show their gains and losses
 * as short messages on a reused set of rollers.
 */
#include "PanelPropertyEquipment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "ClientHUDBinding.h"
#include "CursorMgr.h"
#include "DAOPartner.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgItemAlteration.h"
#include "DlgMiddlePrompt.h"
#include "Datalayer.h"
#include "DlgTrumpSynthesize.h"
#include "HUDBoxOwner.h"
#include "HUDDialog.h"
#include "HUDTrumpCard.h"
#include "GameActions.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDModelPicture.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "HUDRoller.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvClientShell.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "LinkEquipHint.h"
#include "PackEquipSwapNotice.h"
#include "PanelPropertyTrump.h"
#include "PropertyCharData.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SlotRecords.h"
#include "SystemMessage.h"
#include "TrumpSpec.h"
#include "TKyvMessageBox.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {


// Event numbers raised by the child controls: a press starts a turn, a click asks for the upgrade,
// and either toggle event reports the fashion check box.
constexpr int32_t kEquipEventPress = 7;
constexpr int32_t kEquipEventToggleKey = 10;
constexpr int32_t kEquipEventClick = 107;
constexpr int32_t kEquipEventToggle = 109;
constexpr uint32_t kEquipMsgBagFull = 99;
// The first talisman position. It must stay in step with kEquipSlotNames, where entry 11 is the
// first of the three trump slots.
constexpr int32_t kEquipFirstTrump = 11;
constexpr int32_t kEquipEventDragQuery = 1;
constexpr int32_t kEquipEventDrop = 2;
constexpr int32_t kEquipDragPayload = 101;
// This and kEquipDropDone are first arguments of SetResultFlags; the second argument, 1 or 0, says
// whether the flag is set.
constexpr uint32_t kEquipDragAccepted = 1;
constexpr uint32_t kEquipDropDone = 4;
constexpr uint32_t kEquipPromptRed = 0xFFFF0000;
// Turn speeds are radians per unit of the client clock. A held button starts at 1, gains 1 per
// unit and so reaches the cap of 6 after 5 units.
constexpr float kEquipTurnStart = 1.0f;
constexpr float kEquipTurnMax = 6.0f;
constexpr float kEquipTurnAcceleration = 1.0f;
constexpr char kEquipStarSprite[] = "hud\\Sprite\\ItemLevelSpr\\TrumpStarSpr.spr";

// These ids are computed from the offset of one field in CHAR_DATA, so they follow the field if
// the record's layout changes. Being constexpr, they can also serve as case labels in OnEvent.
constexpr uint32_t kEquipEventTrumpSlots = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nOpenTalismanSlots));
constexpr uint32_t kEquipEventLevel = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel));
constexpr uint32_t kEquipEventExperience = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nExperience));
constexpr uint32_t kEquipEventSpouse = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, szSpouseName));

// The order is the worn position: entry i is the control for index i of the worn container.
// Reordering the names would make a slot show and move another position's item.
const char* const kEquipSlotNames[PanelPropertyEquipment::kSlotCount] = {
    "DlgProperty_PanelEquipment_SlotWeapon",    "DlgProperty_PanelEquipment_SlotHead",
    "DlgProperty_PanelEquipment_SlotMantle",    "DlgProperty_PanelEquipment_SlotShoulder",
    "DlgProperty_PanelEquipment_SlotDress",     "DlgProperty_PanelEquipment_SlotGlove",
    "DlgProperty_PanelEquipment_SlotBelt",      "DlgProperty_PanelEquipment_SlotTrousers",
    "DlgProperty_PanelEquipment_SlotShoes",     "DlgProperty_PanelEquipment_SlotFret_L",
    "DlgProperty_PanelEquipment_SlotFret_R",    "DlgProperty_PanelEquipment_SlotTrump1",
    "DlgProperty_PanelEquipment_SlotTrump2",    "DlgProperty_PanelEquipment_SlotTrump3",
    "DlgProperty_PanelEquipment_SlotMount",     "DlgProperty_PanelEquipment_SlotNecklace",
    "DlgProperty_PanelEquipment_SlotRing_L",    "DlgProperty_PanelEquipment_SlotRing_R",
    "DlgProperty_PanelEquipment_SlotVesica",    "DlgProperty_PanelEquipment_SlotFashion",
};

// The item-alteration window's slots.
bool EquipIsAlterationContainer(int32_t container)
{
    // Both ranges include their ends, so 33 and 46 belong and 34 and 47 do not.
    return (container >= 28 && container <= 33) || (container >= 43 && container <= 46) || container == 49;
}

// The positions whose items make up the star row.
bool EquipIsStarPosition(uint32_t position)
{
    // Positions 0 to 8 run from the weapon to the shoes and 15 is the necklace. A change at
    // another position, such as 9, leaves the stars as they are.
    return position <= 8 || position == 15;
}

// The constructor and destructor walk this same table, so an event added here is both registered
// and released. It also needs a case in OnEvent, whose default does nothing.
const uint32_t kEquipEvents[] = {
    INLMSG_S2C_PLAYER_LOGIN,       INLMSG_S2C_PLAYER_LOGOUT,   INLMSG_CHAR_DATA,
    INLMSG_CHAR_DATA_UPDATE,       INLMSG_S2C_GUI_SERVER_PLAYER, INLMSG_ITEM_INSTANCE_UPDATE,
    INLMSG_ITEM_CONTAINER_UPDATE,  INLMSG_TRUMP_INFO_UPDATE,   INLMSG_NTFY_SVR_MAX_LEVEL,
    INLMSG_NTFY_AUTO_UPGRADE_MAX_LEVEL, kEquipEventTrumpSlots, kEquipEventLevel,
    kEquipEventExperience,         kEquipEventSpouse,          INLMSG_PACK_EQUIP_POS_CHANGE_SWAP,
};

// The attribute rows of an equipment swap: key, class filter (0 all, 1
// physical, 2 magic), the item's own value (a template field or an entry
// attribute) and the attribute id its bonuses are kept under.
struct EquipChangeRow {
    // The string-table key whose text is the pattern the change is formatted into.
    const char* szKey;
    int32_t nFilter;
    // When set, the base value comes from this template field and nEntryAttr is not read.
    float ItemTemplate::*pField;
    // Used only when pField is null. A row with -1 here must have a pField, because Total casts
    // this index to size_t.
    int32_t nEntryAttr;
    int32_t nAttribute;
};
// The order is the order of the messages on screen, since ShowEquipChanges walks the table from
// the top. Of the 17 rows a character sees at most 14: the 11 common ones and the 3 of its own
// class.
const EquipChangeRow kEquipChangeRows[] = {
    {"IDS_EAT_PHYDEF", 0, &ItemTemplate::fPhyDef, -1, 11},
    {"IDS_EAT_MAGDEF", 0, &ItemTemplate::fMagicDef, -1, 12},
    {"IDS_EAT_PHYATKLEVEL", 1, nullptr, 1, 5},
    {"IDS_EAT_MAGATKLEVEL", 2, nullptr, 2, 6},
    {"IDS_EAT_PHYHITLEVEL", 1, nullptr, 3, 7},
    {"IDS_EAT_MAGHITLEVEL", 2, nullptr, 4, 8},
    {"IDS_EAT_PHYDODGELEVEL", 0, nullptr, 5, 13},
    {"IDS_EAT_MAGDODGELEVEL", 0, nullptr, 6, 14},
    {"IDS_EAT_PHYBIGHITLEVEL", 1, nullptr, 7, 9},
    {"IDS_EAT_MAGBIGHITLEVEL", 2, nullptr, 8, 10},
    {"IDS_EAT_PHYTOUGHLEVEL", 0, nullptr, 10, 20},
    {"IDS_EAT_MAGTOUGHLEVEL", 0, nullptr, 11, 21},
    {"IDS_EAT_HPLEVEL", 0, nullptr, 0, 1},
    {"IDS_EAT_MPLEVEL", 0, &ItemTemplate::fPowerLevel, -1, 3},
    {"IDS_EAT_HPREGSPD", 0, &ItemTemplate::fHpRegSpeed, -1, 2},
    {"IDS_EAT_MPREGSPD", 0, &ItemTemplate::fPowerRegSpeed, -1, 4},
    {"IDS_EAT_ATKSPDLEVEL", 0, nullptr, 9, 15},
};
// The attribute id under which a suit's bonus to the fight value is looked up; ShowEquipChanges
// adds it to the item's own fight value.
constexpr int32_t kEquipFightAttribute = 19;
constexpr int32_t kEquipRollerColour = 1304;
constexpr int32_t kEquipRollerFont = 10000;
// Colour styles for a gain and a loss; ShowAttributeChange chooses by the sign of the change.
constexpr int32_t kEquipRollerUp = 1200;
constexpr int32_t kEquipRollerDown = 1202;

// One side of a swap: the item, its template and its suit's piece count.
struct EquipSide {
    // Set only after the template was found, so a non-null pItem also means a usable pData.
    const ItemImage* pItem = nullptr;
    const ItemTemplate* pData = nullptr;
    const SuiteTemplate* pSuite = nullptr;
    int32_t nParts = 0;

    // A null item, template id 0 or an unknown template leaves the members at their defaults. Such
    // a side totals 0, which makes a swap into an empty position show the new item's full values.
    explicit EquipSide(const ItemImage* item)
    {
        if (!item || item->nTemplateId == 0 || !g_pDataTemplate)
            return;
        pData = g_pDataTemplate->GetItemTemplate(item->nTemplateId);
        if (!pData)
            return;
        pItem = item;
        if (pData->iSuiteId > 0) {
            pSuite = g_pDataTemplate->GetSuiteTemplate(uint32_t(pData->iSuiteId));
            // The added 1 stands for the item itself: with 3 pieces counted, nParts is 4. Both
            // sides get it, so the removed item is rated as if it were still worn.
            nParts = CountEquippedSuiteParts(uint32_t(pData->iSuiteId), item->nTemplateId) + 1;
        }
    }
    float Suit(int32_t attribute) const { return GetSuiteBonus(pSuite, attribute, nParts); }
    // Adds up what the item gives for one attribute: its base value, its stones, its magic and
    // star entries and its suit. With a base of 50, stones worth 10, entries worth 5 and no suit
    // bonus the result is 65.
    float Total(const EquipChangeRow& row) const
    {
        if (!pItem)
            return 0.0f;
        float value = row.pField ? pData->*row.pField : GetItemRolledValue(*pItem, size_t(row.nEntryAttr));
        uint32_t stones[8] = {};
        // The count is capped at the size of the local array, so a larger stone count cannot write
        // past it.
        const size_t count = std::min<size_t>(GetItemStoneCount(*pItem), 8);
        for (size_t i = 0; i < count; ++i)
            stones[i] = GetItemStoneId(*pItem, i);
        value += GetStoneBonus(stones, count, row.nAttribute);
        // An id of 0 means the item has no such entry and is skipped before the template lookup.
        for (uint32_t id : {pItem->nMagicAttrId, pItem->nStarAttrId})
            if (id)
                value += GetAttrRecordBonus(g_pDataTemplate->GetEquipAttrTemplate(id), row.nAttribute);
        return value + Suit(row.nAttribute);
    }
};

// Null while there is no object manager, and callers must also expect a null record from it, so
// each tests the result before reading.
const CHAR_DATA* EquipCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Callers convert record fields to int32_t or double first, so the way a field is stored does not
// reach the formatting.
template <typename... Args>
void EquipSet(CHUDLabel* label, const char* key, const Args&... args)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), args...);
    label->SetCaption(text);
}

// Without a client the time is 0 at both readings, so Render gets a step of 0 and the yaw stays
// put.
float EquipNow()
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

// The yaw's rotation about the up axis.
LTRotation EquipYawRotation(float yaw)
{
    // A quaternion takes half the angle, in radians, with the axis part in y and the scalar last.
    // Yaw 0 gives (0, 0, 0, 1), the identity that ResetRotation sets; a half turn gives about (0,
    // 1, 0, 0).
    return LTRotation(0.0f, std::sin(yaw / 2.0f), 0.0f, std::cos(yaw / 2.0f));
}

} // namespace

// From here on OnEvent can be called, even before OnInitPanel has bound the controls. The refresh
// methods therefore test a control pointer before they draw.
PanelPropertyEquipment::PanelPropertyEquipment(CHUDDialog* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelPropertyEquipment, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kEquipEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelPropertyEquipment::OnEvent));
}

// The global is cleared only while it still points here, so a panel that claimed it later keeps
// it. The callbacks are released because they are bound to this object and must not outlive it.
PanelPropertyEquipment::~PanelPropertyEquipment()
{
    if (g_pPanelPropertyEquipment == this)
        g_pPanelPropertyEquipment = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kEquipEvents)
            events->Unregister(eventId, this);
}

// Works in three stages: find the controls, check them, then attach the handlers. It returns 0 at
// the first failure and 1 at the end, so the later stages can use the pointers untested. The
// dynamic_casts give null both for a missing name and for a control of the wrong type, and the
// checks treat the two alike.
int PanelPropertyEquipment::OnInitPanel()
{
    struct Bind {
        CHUDWindow* window;
        const char* member;
        // Holds the line of the table row, so the log points at the control that failed and not at
        // the loop that found it.
        int line;
    };
    auto label = [this](const char* name) { return dynamic_cast<CHUDLabel*>(FindChildByName(name)); };
    m_pLblGang = label("DlgProperty_PanelEquipment_LblGang");
    m_pLblFight = label("DlgProperty_PanelEquipment_LblFight");
    m_pLblLevel = label("DlgProperty_PanelEquipment_Lbl_Level");
    for (int32_t i = 0; i < kSlotCount; ++i)
        m_pSlotEquit[i] = dynamic_cast<CHUDSlot*>(FindChildByName(kEquipSlotNames[i]));
    m_pMpicPreview = dynamic_cast<CHUDModelPicture*>(FindChildByName("DlgProperty_PanelEquipment_MpicPreview"));
    m_pLblAttack = label("DlgProperty_PanelEquipment_LblPhysicalAttack");
    m_pLblAtkSpeed = label("DlgProperty_PanelEquipment_LblAtkSpeed");
    m_pLblStrongHitRate = label("DlgProperty_PanelEquipment_LblStrongHitRate");
    m_pLblHitRate = label("DlgProperty_PanelEquipment_LblHitRate");
    m_pLblPhyDodgeRate = label("DlgProperty_PanelEquipment_LblPhysicalDodgeRate");
    m_pLblMgcDodgeRate = label("DlgProperty_PanelEquipment_LblMagicDodgeRate");
    m_pLblPhyDef = label("DlgProperty_PanelEquipment_LblPhyDef");
    m_pLblMgcDef = label("DlgProperty_PanelEquipment_LblMgcDef");
    m_pLblPhyToughLv = label("DlgProperty_PanelEquipment_LblPhyTough");
    m_pLblMgcToughLv = label("DlgProperty_PanelEquipment_LblMgcTough");
    m_pLblSpouse = label("DlgProperty_PanelEquipment_Lblspouse");
    m_pLblSpouseName = label("DlgProperty_PanelEquipment_Lblname");
    m_pBtnTurnLeft = dynamic_cast<CHUDButton*>(FindChildByName("DlgProperty_PanelEquipment_BtnTurnLeft"));
    m_pBtnTurnRight = dynamic_cast<CHUDButton*>(FindChildByName("DlgProperty_PanelEquipment_BtnTurnRight"));
    m_pBtnManualUpgrade = dynamic_cast<CHUDButton*>(FindChildByName("DlgProperty_PanelEquipment_BtnManualUpgrade"));
    m_pChkShowFashion = dynamic_cast<CHUDCheckBox*>(FindChildByName("DlgProperty_PanelEquipment_ChkShowFashion"));

    // The table copies the pointer values, so it has to be built after the lookups above.
    const Bind binds[] = {
        {m_pLblGang, "m_pLblGang", __LINE__},
        {m_pLblFight, "m_pLblFight", __LINE__},
        {m_pLblLevel, "m_pLblLevel", __LINE__},
        {m_pMpicPreview, "m_pMpicPreview", __LINE__},
        {m_pLblAttack, "m_pLblAttack", __LINE__},
        {m_pLblAtkSpeed, "m_pLblAtkSpeed", __LINE__},
        {m_pLblStrongHitRate, "m_pLblStrongHitRate", __LINE__},
        {m_pLblHitRate, "m_pLblHitRate", __LINE__},
        {m_pLblPhyDodgeRate, "m_pLblPhyDodgeRate", __LINE__},
        {m_pLblMgcDodgeRate, "m_pLblMgcDodgeRate", __LINE__},
        {m_pLblPhyDef, "m_pLblPhyDef", __LINE__},
        {m_pLblMgcDef, "m_pLblMgcDef", __LINE__},
        {m_pLblPhyToughLv, "m_pLblPhyToughLv", __LINE__},
        {m_pLblMgcToughLv, "m_pLblMgcToughLv", __LINE__},
        {m_pLblSpouse, "m_pLblSpouse", __LINE__},
        {m_pLblSpouseName, "m_pLblSpouseName", __LINE__},
        {m_pBtnTurnLeft, "m_pBtnTurnLeft", __LINE__},
        {m_pBtnTurnRight, "m_pBtnTurnRight", __LINE__},
        {m_pBtnManualUpgrade, "m_pBtnManualUpgrade", __LINE__},
        {m_pChkShowFashion, "m_pChkShowFashion", __LINE__},
    };
    // Slots are checked apart from the table because their names carry an index. The longest,
    // m_pSlotEquit[19], takes 17 bytes with its terminator and fits the buffer.
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (!m_pSlotEquit[i]) {
            char member[32];
            std::snprintf(member, sizeof(member), "m_pSlotEquit[%d]", int(i));
            LogLoadControlFailed(member, "PanelPropertyEquipment", __LINE__);
            return 0;
        }
    for (const Bind& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PanelPropertyEquipment", bind.line);
            return 0;
        }
    // The array loader logs a missing star itself.
    CHUDWindow* stars[kStarCount] = {};
    // Both bounds are included, so the controls numbered 0 to kStarCount - 1 are loaded. They
    // arrive as plain windows and are cast to pictures below.
    if (!LoadControlArray(this, stars, "DlgProperty_PanelEquipment_PicStar_%d", 0, kStarCount - 1))
        return 0;
    for (int32_t i = 0; i < kStarCount; ++i) {
        m_pPicStars[i] = dynamic_cast<CHUDPicture*>(stars[i]);
        if (!m_pPicStars[i])
            return 0;
        m_pPicStars[i]->SetSprite(kEquipStarSprite);
        // Stars start hidden; RefreshStars shows the earned ones once item data arrives.
        m_pPicStars[i]->ShowSprite(false);
    }

    for (int32_t i = 0; i < kSlotCount; ++i) {
        CHUDSlot* slot = m_pSlotEquit[i];
        // Kind and index together name the container and the place in it. OnSlotDrop reads the
        // same pair from a target slot to know where the item should go.
        slot->SetSlotKind(int32_t(kWornContainer));
        slot->SetSlotIndex(i);
        // Where a bag item dropped here goes: the worn position.
        SetSlotPlace(slot, kWornContainer, i);
        // The handler captures the position, not the item, so TakeOff looks up whatever is worn at
        // the moment of the click.
        slot->AddEventHandler(this, kSlotEventRightClick, [this, i](CHUDMessage*) {
            if (m_pSlotEquit[i]->GetObject())
                TakeOff(i);
        });
        slot->AddEventHandler(this, kEquipEventDragQuery, [this](CHUDMessage* message) {
            OnSlotDragQuery(static_cast<CHUDDragMessage*>(message));
        });
        slot->AddEventHandler(this, kEquipEventDrop, [this, i](CHUDMessage* message) {
            OnSlotDrop(i, static_cast<CHUDDragMessage*>(message));
        });
    }
    // Both buttons share one handler, as it only resets speed and time; Render finds the direction
    // from the button being held.
    for (CHUDButton* turn : {m_pBtnTurnLeft, m_pBtnTurnRight})
        turn->AddEventHandler(this, kEquipEventPress, [this](CHUDMessage*) { StartTurn(); });
    // The request goes out only from the OK handler; the null after it means that cancelling runs
    // nothing.
    m_pBtnManualUpgrade->AddEventHandler(this, kEquipEventClick, [this](CHUDMessage*) {
        ShowMessageBoxOKCancel(
            this, [](CHUDWindow*, TKyvMessageBox*) { SendCharOpRequest(1, 0, 0); }, nullptr, GetEmptyHUDText(),
            GetHUDString("IDS_UPGRADE_CONFIRM"), GetWindowManager()->FindScreen(kScreenWorld));
    });
    // Either event sends the box's state as 1 or 0. RefreshFigures later sets the box from the
    // character record, so the server's value is the one that lasts.
    for (int32_t event : {kEquipEventToggle, kEquipEventToggleKey})
        m_pChkShowFashion->AddEventHandler(this, event, [this](CHUDMessage*) {
            SendCharOpRequest(2, m_pChkShowFashion->GetCheck() ? 1 : 0, 0);
        });
    return 1;
}

// Takes any number: a position below 0 or from kSlotCount up gives null, so callers must test the
// result.
CHUDSlot* PanelPropertyEquipment::GetSlot(int32_t position) const
{
    return position >= 0 && position < kSlotCount ? m_pSlotEquit[position] : nullptr;
}

// Advances the turn once per frame while a turn button is held. The base class draws first and its
// result is returned in each case.
int PanelPropertyEquipment::Render(CHUDRenderMessage* message)
{
    const int result = CHUDPanel::Render(message);
    const bool left = m_pBtnTurnLeft && m_pBtnTurnLeft->IsLButtonPressed();
    const bool right = m_pBtnTurnRight && m_pBtnTurnRight->IsLButtonPressed();
    if (!IsVisible() || (!left && !right))
        return result;
    const float now = EquipNow();
    const float dt = now - m_fLastTime;
    // The time is stored only on frames with a button held, so StartTurn has to set it at the
    // press. Otherwise the first step would cover the whole idle time and the model would jump.
    m_fLastTime = now;
    // The speed grows before it is applied: after StartTurn, a step of 0.5 raises it from 1 to 1.5
    // and turns the model by 0.75 radians.
    m_fTurnSpeed = std::min(m_fTurnSpeed + dt * kEquipTurnAcceleration, kEquipTurnMax);
    // Both buttons held: the speed still grows, the turns cancel.
    if (left)
        m_fYaw += dt * m_fTurnSpeed;
    if (right)
        m_fYaw -= dt * m_fTurnSpeed;
    // The object gets the whole accumulated yaw, not this frame's step, so m_fYaw must stay the
    // one record of the angle.
    if (m_hPreview && g_pLTClient) {
        const LTRotation rotation = EquipYawRotation(m_fYaw);
        g_pLTClient->SetObjectRotation(m_hPreview, &rotation);
    }
    return result;
}

// Sets the starting point for Render's steps and unlocks the preview camera, which stays unlocked
// after the button is released until ResetRotation locks it.
void PanelPropertyEquipment::StartTurn()
{
    m_fTurnSpeed = kEquipTurnStart;
    m_fLastTime = EquipNow();
    if (m_pMpicPreview)
        m_pMpicPreview->SetCameraLocked(false);
}

// Clears the stored yaw together with the object's rotation. If only the object were reset, the
// next held button would snap it back to the old angle.
void PanelPropertyEquipment::ResetRotation()
{
    m_fYaw = 0.0f;
    m_fTurnSpeed = kEquipTurnStart;
    if (m_hPreview && g_pLTClient) {
        const LTRotation identity(0.0f, 0.0f, 0.0f, 1.0f);
        g_pLTClient->SetObjectRotation(m_hPreview, &identity);
    }
    if (m_pMpicPreview)
        m_pMpicPreview->SetCameraLocked(true);
}

void PanelPropertyEquipment::OnPanelShow()
{
    ResetRotation();
    CHUDPanel::OnPanelShow();
}

// The reset on hiding leaves the preview object at its neutral rotation while the panel is closed,
// and ends an unlocked camera.
void PanelPropertyEquipment::OnPanelHide()
{
    ResetRotation();
    CHUDPanel::OnPanelHide();
}

// Moves a worn item to the first empty bag slot unless its type calls for something else first. An
// empty position, an unknown template or a dead player ends it without a message.
void PanelPropertyEquipment::TakeOff(int32_t position)
{
    if (!g_pItemDAO || !g_pDataTemplate)
        return;
    const ItemImage* item = g_pItemDAO->GetItem(kWornContainer, uint32_t(position));
    const ItemTemplate* data = item ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    if (!data)
        return;
    if (CKyvClientShell* shell = CKyvClientShell::GetInstance(); shell && shell->IsPlayerDead(true))
        return;
    switch (data->nItemType) {
    case 1:
        // With the alteration window open the item goes there, after a
        // confirmation.
        if (g_pDlgItemAlteration && g_pDlgItemAlteration->IsVisible()) {
            // The lock is tested before the question is asked. The return below applies either
            // way, so with the alteration window open the item never takes the plain route to the
            // bag.
            if (CheckItemNotLocked(item))
                ConfirmTakeOff(kTakeOffToAlteration, position, nullptr);
            return;
        }
        break;
    case 11:
        // A talisman taken off is no longer the synthesis window's to put
        // back.
        if (g_pDlgTrumpSynthesize)
            g_pDlgTrumpSynthesize->ForgetPendingUnequip();
        break;
    case 47: {
        // The box runs server messages: the worn partner item is found
        // again by its key afterwards.
        const std::string key(ItemView{item}.Key());
        // Watches this panel while the box is open; if it is no longer shown afterwards, the
        // method leaves before using any more state.
        CHUDBoxOwner owner(this);
        if (CHUDMessageBox::Show(GetHUDString("IDS_DLG_PACKAGE_CHANGEFELLOW_CONFIRM"), std::u16string(),
                                 kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK ||
            !owner.Shown())
            return;
        // Fetched afresh, as the position may have been emptied or filled with another item
        // meanwhile. A different key cancels the move.
        item = g_pItemDAO->GetItem(kWornContainer, uint32_t(position));
        if (!item || std::string(ItemView{item}.Key()) != key)
            return;
        break;
    }
    default:
        break;
    }
    // Searched after the confirmation, so the slot is free in the bag as it is now and not as it
    // was before the box opened. A negative result means a full bag.
    const int32_t free = g_pItemDAO->GetFirstEmptySlot(kBagContainer);
    if (free < 0) {
        CSystemMessage::GetInstance()->ShowById(kEquipMsgBagFull);
        return;
    }
    // A stack count of 0 is sent as 1, so the move always names at least one piece.
    MoveItem(kWornContainer, uint32_t(position), kBagContainer, uint32_t(free), std::max<uint32_t>(item->nStackCount, 1));
}

// First step of moving a worn item to the alteration window: checks that it may go there, records
// the move in m_Pending and opens the question. OnTakeOffConfirmed then sends it to the bag and
// ContinuePendingMove finishes the job.
void PanelPropertyEquipment::ConfirmTakeOff(int32_t kind, int32_t position, CHUDSlot* target)
{
    const ItemImage* item = g_pItemDAO ? g_pItemDAO->GetItem(kWornContainer, uint32_t(position)) : nullptr;
    if (!item || item->nTemplateId == 0)
        return;
    // The kind selects the test. A move to the window as a whole needs no target, while a move to
    // one of its slots is refused when the target is null.
    if (kind == kTakeOffToAlteration ? !CanPutItemToAlteration(item)
                                     : !target || !CanDropItemOnAlterationSlot(uint32_t(target->GetSlotKind()), item,
                                                                              target))
        return;
    // Must come before m_Pending is written: a second request while the box is open would
    // otherwise replace the item the player is being asked about.
    if (m_pConfirmBox)
        return;
    // The item is remembered by key and position rather than by pointer, since the answer comes
    // later. The watch lets Target() be asked for the slot at that time, and the bag index is -1
    // until the player confirms.
    m_Pending = PendingTakeOff{kind, std::string(ItemView{item}.Key()), position, target,
                               target ? std::make_shared<CHUDSourceWatch>(target) : nullptr, -1};
    m_pConfirmBox = ShowMessageBoxOKCancel(
        this, [this](CHUDWindow*, TKyvMessageBox*) { OnTakeOffConfirmed(); }, nullptr, GetEmptyHUDText(),
        GetHUDString("IDS_PNLPROPEQUIP_MESSAGE_BOX"), GetWindowManager()->FindScreen(kScreenWorld));
    // Clears the pointer when the box closes, because a stale one would block each later request
    // at the test above.
    if (m_pConfirmBox)
        m_pConfirmBox->SetCloseHandler(this, [this](CHUDWindow*, TKyvMessageBox*) { m_pConfirmBox = nullptr; });
}

// Second step, run by the OK button. It finds the item again and requests its move to a free bag
// slot; m_Pending stays set for the third step.
void PanelPropertyEquipment::OnTakeOffConfirmed()
{
    // Cleared before the tests, so a new question can be asked whichever way this method ends.
    m_pConfirmBox = nullptr;
    const ItemImage* item =
        m_Pending && g_pItemDAO ? g_pItemDAO->GetItem(kWornContainer, uint32_t(m_Pending->nSource)) : nullptr;
    // The key comparison stops the move if another item has come to this position while the box
    // was open.
    if (!item || item->nTemplateId == 0 || ItemView{item}.Key() != m_Pending->strKey)
        return;
    const int32_t free = g_pItemDAO->GetFirstEmptySlot(kBagContainer);
    if (free < 0) {
        if (g_pDlgMiddlePrompt)
            g_pDlgMiddlePrompt->AddMessage(GetHUDString("IDS_PNLPROPEQUIP_PACK_FULL"), kEquipPromptRed);
        return;
    }
    // Stored before the request is made, so the record is complete by the time the item can reach
    // the bag.
    m_Pending->nBagIndex = free;
    // A refused request drops the record; left in place, it would carry the item on to the
    // alteration window if it reached the bag some other way.
    if (!UseSlotItem(item, kBagContainer, uint32_t(free)))
        m_Pending.reset();
}

// Third step, called with a bag slot. The item there is compared by key, so an unrelated item
// leaves the pending move waiting.
void PanelPropertyEquipment::ContinuePendingMove(CHUDSlot* bagSlot)
{
    if (!m_Pending || !bagSlot || !g_pItemDAO)
        return;
    const ItemImage* item = g_pItemDAO->GetItem(kBagContainer, uint32_t(bagSlot->GetSlotIndex()));
    if (!item || item->nTemplateId == 0 || ItemView{item}.Key() != m_Pending->strKey)
        return;
    if (m_Pending->nKind == kTakeOffToAlteration)
        PutItemToAlteration(item);
    else if (CHUDSlot* target = m_Pending->Target())
        DropItemOnAlterationSlot(uint32_t(target->GetSlotKind()), item, target);
    // Cleared once the item has matched, even when the target slot is gone, so a pending move is
    // carried on at most once.
    m_Pending.reset();
}

// Drop targets: another slot of the worn equipment, the bag or the
// alteration window, enabled and taking drags.
bool PanelPropertyEquipment::IsDropContainer(int32_t container)
{
    // Tests the container number alone; whether the slot is enabled and takes drags is tested by
    // OnSlotDragQuery.
    return container == int32_t(kWornContainer) || container == int32_t(kBagContainer) ||
           EquipIsAlterationContainer(container);
}

// Decides whether the target under the cursor may take the dragged item. It moves nothing; that is
// left to OnSlotDrop.
void PanelPropertyEquipment::OnSlotDragQuery(CHUDDragMessage* drag)
{
    if (!drag)
        return;
    // Refusal is set first, so each early return below leaves the drag refused.
    drag->SetResultFlags(kEquipDragAccepted, 0);
    CHUDDragData* payload = drag->GetDragData();
    CHUDWindow* target = drag->GetTarget();
    if (!payload || payload->GetPayloadID() != kEquipDragPayload || !target || target == drag->GetSource())
        return;
    // A trump card window is not a slot and has no container number, so it is handled before the
    // slot tests.
    if (target->GetType() == kHUDTypeTrumpCard) {
        drag->SetResultFlags(kEquipDragAccepted, 1);
        return;
    }
    if (target->GetType() != kHUDTypeSlot)
        return;
    auto* slot = static_cast<CHUDSlot*>(target);
    if (!slot->IsEnable() || !slot->CanDrag() || !IsDropContainer(slot->GetSlotKind()))
        return;
    if (CKyvClientShell* shell = CKyvClientShell::GetInstance(); shell && shell->IsPlayerDead(true))
        return;
    drag->SetResultFlags(kEquipDragAccepted, 1);
}

// Sends the dropped item one of three ways: to a trump card, through the confirmation for an
// alteration slot, or straight to the target slot. The item is read from the position when the
// drop happens, so a slot emptied during the drag does nothing.
void PanelPropertyEquipment::OnSlotDrop(int32_t position, CHUDDragMessage* drag)
{
    if (!drag || !g_pItemDAO)
        return;
    const ItemImage* item = g_pItemDAO->GetItem(kWornContainer, uint32_t(position));
    if (!item || item->nTemplateId == 0)
        return;
    CHUDWindow* target = drag->GetTarget();
    if (!target) {
        drag->SetResultFlags(kEquipDropDone, 0);
        return;
    }
    if (target->GetType() == kHUDTypeTrumpCard) {
        if (CheckItemNotLocked(item))
            DropItemOnTrumpCard(kWornContainer, uint32_t(position), static_cast<CHUDTrumpCard*>(target));
        return;
    }
    if (target->GetType() != kHUDTypeSlot)
        return;
    auto* slot = static_cast<CHUDSlot*>(target);
    CHUDDragData* payload = drag->GetDragData();
    // An alteration slot cannot be filled directly from here: ConfirmTakeOff takes the item by way
    // of the bag and remembers this slot as the goal.
    if (payload && payload->GetPayloadID() == kEquipDragPayload && EquipIsAlterationContainer(slot->GetSlotKind())) {
        if (CheckItemNotLocked(item))
            ConfirmTakeOff(kTakeOffToAlterationSlot, position, slot);
        return;
    }
    const std::string key(ItemView{item}.Key());
    // A partner's item is recognised by its key in the partner data, not by the item type that
    // TakeOff uses.
    if (g_pDaoFellow && g_pDaoFellow->GetPartnerByItemGuid(key.c_str())) {
        // The drag and its locked cursor are ended before the box opens, so the player has a
        // normal cursor to answer with.
        GetWindowManager()->ClearDragData();
        if (CCursorMgr* cursors = CCursorMgr::GetInstance()) {
            cursors->SetDefaultCursor();
            cursors->Unlock();
        }
        // The box runs server messages: the item is found again by its key,
        // and this panel checked, afterwards.
        CHUDBoxOwner owner(this);
        if (CHUDMessageBox::Show(GetHUDString("IDS_DLG_PACKAGE_CHANGEFELLOW_CONFIRM"), std::u16string(),
                                 kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK ||
            !owner.Shown())
            return;
        item = g_pItemDAO->GetItem(kWornContainer, uint32_t(position));
        if (!item || std::string(ItemView{item}.Key()) != key)
            return;
    }
    // The target's kind and index are the destination container and place, as OnInitPanel sets
    // them for this panel's own slots.
    UseSlotItem(item, uint32_t(slot->GetSlotKind()), uint32_t(slot->GetSlotIndex()));
    drag->SetResultFlags(kEquipDropDone, 1);
}

// Shows how four talisman values change in a swap. Without a record for the new item nothing is
// shown, though the messages of an earlier swap are still hidden.
void PanelPropertyEquipment::ShowTrumpChanges(const ItemBlock* newItem, const ItemBlock* oldItem)
{
    // Hiding the rollers also frees them: ShowAttributeChange reuses hidden ones from the front,
    // so the new messages start again at the top line.
    for (CHUDRoller* roller : m_Rollers)
        roller->Show(false);
    auto record = [](const ItemBlock* item) -> const TrumpDetail* {
        if (!item || item->nTemplateId == 0 || !g_pTrumpSpec)
            return nullptr;
        const std::string key(ItemView{item}.Key());
        return key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
    };
    const TrumpDetail* added = record(newItem);
    if (!added)
        return;
    const TrumpDetail* removed = record(oldItem);
    // A missing old record counts 0; a value the record does not hold shows
    // no change.
    auto value = [](const TrumpDetail* talisman, int index) -> std::optional<double> {
        if (!talisman)
            return 0.0;
        const std::optional<int32_t> read = TalismanView{talisman}.Value(index);
        return read ? std::optional<double>(double(*read)) : std::nullopt;
    };
    const char* const keys[] = {"IDS_PROPC_PHYATK", "IDS_PROPC_MAGATK", "IDS_EAT_PHYDEF", "IDS_EAT_MAGDEF"};
    // The number i picks both the text and the talisman value, so the keys must keep the order of
    // the values. A new value of 120 against an old 100 shows 20; with no old record it shows 120.
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> now = value(added, i), before = value(removed, i);
        if (now && before)
            ShowAttributeChange(keys[i], *now - *before);
    }
}

// Redraws the labels and the fashion box from the character record, and does nothing while there
// is no record or the controls are not bound.
void PanelPropertyEquipment::RefreshFigures()
{
    const CHAR_DATA* data = EquipCharData();
    if (!data || !m_pLblGang)
        return;
    m_pChkShowFashion->SetCheck(data->stLook.nFashionShown != 0 ? 1 : 0);
    std::u16string gang;
    MultiByteToWide(property_words::Text(data->szGangName).c_str(), gang, true);
    // An empty name clears the caption, so the label does not show the pattern's fixed words with
    // nothing after them.
    if (gang.empty())
        m_pLblGang->SetCaption(std::u16string());
    else
        EquipSet(m_pLblGang, "IDS_DLG_PROPERTY_EQUIPMENT_GANG", gang);
    EquipSet(m_pLblFight, "IDS_DLG_PROPERTY_EQUIPMENT_TOTAL_ATTACK", int32_t(data->nAttack));
    EquipSet(m_pLblLevel, "IDS_DLG_PROPERTY_EQUIPMENT_LEVEL", int32_t(data->nLevel));
    // The record keeps the speed as a factor, shown here as a percentage: 1.25 becomes 125.
    EquipSet(m_pLblAtkSpeed, "IDS_DLG_PROPERTY_VALUE_ATTACK_SPEED", double(data->fAttackSpeed * 100.0f));
    EquipSet(m_pLblPhyDef, "IDS_DLG_PROPERTY_VALUE_PHYSICAL_DEF", int32_t(data->nPhyDefence));
    EquipSet(m_pLblMgcDef, "IDS_DLG_PROPERTY_VALUE_MAGIC_DEF", int32_t(data->nMgcDefence));
    // The character record holds no toughness level and no hit, critical or
    // dodge level or rate: those labels show nothing.
    for (CHUDLabel* label : {m_pLblPhyToughLv, m_pLblMgcToughLv, m_pLblHitRate, m_pLblStrongHitRate,
                             m_pLblPhyDodgeRate, m_pLblMgcDodgeRate})
        label->SetCaption(std::u16string());

    const uint32_t race = data->nRace;
    const RaceLevelTemplate* record =
        g_pDataTemplate ? g_pDataTemplate->GetRaceLevelTemplate(race, int32_t(data->nLevel)) : nullptr;
    // The level record is needed only to exist; its contents are not read here. Without one the
    // attack label keeps its former text.
    if (!record)
        return;
    // Races 1 to 3 show physical attack and the others magic attack, the same split that
    // ShowEquipChanges makes.
    if (race >= 1 && race <= 3)
        EquipSet(m_pLblAttack, "IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_ATTACK", int32_t(data->nPhyAttackMin),
                 int32_t(data->nPhyAttackMax));
    else
        EquipSet(m_pLblAttack, "IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_ATTACK", int32_t(data->nMgcAttackMin),
                 int32_t(data->nMgcAttackMax));
}

// Opens as many talisman slots as the character record allows, from the first one on, and locks
// the rest. With no record the count is 0 and they are all locked.
void PanelPropertyEquipment::RefreshTrumpSlots()
{
    const CHAR_DATA* data = EquipCharData();
    const int32_t open = data ? int32_t(data->nOpenTalismanSlots) : 0;
    const int32_t count = GetEquipSlotCount(kEquipFirstTrump);
    // Bounded by the slot count and by the table, so a larger count cannot index past the last
    // slot. With 3 slots and 1 open, position 11 is enabled while 12 and 13 are locked with their
    // own tips.
    for (int32_t j = 0; j < count && kEquipFirstTrump + j < kSlotCount; ++j) {
        CHUDSlot* slot = m_pSlotEquit[kEquipFirstTrump + j];
        if (!slot)
            continue;
        if (j < open) {
            slot->Enable(true);
            slot->SetDefaultTips(GetHUDString("IDS_DLG_PROPERTY_EQUIPMENT_TIP_TRUMP"), true);
            continue;
        }
        slot->Enable(false);
        // The first slot, when locked, keeps its tip.
        if (j == 1)
            slot->SetDefaultTips(GetHUDString("IDS_DLG_PROPERTY_EQUIPMENT_TIP_TRUMP_1"), true);
        else if (j == 2)
            slot->SetDefaultTips(GetHUDString("IDS_DLG_PROPERTY_EQUIPMENT_TIP_TRUMP_2"), true);
    }
}

// The heading and the name are filled or cleared together, so the heading never stands without a
// name.
void PanelPropertyEquipment::RefreshSpouse()
{
    const CHAR_DATA* data = EquipCharData();
    if (!data || !m_pLblSpouse)
        return;
    std::u16string spouse;
    MultiByteToWide(property_words::Text(data->szSpouseName).c_str(), spouse, true);
    if (spouse.empty()) {
        m_pLblSpouse->SetCaption(std::u16string());
        m_pLblSpouseName->SetCaption(std::u16string());
        return;
    }
    m_pLblSpouse->SetCaption(GetHUDString("IDS_DLG_PROPERTY_EQUIPMENT_SPOUSE"));
    EquipSet(m_pLblSpouseName, "IDS_DLG_PROPERTY_EQUIPMENT_SPOUSENAME", spouse);
}

void PanelPropertyEquipment::RefreshStars()
{
    // The linked equipment: the lowest upgrade level when all its positions
    // hold an item that counts, with the tip of the bonus rows.
    std::vector<const ItemImage*> worn;
    // The list holds pointers into the store's container, so it is used within this call and not
    // kept.
    if (g_pItemDAO)
        for (const ItemImage& item : g_pItemDAO->GetContainer(kWornContainer))
            if (item.nTemplateId != 0)
                worn.push_back(&item);
    LinkEquipLevels levels;
    // When the linked set does not count, the level is 0 and no star is lit.
    const int32_t level = GetLinkEquipLevels(worn, levels) ? levels.nAttrLevel : 0;
    IHUDTips* tip = tips::CreateLinkEquipTip(&levels);
    // The reference held here keeps the tip alive while it is handed to one star after another; it
    // is given back after the loop, when the stars have been served.
    if (tip)
        tip->AddRef();
    // A level above kStarCount lights the whole row and a negative one lights nothing.
    const int32_t lit = std::clamp(level, 0, kStarCount);
    for (int32_t i = 0; i < kStarCount; ++i) {
        if (!m_pPicStars[i])
            continue;
        // Stars are lit from the left index up: level 3 shows stars 0, 1 and 2.
        m_pPicStars[i]->ShowSprite(i < lit);
        m_pPicStars[i]->SetTips(tip, true);
    }
    if (tip)
        tip->Release();
}

// Both limits come in separate server messages and are -1 until they arrive. Until then the button
// is left as it is, since a comparison with -1 would give a false answer.
void PanelPropertyEquipment::RefreshUpgradeButton()
{
    const CHAR_DATA* data = EquipCharData();
    if (!data || !m_pBtnManualUpgrade || m_nServerMaxLevel == -1 || m_nAutoUpgradeMaxLevel == -1)
        return;
    const int32_t level = int32_t(data->nLevel);
    const RaceLevelTemplate* record =
        g_pDataTemplate ? g_pDataTemplate->GetRaceLevelTemplate(data->nRace, level) : nullptr;
    const uint32_t need = record ? uint32_t(record->iNextLevelExp) : 0;
    // The upper limit is excluded and the lower one included: with limits of 80 and 30 the button
    // can work from level 30 to 79, given enough experience for the next level.
    m_pBtnManualUpgrade->Enable(level < m_nServerMaxLevel && level >= m_nAutoUpgradeMaxLevel &&
                                data->nExperience >= need);
}

// Receives the events of kEquipEvents and redraws only what each one affects. Messages too short
// for their fields are ignored, and the result is 1 in each case.
uint32_t PanelPropertyEquipment::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        RefreshSpouse();
        RefreshTrumpSlots();
        break;
    // Forgets the level limits, so RefreshUpgradeButton waits for fresh ones at the next login.
    case INLMSG_S2C_PLAYER_LOGOUT:
        m_nServerMaxLevel = -1;
        m_nAutoUpgradeMaxLevel = -1;
        break;
    case INLMSG_CHAR_DATA:
    case INLMSG_CHAR_DATA_UPDATE:
        RefreshTrumpSlots();
        RefreshFigures();
        RefreshUpgradeButton();
        // The talisman tab is refreshed from here too, when it exists, so it follows the same
        // character data.
        if (g_pPanelPropertyTrump)
            g_pPanelPropertyTrump->Refresh();
        break;
    case INLMSG_S2C_GUI_SERVER_PLAYER:
        if (reader) {
            // Render and ResetRotation turn this same object, so it is kept as well as given to
            // the preview picture.
            m_hPreview = reader->ReadObject();
            if (m_pMpicPreview)
                m_pMpicPreview->SetModel(m_hPreview, true);
        }
        break;
    case INLMSG_ITEM_INSTANCE_UPDATE:
    case INLMSG_TRUMP_INFO_UPDATE: {
        // Sizes are in bits: the container and the index take 32 each, so fewer than 64 left means
        // an incomplete message.
        if (!reader || reader->Size() - reader->Tell() < 64)
            break;
        const uint32_t container = reader->ReadBits(32);
        const uint32_t index = reader->ReadBits(32);
        // The index is unsigned, so this one comparison also rejects a negative number sent by
        // mistake.
        if (container != kWornContainer || index >= uint32_t(kSlotCount))
            break;
        UpdateItemSlot(m_pSlotEquit[index], kWornContainer, index);
        // A talisman information update cannot change the upgrade levels, so only item updates
        // redraw the stars.
        if (eventId == INLMSG_ITEM_INSTANCE_UPDATE && EquipIsStarPosition(index))
            RefreshStars();
        break;
    }
    case INLMSG_ITEM_CONTAINER_UPDATE:
        // The size test has to stand before the read, as the conditions are evaluated from left to
        // right.
        if (!reader || reader->Size() - reader->Tell() < 32 || reader->ReadBits(32) != kWornContainer)
            break;
        // The message names a container but no position, so the whole row of slots is redrawn.
        for (int32_t i = 0; i < kSlotCount; ++i)
            UpdateItemSlot(m_pSlotEquit[i], kWornContainer, uint32_t(i));
        RefreshStars();
        break;
    case INLMSG_NTFY_SVR_MAX_LEVEL:
    case INLMSG_NTFY_AUTO_UPGRADE_MAX_LEVEL: {
        if (!reader || reader->Size() - reader->Tell() < 32)
            break;
        const int32_t level = int32_t(reader->ReadBits(32));
        (eventId == INLMSG_NTFY_SVR_MAX_LEVEL ? m_nServerMaxLevel : m_nAutoUpgradeMaxLevel) = level;
        RefreshUpgradeButton();
        break;
    }
    case kEquipEventTrumpSlots:
        RefreshTrumpSlots();
        break;
    // These single-field events touch only the button; the level label is redrawn with the full
    // character data.
    case kEquipEventLevel:
    case kEquipEventExperience:
        RefreshUpgradeButton();
        break;
    case kEquipEventSpouse:
        RefreshSpouse();
        break;
    case INLMSG_PACK_EQUIP_POS_CHANGE_SWAP: {
        PackEquipSwapNotice notice;
        if (!notice.Read(reader) || !g_pItemDAO || notice.nTargetContainer != kWornContainer)
            break;
        // The positions are read after the swap: the worn slot holds the new item and the bag slot
        // the old one, which fixes the argument order below.
        const ItemImage* worn = g_pItemDAO->GetItem(kWornContainer, notice.nTargetSlot);
        const ItemImage* bag = g_pItemDAO->GetItem(kBagContainer, notice.nBagSlot);
        if (notice.nItemType == 1)
            ShowEquipChanges(worn, bag);
        else if (notice.nItemType == 11)
            ShowTrumpChanges(worn, bag);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Shows one change on its own line, taking the first hidden roller or adding one below the others
// when they are all in use.
void PanelPropertyEquipment::ShowAttributeChange(const char* key, double value)
{
    // Differences of float sums can leave a tiny remainder, so a change of 0.001 or less counts as
    // none.
    if (std::fabs(value) <= 0.001)
        return;
    CHUDRoller* roller = nullptr;
    for (CHUDRoller* candidate : m_Rollers)
        if (!candidate->IsVisible()) {
            roller = candidate;
            break;
        }
    if (!roller) {
        const HUD_POSITION top = m_pMpicPreview ? m_pMpicPreview->GetPos() : HUD_POSITION();
        // Lines are 25 apart and 20 high. With two rollers already made, the third starts 50 below
        // the top of the preview. It is made with this panel as parent and kept in m_Rollers for
        // reuse.
        roller = new CHUDRoller(this, -1,
                                HUD_RECT(top.x, top.y + 25 * int32_t(m_Rollers.size()), GetSize().width, 20));
        roller->SetExistTime(5000);
        roller->SetFadeTime(2000);
        roller->SetMaxMessage(1);
        roller->SetThroughOver(true);
        if (CHUDRes* res = GetHUDRes()) {
            roller->SetFontStyle(res->GetFontStyle(kEquipRollerFont));
            roller->SetColorStyle(res->GetColorStyle(kEquipRollerColour));
        }
        m_Rollers.push_back(roller);
    }
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), value);
    // Gains and losses get different colours; without the style the text falls back to opaque
    // white.
    const HUDColorStyle* colour = GetHUDRes() ? GetHUDRes()->GetColorStyle(value > 0 ? kEquipRollerUp : kEquipRollerDown)
                                              : nullptr;
    // One message at most: the new one replaces what the roller showed.
    roller->AddMessage(text, colour ? colour->colors[0][0] : 0xFFFFFFFFu);
    // Showing the roller also marks it as taken, so the next change of the same swap goes to
    // another line.
    roller->Show(true);
}

// Compares the item now worn with the one it replaced: power, fight value and base attack first,
// then the rows of the table. Nothing is shown without a character record or a valid new item, but
// a missing old item simply counts as 0.
void PanelPropertyEquipment::ShowEquipChanges(const ItemBlock* newItem, const ItemBlock* oldItem)
{
    for (CHUDRoller* roller : m_Rollers)
        roller->Show(false);
    const CHAR_DATA* data = EquipCharData();
    // Each side looks up its template and suit once here, and the rows below reuse them.
    const EquipSide added(newItem);
    if (!data || !added.pItem)
        return;
    const EquipSide removed(oldItem);
    const uint32_t race = data->nRace;
    const bool physical = race >= 1 && race <= 3;
    ShowAttributeChange("IDS_PROPC_POW", double(GetEquipPower(added.pItem) -
                                                (removed.pItem ? GetEquipPower(removed.pItem) : 0)));
    // The fight value is the item's own plus its suit's share, and 0 for a missing item.
    auto tao = [](const EquipSide& side) {
        return side.pItem ? GetEquipFightValue(side.pItem) + side.Suit(kEquipFightAttribute) : 0.0f;
    };
    ShowAttributeChange("IDS_PROPC_TAO", double(tao(added) - tao(removed)));
    // A pointer to member picks the attack field once, so both items are compared by the same one.
    // It is the minimum attack, not the maximum.
    float ItemTemplate::*attack = physical ? &ItemTemplate::fMinPhyAtk : &ItemTemplate::fMinMagicAtk;
    ShowAttributeChange(physical ? "IDS_PROPC_PHYATK" : "IDS_PROPC_MAGATK",
                        double(added.pData->*attack - (removed.pData ? removed.pData->*attack : 0.0f)));
    for (const EquipChangeRow& row : kEquipChangeRows) {
        // Rows for the other class are skipped; filter 0 passes for both.
        if ((row.nFilter == 1 && !physical) || (row.nFilter == 2 && physical))
            continue;
        // Both sides are totalled by the same rule, so the result is new minus old: 120 against 90
        // shows 30, and equal totals show nothing.
        ShowAttributeChange(row.szKey, double(added.Total(row) - removed.Total(row)));
    }
}
