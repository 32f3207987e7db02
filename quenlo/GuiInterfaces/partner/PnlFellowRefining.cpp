/*
 * Runs the panel where a character's partner refines bag items in a row of furnaces. FullRefresh
 * rereads the shown character's partner record, sets the number of opened furnaces, and then has
 * the layout, the furnace looks and the item list follow from it. Clicks and drops end in
 * SendOperation, which only sends a request; the picture changes later, when OnEvent receives a
 * notification and refreshes from the data objects. Three values tie the methods together:
 * m_nShownId says whose furnaces are shown, m_nOpened bounds the usable ones, and m_nCursor
 * decides what a click on a furnace does. The controls exist only after OnInitPanel, so methods
 * that can run earlier test a control pointer first.
 */
#include "PnlFellowRefining.h"

#include <algorithm>
#include <string>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "CursorMgr.h"
#include "DAOPartner.h"
#include "DAORefine.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgFellowFriends.h"
#include "DlgPackage.h"
#include "DlgRichMessageBox.h"
#include "FellowRefineHint.h"
#include "HUDBoxOwner.h"
#include "HeldItem.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "HUDRoller.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHints.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "PnlFellowRefiningPet.h"
#include "RichTextBuilder.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "TrumpSpec.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr const char* kRefineFile = "GuiInterfaces\\PnlFellowRefining";
// Set on each furnace picture in OnInitPanel and read back from a drop target, so that a window
// can be recognised as a furnace without knowing its name.
constexpr const char* kRefineFurnaceProperty = "IsRefiningRurance";
constexpr int32_t kRefineEventClick = 107;
constexpr int32_t kRefineEventEnter = 110;
constexpr int32_t kRefineEventLeave = 111;
constexpr int32_t kRefineSlotDragQuery = 1;
constexpr int32_t kRefineSlotDrop = 2;
constexpr uint32_t kRefineBag = 2;
constexpr int32_t kRefineCursorDefault = 1;
// First of five consecutive cursors, one for each tool button: tool 0 shows cursor 27 and tool 4
// shows cursor 31. ClickFurnace switches on these same numbers, so both places must change
// together.
constexpr int32_t kRefineCursorCollect = 27;
constexpr int32_t kRefineIdleStyle = 2210;
constexpr int32_t kRefineEmptiedStyle = 2219;
constexpr int32_t kRefineMaterialPressed = 2238;
constexpr int32_t kRefineCatalystPressed = 2239;
constexpr uint32_t kRefineMsgLocked = 17573;
constexpr uint32_t kRefineMsgWrongPhase = 17572;
constexpr uint32_t kRefineMsgNotMaterial = 17327;
// Highest talisman grade that may still be refined; grade 4 is refused by PassesTalismanCheck,
// while -1, an item without a talisman record, passes.
constexpr int32_t kRefineMaxTalismanGrade = 3;
constexpr uint32_t kRefineCatalystType = 50;
constexpr int32_t kRefineFont = 10000;
constexpr uint32_t kRefineTextColour = 0xFFFFFFFFu;
// The exercise value of a character: word 1001 of the player's record; a
// friend's is the buddy record's matching value.

const char* const kRefineNeedSprites[3] = {
    "hud\\Sprite\\CompanionSpr\\C_A_Badness_1.spr",
    "hud\\Sprite\\CompanionSpr\\C_A_Badness_2.spr",
    "hud\\Sprite\\CompanionSpr\\C_A_Badness_3.spr",
};
constexpr const char* kRefineSucceedSprite = "hud\\Sprite\\CompanionSpr\\C_A_Succeed.spr";

// The constructor and the destructor both walk this list, so an event added here is registered and
// unregistered together; it also needs a case in OnEvent, which otherwise returns 0 for it.
const uint32_t kRefineEvents[] = {INLMSG_S2C_REFINE_FURNACE_NOTIFY, INLMSG_S2C_REFINE_PRODUCT_NOTIFY,
                                  INLMSG_O2C_PARTNER_UPDATE,        INLMSG_ITEM_INSTANCE_UPDATE,
                                  INLMSG_S2C_PLAYER_LOGOUT,         INLMSG_REFINE_EXP_NTFY};

const CHAR_DATA* RefinePlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

uint32_t RefinePlayerId()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
}

// Id 0 stands for an empty field in the records and gives null without a lookup, so callers can
// pass record fields unchecked and test only the result.
const ItemTemplate* RefineItemTemplate(uint32_t id)
{
    return g_pDataTemplate && id ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}

// The look of an item type in a furnace; 0 keeps the style.
int32_t RefineTypeStyle(uint32_t itemType)
{
    switch (itemType) {
    case 1:
        return 2211;
    case 2:
        return 2213;
    case 11:
        return 2212;
    case 49:
        return 2214;
    default:
        return 0;
    }
}

const HUDBGStyle* RefineStyle(int32_t id)
{
    return GetHUDRes() ? GetHUDRes()->GetBGStyle(id) : nullptr;
}

// The talisman grade of a bag item: -1 without a talisman record.
int32_t RefineTalismanGrade(const ItemImage& item)
{
    if (!g_pTrumpSpec)
        return -1;
    const std::string key(CItemDAO::ItemKeyText(item));
    return ComputeTrumpGrade(g_pTrumpSpec->GetTrumpInfo(key.c_str()));
}

// Finds the recipe by item type, equip slot, quality and level. A talisman's grade takes the place
// of the template's quality: an item with iQuality 4 and talisman grade 2 is looked up with
// quality 2, and only grade -1 falls back to iQuality.
const RefineTemplate* RefineRecordOf(const ItemImage& item, const ItemTemplate& data)
{
    if (!g_pDataTemplate)
        return nullptr;
    const int32_t grade = RefineTalismanGrade(item);
    const uint32_t quality = grade != -1 ? uint32_t(grade) : uint32_t(data.iQuality);
    return g_pDataTemplate->FindRefineTemplate(data.nItemType, uint32_t(data.iEquipSlot), quality,
                                               uint32_t(data.iItemLevel));
}

// Items with a lifetime of 1 or more are refused first, then types other than 1, 2, 11 and 49,
// which are the types RefineTypeStyle has a look for. The recipe lookup comes last, so a fitting
// type without a recipe is no material either.
bool IsRefineMaterial(const ItemImage& item, const ItemTemplate& data)
{
    if (data.iLifeTime >= 1)
        return false;
    if (data.nItemType != 1 && data.nItemType != 2 && data.nItemType != 11 && data.nItemType != 49)
        return false;
    return RefineRecordOf(item, data) != nullptr;
}

bool IsRefineCatalyst(const ItemTemplate& data)
{
    return data.iLifeTime < 1 && data.nItemType == kRefineCatalystType;
}

// Item type 49 first, then type 1, then the rest.
int32_t RefineTypeRank(uint32_t itemType)
{
    return itemType == 49 ? 0 : itemType == 1 ? 1 : 2;
}

// Turns one text into a paragraph of its own and appends it to out; the same builder serves for
// the next line, so the order of calls is the order of lines in the box.
void RefineLine(CRichTextBuilder& builder, std::string& out, const std::u16string& text)
{
    builder.AppendWideString(text, kRefineTextColour, kRefineFont);
    out += builder.TakeParagraph();
}

std::u16string RefineKey(const char* key)
{
    return GetHUDString(key);
}

// The string table entry is itself the format, so the number, order and types of the arguments
// must match what the entry under this key expects.
template <typename... Args>
std::u16string RefineFormat(const char* key, const Args&... args)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), args...);
    return text;
}

