/*
 * Shows one of the player's three worn talismans and sends the player's requests about it. One
 * table of label rows drives binding in OnInitPanel, lookup in GetLabel, filling in ShowDetails
 * and emptying in ClearDisplay, so a new label starts as a new row. Server messages reach OnEvent,
 * which checks their length and position and then calls Refresh or RefreshPlayerFigures. The
 * selected index, 0 to 2, is shared state: the equipped item, the caches and the worn position,
 * index plus kFirstPosition, all follow from it. Render counts the cultivation time down between
 * messages while the state byte is 0. Messages can come before the controls are bound, because the
 * constructor registers for them.
 */
#include "PanelPropertyTrump.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgTrumpShortcutBar.h"
#include "GuiServices.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "ClientInterfaces.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvText.h"
#include "KyvFormat.h"
#include "PanelPropertyEquipment.h"
#include "PropertyCharData.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "TalismanTemplate.h"
#include "TalismanLevel.h"
#include "iltclient.h"
#include "iltmessage.h"

// Holds the frame time not yet taken off the countdown; Render carries the remainder from one
// second to the next.
float PanelPropertyTrump::s_fAccumulator = 0.0f;

namespace {

constexpr int32_t kTrumpEventClick = 107;
constexpr int32_t kTrumpEventToggle = 109;
// The drag query and the drop are two separate events: the first only reports whether the target
// would do, the second moves the item.
constexpr int32_t kTrumpEventDragQuery = 1;
constexpr int32_t kTrumpEventDrop = 2;
constexpr int32_t kTrumpDragPayload = 101;
// These two are result flags of the drag message: the query sets the first, the drop handler sets
// or clears the second, and a drop without a target clears the first.
constexpr uint32_t kTrumpDragAccepted = 1;
constexpr uint32_t kTrumpDropDone = 4;
// The worn and bag values serve both as item container numbers and as slot kinds, so a slot's kind
// can be passed to MoveItem as the target container without conversion.
constexpr uint32_t kTrumpWorn = 1;
constexpr uint32_t kTrumpBag = 2;
// This goes to GetEquippedItem together with an index from 0 to 2. It equals kFirstPosition in
// value but is not a position, so the two must not be merged or added to.
constexpr int32_t kTrumpSlotType = 11;
constexpr uint32_t kTrumpRace = 8;
constexpr int32_t kTrumpRedState = 4;
constexpr int32_t kTrumpSpiritShortStyle = 1107;
constexpr int32_t kTrumpSpiritStyle = 10000;
constexpr int32_t kTrumpTimeFormat = 3;

// The constructor and the destructor both walk this list, so an event added here is registered and
// unregistered together. It also needs a case in OnEvent to have an effect.
const uint32_t kTrumpEvents[] = {
    INLMSG_S2C_PLAYER_LOGOUT,    INLMSG_CHAR_DATA,         INLMSG_CHAR_DATA_UPDATE, INLMSG_ITEM_INSTANCE_UPDATE,
    INLMSG_TRUMP_INFO_UPDATE,    INLMSG_ITEM_CONTAINER_UPDATE, INLMSG_TRUMP_DETAIL_CLEAR, INLMSG_TRUMP_STATE,
    INLMSG_NAZARITE_STATE,
};

// The type texts by the first bit of the main capacity.
const char* const kTrumpTypeKeys[] = {
    "IDS_DLG_PROPERTY_TALISMAN_TYPE_PHYSICAL_ATTACK", "IDS_DLG_PROPERTY_TALISMAN_TYPE_MAGIC_ATTACK",
    "IDS_DLG_PROPERTY_TALISMAN_TYPE_PHYSICAL_DEF",    "IDS_DLG_PROPERTY_TALISMAN_TYPE_MAGIC_DEF",
    "IDS_DLG_PROPERTY_TALISMAN_TYPE_HP",
};

// The detail labels: control name (after the prefix), member, the key
// they are formatted with, and the record word shown (-1: computed).
struct TrumpLabelRow {
    // The name is compared and looked up exactly as written, blanks included.
    const char* szName;
    // A pointer to member lets the same constant table serve any panel object; it is applied with
    // this->*.
    CHUDLabel* PanelPropertyTrump::*pMember;
    // Used only in the log line written when the control cannot be bound.
    const char* szMember;
    // Null for a label that has no text of its own to format; ClearDisplay passes over such a row.
    const char* szKey;
    // The value the label shows, or none for a label filled otherwise.
    std::optional<int32_t> (*pRead)(const TalismanView&);
};

// Null while there is no object manager, so callers must check the result before reading any
// figure.
const CHAR_DATA* TrumpCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Goes from the item to its key and from the key to the talisman record. A null item, an absent
// record store and an empty key all give null, so callers need only one check for "no talisman
// here".
const TrumpDetail* TrumpRecordOf(const ItemImage* item)
{
    if (!item || !g_pTrumpSpec)
        return nullptr;
    const std::string key(ItemView{item}.Key());
    return key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
}

// Looks up the format text by its key, fills in the arguments and sets the caption. The arguments
// must fit the placeholders of that text, and the label must be bound, as it is used without a
// check.
template <typename... Args>
void TrumpSet(CHUDLabel* label, const char* key, const Args&... args)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), args...);
    label->SetCaption(text);
}

