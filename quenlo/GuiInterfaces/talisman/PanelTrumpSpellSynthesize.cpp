/*
 * Shows and runs the spell synthesis of a main and a sub talisman. Refresh fills nine slots from
 * the two cards: the main's spells, the sub's, and what PredictSpells expects the main to have
 * afterwards. Mix copies both records and starts the animation, which Render drives through
 * TickAnimation. OnSynthResult rebuilds the window's list, reloads the cards and passes the copies
 * to the check dialog on success. ClearSlots is the common way back to an empty display, and it
 * runs before each refill so that no old spell stays.
 */
#include "PanelTrumpSpellSynthesize.h"

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "DlgSystemPrompt.h"
#include "DlgTrumpSynthesize.h"
#include "DlgTrumpSynthesizeSpellCheck.h"
#include "GuiServices.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDTrumpCard.h"
#include "InlMsg.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TalismanTemplate.h"
#include "TrumpRecord.h"
#include "TrumpSynthRows.h"
#include "TrumpSpellSlots.h"

namespace {

const char kSpellPanelSource[] = "GuiInterfaces\\PanelTrumpSpellSynthesize";
const char kSpellPanelSprite[] = "hud\\Sprite\\TrumpSynthesize\\TrumpSynthesize_Spell.spr";
constexpr int32_t kSpellPanelClick = 107;
// Slots and labels have consecutive ids: slots 30008 to 30016, their level labels 30017 to 30025.
// The price label follows directly as 30026, which is why it is looked up at the first label plus
// kSlots.
constexpr int32_t kSpellPanelFirstSlot = 30008;
constexpr int32_t kSpellPanelFirstLabel = 30017;
// The spell kinds' bits in the sub template's mix limit: active, passive,
// XP.
constexpr int32_t kSpellPanelKindBits[3] = {0x4, 0x2, 0x1};

} // namespace

PanelTrumpSpellSynthesize::PanelTrumpSpellSynthesize(CHUDContainer* parent)
    : CTrumpSynthPanel(parent, DlgTrumpSynthesize::TAB_SPELL,
                       {INLMSG_TRUMP_SYNTH_RESULT, INLMSG_SWAP_ITEM, kTrumpEventStoredExp})
{
}

PanelTrumpSpellSynthesize::~PanelTrumpSpellSynthesize() = default;

// Stops with 0 at the first missing control. The title-like label is looked for first, so a layout
// without this tab's controls ends at once.
int PanelTrumpSpellSynthesize::OnInitPanel()
{
    if (!FindChildByName("DlgTrumpSynthesize_Spell_LblSpend"))
        return 0;
    for (int32_t i = 0; i < kSlots; ++i)
        if (!(m_pSlots[i] = dynamic_cast<CHUDSlot*>(FindChildByID(kSpellPanelFirstSlot + i))))
            return 0;
    for (int32_t i = 0; i < kSlots; ++i)
        if (!(m_pLevels[i] = dynamic_cast<CHUDLabel*>(FindChildByID(kSpellPanelFirstLabel + i))))
            return 0;
    if (!(m_pLblPay = dynamic_cast<CHUDLabel*>(FindChildByID(kSpellPanelFirstLabel + kSlots))))
        return 0;
    m_pBtnMix = dynamic_cast<CHUDButton*>(FindChildByName("DlgTrumpSynthesize_Spell_BtnMix"));
    m_pBtnReset = dynamic_cast<CHUDButton*>(FindChildByName("DlgTrumpSynthesize_Spell_BtnReset"));
    m_pCardMain = BindCard("DlgTrumpSynthesize_Spell_TpcMain", CHUDTrumpCard::ROLE_MAIN);
    m_pCardSub = BindCard("DlgTrumpSynthesize_Spell_TpcSub", CHUDTrumpCard::ROLE_SUB);
    m_pAnimation = FindChildByName("DlgTrumpSynthesize_Spell_PicSprShowBox");
    if (!m_pBtnMix || !m_pBtnReset || !m_pCardMain || !m_pCardSub || !m_pAnimation)
        return 0;
    m_pLabelExp = dynamic_cast<CHUDLabel*>(FindChildByName("DlgTrumpSynthesize_Spell_LblExp"));
    if (!m_pLabelExp) {
        LogLoadControlFailed("m_pLabelExp", kSpellPanelSource, __LINE__);
        return 0;
    }
    // The nine slots are for display, so the spells in them can't be dragged away.
    for (CHUDSlot* slot : m_pSlots)
        slot->SetDragEnable(false);
    m_pAnimation->SetSprite(kSpellPanelSprite);
    m_pAnimation->SetSpriteLoop(false);
    m_pAnimation->ShowSprite(false);
    // Has to follow SetSprite, which gives the window the sprite whose play time is read.
    if (CHUDSprite* sprite = m_pAnimation->GetSprite())
        m_fAnimLength = sprite->GetPlayTime();
    m_pBtnMix->AddEventHandler(this, kSpellPanelClick, [this](CHUDMessage*) { Mix(); });
    m_pBtnReset->AddEventHandler(this, kSpellPanelClick, [this](CHUDMessage*) { Reset(); });
    return 1;
}