// An item line: the template's name and a count; empty without the template.
std::u16string RefineItemLine(const char* key, uint32_t itemId, uint32_t count)
{
    const ItemTemplate* data = RefineItemTemplate(itemId);
    if (!data)
        return {};
    // The scan stops at the end of the array as well as at a zero, so a name that fills szName
    // completely is still copied within its bounds and gets its terminator from std::string.
    size_t n = 0;
    while (n < sizeof(data->szName) && data->szName[n])
        ++n;
    std::u16string name;
    MultiByteToWide(std::string(data->szName, n).c_str(), name, false);
    return RefineFormat(key, name, int32_t(count));
}

// Reads nothing unless 32 bits are left, and leaves out unchanged when it fails. Size and Tell are
// compared in bits here, so 31 remaining bits are refused.
bool RefineReadU32(IMessageReader* reader, uint32_t& out)
{
    if (!reader || reader->Size() - reader->Tell() < 32)
        return false;
    out = reader->ReadBits(32);
    return true;
}

// The return value says whether the window carries the property at all, and value says what it
// holds. The two differ for a window whose property is set to 0, so callers test both where it
// matters.
bool RefineIsFurnaceProperty(CHUDWindow* window, uint8_t& value)
{
    value = 0;
    return window && window->GetProperties().GetBool(kRefineFurnaceProperty, value);
}

} // namespace

// Creates the two rollers on the first call and leaves them in the caller's pair, so later calls
// for the same furnace reuse them. The position counts only at that creation: with y 100 the
// experience line sits at 100 and the naza line at 125. An amount of 0 adds no message to its
// roller.
void ShowGrowthNumbers(CHUDPanel* panel, CHUDRoller** pair, const HUD_POSITION& at, uint32_t experience,
                       uint32_t naza)
{
    if (!panel || !pair)
        return;
    for (int32_t i = 0; i < 2; ++i) {
        if (pair[i])
            continue;
        auto* roller = new CHUDRoller(panel, -1, HUD_RECT(at.x, at.y + 25 * i, 40, 20));
        roller->SetExistTime(2000);
        roller->SetFadeTime(2000);
        roller->SetMaxMessage(1);
        roller->SetThroughOver(true);
        if (GetHUDRes()) {
            roller->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
            roller->SetColorStyle(GetHUDRes()->GetColorStyle(1304));
        }
        pair[i] = roller;
    }
    const uint32_t colour = GetHUDRes() ? GetHUDRes()->GetColor(1200) : kRefineTextColour;
    if (experience)
        pair[0]->AddMessage(RefineFormat("IDS_PARTNER_EXP_GROW_FMT", int32_t(experience)), colour);
    if (naza)
        pair[1]->AddMessage(RefineFormat("IDS_PARTNER_NAZ_GROW_FMT", int32_t(naza)), colour);
}

// Lists what opening a furnace costs. The level and naza lines are written even for 0, while an
// item line depends on its id being set.
std::string BuildOpenFurnaceText(const PartnerOpenSlotTemplate& slot)
{
    CRichTextBuilder builder;
    std::string out;
    RefineLine(builder, out, RefineKey("IDS_PRM_REFINE_OPEN_REQUIRE"));
    RefineLine(builder, out, RefineFormat("IDS_PRM_REFINE_OPEN_REQUIRE_LEVEL", int32_t(slot.nPartnerLevel)));
    RefineLine(builder, out, RefineFormat("IDS_PRM_REFINE_OPEN_REQUIRE_NAZA", int32_t(slot.nConsumeNaza)));
    // The record keeps its four requirements as separate fields; gathering them into id and count
    // pairs lets one loop write them in their numbered order.
    const uint32_t items[4][2] = {{slot.nItemId1, slot.nItemStack1},
                                  {slot.nItemId2, slot.nItemStack2},
                                  {slot.nItemId3, slot.nItemStack3},
                                  {slot.nItemId4, slot.nItemStack4}};
    for (const auto& item : items)
        if (item[0] != 0)
            RefineLine(builder, out, RefineItemLine("IDS_PRM_REFINE_OPEN_REQUIRE_ITEM", item[0], item[1]));
    return out;
}

// Builds the confirmation text in two parts, what the refining needs and what it yields. Amounts
// of 0 leave their line out, and an item line needs both an id and a count; only the two headings
// and the duration are always written.
std::string BuildRefineText(const RefineTemplate& refine)
{
    CRichTextBuilder builder;
    std::string out;
    RefineLine(builder, out, RefineKey("IDS_PRM_REFINE_REQUIRE"));
    if (refine.nPartnerLevel)
        RefineLine(builder, out, RefineFormat("IDS_PRM_REFINE_REQUIRE_LEVEL", int32_t(refine.nPartnerLevel)));
    if (refine.nEnergy)
        RefineLine(builder, out, RefineFormat("IDS_PRM_REFINE_REQUIRE_ENERGY", int32_t(refine.nEnergy)));
    const uint32_t needs[4][2] = {{refine.nItemId1, refine.nItemCount1},
                                  {refine.nItemId2, refine.nItemCount2},
                                  {refine.nItemId3, refine.nItemCount3},
                                  {refine.nItemId4, refine.nItemCount4}};
    for (const auto& item : needs)
        if (item[0] && item[1])
            RefineLine(builder, out, RefineItemLine("IDS_PRM_REFINE_REQUIRE_ITEM", item[0], item[1]));
    if (refine.nTrumpExp)
        RefineLine(builder, out, RefineFormat("IDS_PRM_REFINE_REQUIRE_TRUMP_EXP", int32_t(refine.nTrumpExp)));
    RefineLine(builder, out, RefineKey("IDS_PRM_REFINE_PRODUCE"));
    // The duration is the sum of the three phases. Widening the first one makes the whole sum
    // 64-bit, so large phase times cannot wrap before they are formatted.
    std::u16string duration;
    FormatDurationByFlags(duration,
                          int64_t(refine.nRefinePhaseTime1) + refine.nRefinePhaseTime2 + refine.nRefinePhaseTime3, 3);
    RefineLine(builder, out, RefineFormat("IDS_PRM_REFINE_PRODUCE_TIME", duration));
    if (refine.nProduceExp)
        RefineLine(builder, out, RefineFormat("IDS_PRM_REFINE_PRODUCE_EXP", int32_t(refine.nProduceExp)));
    if (refine.nProduceNaza)
        RefineLine(builder, out, RefineFormat("IDS_PRM_REFINE_PRODUCE_NAZA", int32_t(refine.nProduceNaza)));
    const uint32_t products[4][2] = {{refine.nProduceItemId1, refine.nProduceItemStack1},
                                     {refine.nProduceItemId2, refine.nProduceItemStack2},
                                     {refine.nProduceItemId3, refine.nProduceItemStack3},
                                     {refine.nProduceItemId4, refine.nProduceItemStack4}};
    for (const auto& item : products)
        if (item[0] && item[1])
            RefineLine(builder, out, RefineItemLine("IDS_PRM_REFINE_PRODUCE_ITEM", item[0], item[1]));
    return out;
}

// Only registers for events; the controls are bound later in OnInitPanel. An event may therefore
// arrive in between, which is why Reset and FullRefresh return early while m_pBtnBack is null.
PnlFellowRefining::PnlFellowRefining(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPnlFellowRefining, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kRefineEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlFellowRefining::OnEvent));
}

PnlFellowRefining::~PnlFellowRefining()
{
    // The global is cleared only while it still points here, so that destroying an older panel
    // does not wipe out the pointer of a newer one that has claimed it since.
    if (g_pPnlFellowRefining == this)
        g_pPnlFellowRefining = nullptr;
    // FindInstance may give null when the event layer no longer exists, and then there is nothing
    // left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kRefineEvents)
            events->Unregister(eventId, this);
}