// Converts a name from a fixed-size field of a template. The length is bounded by the field, so a
// name that fills it to the last byte without a terminator is not read past its end.
std::u16string TrumpWide(const char* text, size_t size)
{
    std::u16string wide;
    MultiByteToWide(std::string(text, strnlen(text, size)).c_str(), wide, true);
    return wide;
}

} // namespace

// Declared here so that the rows can name the private members.
struct PanelPropertyTrumpRows {
    static const TrumpLabelRow kRows[];
    static const size_t kCount;
};

// A row with a reader is filled by the loop in ShowDetails; a row without one is left to other
// code. The readers are lambdas without captures, which convert to the plain function pointer only
// when the return type matches exactly, which is why the level's reader spells out the optional
// type.
const TrumpLabelRow PanelPropertyTrumpRows::kRows[] = {
    {"LblStorageExp", &PanelPropertyTrump::m_pLblStorageExp, "m_pLblStorageExp",
     "IDS_DLG_PROPERTY_TALISMAN_STORAGE_EXP", nullptr},
    {"LblCultivateTime", &PanelPropertyTrump::m_pLblCultivateTime, "m_pLblCultivateTime",
     "IDS_DLG_PROPERTY_TALISMAN_CULTIVATE_TIME", nullptr},
    {"LblSpiritValue", &PanelPropertyTrump::m_pLblSpiritValue, "m_pLblSpiritValue",
     "IDS_DLG_PROPERTY_TALISMAN_SPIRIT_VALUE", nullptr},
    {"LblName", &PanelPropertyTrump::m_pLblName, "m_pLblName", "IDS_DLG_PROPERTY_TALISMAN_NAME", nullptr},
    {"LblType", &PanelPropertyTrump::m_pLblType, "m_pLblType", "IDS_DLG_PROPERTY_TALISMAN_TYPE", nullptr},
    {"LblLevel", &PanelPropertyTrump::m_pLblLevel, "m_pLblLevel", "IDS_DLG_PROPERTY_TALISMAN_LEVEL",
     [](const TalismanView& v) -> std::optional<int32_t> { return v.Level(); }},
    {"LblMutationLevel", &PanelPropertyTrump::m_pLblMutationLevel, "m_pLblMutationLevel",
     "IDS_DLG_PROPERTY_TALISMAN_MUTATION_LEVEL", nullptr},
    {"LblNeedExp", &PanelPropertyTrump::m_pLblNeedExp, "m_pLblNeedExp", "IDS_DLG_PROPERTY_TALISMAN_NEED_EXP", nullptr},
    {"LblLevelLimit", &PanelPropertyTrump::m_pLblLevelLimit, "m_pLblLevelLimit",
     "IDS_DLG_PROPERTY_TALISMAN_LEVEL_LIMIT", nullptr},
    {"LblTitleLimit", &PanelPropertyTrump::m_pLblTitleLimit, "m_pLblTitleLimit", nullptr, nullptr},
    {"LblSpiritConsume", &PanelPropertyTrump::m_pLblSpiritConsume, "m_pLblSpiritConsume",
     "IDS_DLG_PROPERTY_TALISMAN_SPIRIT_CONSUME", nullptr},
    {"LblGenius", &PanelPropertyTrump::m_pLblGenius, "m_pLblGenius", "IDS_DLG_PROPERTY_TALISMAN_GENIUS",
     [](const TalismanView& v) { return v.Savvy(); }},
    {"LblComposeTimes", &PanelPropertyTrump::m_pLblComposeTimes, "m_pLblComposeTimes",
     "IDS_DLG_PROPERTY_TALISMAN_COMPOSE_TIMES", [](const TalismanView& v) { return v.ComposeTimes(); }},
    {"LblRemainComposeTimes", &PanelPropertyTrump::m_pLblRemainComposeTimes, "m_pLblRemainComposeTimes",
     "IDS_DLG_PROPERTY_TALISMAN_REMAIN_COMPOSE_TIMES",
     [](const TalismanView& v) { return v.RemainComposeTimes(); }},
    {"LblPhysicalAttack", &PanelPropertyTrump::m_pLblPhysicalAttack, "m_pLblPhysicalAttack",
     "IDS_PROP_TRUMP_PHY_ATTACK", [](const TalismanView& v) { return v.Value(0); }},
    {"LblAptitudePhysicalAttack", &PanelPropertyTrump::m_pLblAptitudePhysicalAttack, "m_pLblAptitudePhysicalAttack",
     "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_PHYSICAL_ATTACK", [](const TalismanView& v) { return v.Aptitude(0); }},
    {"LblMagicAttack", &PanelPropertyTrump::m_pLblMagicAttack, "m_pLblMagicAttack", "IDS_PROP_TRUMP_MGC_ATTACK",
     [](const TalismanView& v) { return v.Value(1); }},
    {"LblAptitudeMagicAttack", &PanelPropertyTrump::m_pLblAptitudeMagicAttack, "m_pLblAptitudeMagicAttack",
     "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_MAGIC_ATTACK", [](const TalismanView& v) { return v.Aptitude(1); }},
    {"LblPhysicalDefend", &PanelPropertyTrump::m_pLblPhysicalDefend, "m_pLblPhysicalDefend", "IDS_PROP_TRUMP_PHY_DEF",
     [](const TalismanView& v) { return v.Value(2); }},
    {"LblAptitudePhysicalDefend", &PanelPropertyTrump::m_pLblAptitudePhysicalDefend, "m_pLblAptitudePhysicalDefend",
     "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_PHYSICAL_DEF", [](const TalismanView& v) { return v.Aptitude(2); }},
    {"LblMagicDefend", &PanelPropertyTrump::m_pLblMagicDefend, "m_pLblMagicDefend", "IDS_PROP_TRUMP_MGC_DEF",
     [](const TalismanView& v) { return v.Value(3); }},
    {"LblAptitudeMagicDefend", &PanelPropertyTrump::m_pLblAptitudeMagicDefend, "m_pLblAptitudeMagicDefend",
     "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_MAGIC_DEF", [](const TalismanView& v) { return v.Aptitude(3); }},
    // The layout's control name ends in a blank.
    {"LblHPRegain ", &PanelPropertyTrump::m_pLblHPRegain, "m_pLblHPRegain", "IDS_PROP_TRUMP_HP_REGAIN",
     [](const TalismanView& v) { return v.Value(4); }},
    {"LblAptitudeHP", &PanelPropertyTrump::m_pLblAptitudeHP, "m_pLblAptitudeHP",
     "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_HP", [](const TalismanView& v) { return v.Aptitude(4); }},
    {"LblTrumpFightVslue", &PanelPropertyTrump::m_pLblFightValue, "DlgProperty_PanelTrump_LblTrumpFightVslue",
     "IDS_DLG_PROPERTY_TRUMP_LBLATTACK", [](const TalismanView& v) { return v.Attack(); }},
};
// Must stand after the table: the class declares the array without a bound, so its size is known
// only from here on.
const size_t PanelPropertyTrumpRows::kCount = sizeof(kRows) / sizeof(kRows[0]);

