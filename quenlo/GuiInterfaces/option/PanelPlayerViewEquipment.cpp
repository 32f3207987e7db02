/*
 * Fills a page with another player's observed data: worn items in slots, formatted attributes,
 * level stars and a model that can be turned. OnInitPanel must have bound the controls first;
 * Refresh then empties the slots, copies the observed item records into buffers the panel owns,
 * builds slot objects on them and, if that succeeds, writes the labels. ShowStars works separately
 * from the same observed equipment. A press on a turn button starts the clock and speed, each
 * Render while a button is held advances the yaw, and showing or hiding the page sets the model
 * straight again.
 */
#include "PanelPlayerViewEquipment.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include <DataRecords.h>

#include "CameraMgr.h"
#include "CharRecords.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDModelPicture.h"
#include "HUDRichTips.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "ItemHints.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "LinkEquipHint.h"
#include "PlayerViewSpec.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "ClientInterfaces.h"
#include "iltclient.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kViewEquipEventPressed = 7;
constexpr int32_t kViewEquipDragKind = 0;
constexpr int32_t kViewEquipItemObject = 2;
constexpr uint8_t kViewEquipTipsFlag = 1;

// The observed character's record, by the places its values take.
struct ViewedChar {
    // The three value groups are decoded once here, but the texts and the trump slot count are
    // read through the kept reference, so this object must not outlive the record it was made
    // from.
    explicit ViewedChar(const ObserverCharInfoEntry& record)
        : r(record), combat(ObservedCombatValues::From(record)), character(ObservedCharValues::From(record)),
          defence(ObservedDefenceValues::From(record))
    {
    }
    const ObserverCharInfoEntry& r;
    const ObservedCombatValues combat;
    const ObservedCharValues character;
    const ObservedDefenceValues defence;

    int32_t TrumpSlots() const { return int32_t(r.nValue); }
    std::u16string GuildName() const { return Text(r.szText2); }
    int32_t TotalAttack() const { return combat.nTotalAttack; }
    int32_t PhysicalAttack(int i) const { return combat.nPhyAttack[i]; }
    int32_t MagicAttack(int i) const { return combat.nMagicAttack[i]; }
    float BaseRate(int i) const { return combat.fBaseRates[i]; }
    int32_t Points(int i) const { return combat.nPoints[i]; }
    int32_t Race() const { return character.nRace; }
    int32_t Level() const { return character.nLevel; }
    std::u16string SpouseName() const { return Text(r.szText4); }
    int32_t Defence(int i) const { return defence.nDefences[i]; }
    float AttackSpeed() const { return defence.fAttackSpeed; }

    template <size_t N>
    static std::u16string Text(const char (&text)[N])
    {
        // The strnlen bound lets a text that fills its whole array without a terminating zero
        // convert without reading into the next field.
        std::u16string wide;
        KyvUtf8ToWide(text, strnlen(text, N), wide);
        return wide;
    }
};

// Indexes into fBaseRates. The order differs from that of the points below: physical hit is 3 here
// but 0 there, so an index of one list must not be used with the other.
enum { kRateMagicKnock, kRatePhysicalKnock, kRateMagicHit, kRatePhysicalHit, kRateMagicDodge, kRatePhysicalDodge };
// Indexes into nPoints, hits first, then dodges, then knocks, with physical before magic in each
// pair.
enum { kPointsPhysicalHit, kPointsMagicHit, kPointsPhysicalDodge, kPointsMagicDodge, kPointsPhysicalKnock,
       kPointsMagicKnock };

// Gives the observed record in place, not a copy, or null when there is no spec or the object id
// is 0, which counts as nobody being viewed. Both ShowEquipment and ShowValues stop on that null.
const ObserverCharInfoEntry* ViewedRecord()
{
    if (!g_pPlayerViewSpec)
        return nullptr;
    const ObserverCharInfoEntry& record = g_pPlayerViewSpec->GetViewedCharInfo();
    return record.nObjectId != 0 ? &record : nullptr;
}

float ViewEquipNow()
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