// Binds the layout's controls to the members, remembers their original styles, connects the
// handlers and ends in the empty state. It returns 0 as soon as a control is missing or of the
// wrong kind, before any handler is connected, so the handlers can use the members without testing
// them.
int PnlFellowRefining::OnInitPanel()
{
    if (!LoadControlArray(this, reinterpret_cast<CHUDWindow**>(m_pFurnaces),
                          "DlgFellow_Property_Make_PicFurnace_%02d", 0, kFurnaceCount - 1) ||
        !LoadControlArray(this, reinterpret_cast<CHUDWindow**>(m_pTopMarks),
                          "DlgFellow_Property_Make_PicFurnaceSprTop_%02d", 0, kFurnaceCount - 1) ||
        !LoadControlArray(this, reinterpret_cast<CHUDWindow**>(m_pBottomMarks),
                          "DlgFellow_Property_Make_PicFurnaceSprBot_%02d", 0, kFurnaceCount - 1) ||
        !LoadControlArray(this, reinterpret_cast<CHUDWindow**>(m_pItemSlots), "DlgFellow_Property_Make_SlotItem_%d",
                          0, kItemSlots - 1))
        return 0;
    // The arrays hold what the layout made; a control of the wrong kind
    // fails the load as a missing one.
    for (int32_t i = 0; i < kFurnaceCount; ++i)
        if (!dynamic_cast<CHUDPicture*>(static_cast<CHUDWindow*>(m_pFurnaces[i])) ||
            !dynamic_cast<CHUDPicture*>(static_cast<CHUDWindow*>(m_pTopMarks[i])) ||
            !dynamic_cast<CHUDPicture*>(static_cast<CHUDWindow*>(m_pBottomMarks[i]))) {
            LogLoadControlFailed("DlgFellow_Property_Make_PicFurnace", kRefineFile, __LINE__);
            return 0;
        }
    for (CHUDSlot* slot : m_pItemSlots)
        if (!dynamic_cast<CHUDSlot*>(static_cast<CHUDWindow*>(slot))) {
            LogLoadControlFailed("DlgFellow_Property_Make_SlotItem", kRefineFile, __LINE__);
            return 0;
        }

    // One row for each single control: where to store it, its name in the layout, the member name
    // written to the log on failure, and whether it must be a button.
    struct Bind {
        CHUDWindow** out;
        const char* name;
        const char* member;
        bool button;
    };
    const Bind binds[] = {
        {reinterpret_cast<CHUDWindow**>(&m_pLblEnergy), "DlgFellow_Property_Make_LblEnergy", "m_pLblEnergy", false},
        {reinterpret_cast<CHUDWindow**>(&m_pLblEXercise), "DlgFellow_Property_Make_LblEXercise", "m_pLblEXercise",
         false},
        {reinterpret_cast<CHUDWindow**>(&m_pPbrEnergy), "DlgFellow_Property_Make_PbrEnergy", "m_pPbrEnergy", false},
        {reinterpret_cast<CHUDWindow**>(&m_pLblTalPoint), "DlgFellow_Property_Make_LblTalPoint", "m_pLblTalPoint",
         false},
        {reinterpret_cast<CHUDWindow**>(&m_pBtnBack), "DlgFellow_Property_Make_BtnBack", "m_pBtnBack", true},
        {reinterpret_cast<CHUDWindow**>(&m_pBtnMall), "DlgFellow_Property_Make_BtnMall", "m_pBtnMall", true},
        {reinterpret_cast<CHUDWindow**>(&m_pBtnPagePrev), "DlgFellow_Property_Make_BtnLeft", "m_pBtnPagePrev", true},
        {reinterpret_cast<CHUDWindow**>(&m_pBtnPageNext), "DlgFellow_Property_Make_BtnRight", "m_pBtnPageNext", true},
        {reinterpret_cast<CHUDWindow**>(&m_pBtnListMaterial), "DlgFellow_Property_Make_BtnOperate_0",
         "m_pBtnListMaterial", true},
        {reinterpret_cast<CHUDWindow**>(&m_pBtnListCatalyze), "DlgFellow_Property_Make_BtnOperate_1",
         "m_pBtnListCatalyze", true},
        {reinterpret_cast<CHUDWindow**>(&m_pLblCleanUp), "DlgFellow_Property_Make_LblCleanUp", "m_pLblCleanUp", false},
        {reinterpret_cast<CHUDWindow**>(&m_pLblState_1), "DlgFellow_Property_Make_LblState_1", "m_pLblState_1", false},
        {reinterpret_cast<CHUDWindow**>(&m_pLblState_2), "DlgFellow_Property_Make_LblState_2", "m_pLblState_2", false},
        {reinterpret_cast<CHUDWindow**>(&m_pLblState_3), "DlgFellow_Property_Make_LblState_3", "m_pLblState_3", false},
        {reinterpret_cast<CHUDWindow**>(&m_pLblOperate_0), "DlgFellow_Property_Make_LblOperate_0", "m_pLblOperate_0",
         false},
        {reinterpret_cast<CHUDWindow**>(&m_pLblOperate_1), "DlgFellow_Property_Make_LblOperate_1", "m_pLblOperate_1",
         false},
        {reinterpret_cast<CHUDWindow**>(&m_pLblPickUp), "DlgFellow_Property_Make_LblPickUp", "m_pLblPickUp", false},
        {reinterpret_cast<CHUDWindow**>(&m_pBtn2List), "DlgFellow_Property_Make_Btn2List", "m_pBtn2List", true},
        {reinterpret_cast<CHUDWindow**>(&m_pToolButtons[0]), "DlgFellow_Property_Make_BtnPickUp", "pBtn", true},
        {reinterpret_cast<CHUDWindow**>(&m_pToolButtons[1]), "DlgFellow_Property_Make_BtnCleanUp", "pBtn", true},
        {reinterpret_cast<CHUDWindow**>(&m_pToolButtons[2]), "DlgFellow_Property_Make_BtnState_1", "pBtn", true},
        {reinterpret_cast<CHUDWindow**>(&m_pToolButtons[3]), "DlgFellow_Property_Make_BtnState_2", "pBtn", true},
        {reinterpret_cast<CHUDWindow**>(&m_pToolButtons[4]), "DlgFellow_Property_Make_BtnState_3", "pBtn", true},
        {reinterpret_cast<CHUDWindow**>(&m_pBtnOpen), "DlgFellow_Property_Make_BtnOpen", "m_pBtnOpen", true},
    };
    // The kind is checked before the pointer is stored, because the members are written through a
    // cast that would hide a mismatch. The button flag selects the button test, the energy bar is
    // recognised by the address of its member, and the remaining rows must be labels.
    for (const Bind& bind : binds) {
        CHUDWindow* window = FindChildByName(bind.name);
        const bool fits = window && (bind.button ? dynamic_cast<CHUDButton*>(window) != nullptr
                                                 : bind.out == reinterpret_cast<CHUDWindow**>(&m_pPbrEnergy)
                                                       ? dynamic_cast<CHUDProgressBar*>(window) != nullptr
                                                       : dynamic_cast<CHUDLabel*>(window) != nullptr);
        if (!fits) {
            LogLoadControlFailed(bind.member, kRefineFile, __LINE__);
            return 0;
        }
        *bind.out = window;
    }

    // These styles have to be read while the controls still have their layout look. ApplyLooks
    // later puts the closed style back on unopened furnaces, and ToggleList and ApplyOwnership put
    // the list styles back on buttons that were shown pressed.
    m_pClosedStyle = m_pFurnaces[0]->GetBGStyle();
    m_pListStyles[0] = m_pBtnListMaterial->GetBGStyle();
    m_pListStyles[1] = m_pBtnListCatalyze->GetBGStyle();
    for (int32_t i = 0; i < kFurnaceCount; ++i) {
        CHUDPicture* furnace = m_pFurnaces[i];
        furnace->GetProperties().SetBool(kRefineFurnaceProperty, 1);
        // The index is captured by value, so each handler keeps the number of its own furnace
        // after the loop has moved on.
        furnace->AddEventHandler(this, kRefineEventClick, [this, i](CHUDMessage*) { ClickFurnace(i); });
        furnace->AddEventHandler(this, kRefineEventEnter, [this, i](CHUDMessage*) { EnterFurnace(i); });
        furnace->AddEventHandler(this, kRefineEventLeave, [this, i](CHUDMessage*) { LeaveFurnace(i); });
    }
    for (int32_t i = 0; i < kItemSlots; ++i) {
        CHUDSlot* slot = m_pItemSlots[i];
        // Asked while an item from the list is dragged: the drag is accepted only over an opened
        // furnace. Over other windows the result flags stay as they were.
        slot->AddEventHandler(this, kRefineSlotDragQuery, [this](CHUDMessage* message) {
            auto* drag = static_cast<CHUDDragMessage*>(message);
            CHUDWindow* target = drag->GetTarget();
            uint8_t value = 0;
            if (target && RefineIsFurnaceProperty(target, value) && AcceptsListDrop(target))
                drag->SetResultFlags(bag_actions::kDragAccepted, 1);
        });
        // The captured i is the position in the visible list, not the bag slot; DropListItem
        // translates it. The message is marked as handled only if the target is one of this
        // panel's furnaces.
        slot->AddEventHandler(this, kRefineSlotDrop, [this, i](CHUDMessage* message) {
            auto* drag = static_cast<CHUDDragMessage*>(message);
            if (FurnaceIndexOf(drag->GetTarget()) >= 0) {
                DropListItem(i, drag->GetTarget());
                drag->SetResultFlags(bag_actions::kDropHandled, 1);
            }
        });
    }
    // The button's index is used directly as the tool number, so the order in which m_pToolButtons
    // was bound above must agree with the cursor order.
    for (int32_t tool = 0; tool < 5; ++tool)
        m_pToolButtons[tool]->AddEventHandler(this, kRefineEventClick, [this, tool](CHUDMessage*) { ChooseTool(tool); });
    m_pBtnOpen->AddEventHandler(this, kRefineEventClick, [this](CHUDMessage*) { OpenNextFurnace(); });
    m_pBtnListMaterial->AddEventHandler(this, kRefineEventClick, [this](CHUDMessage*) { ToggleList(LIST_MATERIAL); });
    m_pBtnListCatalyze->AddEventHandler(this, kRefineEventClick, [this](CHUDMessage*) { ToggleList(LIST_CATALYST); });
    m_pBtnPagePrev->AddEventHandler(this, kRefineEventClick, [this](CHUDMessage*) { SetListPage(m_nPage - 1); });
    m_pBtnPageNext->AddEventHandler(this, kRefineEventClick, [this](CHUDMessage*) { SetListPage(m_nPage + 1); });
    // Returns to the player's own partner. ApplyOwnership must run before ToggleList: it clears
    // the open flags, so the toggle opens the material list; in the other order the list would be
    // closed again at once.
    m_pBtnBack->AddEventHandler(this, kRefineEventClick, [this](CHUDMessage*) {
        if (g_pPnlFellowRefiningPet)
            g_pPnlFellowRefiningPet->ShowOwnPartner();
        m_nShownId = int32_t(RefinePlayerId());
        ApplyOwnership();
        ToggleList(LIST_MATERIAL);
        if (g_pDlgFellowFriends)
            g_pDlgFellowFriends->SelectCharacter(int32_t(RefinePlayerId()));
    });
    m_pBtnMall->AddEventHandler(this, kRefineEventClick, [](CHUDMessage*) {
        // Shown again on top even when it is open.
        if (CHUDWindow* mall = FindWorldDialog("DlgMall")) {
            if (mall->IsVisible())
                mall->Show(false);
            mall->Show(true);
        }
    });
    m_pBtn2List->AddEventHandler(this, kRefineEventClick, [](CHUDMessage*) {
        if (g_pDlgFellowFriends)
            g_pDlgFellowFriends->Show(!g_pDlgFellowFriends->IsVisible());
    });
    // Comes last because it lays out the furnaces and applies their looks, which needs the bound
    // controls and the styles saved above.
    Reset();
    return 1;
}