PanelPropertyTrump::PanelPropertyTrump(CHUDDialog* parent) : CHUDPanel(parent)
{
    // The global is claimed and the events are registered before any control is bound, which is
    // why Refresh, ClearDisplay and parts of OnEvent test their controls for null.
    ClaimWindowGlobal(g_pPanelPropertyTrump, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTrumpEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelPropertyTrump::OnEvent));
}

PanelPropertyTrump::~PanelPropertyTrump()
{
    // Cleared only if it still points to this panel, so that destroying an older instance does not
    // take the pointer away from a newer one.
    if (g_pPanelPropertyTrump == this)
        g_pPanelPropertyTrump = nullptr;
    // Uses the lookup that may give null, so a panel destroyed when there is no data layer simply
    // has nothing to unregister.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTrumpEvents)
            events->Unregister(eventId, this);
}

// Searches the table by exact name, so the row whose name ends in a blank is found only when the
// blank is given too. Before OnInitPanel has bound the control, a known name also gives null.
CHUDLabel* PanelPropertyTrump::GetLabel(const char* shortName) const
{
    for (size_t i = 0; i < PanelPropertyTrumpRows::kCount; ++i)
        if (std::strcmp(PanelPropertyTrumpRows::kRows[i].szName, shortName) == 0)
            return this->*PanelPropertyTrumpRows::kRows[i].pMember;
    return nullptr;
}