int PanelTrumpSpellSynthesize::Render(CHUDRenderMessage* message)
{
    TickAnimation();
    return CTrumpSynthPanel::Render(message);
}

// An index outside 0 to 8 gives 0, the same as an empty slot. The object's kind is checked before
// the cast, so a non-skill object gives 0 too.
uint32_t PanelTrumpSpellSynthesize::GetShownSpell(int32_t slot) const
{
    const CSlotObject* object = slot >= 0 && slot < kSlots ? m_pSlots[slot]->GetObject() : nullptr;
    return object && object->GetKind() == kSlotSkill ? static_cast<const CSkillSlotObject*>(object)->m_SkillId : 0;
}

// Spell id 0 is what empties a slot and its level label. The price label is given an empty
// caption, not hidden.
void PanelTrumpSpellSynthesize::ClearSlots()
{
    for (int32_t i = 0; i < kSlots; ++i)
        if (m_pSlots[i])
            ShowTrumpSpell(m_pSlots[i], m_pLevels[i], 0);
    if (m_pLblPay)
        m_pLblPay->SetCaption(std::u16string());
}

// Returns at once while the main card is unbound; later calls empty the slots and both cards and
// stop a running animation.
void PanelTrumpSpellSynthesize::Reset()
{
    if (!m_pCardMain)
        return;
    ClearSlots();
    EmptyCard(m_pCardMain);
    EmptyCard(m_pCardSub);
    m_pBtnMix->Enable(false);
    StopAnimation();
}

// The base reloads the cards first; Refresh then reads them, so the spells and price match what
// the cards hold after the reload.
void PanelTrumpSpellSynthesize::ReloadCards()
{
    CTrumpSynthPanel::ReloadCards();
    Refresh();
}

// Works out one spell for each kind, independently of the others and without touching the panel.
// The sub's template decides which kinds may change; the main's own spell, if it has one, decides
// how.
void PanelTrumpSpellSynthesize::PredictSpells(const ItemImage* mainItem, const TrumpDetail* main,
                                              const ItemImage* subItem, const TrumpDetail* sub, uint32_t (&out)[3])
{
    const TrumpTemplate* mainTemplate = GetTalismanTemplate(mainItem);
    const TrumpTemplate* subTemplate = GetTalismanTemplate(subItem);
    // Without a sub template the limit is 0, so no kind may change and the main keeps its three
    // spells as they are.
    const int32_t limit = subTemplate ? subTemplate->iSpellMixLimitValue : 0;
    const uint32_t firsts[3] = {mainTemplate ? mainTemplate->nActSpellId1 : 0,
                                mainTemplate ? mainTemplate->nPasSpellId1 : 0,
                                mainTemplate ? mainTemplate->nXpSpellId1 : 0};
    for (int32_t k = 0; k < 3; ++k) {
        const uint32_t a = TrumpRecord{main}.Spell(k);
        const uint32_t b = TrumpRecord{sub}.Spell(k);
        // With a limit of 5 (0x4 + 0x1) the active and XP spells may change, while the passive bit
        // 0x2 is clear and out[1] stays the main's passive spell.
        if (!(limit & kSpellPanelKindBits[k])) {
            out[k] = a;
        } else if (a) {
            // A spell the main already has moves on to its next spell, and the sub's spell of that
            // kind is not used. A missing spell template or a next id of 0 gives 0, which shows as
            // an empty slot.
            const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(a) : nullptr;
            out[k] = spell ? spell->nNextSpellId : 0;
        } else {
            // A main without a spell of this kind takes the sub's. If the sub has none either, it
            // gets the first spell of the main's own template, or 0 without a template.
            out[k] = b ? b : firsts[k];
        }
    }
}