// Brings the panel to the state without a partner: own character, no list, no opened furnace. The
// part before the button test also works without controls, because ShowItemList skips null ones.
void PnlFellowRefining::Reset()
{
    m_nShownId = -1;
    m_nListKind = LIST_NONE;
    ShowItemList(false);
    m_bMaterialOpen = 0;
    m_bCatalystOpen = 0;
    if (!m_pBtnBack)
        return;
    m_pBtnBack->Enable(false);
    m_pPbrEnergy->SetProgressRange(0, 100, 1);
    m_pPbrEnergy->SetProgress(0);
    m_pLblTalPoint->SetCaption(u"");
    // Must be 0 before the next two calls, since ApplyLooks gives the opened look to furnaces
    // below this number.
    m_nOpened = 0;
    LayoutFurnaces(false);
    ApplyLooks();
    for (CHUDSlot* slot : m_pItemSlots) {
        slot->SetObject(nullptr);
        slot->SetDragEnable(false);
    }
}

// The value -1 in m_nShownId means that nobody was chosen, and the player's own id is looked up at
// each call, so it need not be known when Reset runs.
uint32_t PnlFellowRefining::GetOwnerId() const
{
    return m_nShownId == -1 ? RefinePlayerId() : uint32_t(m_nShownId);
}

// Also true while there is no player data, so that the panel behaves as the player's own until it
// can be told otherwise.
bool PnlFellowRefining::IsOwnPartner() const
{
    return m_nShownId == -1 || !RefinePlayer() || GetOwnerId() == RefinePlayerId();
}

void PnlFellowRefining::ShowCharacter(int32_t charId)
{
    m_nShownId = charId;
    ApplyOwnership();
}

// Switches the panel between the player's own partner and another character's, then reloads it. It
// leaves both lists closed, so a caller that wants one open calls ToggleList afterwards.
void PnlFellowRefining::ApplyOwnership()
{
    if (!m_pBtnBack)
        return;
    const bool own = IsOwnPartner();
    m_pBtnBack->Enable(!own);
    // For another character these controls are disabled: cleaning, the two item lists and opening
    // a furnace. The collecting and curing tools are not in the list, so they stay usable on his
    // furnaces.
    for (CHUDWindow* window : std::initializer_list<CHUDWindow*>{
             m_pToolButtons[TOOL_CLEAN], m_pLblCleanUp, m_pBtnListMaterial, m_pBtnListCatalyze, m_pLblOperate_0,
             m_pLblOperate_1, m_pBtnOpen})
        window->Enable(own);
    // With no list kind, the RebuildList at the end of FullRefresh finds no fitting item and
    // leaves the slots empty.
    m_nListKind = LIST_NONE;
    m_bMaterialOpen = 0;
    m_bCatalystOpen = 0;
    if (GetHUDRes()) {
        m_pBtnListMaterial->SetBGStyle(m_pListStyles[0]);
        m_pBtnListCatalyze->SetBGStyle(m_pListStyles[1]);
    }
    ShowItemList(false);
    FullRefresh();
}