// Binds all controls first and attaches handlers only afterwards, so no handler is installed on a
// partly bound panel. The first control that is absent or of another type is logged and ends the
// method with 0; success gives 1.
int PanelPropertyTrump::OnInitPanel()
{
    const std::string prefix = "DlgProperty_PanelTrump_";
    for (size_t i = 0; i < PanelPropertyTrumpRows::kCount; ++i) {
        const TrumpLabelRow& row = PanelPropertyTrumpRows::kRows[i];
        // The cast gives null both for a missing control and for one of the wrong class, so the
        // one test below covers both.
        this->*row.pMember = dynamic_cast<CHUDLabel*>(FindChildByName((prefix + row.szName).c_str()));
        if (!(this->*row.pMember)) {
            LogLoadControlFailed(row.szMember, "PanelPropertyTrump", __LINE__);
            return 0;
        }
    }
    m_pBtnCultivate = dynamic_cast<CHUDButton*>(FindChildByName("DlgProperty_PanelTrump_BtnCultivate"));
    if (!m_pBtnCultivate) {
        LogLoadControlFailed("m_pBtnCultivate", "PanelPropertyTrump", __LINE__);
        return 0;
    }
    m_pSlotTrump = dynamic_cast<CHUDSlot*>(FindChildByName("DlgProperty_PanelTrump_SlotTrump"));
    if (!m_pSlotTrump) {
        LogLoadControlFailed("m_pSlotTrump", "PanelPropertyTrump", __LINE__);
        return 0;
    }
    char name[64];
    char member[32];
    // The radio buttons are bound in this loop along with the spell rows, which works because
    // kSpellRows and kTalismans are both 3. If one of them changes, the radio buttons need a loop
    // of their own.
    for (int32_t i = 0; i < kSpellRows; ++i) {
        std::snprintf(name, sizeof(name), "DlgProperty_PanelTrump_SlotSpell%d", int(i));
        m_pSlotSpell[i] = dynamic_cast<CHUDSlot*>(FindChildByName(name));
        std::snprintf(name, sizeof(name), "DlgProperty_PanelTrump_LblSpell%d", int(i));
        m_pLblSpell[i] = dynamic_cast<CHUDLabel*>(FindChildByName(name));
        std::snprintf(name, sizeof(name), "DlgProperty_PanelTrump_LblSpellLevel%d", int(i));
        m_pLblSpellLevel[i] = dynamic_cast<CHUDLabel*>(FindChildByName(name));
        std::snprintf(name, sizeof(name), "DlgProperty_PanelTrump_RadTrump%d", int(i));
        m_pRadTrump[i] = dynamic_cast<CHUDRadioButton*>(FindChildByName(name));
        std::snprintf(name, sizeof(name), "DlgProperty_PanelTrump_BtnLost%d", int(i));
        m_pBtnAbandon[i] = dynamic_cast<CHUDButton*>(FindChildByName(name));
        // Gathers the five lookups of this row so that one loop can check them and build the
        // indexed member name for the log, such as m_pBtnAbandon[2].
        const struct {
            const CHUDWindow* window;
            const char* format;
        } binds[] = {{m_pSlotSpell[i], "m_pSlotSpell[%d]"},
                     {m_pLblSpell[i], "m_pLblSpell[%d]"},
                     {m_pLblSpellLevel[i], "m_pLblSpellLevel[%d]"},
                     {m_pRadTrump[i], "m_pRadTrump[%d]"},
                     {m_pBtnAbandon[i], "m_pBtnAbandon[%d]"}};
        for (const auto& bind : binds)
            if (!bind.window) {
                std::snprintf(member, sizeof(member), bind.format, int(i));
                LogLoadControlFailed(member, "PanelPropertyTrump", __LINE__);
                return 0;
            }
    }

    // The slot describes itself as worn container, first position, in line with the initial
    // selection 0; Select and the logout case keep the index in step later.
    m_pSlotTrump->SetSlotKind(int32_t(kTrumpWorn));
    m_pSlotTrump->SetSlotIndex(kFirstPosition);
    m_pSlotTrump->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) { OnSlotRightClick(); });
    m_pSlotTrump->AddEventHandler(this, kTrumpEventDragQuery,
                                  [this](CHUDMessage* message) { OnSlotDragQuery(message); });
    m_pSlotTrump->AddEventHandler(this, kTrumpEventDrop, [this](CHUDMessage* message) { OnSlotDrop(message); });
    m_pBtnCultivate->AddEventHandler(this, kTrumpEventClick, [this](CHUDMessage*) { OnCultivateClick(); });
    for (int32_t i = 0; i < kSpellRows; ++i) {
        // The row number is captured by value, since the loop variable is gone by the time the
        // button is clicked.
        m_pBtnAbandon[i]->AddEventHandler(this, kTrumpEventClick, [this, i](CHUDMessage*) { OnAbandonClick(i); });
        m_pSlotSpell[i]->SetDragEnable(false);
    }
    for (int32_t i = 0; i < kTalismans; ++i)
        m_pRadTrump[i]->AddEventHandler(this, kTrumpEventToggle, [this, i](CHUDMessage*) {
            // A toggle that leaves the button unchecked is ignored, so only the button being
            // switched on changes the selection.
            if (m_pRadTrump[i]->GetCheck())
                Select(i);
        });
    // Comes last because it writes to the labels, the slot and the spell rows bound above.
    ClearDisplay();
    return 1;
}

int PanelPropertyTrump::Render(CHUDRenderMessage* message)
{
    if (m_byState == 0 && g_pLTClient) {
        s_fAccumulator += g_pLTClient->GetFrameTime();
        if (s_fAccumulator > 1.0f) {
            --m_nRemainSeconds;
            RefreshTimeLabel();
            s_fAccumulator -= 1.0f;
        }
    }
    return CHUDPanel::Render(message);
}