// The button goes off and the slots are emptied before the checks, so a missing card or used-up
// compose times leave a blank panel with no mix to start.
void PanelTrumpSpellSynthesize::Refresh()
{
    if (!m_pBtnMix)
        return;
    m_pBtnMix->Enable(false);
    ClearSlots();
    const ItemImage* mainItem = nullptr;
    const ItemImage* subItem = nullptr;
    const TrumpDetail* main = nullptr;
    const TrumpDetail* sub = nullptr;
    if (!CardTalisman(m_pCardMain, mainItem, main) || !CardTalisman(m_pCardSub, subItem, sub))
        return;
    if (TrumpRecord{main}.OutOfComposeTimes() || TrumpRecord{sub}.OutOfComposeTimes())
        return;
    m_pBtnMix->Enable(true);
    uint32_t next[3];
    PredictSpells(mainItem, main, subItem, sub, next);
    for (int32_t k = 0; k < 3; ++k) {
        // Each pass fills one kind in the three groups: k = 1 puts the passive spells into slots 1
        // (main), 4 (sub) and 7 (result).
        ShowTrumpSpell(m_pSlots[k], m_pLevels[k], TrumpRecord{main}.Spell(k));
        ShowTrumpSpell(m_pSlots[3 + k], m_pLevels[3 + k], TrumpRecord{sub}.Spell(k));
        ShowTrumpSpell(m_pSlots[6 + k], m_pLevels[6 + k], next[k]);
    }
    bool affordable = false;
    // The cost is fixed, but the sub's grade still goes into the choice of the price text.
    // PriceKey also sets affordable, so it must run before ShowPrice.
    const char* key = PriceKey(kCost, TrumpRecordGrade(sub), affordable);
    ShowPrice(m_pLblPay, key, kCost, affordable);
}

void PanelTrumpSpellSynthesize::Mix()
{
    const TrumpDetail* main = nullptr;
    const TrumpDetail* sub = nullptr;
    if (!ReadyToMix(kMinLevel, "IDS_TRUMPSYNTHESIZE_LEVELINSUFFICIENT_SPELL", main, sub))
        return;
    // Both records are copied, since the check dialog compares against both and the pointers may
    // no longer lead to the old values once the result is in.
    m_SnapshotMain = *main;
    m_SnapshotSub = *sub;
    StartAnimation();
}

// Losing either card drops the whole display, including the other talisman's spells, because the
// prediction needs the pair.
void PanelTrumpSpellSynthesize::OnCardCleared(CHUDTrumpCard*)
{
    ClearSlots();
    if (m_pBtnMix)
        m_pBtnMix->Enable(false);
}

void PanelTrumpSpellSynthesize::OnCardFilled(CHUDTrumpCard*)
{
    Refresh();
}

void PanelTrumpSpellSynthesize::OnSynthResult(bool success)
{
    // Taken before the list and cards are rebuilt, so the dialog gets the slot the main card had
    // when the result came.
    const int32_t mainSlot = CardSlot(m_pCardMain);
    if (g_pDlgTrumpSynthesize) {
        g_pDlgTrumpSynthesize->RebuildTrumpList();
        g_pDlgTrumpSynthesize->SetBusy(0);
    }
    ReloadCards();
    StopAnimation();
    if (success && g_pDlgTrumpSynthesizeSpellCheck)
        g_pDlgTrumpSynthesizeSpellCheck->Fill(&m_SnapshotMain, &m_SnapshotSub, mainSlot);
}