// Clears the display first and fills it only if the partner record is found, so nothing of the
// previous character remains when there is none. The order matters: m_nOpened is set before the
// layout and the looks, which both depend on it.
void PnlFellowRefining::FullRefresh()
{
    if (!m_pBtnBack)
        return;
    m_pPbrEnergy->SetProgressRange(0, 100, 1);
    m_pPbrEnergy->SetProgress(0);
    m_pLblTalPoint->SetCaption(u"");
    m_nOpened = 0;
    LayoutFurnaces(false);
    const PartnerRecord* record = g_pDaoFellow ? g_pDaoFellow->GetPartnerDetail(GetOwnerId()) : nullptr;
    if (record) {
        // The bar's maximum is 100 plus the fMaxMagicAtk of the four equipped items. Two items
        // with 40 and 25 give 165; an empty slot or a value not above 0 adds nothing, and the sum
        // is clamped to 32 bits.
        int32_t maximum = 100;
        for (uint32_t id : {record->nHeadEquip, record->nBackEquip, record->nUpperLimbEquip, record->nLowerLimbEquip})
            if (const ItemTemplate* item = RefineItemTemplate(id))
                if (item->fMaxMagicAtk > 0.0f)
                    maximum = Clamp32(int64_t(maximum) + SaturateCast<int32_t>(item->fMaxMagicAtk));
        m_pPbrEnergy->SetProgressRange(0, maximum, 1);
        m_pPbrEnergy->SetProgress(int32_t(record->nEnergy));
        m_pPbrEnergy->SetTipsText(RefineFormat("IDS_HINT_FELLOW_REFINE_ENERGY", int32_t(record->nEnergy), maximum),
                                  true);
        m_nOpened = int32_t(record->nStoves);
        LayoutFurnaces(true);
    }
    // Another character's exercise value sits in no known field of his buddy
    // record: the label stays empty for him.
    std::u16string text;
    if (IsOwnPartner()) {
        const CHAR_DATA* player = RefinePlayer();
        FormatW(text, u"%d", player ? int32_t(player->nExercise) : 0);
    }
    m_pLblTalPoint->SetCaption(text);
    ApplyLooks();
    RebuildList();
}

// Shows as many furnaces as the partner's template allows and places the open button over the
// first one still closed. With a maximum of 8 and 3 opened, furnaces 0 to 7 are visible and the
// button lies on index 3; with 8 opened there is no button.
void PnlFellowRefining::LayoutFurnaces(bool withOpenButton)
{
    if (!m_pBtnOpen)
        return;
    m_pBtnOpen->Show(false);
    const PartnerRecord* record = g_pDaoFellow ? g_pDaoFellow->GetPartnerDetail(GetOwnerId()) : nullptr;
    const PartnerTemplate* partner =
        record && g_pDataTemplate ? g_pDataTemplate->GetPartnerTemplate(record->nItemTemplate) : nullptr;
    // There are pictures for 15 furnaces; a larger maximum counts as 15.
    const int32_t maximum = partner ? std::clamp(partner->stoveMax, 0, kFurnaceCount) : 0;
    // Because the maximum is clamped to the number of pictures, being below it also keeps
    // m_nOpened a valid index for the next line.
    if (withOpenButton && m_nOpened >= 0 && m_nOpened < maximum) {
        m_pBtnOpen->SetPos(m_pFurnaces[m_nOpened]->GetPos());
        m_pBtnOpen->Show(true);
    }
    for (int32_t i = 0; i < kFurnaceCount; ++i)
        m_pFurnaces[i]->Show(i < maximum);
}

// Repaints in layers: first the plain idle or closed look for each furnace, then the refining
// states, then the waiting products. Each layer overwrites the one before, so whatever changed
// since the last call needs no separate undoing.
void PnlFellowRefining::ApplyLooks()
{
    if (!m_pFurnaces[0])
        return;
    for (int32_t i = 0; i < kFurnaceCount; ++i) {
        m_pFurnaces[i]->SetBGStyle(i < m_nOpened ? RefineStyle(kRefineIdleStyle) : m_pClosedStyle);
        m_pFurnaces[i]->SetTips(nullptr, false);
        m_pFurnaces[i]->ShowSprite(false);
        m_FurnaceSprites[i].clear();
        m_pTopMarks[i]->Show(false);
        m_pBottomMarks[i]->Show(false);
    }
    const uint32_t owner = GetOwnerId();
    if (!g_pDaoFellow || !g_pDaoFellow->GetPartnerDetail(owner))
        return;
    // m_nOpened comes from the partner record and may exceed the number of pictures, so the loops
    // below use the smaller of the two.
    const int32_t opened = std::min(m_nOpened, int32_t(kFurnaceCount));
    for (int32_t i = 0; i < opened; ++i)
        m_pFurnaces[i]->SetTips(tips::CreateIdleFurnaceTip(), true);
    // Keeps the path in m_FurnaceSprites beside the shown sprite; the reset loop above clears that
    // entry when it hides the sprite, so the two stay in step.
    auto setSprite = [this](int32_t i, const char* sprite) {
        m_pFurnaces[i]->SetSprite(sprite);
        m_pFurnaces[i]->ShowSprite(true);
        m_FurnaceSprites[i] = sprite;
    };
    if (std::vector<CRefineState>* states = g_pDaoFellowRefine ? g_pDaoFellowRefine->GetRefineState(owner) : nullptr) {
        for (CRefineState& state : *states) {
            const uint32_t index = state.GetFurnaceKey();
            if (index >= uint32_t(opened))
                continue;
            CHUDPicture* furnace = m_pFurnaces[index];
            const uint32_t phase = state.GetState();
            // From the first phase to the finished state the furnace looks like the type of item
            // in it. This range test relies on the order of the state values. A type without a
            // style keeps the idle look set above.
            if (phase >= CRefineState::kPhase1 && phase <= CRefineState::kFinished) {
                const ItemTemplate* item = RefineItemTemplate(state.nItemTemplateId);
                if (const int32_t style = item ? RefineTypeStyle(item->nItemType) : 0)
                    furnace->SetBGStyle(RefineStyle(style));
            } else if (phase == CRefineState::kEmptied) {
                furnace->SetBGStyle(RefineStyle(kRefineEmptiedStyle));
            }
            if (phase >= CRefineState::kPhase1 && phase <= CRefineState::kPhase3) {
                // Each bit is a separate need with a place of its own, so several can show at
                // once: the value 5 shows the top and the bottom mark, while 2 uses the furnace's
                // own sprite.
                const uint32_t needs = state.GetFlags();
                if (needs & 0x1) {
                    m_pTopMarks[index]->SetSprite(kRefineNeedSprites[0]);
                    m_pTopMarks[index]->Show(true);
                }
                if (needs & 0x2)
                    setSprite(int32_t(index), kRefineNeedSprites[1]);
                if (needs & 0x4) {
                    m_pBottomMarks[index]->SetSprite(kRefineNeedSprites[2]);
                    m_pBottomMarks[index]->Show(true);
                }
            }
            if (phase == CRefineState::kFinished)
                setSprite(int32_t(index), kRefineSucceedSprite);
            // Replaces the idle tip given to each opened furnace above.
            furnace->SetTips(tips::CreateRefineStateTip(&state), true);
        }
    }
    // Runs after the states, so a furnace that has both ends up with the look and the tip of its
    // product.
    if (std::vector<RefineProduct>* products =
            g_pDaoFellowRefine ? g_pDaoFellowRefine->GetRefineProducts(owner) : nullptr) {
        for (const RefineProduct& product : *products) {
            const uint32_t index = product.GetFurnaceKey();
            if (index >= uint32_t(opened))
                continue;
            setSprite(int32_t(index), kRefineSucceedSprite);
            // A product can list several items; the first one alone decides the look of the
            // furnace.
            const ItemTemplate* item = RefineItemTemplate(product.dwProducts[0]);
            if (const int32_t style = item ? RefineTypeStyle(item->nItemType) : 0)
                m_pFurnaces[index]->SetBGStyle(RefineStyle(style));
            m_pFurnaces[index]->SetTips(tips::CreateRefineProductTip(&product), true);
        }
    }
    // The furnace under the pointer may have just changed its state, so the suggested cursor is
    // worked out again. A tool the player chose himself is left alone.
    if (m_nTool == TOOL_NONE && m_nHoverFurnace >= 0)
        SetCursorTool(GetSuggestedTool(m_nHoverFurnace));
}