void PanelPropertyTrump::Select(int32_t index)
{
    if (index < 0 || index >= kTalismans)
        return;
    m_nSelected = index;
    // Index 2 becomes position 13. Set before the refresh so that the slot already names the
    // position whose talisman is about to be shown.
    m_pSlotTrump->SetSlotIndex(index + kFirstPosition);
    Refresh();
}

void PanelPropertyTrump::Refresh()
{
    if (!m_pSlotTrump)
        return;
    // The shortcut bar depends on all three positions, not on the selected one: it is shown as
    // soon as one worn talisman has a record. This runs before the early return below, so the bar
    // is also updated when the selected position is empty.
    if (g_pDlgTrumpShortcutBar) {
        bool worn = false;
        for (int32_t j = 0; j < kTalismans && !worn; ++j)
            worn = TrumpRecordOf(GetEquippedItem(kTrumpSlotType, j)) != nullptr;
        g_pDlgTrumpShortcutBar->Show(worn);
    }
    const ItemImage* item = GetEquippedItem(kTrumpSlotType, m_nSelected);
    const TrumpDetail* record = TrumpRecordOf(item);
    // A talisman whose item names no template counts as none.
    if (!item || !record || ItemView{item}.TemplateId() == 0) {
        ClearDisplay();
        return;
    }
    if (std::memcmp(&m_Cache[m_nSelected], record, sizeof(TrumpDetail)) != 0)
        m_Cache[m_nSelected] = *record;
    // Must be stored before RefreshSpiritColour, which finds the talisman's template through this
    // cached item.
    m_CacheItem[m_nSelected] = *item;
    // The picture and tips are taken from the equipment tab's slot at the same position rather
    // than built here, so this slot shows what that one holds at the moment. Without that tab both
    // are null.
    CHUDSlot* worn = g_pPanelPropertyEquipment ? g_pPanelPropertyEquipment->GetSlot(m_nSelected + kFirstPosition)
                                               : nullptr;
    m_pSlotTrump->SetObject(worn ? worn->GetObject() : nullptr);
    m_pSlotTrump->SetTips(worn ? worn->GetTips() : nullptr, true);
    RefreshSpiritColour();
    ShowDetails(*item, *record);
}

// Fills the labels that need templates or several values first, then those with a reader in the
// table, then the spell rows. Either template may be null, so each use has its own check.
void PanelPropertyTrump::ShowDetails(const ITEM_INSTANCE& item, const TrumpDetail& record)
{
    const TalismanView view{&record};
    const TrumpTemplate* trump = GetTalismanTemplate(&item);
    const ItemTemplate* itemData = GetTalismanItemTemplate(&item);
    if (itemData)
        TrumpSet(m_pLblName, "IDS_DLG_PROPERTY_TALISMAN_NAME", TrumpWide(itemData->szName, sizeof(itemData->szName)));
    else
        m_pLblName->SetCaption(std::u16string());
    // The lowest set bit decides: a capacity of 6, binary 110, stops at bit 1 and shows the magic
    // attack text.
    if (trump)
        for (int bit = 0; bit < 5; ++bit)
            if (trump->iMainCapacity & (1 << bit)) {
                TrumpSet(m_pLblType, "IDS_DLG_PROPERTY_TALISMAN_TYPE", GetHUDString(kTrumpTypeKeys[bit]));
                break;
            }
    // An absent count and a count of 0 both hide the label instead of showing a level of 0.
    if (const std::optional<int32_t> composed = view.ComposeTimes(); composed && *composed != 0) {
        TrumpSet(m_pLblMutationLevel, "IDS_DLG_PROPERTY_TALISMAN_MUTATION_LEVEL", GetTalismanMutationLevel(&record));
        m_pLblMutationLevel->Show(true);
    } else {
        m_pLblMutationLevel->Show(false);
    }
    // The experience still needed is the level row's total less what the record holds: with 500
    // for the next level and 120 gained it shows 380. Without a row for the level it shows 0.
    const int32_t level = view.Level();
    const RaceLevelTemplate* row = g_pDataTemplate ? g_pDataTemplate->GetRaceLevelTemplate(kTrumpRace, level) : nullptr;
    TrumpSet(m_pLblNeedExp, "IDS_DLG_PROPERTY_TALISMAN_NEED_EXP",
             row ? row->iNextLevelExp - view.Experience() : 0);
    TrumpSet(m_pLblLevelLimit, "IDS_DLG_PROPERTY_TALISMAN_LEVEL_LIMIT", itemData ? itemData->iReqMinLevel : 0);
    // The consumption is the grade's: without a grade it shows nothing.
    if (const int32_t grade = GetTalismanGrade(&record); grade > 0)
        TrumpSet(m_pLblSpiritConsume, "IDS_DLG_PROPERTY_TALISMAN_SPIRIT_CONSUME",
                 g_pDataTemplate ? g_pDataTemplate->GetNimbusConsume(uint32_t(grade)) : 0);
    else
        m_pLblSpiritConsume->SetCaption(std::u16string());
    // Rows without a reader are passed over, so the captions set above are not overwritten.
    for (size_t i = 0; i < PanelPropertyTrumpRows::kCount; ++i) {
        const TrumpLabelRow& r = PanelPropertyTrumpRows::kRows[i];
        if (!r.pRead)
            continue;
        // A value the record does not hold shows nothing.
        if (const std::optional<int32_t> value = r.pRead(view))
            TrumpSet(this->*r.pMember, r.szKey, *value);
        else
            (this->*r.pMember)->SetCaption(std::u16string());
    }
    // A row is shown only if both the spell template and its slot object could be had; otherwise
    // it is emptied, so no spell of the previously shown talisman stays behind.
    for (int32_t i = 0; i < kSpellRows; ++i) {
        const uint32_t spellId = view.Spell(i);
        const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
        CSlotObject* object = spell ? CreateSkillTemplateSlotObject(spell) : nullptr;
        if (!object) {
            ClearSpellRow(i);
            continue;
        }
        m_pLblSpell[i]->SetCaption(TrumpWide(spell->szName, sizeof(spell->szName)));
        TrumpSet(m_pLblSpellLevel[i], "IDS_DLG_PROPERTY_TALISMAN_SPELL_LEVEL", spell->iSpellLevel);
        m_pSlotSpell[i]->SetObject(object);
        m_pSlotSpell[i]->SetDragEnable(false);
        // Kept because OnAbandonClick finds the spell again by this id, not through the slot's
        // object.
        m_nSpellIds[i] = spellId;
        m_pBtnAbandon[i]->Show(true);
    }
}