// The key picks a string from the HUD table and that string is the format, so the number and types
// of the arguments must suit the table's text.
template <typename... Args>
std::u16string ViewEquipFormat(const char* key, const Args&... args)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), args...);
    return text;
}

} // namespace

PanelPlayerViewEquipment::PanelPlayerViewEquipment(CHUDContainer* parent) : CHUDPanel(parent) {}

PanelPlayerViewEquipment::~PanelPlayerViewEquipment() = default;

// Turns points into a percentage on top of a base fraction. With base 0.05, 10 points, a level
// rate of 0.0005 and factor 20, the points give 0.1, the sum is 0.15 and the result is 15.
float PanelPlayerViewEquipment::Rate(float base, int32_t points, float levelRate, float factor)
{
    return (float(points) * factor * levelRate + base) * 100.0f;
}

// Null both for an index outside the body slots and for a slot that has not been bound yet, so
// callers must test the result.
CHUDSlot* PanelPlayerViewEquipment::GetSlot(int32_t bodySlot) const
{
    return bodySlot >= 0 && bodySlot < BODY_SLOT_COUNT ? m_pSlotEquit[bodySlot] : nullptr;
}

CHUDWindow* PanelPlayerViewEquipment::GetStar(int32_t index) const
{
    return index >= 0 && index < kStarCount ? m_pPicStar[index] : nullptr;
}