// Gives the one tool that fits the furnace's present state, or TOOL_NONE when nothing can be done.
// Several needs are handled one at a time from the lowest bit: with the value 6 the second cure is
// suggested, and the third follows once the state has changed.
int32_t PnlFellowRefining::GetSuggestedTool(int32_t furnace) const
{
    if (furnace < 0 || furnace >= m_nOpened || !g_pDaoFellowRefine)
        return TOOL_NONE;
    const CRefineState* state = g_pDaoFellowRefine->FindRefineState(GetOwnerId(), uint32_t(furnace));
    if (!state)
        return TOOL_NONE;
    const uint32_t phase = state->GetState();
    if (phase == CRefineState::kFinished)
        return TOOL_COLLECT;
    if (phase == CRefineState::kEmptied)
        return TOOL_CLEAN;
    if (phase >= CRefineState::kPhase1 && phase <= CRefineState::kPhase3) {
        const uint32_t needs = state->GetFlags();
        if (needs & 0x1)
            return TOOL_CURE1;
        if (needs & 0x2)
            return TOOL_CURE2;
        if (needs & 0x4)
            return TOOL_CURE3;
    }
    return TOOL_NONE;
}

// Takes the smallest tool number among the opened furnaces. This works because TOOL_NONE is
// greater than the real tools, so it remains only when no furnace suggests anything.
int32_t PnlFellowRefining::GetPanelSuggestedTool() const
{
    int32_t best = TOOL_NONE;
    for (int32_t i = 0; i < m_nOpened && i < kFurnaceCount; ++i)
        best = std::min(best, GetSuggestedTool(i));
    return best;
}

// Records the cursor as well as showing it, since ClickFurnace acts on m_nCursor. Changing the
// cursor elsewhere without this method would leave clicks doing the former operation.
void PnlFellowRefining::ShowCursor(int32_t cursor)
{
    m_nCursor = cursor;
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    // An earlier tool may still hold the lock, so it is released before the cursor is changed.
    cursors->Unlock();
    if (cursor == kRefineCursorDefault) {
        cursors->SetDefaultCursor();
        return;
    }
    // Locked, so that the tool stays while the pointer moves.
    cursors->SetCursor(cursor);
    cursors->Lock();
}

// Maps a tool to its cursor, for example tool 3 to 27 + 3 = 30. TOOL_NONE and numbers outside the
// range give the default cursor.
void PnlFellowRefining::SetCursorTool(int32_t tool)
{
    ShowCursor(tool >= TOOL_COLLECT && tool < TOOL_NONE ? kRefineCursorCollect + tool : kRefineCursorDefault);
}

void PnlFellowRefining::ChooseTool(int32_t tool)
{
    // Choosing the tool that is already active puts it away, so each button works as a switch.
    m_nTool = tool == m_nTool ? int32_t(TOOL_NONE) : tool;
    SetCursorTool(m_nTool);
}

// The furnace is remembered even while a tool is chosen, so that ApplyLooks can update the
// suggestion later without a new mouse message.
void PnlFellowRefining::EnterFurnace(int32_t furnace)
{
    m_nHoverFurnace = furnace;
    if (m_nTool == TOOL_NONE)
        SetCursorTool(GetSuggestedTool(furnace));
}

void PnlFellowRefining::LeaveFurnace(int32_t furnace)
{
    // Compared first, because the pointer may already have entered another furnace, whose index
    // must not be erased by the late message of the old one.
    if (m_nHoverFurnace == furnace)
        m_nHoverFurnace = -1;
    if (m_nTool == TOOL_NONE)
        ShowCursor(kRefineCursorDefault);
}

void PnlFellowRefining::ClickFurnace(int32_t furnace)
{
    // The cursor decides, so that without a chosen tool the furnace's own
    // suggestion is done.
    switch (m_nCursor) {
    // Collecting has two operations, one for the player's own furnaces and one for somebody
    // else's; the owner's id travels with either.
    case 27:
        SendOperation(furnace, IsOwnPartner() ? OP_COLLECT : OP_COLLECT_OTHER, 0);
        break;
    case 28:
        SendOperation(furnace, OP_CLEAN, 0);
        break;
    // The three curing cursors share one operation, and the parameter says which need is meant:
    // cursor 29 sends 0, 30 sends 1 and 31 sends 2.
    case 29:
    case 30:
    case 31:
        SendOperation(furnace, OP_CURE, uint32_t(m_nCursor - 29));
        break;
    default:
        break;
    }
}

// Writes the owner, the furnace, the operation and its parameter in the order of the message, so
// the calls must not be rearranged. The parameter is the bag slot for refining and catalysing, the
// number of the need for curing, and 0 otherwise. Nothing is changed locally.
void PnlFellowRefining::SendOperation(int32_t furnace, uint32_t operation, uint32_t parameter)
{
    CShellRequest(INLMSG_C2S_REFINE_OPERATE_REQUEST)
        .U32(GetOwnerId())
        .U32(uint32_t(furnace))
        .U32(operation)
        .U32(parameter)
        .ToServer(0);
}

void PnlFellowRefining::OpenNextFurnace()
{
    const PartnerRecord* record = g_pDaoFellow ? g_pDaoFellow->GetPartnerDetail(GetOwnerId()) : nullptr;
    // Furnaces are opened in order, so the number already opened is also the index of the next
    // one. Without a template for it there is no cost to show, and the click does nothing.
    const PartnerOpenSlotTemplate* slot =
        record && g_pDataTemplate ? g_pDataTemplate->GetPartnerOpenSlot(1, uint32_t(m_nOpened)) : nullptr;
    if (!slot)
        return;
    const std::string body = GetRichMarkupOpen(1) + BuildOpenFurnaceText(*slot) + GetRichMarkupClose(1);
    // The furnace counted is the one asked about; the panel may go meanwhile.
    const int32_t furnace = m_nOpened;
    CHUDBoxOwner owner(this);
    const int32_t answer = ShowRichMessageBox(body.c_str(), u"", 1, nullptr, 1);
    // Opening is requested only after a clear OK and while the box owner still reports the box as
    // shown; furnace keeps the number that was in the question even if m_nOpened changed during
    // it.
    if (answer == kRichBoxOK && owner.Shown())
        SendOperation(furnace, OP_OPEN, 0);
}

CHUDButton* PnlFellowRefining::GetListButton(int32_t kind) const
{
    // Null for other kinds, which makes ToggleList ignore them.
    return kind == LIST_MATERIAL ? m_pBtnListMaterial : kind == LIST_CATALYST ? m_pBtnListCatalyze : nullptr;
}

void PnlFellowRefining::ShowItemList(bool show)
{
    for (CHUDSlot* slot : m_pItemSlots)
        if (slot)
            slot->Show(show);
    if (m_pBtnPagePrev) {
        m_pBtnPagePrev->Show(show);
        m_pBtnPageNext->Show(show);
    }
}