// Empties the row as a unit: no object, id 0 and a hidden button belong together, and
// OnAbandonClick relies on the missing object to recognise an empty row.
void PanelPropertyTrump::ClearSpellRow(int32_t row)
{
    m_pLblSpell[row]->SetCaption(std::u16string());
    m_pLblSpellLevel[row]->SetCaption(std::u16string());
    m_pSlotSpell[row]->SetObject(nullptr);
    m_pBtnAbandon[row]->Show(false);
    m_nSpellIds[row] = 0;
}

void PanelPropertyTrump::ClearDisplay()
{
    // The labels are bound before this slot, so a bound slot means the labels used below are bound
    // too.
    if (!m_pSlotTrump)
        return;
    m_pSlotTrump->SetObject(nullptr);
    m_pSlotTrump->SetTips(nullptr, false);
    m_pLblName->SetCaption(std::u16string());
    m_pLblType->SetCaption(std::u16string());
    for (size_t i = 0; i < PanelPropertyTrumpRows::kCount; ++i) {
        const TrumpLabelRow& r = PanelPropertyTrumpRows::kRows[i];
        CHUDLabel* label = this->*r.pMember;
        // Name and type are already blank and would otherwise show a formatted 0. The stored
        // experience, time and spirit labels belong to the player, not the talisman, and keep
        // their text.
        if (!r.szKey || label == m_pLblName || label == m_pLblType || label == m_pLblStorageExp ||
            label == m_pLblCultivateTime || label == m_pLblSpiritValue)
            continue;
        TrumpSet(label, r.szKey, 0);
    }
    for (int32_t i = 0; i < kSpellRows; ++i)
        ClearSpellRow(i);
}

// Works from the cached item, so it can run on a change of the player's figures without looking up
// the talisman again.
void PanelPropertyTrump::RefreshSpiritColour()
{
    const CHAR_DATA* data = TrumpCharData();
    if (!data || !m_pLblSpiritValue)
        return;
    const TrumpTemplate* trump = GetTalismanTemplate(&m_CacheItem[m_nSelected]);
    // Only a spirit strictly below the consumption counts as short: 40 against 50 does, 50 against
    // 50 does not. Without a template the normal colour is used. The cast keeps the comparison
    // signed.
    const bool short_ = trump && int32_t(data->nNimbus) < trump->iNimbusConsume;
    if (GetHUDRes())
        m_pLblSpiritValue->SetColorStyle(GetHUDRes()->GetColorStyle(short_ ? kTrumpSpiritShortStyle : kTrumpSpiritStyle));
}

void PanelPropertyTrump::RefreshTimeLabel()
{
    std::u16string time;
    FormatDuration(time, m_nRemainSeconds, kTrumpTimeFormat);
    TrumpSet(m_pLblCultivateTime, "IDS_DLG_PROPERTY_TALISMAN_CULTIVATE_TIME", time);
}