int PanelPlayerViewEquipment::OnInitPanel()
{
    enum Kind { kLabel, kSlot, kPreview, kButton };
    struct Control {
        const char* name;
        const char* member;
        int line;
        Kind kind;
        // Address of the member pointer to fill. Its type is lost here, so the kind in the same
        // row must name the member's real class, or the cast in the loop below writes through the
        // wrong pointer type.
        void* target;
    };
// The body slot name serves both as the array index and, turned into text, as the member name for
// the log. __LINE__ takes the line of the table row that uses the macro, so a failed load points
// at its own row.
#define VIEW_SLOT(body, control)                                                                                     \
    Control { "DlgPlayerView_Equipment_" control, "m_ui.m_pSlotEquit[" #body "]", __LINE__, kSlot, &m_pSlotEquit[body] }
    // Every body slot needs a row: the loops after binding dereference all indexes below
    // BODY_SLOT_COUNT without a null test.
    const Control controls[] = {
        {"DlgPlayerView_Equipment_LblGang", "m_ui.m_pLblGang", __LINE__, kLabel, &m_pLblGang},
        {"DlgPlayerView_Equipment_LblFight", "m_ui.m_pLblFight", __LINE__, kLabel, &m_pLblFight},
        {"DlgPlayerView_Equipment_Lbl_Level", "m_ui.m_pLblLevel", __LINE__, kLabel, &m_pLblLevel},
        VIEW_SLOT(BODY_SLOT_HEAD, "SlotHead"),
        VIEW_SLOT(BODY_SLOT_FASHION, "SlotFashion"),
        VIEW_SLOT(BODY_SLOT_SHOULDER, "SlotShoulder"),
        VIEW_SLOT(BODY_SLOT_NECKLACE, "SlotNecklace"),
        VIEW_SLOT(BODY_SLOT_CLOTHES, "SlotDress"),
        VIEW_SLOT(BODY_SLOT_GLOVE, "SlotGlove"),
        VIEW_SLOT(BODY_SLOT_TROUSERS, "SlotTrousers"),
        VIEW_SLOT(BODY_SLOT_CLOAK, "SlotMantle"),
        VIEW_SLOT(BODY_SLOT_SHOES, "SlotShoes"),
        VIEW_SLOT(BODY_SLOT_BELT, "SlotBelt"),
        VIEW_SLOT(BODY_SLOT_DECORATE1, "SlotFret_L"),
        VIEW_SLOT(BODY_SLOT_DECORATE2, "SlotFret_R"),
        VIEW_SLOT(BODY_SLOT_RING1, "SlotRing_L"),
        VIEW_SLOT(BODY_SLOT_RING2, "SlotRing_R"),
        VIEW_SLOT(BODY_SLOT_INCENSE, "SlotVesica"),
        VIEW_SLOT(BODY_SLOT_PET, "SlotMount"),
        VIEW_SLOT(BODY_SLOT_WEAPON, "SlotWeapon"),
        VIEW_SLOT(BODY_SLOT_TRUMP1, "SlotTrump1"),
        VIEW_SLOT(BODY_SLOT_TRUMP2, "SlotTrump2"),
        VIEW_SLOT(BODY_SLOT_TRUMP3, "SlotTrump3"),
        {"DlgPlayerView_Equipment_MpicPreview", "m_ui.m_pMpicPreview", __LINE__, kPreview, &m_pMpicPreview},
        {"DlgPlayerView_Equipment_LblAttack", "m_ui.m_pLblAttack", __LINE__, kLabel, &m_pLblAttack},
        {"DlgPlayerView_Equipment_LblAtkSpeed", "m_ui.m_pLblAtkSpeed", __LINE__, kLabel, &m_pLblAtkSpeed},
        {"DlgPlayerView_Equipment_LblHitRate", "m_ui.m_pLblHitRate", __LINE__, kLabel, &m_pLblHitRate},
        {"DlgPlayerView_Equipment_LblStrongHitRate", "m_ui.m_pLblStrongHitRate", __LINE__, kLabel,
         &m_pLblStrongHitRate},
        {"DlgPlayerView_Equipment_LblPhysicalDodgeRate", "m_ui.m_pLblPhyDodgeRate", __LINE__, kLabel,
         &m_pLblPhyDodgeRate},
        {"DlgPlayerView_Equipment_LblMagicDodgeRate", "m_ui.m_pLblMgcDodgeRate", __LINE__, kLabel,
         &m_pLblMgcDodgeRate},
        {"DlgPlayerView_Equipment_LblPhyDef", "m_ui.m_pLblPhyDef", __LINE__, kLabel, &m_pLblPhyDef},
        {"DlgPlayerView_Equipment_LblMgcDef", "m_ui.m_pLblMgcDef", __LINE__, kLabel, &m_pLblMgcDef},
        {"DlgPlayerView_Equipment_LblPhyToughLv", "m_ui.m_pLblPhyToughLv", __LINE__, kLabel, &m_pLblPhyToughLv},
        {"DlgPlayerView_Equipment_LblMgcToughLv", "m_ui.m_pLblMgcToughLv", __LINE__, kLabel, &m_pLblMgcToughLv},
        {"DlgPlayerView_Equipment_Lblspouse", "m_ui.m_pLblSpouse", __LINE__, kLabel, &m_pLblSpouse},
        {"DlgPlayerView_Equipment_Lblname", "m_ui.m_pLblSpouseName", __LINE__, kLabel, &m_pLblSpouseName},
        {"DlgPlayerView_Equipment_BtnTurnLeft", "m_ui.m_pBtnTurnLeft", __LINE__, kButton, &m_pBtnTurnLeft},
        {"DlgPlayerView_Equipment_BtnTurnRight", "m_ui.m_pBtnTurnRight", __LINE__, kButton, &m_pBtnTurnRight},
    };
#undef VIEW_SLOT
    // A missing child and a child of the wrong class end the same way, since dynamic_cast gives
    // null for both. The first failure is logged and stops the setup, leaving the rows after it
    // unbound.
    for (const Control& control : controls) {
        CHUDWindow* child = GetChildByName(control.name);
        bool right = false;
        switch (control.kind) {
        case kLabel:
            right = (*static_cast<CHUDLabel**>(control.target) = dynamic_cast<CHUDLabel*>(child)) != nullptr;
            break;
        case kSlot:
            right = (*static_cast<CHUDSlot**>(control.target) = dynamic_cast<CHUDSlot*>(child)) != nullptr;
            break;
        case kPreview:
            right = (*static_cast<CHUDModelPicture**>(control.target) = dynamic_cast<CHUDModelPicture*>(child)) !=
                    nullptr;
            break;
        case kButton:
            right = (*static_cast<CHUDButton**>(control.target) = dynamic_cast<CHUDButton*>(child)) != nullptr;
            break;
        }
        if (!right) {
            LogLoadControlFailed(control.member, "GuiInterfaces/PanelPlayerViewEquipment", control.line);
            return 0;
        }
    }
    if (!LoadControlArray(this, m_pPicStar, "DlgPlayerView_Equipment_PicStar_%d", 0, kStarCount - 1))
        return 0;
    // The slot's id is its body slot index, the same number that item records carry in bySlot.
    for (int32_t i = 0; i < BODY_SLOT_COUNT; ++i) {
        m_pSlotEquit[i]->SetSlotKind(kViewEquipDragKind);
        m_pSlotEquit[i]->SetID(i);
    }
    for (CHUDWindow* star : m_pPicStar)
        star->SetSprite(kStarSprite);
    // Both buttons share one handler because it only prepares the turn; Render finds the direction
    // by asking which button is down.
    for (CHUDButton* button : {m_pBtnTurnLeft, m_pBtnTurnRight})
        button->AddEventHandler(this, kViewEquipEventPressed, [this](CHUDMessage*) { StartTurning(); });
    m_fSpeed = kInitialSpeed;
    return 1;
}

// The time must be taken at the press: Render does not update it while no button is held, so the
// first step would otherwise cover the whole idle time. Unlocking the camera is undone by
// ResetRotation.
void PanelPlayerViewEquipment::StartTurning()
{
    m_fSpeed = kInitialSpeed;
    m_fLastTime = ViewEquipNow();
    if (m_pMpicPreview)
        m_pMpicPreview->SetCameraLocked(false);
}

// Unbound entries are skipped, so this also works before the controls are loaded.
void PanelPlayerViewEquipment::EmptySlots()
{
    for (CHUDSlot* slot : m_pSlotEquit)
        if (slot)
            slot->SetObject(nullptr);
}

// The slots are emptied first so that nothing of the previously viewed player stays when there is
// no record. Labels are written only after the equipment succeeded; the stars need their own call
// to ShowStars.
bool PanelPlayerViewEquipment::Refresh()
{
    EmptySlots();
    return ShowEquipment() && ShowValues();
}

bool PanelPlayerViewEquipment::ShowEquipment()
{
    if (!g_pPlayerViewSpec || !m_pSlotEquit[0])
        return false;
    g_pPlayerViewSpec->GetViewedCharId();
    const ObserverCharInfoEntry* record = ViewedRecord();
    if (!record)
        return false;
    // The records are copied byte by byte into the item type the slot objects take, so a change in
    // size of either type has to stop the build.
    static_assert(std::is_trivially_copyable_v<ItemEntry> && sizeof(ITEM_INSTANCE) == sizeof(ItemEntry));
    // The slot index comes from the server: one outside the twenty slots is
    // left out rather than written past them.
    auto place = [this](const ItemEntry& item) -> ITEM_INSTANCE* {
        if (item.bySlot >= BODY_SLOT_COUNT)
            return nullptr;
        // One buffer per body slot, owned by the panel, so the address handed to a slot object
        // does not depend on the spec's vectors. A later record for the same slot overwrites the
        // earlier one.
        ITEM_INSTANCE* kept = &m_Items[item.bySlot];
        std::memcpy(static_cast<void*>(kept), &item, sizeof(ItemEntry));
        return kept;
    };
    for (const ItemEntry& item : g_pPlayerViewSpec->GetViewedEquipment()) {
        ITEM_INSTANCE* kept = place(item);
        if (!kept)
            continue;
        // If no object could be made, the null still goes to SetObject and the slot stays empty.
        CItemSlotObject* object = CreateItemSlotObject(kept, kViewEquipItemObject);
        if (object)
            object->SetTipsOption(kViewEquipTipsFlag);
        m_pSlotEquit[item.bySlot]->SetObject(object);
    }
    // The record's count opens the trump slots from the first on: with 2, the first two are
    // enabled and the third is disabled; 0 disables all. This and the loop need the
    // BODY_SLOT_TRUMP values to be consecutive.
    const int32_t usable = ViewedChar(*record).TrumpSlots();
    for (int32_t n = 0; n < kTrumpSlots; ++n)
        m_pSlotEquit[BODY_SLOT_TRUMP1 + n]->Enable(n < usable);

    static_assert(sizeof(TrumpDetail) == sizeof(TrumpInfoEntry));
    const std::vector<TrumpInfoEntry>& trumps = g_pPlayerViewSpec->GetViewedTrumps();
    const std::vector<ItemEntry>& trumpItems = g_pPlayerViewSpec->GetViewedTrumpItems();
    // Details and items are matched by position, and the shortest list ends the loop: three
    // details with two items fill two slots. The detail is kept under the pair's position, while
    // the slot comes from the item's own bySlot.
    for (size_t i = 0; i < trumps.size() && i < trumpItems.size() && i < size_t(kTrumpSlots); ++i) {
        ITEM_INSTANCE* kept = place(trumpItems[i]);
        if (!kept)
            continue;
        std::memcpy(static_cast<void*>(&m_Trumps[i]), &trumps[i], sizeof(TrumpDetail));
        m_pSlotEquit[kept->bySlot]->SetObject(CreateEquipSlotObject(kept, &m_Trumps[i]));
    }
    const std::vector<PartnerInfoEntry>& partners = g_pPlayerViewSpec->GetViewedPartners();
    const std::vector<ItemEntry>& partnerItems = g_pPlayerViewSpec->GetViewedPartnerItems();
    // Only the first partner and its item are shown, and both must be present.
    if (!partners.empty() && !partnerItems.empty()) {
        if (ITEM_INSTANCE* kept = place(partnerItems[0])) {
            // The observed entry may be smaller than PartnerRecord, so the copy can leave the end
            // of it untouched. Resetting first keeps the previous player's values out of that
            // part.
            m_Partner = PartnerRecord();
            static_assert(sizeof(PartnerInfoEntry) <= sizeof(PartnerRecord));
            std::memcpy(static_cast<void*>(&m_Partner), &partners[0], sizeof(PartnerInfoEntry));
            m_pSlotEquit[kept->bySlot]->SetObject(CreateItemInstanceSlotObject(&m_Partner, kept));
        }
    }
    // Covers empty slots too, so nothing on this page can be dragged, whichever branch filled it.
    for (CHUDSlot* slot : m_pSlotEquit)
        slot->EnableDrag(false);
    return true;
}

// Expects a value that is already a percentage, as Rate returns it.
void PanelPlayerViewEquipment::SetRate(CHUDLabel* label, const char* key, float rate)
{
    label->SetCaption(ViewEquipFormat(key, double(rate)));
}

bool PanelPlayerViewEquipment::ShowValues()
{
    const ObserverCharInfoEntry* record = ViewedRecord();
    if (!record || !m_pLblGang)
        return false;
    const ViewedChar viewed(*record);
    const std::u16string guild = viewed.GuildName();
    // Without a guild the caption is blank, rather than the format text around an empty name. The
    // two spouse labels follow the same rule.
    m_pLblGang->SetCaption(guild.empty() ? std::u16string()
                                         : ViewEquipFormat("IDS_DLG_PROPERTY_EQUIPMENT_GANG", guild));
    const std::u16string spouse = viewed.SpouseName();
    m_pLblSpouse->SetCaption(spouse.empty() ? std::u16string() : GetHUDString("IDS_DLG_PROPERTY_EQUIPMENT_SPOUSE"));
    m_pLblSpouseName->SetCaption(spouse.empty() ? std::u16string()
                                                : ViewEquipFormat("IDS_DLG_PROPERTY_EQUIPMENT_SPOUSENAME", spouse));
    m_pLblFight->SetCaption(ViewEquipFormat("IDS_DLG_PROPERTY_EQUIPMENT_TOTAL_ATTACK", viewed.TotalAttack()));
    m_pLblLevel->SetCaption(ViewEquipFormat("IDS_DLG_PROPERTY_EQUIPMENT_LEVEL", viewed.Level()));
    // The speed is a fraction, so 1.25 is shown as 125.
    m_pLblAtkSpeed->SetCaption(
        ViewEquipFormat("IDS_DLG_PROPERTY_VALUE_ATTACK_SPEED", double(viewed.AttackSpeed() * 100.0f)));
    // The four defence values come in the order physical defence, magic defence, physical
    // toughness, magic toughness.
    m_pLblPhyDef->SetCaption(ViewEquipFormat("IDS_DLG_PROPERTY_VALUE_PHYSICAL_DEF", viewed.Defence(0)));
    m_pLblMgcDef->SetCaption(ViewEquipFormat("IDS_DLG_PROPERTY_VALUE_MAGIC_DEF", viewed.Defence(1)));
    m_pLblPhyToughLv->SetCaption(ViewEquipFormat("IDS_DLG_PROPERTY_VALUE_PHYSICAL_TOUGH_LEVEL", viewed.Defence(2)));
    m_pLblMgcToughLv->SetCaption(ViewEquipFormat("IDS_DLG_PROPERTY_VALUE_MAGIC_TOUGH_LEVEL", viewed.Defence(3)));

    // The template for this race and level holds the worth of a point. Without it the result is
    // false: the labels above are already written, while attack, hit, strong hit and dodge keep
    // their earlier captions.
    const RaceLevelTemplate* level =
        g_pDataTemplate ? g_pDataTemplate->GetRaceLevelTemplate(uint32_t(viewed.Race()), viewed.Level()) : nullptr;
    if (!level)
        return false;
    // Races 1 to 3 show physical attack and hit values in the shared labels; any other number, 0
    // included, shows the magic ones. Both dodge rates are shown either way.
    const bool physical = viewed.Race() >= 1 && viewed.Race() <= 3;
    if (physical) {
        m_pLblAttack->SetCaption(ViewEquipFormat("IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_ATTACK",
                                                 viewed.PhysicalAttack(0), viewed.PhysicalAttack(1)));
        // Hit points are weighted by 20, while strong hit and dodge use 1, so the factor has to
        // match the kind of rate.
        SetRate(m_pLblHitRate, "IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_HIT_RATE",
                Rate(viewed.BaseRate(kRatePhysicalHit), viewed.Points(kPointsPhysicalHit), level->fPHitLevelRate,
                     20.0f));
        SetRate(m_pLblStrongHitRate, "IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_STRONG_HIT_RATE",
                Rate(viewed.BaseRate(kRatePhysicalKnock), viewed.Points(kPointsPhysicalKnock),
                     level->fPKnockLevelRate, 1.0f));
    } else {
        m_pLblAttack->SetCaption(ViewEquipFormat("IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_ATTACK", viewed.MagicAttack(0),
                                                 viewed.MagicAttack(1)));
        SetRate(m_pLblHitRate, "IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_HIT_RATE",
                Rate(viewed.BaseRate(kRateMagicHit), viewed.Points(kPointsMagicHit), level->fMHitLevelRate, 20.0f));
        SetRate(m_pLblStrongHitRate, "IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_STRONG_HIT_RATE",
                Rate(viewed.BaseRate(kRateMagicKnock), viewed.Points(kPointsMagicKnock), level->fMKnockLevelRate,
                     1.0f));
    }
    SetRate(m_pLblPhyDodgeRate, "IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_DODGE_RATE",
            Rate(viewed.BaseRate(kRatePhysicalDodge), viewed.Points(kPointsPhysicalDodge), level->fPDodgeLevelRate,
                 1.0f));
    SetRate(m_pLblMgcDodgeRate, "IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_DODGE_RATE",
            Rate(viewed.BaseRate(kRateMagicDodge), viewed.Points(kPointsMagicDodge), level->fMDodgeLevelRate, 1.0f));
    return true;
}

void PanelPlayerViewEquipment::ShowStars()
{
    if (!g_pPlayerViewSpec || !m_pPicStar[0])
        return;
    // The viewed records as item images (the same fields) for the linked
    // equipment's levels.
    const std::vector<ItemEntry>& viewed = g_pPlayerViewSpec->GetViewedEquipment();
    // Sized in full before any address is taken; growing it inside the loop could move the images
    // and leave the pointers in worn dangling.
    std::vector<ItemImage> images(viewed.size());
    std::vector<const ItemImage*> worn;
    for (size_t i = 0; i < viewed.size(); ++i) {
        // Only the ItemEntry part is filled; the fields ItemImage adds keep their initial values.
        static_cast<ItemEntry&>(images[i]) = viewed[i];
        worn.push_back(&images[i]);
    }
    LinkEquipLevels levels;
    const int32_t stars = GetLinkEquipLevels(worn, levels) ? levels.nAttrLevel : 0;
    IHUDTips* tip = tips::CreateLinkEquipTip(&levels);
    // Holds a reference while the tip is handed to the stars and drops it afterwards, so the tip
    // cannot vanish in the middle of the loop. All stars share the one tip.
    if (tip)
        tip->AddRef();
    // Every star is hidden first, so going from a higher level to a lower one leaves no extra star
    // lit.
    for (CHUDWindow* star : m_pPicStar) {
        star->ShowSprite(false);
        star->SetTips(tip, true);
    }
    if (tip)
        tip->Release();
    // A level of 3 lights stars 0 to 2; a level above kStarCount lights them all, and 0 lights
    // none.
    for (int32_t i = 0; i < std::min(stars, kStarCount); ++i)
        m_pPicStar[i]->ShowSprite(true);
}

void PanelPlayerViewEquipment::SetModel(HOBJECT object)
{
    if (m_pMpicPreview)
        m_pMpicPreview->SetModel(object, true);
}

// The angles are cleared even without a preview or model, so the next turn starts from zero. The
// quaternion (0, 0, 0, 1) means no rotation.
void PanelPlayerViewEquipment::ResetRotation()
{
    m_fPitch = m_fYaw = m_fRoll = 0.0f;
    if (!m_pMpicPreview)
        return;
    if (HOBJECT model = m_pMpicPreview->GetModel(); model && g_pLTClient) {
        const LTRotation identity(0.0f, 0.0f, 0.0f, 1.0f);
        g_pLTClient->SetObjectRotation(model, &identity);
    }
    m_pMpicPreview->SetCameraLocked(true);
}

void PanelPlayerViewEquipment::OnPanelShow()
{
    ResetRotation();
    CHUDPanel::OnPanelShow();
}

// Resetting here as well as on show means a turned model is not left behind while the page is
// hidden.
void PanelPlayerViewEquipment::OnPanelHide()
{
    ResetRotation();
    CHUDPanel::OnPanelHide();
}

int PanelPlayerViewEquipment::Render(CHUDRenderMessage* message)
{
    const int result = CHUDPanel::Render(message);
    if (!m_pBtnTurnLeft || !IsVisible())
        return result;
    const bool left = m_pBtnTurnLeft->IsLButtonPressed();
    const bool right = m_pBtnTurnRight->IsLButtonPressed();
    if (!left && !right)
        return result;
    const float now = ViewEquipNow();
    // Time since the last step, not a fixed amount per frame, so the turn does not depend on the
    // frame rate.
    const float dt = now - m_fLastTime;
    m_fLastTime = now;
    // Speed grows while a button is held, half a second adding half of kAcceleration, up to
    // kMaxSpeed. It falls back only at the next press, in StartTurning.
    m_fSpeed = std::min(m_fSpeed + dt * kAcceleration, kMaxSpeed);
    // With both buttons held the two steps cancel and the model stands still, though the speed
    // keeps growing.
    if (left)
        m_fYaw += dt * m_fSpeed;
    if (right)
        m_fYaw -= dt * m_fSpeed;
    if (HOBJECT model = m_pMpicPreview->GetModel(); model && g_pLTClient) {
        // Built from the total angles rather than added to the model's present rotation, so the
        // stored yaw decides where the model faces.
        const LTRotation rotation = EulerRotation(m_fPitch, m_fYaw, m_fRoll);
        g_pLTClient->SetObjectRotation(model, &rotation);
    }
    return result;
}