// Opens the given list or closes it if it is open; opening one marks the other as closed, since
// both share the same slots. Closing only hides the slots and leaves m_nListKind and the
// candidates as they are.
void PnlFellowRefining::ToggleList(int32_t kind)
{
    CHUDButton* button = GetListButton(kind);
    if (!button)
        return;
    int32_t& open = kind == LIST_MATERIAL ? m_bMaterialOpen : m_bCatalystOpen;
    int32_t& other = kind == LIST_MATERIAL ? m_bCatalystOpen : m_bMaterialOpen;
    CHUDButton* otherButton = GetListButton(kind == LIST_MATERIAL ? LIST_CATALYST : LIST_MATERIAL);
    // Indexing with kind - 1 expects the material list to have the value 1 and the catalyst list
    // the value 2.
    const HUDBGStyle* layoutStyle = m_pListStyles[kind - 1];
    if (open) {
        button->SetBGStyle(layoutStyle);
        open = 0;
        ShowItemList(false);
        return;
    }
    open = 1;
    other = 0;
    button->SetBGStyle(RefineStyle(kind == LIST_MATERIAL ? kRefineMaterialPressed : kRefineCatalystPressed));
    otherButton->SetBGStyle(m_pListStyles[kind == LIST_MATERIAL ? 1 : 0]);
    ShowItemList(true);
    m_nListKind = kind;
    // A page number from the other list could lie beyond the end of this one, so each opening
    // starts at the first page before the list is rebuilt.
    m_nPage = 0;
    RebuildList();
}

// Collects the bag items that fit the open list, sorts them and shows the current page. It empties
// the slots and the candidates first, so no slot goes on showing an item that has left the bag.
void PnlFellowRefining::RebuildList()
{
    for (CHUDSlot* slot : m_pItemSlots)
        if (slot) {
            slot->SetObject(nullptr);
            slot->SetDragEnable(false);
        }
    m_Candidates.clear();
    if (!IsOwnPartner() || !g_pItemDAO || !g_pDaoFellow || !g_pDaoFellow->GetPartnerDetail(GetOwnerId())) {
        // Called even with no candidates, because it also disables the page buttons.
        ShowListPage();
        return;
    }
    struct Candidate {
        int32_t slot;
        int32_t rank;
        int32_t level;
        int32_t quality;
    };
    std::vector<Candidate> kept;
    for (const ItemImage& item : g_pItemDAO->GetContainer(kRefineBag)) {
        const ItemTemplate* data = RefineItemTemplate(item.nTemplateId);
        if (!data)
            continue;
        const bool fits = m_nListKind == LIST_MATERIAL   ? IsRefineMaterial(item, *data)
                          : m_nListKind == LIST_CATALYST ? IsRefineCatalyst(*data)
                                                         : false;
        if (fits)
            kept.push_back({int32_t(item.bySlot), RefineTypeRank(data->nItemType), data->iItemLevel, data->iQuality});
    }
    // Sorts by type rank, then level, then quality, each ascending. An item of type 49 at level 30
    // comes before one of type 1 at level 10, and of two type 1 items at level 10 the one with
    // quality 1 precedes quality 3. The stable sort keeps equal items in container order, so they
    // do not change places between rebuilds.
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.level != b.level)
            return a.level < b.level;
        return a.quality < b.quality;
    });
    // Only the bag slot number is kept, not a pointer to the item; ShowListPage looks the item up
    // again when it needs it.
    for (const Candidate& c : kept)
        m_Candidates.push_back(c.slot);
    ShowListPage();
}

void PnlFellowRefining::ShowListPage()
{
    if (!m_pBtnPagePrev)
        return;
    for (int32_t i = 0; i < kItemSlots; ++i) {
        CHUDSlot* slot = m_pItemSlots[i];
        // The candidate index counts on across pages: on page 2 the second slot shows candidate 2
        // * kItemSlots + 1. Past the end, the slot is emptied and cannot be dragged.
        const size_t at = size_t(m_nPage) * kItemSlots + size_t(i);
        const ItemImage* item =
            at < m_Candidates.size() && g_pItemDAO ? g_pItemDAO->GetItem(kRefineBag, uint32_t(m_Candidates[at]))
                                                    : nullptr;
        if (!item) {
            slot->SetObject(nullptr);
            slot->SetDragEnable(false);
            continue;
        }
        slot->SetObject(CreateItemSlotObject(item, 1));
        // Records the bag slot on the list slot; DropListItem reads it back with GetSlotIndex to
        // learn which item was dragged.
        SetSlotPlace(slot, kRefineBag, m_Candidates[at]);
        slot->SetDragEnable(true);
    }
    m_pBtnPagePrev->Enable(m_nPage > 0);
    // Enabled only if at least one candidate lies behind this page, so a list that fills the page
    // exactly has no next page.
    m_pBtnPageNext->Enable(size_t(m_nPage) * kItemSlots + kItemSlots < m_Candidates.size());
}

void PnlFellowRefining::SetListPage(int32_t page)
{
    // The lower limit of 1 keeps page 0 valid for an empty list; other pages must contain at least
    // one candidate.
    if (page < 0 || size_t(page) * kItemSlots >= std::max<size_t>(m_Candidates.size(), 1))
        return;
    m_nPage = page;
    RebuildList();
}

// Searches only the slots as they are filled now, so an item on another page of the list is not
// found. An empty slot or one holding another kind of object is passed over by the cast.
CHUDSlot* PnlFellowRefining::FindItemSlot(uint32_t itemId) const
{
    for (CHUDSlot* slot : m_pItemSlots) {
        auto* object = slot ? dynamic_cast<CItemSlotObject*>(slot->GetObject()) : nullptr;
        const ItemImage* item = object ? object->GetItem() : nullptr;
        if (item && item->nTemplateId == itemId)
            return slot;
    }
    return nullptr;
}

int32_t PnlFellowRefining::FurnaceIndexOf(CHUDWindow* window) const
{
    for (int32_t i = 0; i < kFurnaceCount; ++i)
        if (window && window == m_pFurnaces[i])
            return i;
    return -1;
}

// Requires the furnace property to be present and set, and the furnace to be among the opened
// ones. A picture that is shown but still closed does not accept the item.
bool PnlFellowRefining::AcceptsListDrop(CHUDWindow* target) const
{
    uint8_t value = 0;
    if (!RefineIsFurnaceProperty(target, value) || !value)
        return false;
    const int32_t index = FurnaceIndexOf(target);
    return index >= 0 && index < m_nOpened;
}

// Handles an item dragged from the panel's own list. The kind of the open list decides between
// refining and catalysing, so the item's type is not examined here.
void PnlFellowRefining::DropListItem(int32_t slot, CHUDWindow* target)
{
    const int32_t furnace = FurnaceIndexOf(target);
    CHUDSlot* source = GetItemSlot(slot);
    if (furnace < 0 || !source)
        return;
    const int32_t bagSlot = GetSlotIndex(source);
    // The list shows copies of bag items, so a lock is visible only on the slot in the bag window.
    // If that slot cannot be dragged, the item is in use and only a message appears.
    if (g_pDlgPackage) {
        CHUDSlot* bag = g_pDlgPackage->FindSlot(bagSlot);
        if (bag && !bag->CanDrag()) {
            CSystemMessage::GetInstance()->ShowById(kRefineMsgLocked);
            return;
        }
    }
    // The cursor may still be locked from the drag, so it is released before a confirmation box
    // can open.
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    cursors->Unlock();
    cursors->SetDefaultCursor();
    if (m_nListKind == LIST_MATERIAL)
        StartRefining(furnace, bagSlot);
    else if (m_nListKind == LIST_CATALYST)
        AddCatalyst(furnace, bagSlot);
}