// Takes the player's own figures from the character record, whichever talisman is selected.
void PanelPropertyTrump::RefreshPlayerFigures()
{
    const CHAR_DATA* data = TrumpCharData();
    if (!data || !m_pLblSpiritValue)
        return;
    // The label shows the spirit with its maximum, which the character record
    // does not hold: it shows nothing, in the colour of the current spirit.
    m_pLblSpiritValue->SetCaption(std::u16string());
    RefreshSpiritColour();
    TrumpSet(m_pLblStorageExp, "IDS_DLG_PROPERTY_TALISMAN_STORAGE_EXP", int32_t(data->nTalismanExpPool));
    // Replaces the locally counted value with the record's, which corrects any drift of the frame
    // clock. It must be set before the label is refreshed.
    m_nRemainSeconds = int32_t(data->nTalismanSeconds);
    RefreshTimeLabel();
    // With two open slots, buttons 0 and 1 are enabled and button 2 is disabled.
    const int32_t open = int32_t(data->nOpenTalismanSlots);
    for (int32_t i = 0; i < kTalismans; ++i)
        m_pRadTrump[i]->Enable(i < open);
}

// Sends 1 while the state is 0, which is when the button offers to cancel, and 0 otherwise. The
// state is not changed here; the button and the countdown follow only when INLMSG_NAZARITE_STATE
// arrives.
void PanelPropertyTrump::OnCultivateClick()
{
    CShellRequest(INLMSG_TRUMP_REQUESTNAZARITE).Bits(m_byState == 0 ? 1 : 0, 8).ToServer(0);
}

void PanelPropertyTrump::OnAbandonClick(int32_t row)
{
    if (row < 0 || row >= kSpellRows)
        return;
    // Needs an object in the slot as well as a template for the stored id, so a click on an
    // emptied row does nothing.
    const SpellTemplate* spell =
        m_pSlotSpell[row]->GetObject() && g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(m_nSpellIds[row]) : nullptr;
    if (!spell)
        return;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_PROPERTY_TALISMAN_SPELL_ABANDON_CONFIRM").c_str(),
            TrumpWide(spell->szName, sizeof(spell->szName)));
    // What the request names is taken when asked.
    const uint32_t spellId = spell->nSpellId;
    const uint32_t position = uint32_t(m_nSelected + kFirstPosition);
    // Made before the box opens, to tell afterwards whether the panel is still shown. Any answer
    // but yes, or a panel no longer shown, sends no request.
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxYes | kHUDMessageBoxNo) != kHUDMessageBoxYes ||
        !owner.Shown())
        return;
    CShellRequest(INLMSG_TRUMP_REQUESTABANDBON).U32(spellId).U32(position).ToServer(0);
}

// Takes the selected talisman off by moving it to the first free bag slot. An empty position, seen
// as a missing item or template id 0, ends it early.
void PanelPropertyTrump::OnSlotRightClick()
{
    if (!g_pItemDAO)
        return;
    const ItemImage* item = g_pItemDAO->GetItem(kTrumpWorn, uint32_t(m_nSelected + kFirstPosition));
    if (!item || item->nTemplateId == 0)
        return;
    const int32_t free = g_pItemDAO->GetFirstEmptySlot(kTrumpBag);
    // A full bag leaves the talisman where it is.
    if (free < 0)
        return;
    UseSlotItem(item, kTrumpBag, uint32_t(free));
}

// Accepts a target only if it is another slot, can be dragged and is of the worn or bag kind. In
// all other cases the message's flags are left untouched.
void PanelPropertyTrump::OnSlotDragQuery(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    CHUDDragData* payload = drag ? drag->GetDragData() : nullptr;
    CHUDWindow* target = drag ? drag->GetTarget() : nullptr;
    // The type is tested before the cast below, which is unchecked and holds only for slot
    // windows.
    if (!payload || payload->GetPayloadID() != kTrumpDragPayload || !target || target == drag->GetSource() ||
        target->GetType() != kHUDTypeSlot)
        return;
    auto* slot = static_cast<CHUDSlot*>(target);
    const int32_t kind = slot->GetSlotKind();
    if (slot->CanDrag() && (kind == int32_t(kTrumpWorn) || kind == int32_t(kTrumpBag)))
        drag->SetResultFlags(kTrumpDragAccepted, 1);
}

// Moves the selected talisman to the target slot and reports the outcome in the done flag. A free
// bag slot is required for a worn target as well as for a bag target.
void PanelPropertyTrump::OnSlotDrop(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    if (!drag)
        return;
    CHUDWindow* target = drag->GetTarget();
    if (!target) {
        drag->SetResultFlags(kTrumpDragAccepted, 0);
        return;
    }
    auto* slot = target->GetType() == kHUDTypeSlot ? static_cast<CHUDSlot*>(target) : nullptr;
    const int32_t kind = slot ? slot->GetSlotKind() : -1;
    if (slot && (kind == int32_t(kTrumpWorn) || kind == int32_t(kTrumpBag)) && g_pItemDAO &&
        g_pItemDAO->GetFirstEmptySlot(kTrumpBag) >= 0) {
        // The source is taken from the selection and the target from the slot dropped on: with
        // index 1 selected, the move starts from worn position 12.
        MoveItem(kTrumpWorn, uint32_t(m_nSelected + kFirstPosition), uint32_t(kind), uint32_t(slot->GetSlotIndex()), 0);
        drag->SetResultFlags(kTrumpDropDone, 1);
    } else {
        drag->SetResultFlags(kTrumpDropDone, 0);
    }
}

void PanelPropertyTrump::SetTrumpUsable(uint32_t position, bool usable)
{
    // Only positions 11 to 13 are talismans; the lower bound is tested on the unsigned value as
    // received.
    if (!g_pItemDAO || position < uint32_t(kFirstPosition) || position >= uint32_t(kFirstPosition + kTalismans))
        return;
    const ItemImage* item = g_pItemDAO->GetItem(kTrumpWorn, position);
    if (!item || item->nTemplateId == 0)
        return;
    // The spell slots are written out one by one, so a change of kSpellRows must be followed here.
    // The last entry is null without the equipment tab and is skipped by the loop.
    CHUDSlot* slots[2 + kSpellRows] = {m_pSlotTrump, m_pSlotSpell[0], m_pSlotSpell[1], m_pSlotSpell[2],
                                       g_pPanelPropertyEquipment ? g_pPanelPropertyEquipment->GetSlot(int32_t(position))
                                                                 : nullptr};
    for (CHUDSlot* slot : slots) {
        if (!slot)
            continue;
        if (usable)
            slot->RemoveObjectState(kTrumpRedState);
        else
            slot->AddObjectState(kTrumpRedState);
    }
}

// Each case that reads from the message first checks that enough bits remain, and drops a message
// that is too short. The result is 1 for every event, handled or not.
uint32_t PanelPropertyTrump::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
        for (TrumpDetail& cached : m_Cache)
            cached = TrumpDetail();
        for (ITEM_INSTANCE& cached : m_CacheItem)
            cached = ITEM_INSTANCE();
        // Any state but 0 also stops the countdown in Render.
        m_byState = 1;
        if (m_pBtnCultivate)
            m_pBtnCultivate->SetCaption(GetHUDString("IDS_DLG_PROPERTY_TALISMAN_CULTIVATE"));
        ClearDisplay();
        // The selection, the slot's position and the checked radio button are reset together, so
        // that they agree for the next character.
        m_nSelected = 0;
        if (m_pSlotTrump)
            m_pSlotTrump->SetSlotIndex(kFirstPosition);
        for (int32_t i = 0; i < kTalismans; ++i)
            if (m_pRadTrump[i])
                m_pRadTrump[i]->SetCheck(i == 0 ? 1 : 0);
        break;
    case INLMSG_CHAR_DATA:
    case INLMSG_CHAR_DATA_UPDATE:
        RefreshPlayerFigures();
        break;
    case INLMSG_ITEM_INSTANCE_UPDATE:
    case INLMSG_TRUMP_INFO_UPDATE: {
        // 64 bits cover the two words read below, container and index.
        if (!reader || reader->Size() - reader->Tell() < 64)
            break;
        const uint32_t container = reader->ReadBits(32);
        const uint32_t index = reader->ReadBits(32);
        // Only changes at worn positions 11 to 13 matter here; updates of other containers or
        // equipment are ignored. A change of a talisman that is not selected still refreshes,
        // because the shortcut bar depends on all three.
        if (container == kTrumpWorn && index >= uint32_t(kFirstPosition) && index < uint32_t(kFirstPosition + kTalismans))
            Refresh();
        break;
    }
    case INLMSG_ITEM_CONTAINER_UPDATE:
        // The length test stands before the read in the same condition, so a short message is
        // never read.
        if (reader && reader->Size() - reader->Tell() >= 32 && reader->ReadBits(32) == kTrumpWorn)
            Refresh();
        break;
    case INLMSG_TRUMP_STATE: {
        // 40 bits are the 32-bit position and the 8-bit flag, which must be read in this order.
        if (!reader || reader->Size() - reader->Tell() < 40)
            break;
        const uint32_t position = reader->ReadBits(32);
        const uint32_t usable = reader->ReadBits(8);
        SetTrumpUsable(position, usable != 0);
        break;
    }
    case INLMSG_NAZARITE_STATE: {
        if (!reader || reader->Size() - reader->Tell() < 8)
            break;
        // Stored before the button is tested, so the state is kept even if the message comes
        // before the controls are bound.
        m_byState = uint8_t(reader->ReadBits(8));
        if (!m_pBtnCultivate)
            break;
        // In state 1 the button offers to start, in state 0 to cancel; any other value leaves the
        // caption as it is.
        if (m_byState == 1)
            m_pBtnCultivate->SetCaption(GetHUDString("IDS_DLG_PROPERTY_TALISMAN_CULTIVATE"));
        else if (m_byState == 0)
            m_pBtnCultivate->SetCaption(GetHUDString("IDS_DLG_PROPERTY_TALISMAN_CULTIVATE_CANCEL"));
        break;
    }
    default:
        break;
    }
    return 1;
}