// Handles an item dragged from the bag itself. No list stands behind it, so the item's own type
// decides: a material starts a refining, a catalyst is added, and anything else gives a message.
void PnlFellowRefining::DropBagItem(int32_t bagSlot, CHUDWindow* target)
{
    uint8_t value = 0;
    if (!RefineIsFurnaceProperty(target, value))
        return;
    const int32_t furnace = FurnaceIndexOf(target);
    if (value && (furnace < 0 || furnace >= m_nOpened))
        return;
    if (furnace < 0)
        return;
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    cursors->Unlock();
    cursors->SetDefaultCursor();
    const ItemImage* item = g_pItemDAO ? g_pItemDAO->GetItem(kRefineBag, uint32_t(bagSlot)) : nullptr;
    if (!item || !PassesTalismanCheck(item))
        return;
    const ItemTemplate* data = RefineItemTemplate(item->nTemplateId);
    if (!data)
        return;
    if (IsRefineMaterial(*item, *data))
        StartRefining(furnace, bagSlot);
    else if (IsRefineCatalyst(*data))
        AddCatalyst(furnace, bagSlot);
    else
        CSystemMessage::GetInstance()->ShowById(kRefineMsgNotMaterial);
}

// Tells the player why when it refuses, so callers simply return on false. A null item passes, as
// there is nothing to object to.
bool PnlFellowRefining::PassesTalismanCheck(const ItemImage* item)
{
    if (!item || RefineTalismanGrade(*item) <= kRefineMaxTalismanGrade)
        return true;
    ShowMessageBoxOK(nullptr, nullptr, GetEmptyHUDText(), GetHUDString("IDS_DLG_FELLOW_TRUMP_REFINE_NOTICE"),
                     GetWindowManager()->FindScreen(kScreenWorld), true);
    return false;
}

// Checks the item and the furnace, asks for confirmation with the recipe's costs and yields, and
// then sends the request. The recipe and talisman checks are needed here too, because an item
// dropped from the list has not been through those of DropBagItem.
void PnlFellowRefining::StartRefining(int32_t furnace, int32_t bagSlot)
{
    const ItemImage* item = g_pItemDAO ? g_pItemDAO->GetItem(kRefineBag, uint32_t(bagSlot)) : nullptr;
    const ItemTemplate* data = item ? RefineItemTemplate(item->nTemplateId) : nullptr;
    if (!data)
        return;
    const RefineTemplate* refine = RefineRecordOf(*item, *data);
    if (!refine || !PassesTalismanCheck(item))
        return;
    const uint32_t owner = GetOwnerId();
    const CRefineState* state =
        g_pDaoFellowRefine ? g_pDaoFellowRefine->FindRefineState(owner, uint32_t(furnace)) : nullptr;
    const RefineProduct* product =
        g_pDaoFellowRefine ? g_pDaoFellowRefine->FindRefineProduct(owner, uint32_t(furnace)) : nullptr;
    // With a state on record the furnace is free only when that state is idle; without one it is
    // free only if no product waits to be collected.
    const bool free = state ? state->GetState() == CRefineState::kIdle : product == nullptr;
    if (!free) {
        CSystemMessage::GetInstance()->ShowById(kRefineMsgWrongPhase);
        return;
    }
    const std::string body = GetRichMarkupOpen(1) + BuildRefineText(*refine) + GetRichMarkupClose(1);
    // The item asked about, by its identity: the bag slot may hold another
    // item when the box returns.
    const CHeldItem held(*item);
    // A box that could not be shown asked nothing: no request then either.
    CHUDBoxOwner boxOwner(this);
    const int32_t answer = ShowRichMessageBox(body.c_str(), u"", 1, nullptr, 1);
    if (answer == kRichBoxOK && boxOwner.Shown() && held.Find())
        SendOperation(furnace, OP_REFINE, uint32_t(bagSlot));
}

// A catalyst works only on a running refining, so the furnace must be in one of the three phases.
// Without a state nothing happens at all, while another phase gives a message. Unlike
// StartRefining, it sends the request without asking first.
void PnlFellowRefining::AddCatalyst(int32_t furnace, int32_t bagSlot)
{
    const CRefineState* state =
        g_pDaoFellowRefine ? g_pDaoFellowRefine->FindRefineState(GetOwnerId(), uint32_t(furnace)) : nullptr;
    if (!state)
        return;
    const uint32_t phase = state->GetState();
    if (phase >= CRefineState::kPhase1 && phase <= CRefineState::kPhase3)
        SendOperation(furnace, OP_CATALYZE, uint32_t(bagSlot));
    else
        CSystemMessage::GetInstance()->ShowById(kRefineMsgWrongPhase);
}

// Showing the panel returns it to the player's own partner with the material list open, whoever
// was shown before. The cursor is suggested last, since the number of opened furnaces is known
// only after ApplyOwnership has refreshed.
void PnlFellowRefining::OnPanelShow()
{
    if (RefinePlayer()) {
        m_nShownId = int32_t(RefinePlayerId());
        ApplyOwnership();
        ToggleList(LIST_MATERIAL);
    }
    SetCursorTool(GetPanelSuggestedTool());
    CHUDPanel::OnPanelShow();
}

// Puts the chosen tool away and frees the cursor; a tool cursor left locked would stay after the
// panel has gone. Clearing the open flags lets the next ToggleList open its list.
void PnlFellowRefining::OnPanelHide()
{
    m_bMaterialOpen = 0;
    m_bCatalystOpen = 0;
    m_nTool = TOOL_NONE;
    ShowCursor(kRefineCursorDefault);
    ShowItemList(false);
    CHUDPanel::OnPanelHide();
}

void PnlFellowRefining::OnRButtonDown(CHUDMouseMessage* message)
{
    // A right click puts the tool away; entering a furnace afterwards shows its own suggestion
    // again.
    m_nTool = TOOL_NONE;
    ShowCursor(kRefineCursorDefault);
    CHUDPanel::OnRButtonDown(message);
}

void PnlFellowRefining::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDPanel::OnMouseEnter(message);
    // OnMouseLeave shows the default cursor but keeps m_nTool, so the chosen tool comes back when
    // the pointer returns.
    if (m_nTool != TOOL_NONE)
        SetCursorTool(m_nTool);
}

void PnlFellowRefining::OnMouseLeave()
{
    CHUDPanel::OnMouseLeave();
    ShowCursor(kRefineCursorDefault);
}

// Returns 1 for the registered events, even when they concern somebody else or are too short to
// read, and 0 for unknown ones.
uint32_t PnlFellowRefining::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_REFINE_FURNACE_NOTIFY:
    case INLMSG_S2C_REFINE_PRODUCT_NOTIFY:
    case INLMSG_O2C_PARTNER_UPDATE: {
        uint32_t charId = 0;
        // The first word names the character concerned; changes to anyone but the one shown are
        // ignored, as his data is read afresh when he is selected.
        if (RefineReadU32(reader, charId) && charId == GetOwnerId())
            FullRefresh();
        return 1;
    }
    case INLMSG_ITEM_INSTANCE_UPDATE: {
        uint32_t container = 0;
        // Only changes in the bag the list is built from matter; other containers are ignored.
        if (RefineReadU32(reader, container) && container == kRefineBag)
            RebuildList();
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGOUT:
        Reset();
        return 1;
    case INLMSG_REFINE_EXP_NTFY: {
        uint32_t furnace = 0, experience = 0, naza = 0;
        // The three words must be read in this order, and a message that ends early shows nothing.
        // The furnace number comes from the message, so it is checked before it indexes the
        // rollers and the pictures.
        if (RefineReadU32(reader, furnace) && RefineReadU32(reader, experience) && RefineReadU32(reader, naza) &&
            furnace < uint32_t(kFurnaceCount))
            ShowGrowthNumbers(this, m_pRollers[furnace], m_pFurnaces[furnace]->GetPos(), experience, naza);
        return 1;
    }
    default:
        return 0;
    }
}
