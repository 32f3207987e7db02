/*
 * Draws one talisman as a card and decides whether a talisman may go into it. ConstructTrumpCard
 * loads the layout, sets the default tips and then binds the controls through PostAttachXML, which
 * ends in the empty state. For a drop, CanAccept gives the verdict and NotifyItemDropped only
 * tells the owner; the card changes when SetTrump is called. The synthesis kind steers both the
 * acceptance rules and the level below which the two charge buttons appear. The bag slot
 * remembered by SetTrump lets the buttons be worked out again from the current record.
 */
#include "HUDTrumpCard.h"

#include <cstring>
#include <string>

#include <DataRecords.h>
#include <tinyxml.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "DlgSystemPrompt.h"
#include "GuiServices.h"
#include "HUDButton.h"
#include "HUDContainer.h"
#include "HUDControlFactory.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDTips.h"
#include "HintBase.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TalismanTemplate.h"
#include "TalismanLevel.h"
#include "TrumpRecord.h"
#include "TrumpSynthRows.h"
#include "TrumpSpec.h"

namespace {

const char kTrumpCardSource[] = "GuiInterfaces\\HUDTrumpCard";
const char kTrumpCardStarSprite[] = "hud\\Sprite\\ItemLevelSpr\\TrumpStarSpr.spr";
constexpr int32_t kTrumpCardFirstStar = 30003;
constexpr int32_t kTrumpCardFirstSpell = 30019;
constexpr int32_t kTrumpCardClick = 107;
constexpr int32_t kTrumpCardDefaultStyle = 10000;
constexpr uint32_t kTrumpCardTalismanType = 11;
constexpr uint32_t kTrumpCardBag = 2;

// Ties one bit of a template's iMainCapacity to the picture style and tooltip text that stand for
// it.
struct TrumpCardAttackRow {
    int32_t bit;
    int32_t style;
    const char* key;
};
// The order counts: SetTrump takes the first row whose bit is set and falls back to the first row
// when none matches.
const TrumpCardAttackRow kTrumpCardAttackRows[] = {
    {0x1, 1013, "IDS_TRUMPSYNTHESIZE_PHYSICAL_ATTACK"}, {0x2, 1009, "IDS_TRUMPSYNTHESIZE_MAGIC_ATTACK"},
    {0x4, 1010, "IDS_TRUMPSYNTHESIZE_PHYSICAL_DEF"},    {0x8, 1011, "IDS_TRUMPSYNTHESIZE_MAGIC_DEF"},
    {0x10, 1012, "IDS_TRUMPSYNTHESIZE_HP"},
};

// Finds the talisman record through the item's key. Null comes back for a missing item, an absent
// record store, an empty key or an unknown one.
const TrumpDetail* TrumpCardTalismanOf(const ItemImage* item)
{
    if (!item || !g_pTrumpSpec)
        return nullptr;
    const std::string key(ItemView{item}.Key());
    return key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
}

// A text field of a data record, which need not end with a NUL.
template <size_t N>
std::string TrumpCardText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// The card attached itself to its parent: a failed one leaves it again.
void TrumpCardDiscard(CHUDContainer* parent, CHUDTrumpCard* card)
{
    // A card its parent already lists must leave through the parent, or the parent would keep a
    // pointer to a deleted child.
    if (parent && parent->HasChild(card))
        parent->DeleteChild(card);
    else
        delete card;
}

} // namespace

int32_t GetTrumpLevelCap(int32_t kind)
{
    return GetTalismanChargeTarget(kind);
}

CHUDTrumpCard::CHUDTrumpCard(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDPanel(kHUDTypeTrumpCard, parent, id, rect)
{
}

// The picture may still be showing the default tips, so it lets go of them before the card gives
// up its own reference.
CHUDTrumpCard::~CHUDTrumpCard()
{
    if (m_pPicTrump)
        m_pPicTrump->SetTips(nullptr, false);
    if (m_pDefaultTips)
        m_pDefaultTips->Release();
}

void CHUDTrumpCard::OnRButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnRButtonDown(message);
}

// Reports a right click only when the button was both pressed and released on the card. The press
// state is read before the base handler runs, so the answer does not depend on what that handler
// does to it.
void CHUDTrumpCard::OnRButtonUp(CHUDMouseMessage* message)
{
    // The window's own press state: the pointer leaving the card forgets it.
    const bool pressedHere = IsRButtonPressed();
    CHUDWindow::OnRButtonUp(message);
    if (!pressedHere)
        return;
    RaiseEvent(kTrumpCardEventRightClick, [this] { return CHUDMessage(kTrumpCardEventRightClick, this, GetID()); });
}

CHUDWindow* CHUDTrumpCard::WindowFromPoint(const HUD_POSITION& point, HUD_POSITION& out)
{
    return CHUDWindow::WindowFromPoint(point, out);
}

// Stops with 0 at the first missing control, leaving later pointers null. Other methods test only
// one or two of these pointers before using the rest, so a card that failed here must be
// discarded, as ConstructTrumpCard does.
int CHUDTrumpCard::PostAttachXML()
{
// The cast makes a control of the wrong type count as missing. __LINE__ expands where the macro is
// used, so the log points at the binding that failed.
#define TRUMPCARD_BIND(member, type, name)                                                                            \
    do {                                                                                                               \
        member = dynamic_cast<type*>(FindChildByName(name));                                                          \
        if (!member) {                                                                                                 \
            LogLoadControlFailed(#member, kTrumpCardSource, __LINE__);                                                \
            return 0;                                                                                                  \
        }                                                                                                              \
    } while (0)
    TRUMPCARD_BIND(m_pPicTrump, CHUDWindow, "DlgTrumpCard_PicTrump");
    // The nine stars have consecutive ids, 30003 to 30011, and the three spell slots below have
    // 30019 to 30021.
    for (int32_t i = 0; i < kStars; ++i)
        if (!(m_pStars[i] = FindChildByID(kTrumpCardFirstStar + i)))
            return 0;
    TRUMPCARD_BIND(m_pPicAttackType, CHUDWindow, "DlgTrumpCard_PicAttackType");
    TRUMPCARD_BIND(m_pLblInfo, CHUDLabel, "DlgTrumpCard_LblInfo");
    TRUMPCARD_BIND(m_pLblTips, CHUDLabel, "DlgTrumpCard_LblTips");
    TRUMPCARD_BIND(m_pLblName, CHUDLabel, "DlgTrumpCard_LblName");
    TRUMPCARD_BIND(m_pLblAttack, CHUDLabel, "DlgTrumpCard_LblAttack");
    TRUMPCARD_BIND(m_pLblLevel, CHUDLabel, "DlgTrumpCard_LblLevel");
    for (int32_t i = 0; i < kSpells; ++i)
        if (!(m_pSpells[i] = dynamic_cast<CHUDSlot*>(FindChildByID(kTrumpCardFirstSpell + i))))
            return 0;
    TRUMPCARD_BIND(m_pSlotItem, CHUDSlot, "DlgTrumpCard_SlotItem");
    TRUMPCARD_BIND(m_pBtnBody, CHUDButton, "DlgTrumpCard_BtnBody");
    TRUMPCARD_BIND(m_pBtnBook, CHUDButton, "DlgTrumpCard_BtnBook");
#undef TRUMPCARD_BIND

    SetPictureStyle(kEmptyPicture);
    // The star sprites are set up once; from here on Reset and SetTrump merely show or hide the
    // windows.
    for (CHUDWindow* star : m_pStars) {
        star->SetSprite(kTrumpCardStarSprite);
        star->SetSpriteLoop(true);
        star->ShowSprite(true);
    }
    m_pSlotItem->EnableDrag(false);
    m_pSlotItem->SetDragEnable(false);
    // Both handlers look up the item and read the synthesis kind when clicked, so they follow
    // whatever the card holds then.
    m_pBtnBody->AddEventHandler(this, kTrumpCardClick,
                                [this](CHUDMessage*) { ChargeTalismanFromPool(GetTrumpItem(), m_nSynthKind); });
    m_pBtnBook->AddEventHandler(this, kTrumpCardClick,
                                [this](CHUDMessage*) { ChargeTalismanFromItem(GetTrumpItem(), m_nSynthKind); });
    // Comes last because Reset touches nearly every control bound above.
    Reset();
    return 1;
}

// The style is remembered even before the picture is bound. SetDefaultTips compares it with
// kEmptyPicture to tell whether the card is empty.
void CHUDTrumpCard::SetPictureStyle(int32_t style)
{
    m_nPictureStyle = style;
    if (m_pPicTrump)
        m_pPicTrump->SetBGStyle(GetHUDRes()->GetBGStyle(style));
}

// Empties the card but keeps its role, synthesis kind and default tips, which belong to the card's
// place in the panel and not to the talisman.
void CHUDTrumpCard::Reset()
{
    if (!m_pPicTrump)
        return;
    SetPictureStyle(kEmptyPicture);
    m_pPicTrump->SetTips(m_pDefaultTips, true);
    for (CHUDWindow* star : m_pStars)
        star->Show(false);
    m_pPicAttackType->SetBGStyle(GetHUDRes()->GetBGStyle(kTrumpCardDefaultStyle));
    // An empty tooltip text installs nothing: the old one goes by hand.
    m_pPicAttackType->SetTips(nullptr, false);
    for (CHUDLabel* label : {m_pLblInfo, m_pLblTips, m_pLblName, m_pLblAttack, m_pLblLevel})
        label->SetCaption(std::u16string());
    for (CHUDSlot* spell : m_pSpells) {
        spell->SetObject(nullptr);
        spell->Show(false);
    }
    m_pSlotItem->SetObject(nullptr);
    m_pBtnBody->Show(false);
    m_pBtnBook->Show(false);
    // With no slot remembered, UpdateButtons keeps both charge buttons hidden.
    m_nBagSlot = -1;
}

// Starts from an empty card, so a return of 0 (missing data, unbound controls or no template)
// leaves it empty, not showing the previous talisman. Returns 1 once everything is filled in.
int CHUDTrumpCard::SetTrump(const TrumpDetail* talisman, const ItemImage* item)
{
    Reset();
    if (!talisman || !item || !m_pPicTrump || !g_pDataTemplate)
        return 0;
    const TrumpRecord record{talisman};
    const TrumpTemplate* trump = GetTalismanTemplate(item);
    const ItemTemplate* data = GetTalismanItemTemplate(item);
    if (!trump || !data)
        return 0;

    const int32_t grade = TrumpRecordGrade(talisman);
    std::u16string quality;
    FormatW(quality, GetHUDString("IDS_TRUMPCARD_QUALITY_TIPS").c_str(), grade);
    // Grade 3 lights stars 0 to 2. A grade of 0 lights none, and one above nine lights all nine.
    for (int32_t i = 0; i < kStars; ++i) {
        m_pStars[i]->Show(i < grade);
        if (i < grade)
            m_pStars[i]->SetTipsText(quality, true);
    }

    // When several bits are set the lowest listed one wins: 0x6 matches the 0x2 row, magic attack.
    // Zero or a negative value keeps the default picture that Reset put there.
    if (trump->iMainCapacity > 0) {
        const TrumpCardAttackRow* row = &kTrumpCardAttackRows[0];
        for (const TrumpCardAttackRow& each : kTrumpCardAttackRows)
            if (trump->iMainCapacity & each.bit) {
                row = &each;
                break;
            }
        m_pPicAttackType->SetBGStyle(GetHUDRes()->GetBGStyle(row->style));
        m_pPicAttackType->SetTipsText(GetHUDString(row->key), true);
    }

    std::u16string text;
    // An attack the record does not hold shows nothing.
    if (const std::optional<int32_t> attack = record.Attack())
        FormatW(text, GetHUDString("IDS_DLGTRUMPCARD_LBLATTACK").c_str(), *attack);
    m_pLblAttack->SetCaption(text);
    // The string is reused, so it is cleared to keep the attack text out of the level caption.
    text.clear();
    FormatW(text, GetHUDString("IDS_DLGTRUMPCARD_LBLLEVEL").c_str(), record.Level());
    m_pLblLevel->SetCaption(text);

    // Spells keep their positions: if the second has no template or no slot object, its slot is
    // hidden and the third does not move up.
    for (int32_t i = 0; i < kSpells; ++i) {
        const SpellTemplate* spell = g_pDataTemplate->GetSpellTemplate(record.Spell(i));
        CSkillSlotObject* object = spell ? CreateSkillTemplateSlotObject(spell) : nullptr;
        if (!object) {
            m_pSpells[i]->Show(false);
            continue;
        }
        object->SetSize(m_pSpells[i]->GetRect().GetSize());
        m_pSpells[i]->SetObject(object);
        m_pSpells[i]->Show(true);
    }

    m_pLblName->SetCaption(TrumpCardText(data->szName).c_str());
    m_pLblName->SetColorStyle(GetGradeColorStyle(grade));
    // This object also carries the item key by which GetTrumpItem finds the talisman later, so it
    // is more than an icon.
    m_pSlotItem->SetObject(CreateTrumpKeySlotObject(item, talisman));

    // With an avatar set and its template found, the picture and the tips text come from the
    // avatar. Name, description and attack type still come from the talisman itself.
    const TrumpTemplate* face = trump;
    if (record.AvatarTemplateId() != 0)
        if (const TrumpTemplate* avatar = g_pDataTemplate->GetTrumpTemplate(record.AvatarTemplateId()))
            face = avatar;
    SetPictureStyle(int32_t(face->nCardIcon));
    m_pLblInfo->SetCaption(TrumpCardText(data->szDesc).c_str());
    m_pLblTips->SetCaption(TrumpCardText(face->szTips).c_str());

    // Must be set before UpdateButtons, which finds the talisman through this slot.
    m_nBagSlot = ItemView{item}.Slot();
    UpdateButtons();
    // Reset installed the default tips for an empty card; a filled one does not show them.
    m_pPicTrump->SetTips(nullptr, false);
    return 1;
}

// The new kind may have another level cap, so the buttons are worked out again. A talisman already
// on the card is not put through CanAccept again.
void CHUDTrumpCard::SetSynthKind(int32_t kind)
{
    m_nSynthKind = kind;
    UpdateButtons();
}

// Hides both buttons first, so each early return below leaves them hidden. The record is fetched
// anew on each call, as its level may have changed since SetTrump.
void CHUDTrumpCard::UpdateButtons()
{
    if (!m_pBtnBody)
        return;
    m_pBtnBody->Show(false);
    m_pBtnBook->Show(false);
    const ItemImage* item =
        m_nBagSlot >= 0 && g_pItemDAO ? g_pItemDAO->GetItem(kTrumpCardBag, uint32_t(m_nBagSlot)) : nullptr;
    const TrumpDetail* talisman = TrumpCardTalismanOf(item);
    if (!talisman)
        return;
    // The cap itself no longer counts as below. At level 45 the buttons show for spell synthesis
    // (cap 50) but not for innate (cap 40).
    const bool below = TrumpRecord{talisman}.Level() < GetTrumpLevelCap(m_nSynthKind);
    m_pBtnBody->Show(below);
    m_pBtnBook->Show(below);
}

// Replaces the default tips. If the old ones are on the picture they are taken off before being
// released, and the new ones go on in their place.
void CHUDTrumpCard::SetDefaultTips(const std::u16string& text, bool enabled)
{
    // False while the card is being constructed, as the picture is not bound yet; the Reset at the
    // end of PostAttachXML installs the tips then.
    const bool shown = m_pPicTrump && m_nPictureStyle == kEmptyPicture;
    if (m_pDefaultTips) {
        if (shown)
            m_pPicTrump->SetTips(nullptr, false);
        m_pDefaultTips->Release();
    }
    m_pDefaultTips = GetHUDSystem()->AllocTips();
    if (!m_pDefaultTips)
        return;
    m_pDefaultTips->SetText(text);
    m_pDefaultTips->SetEnabled(enabled);
    // The card holds its own reference, given back in the destructor or when the tips are
    // replaced.
    m_pDefaultTips->AddRef();
    if (shown)
        m_pPicTrump->SetTips(m_pDefaultTips, true);
}

// With message 0 nothing is printed, so CanAccept can also serve as a silent test.
void CHUDTrumpCard::Refuse(const char* key, int message) const
{
    if (message && g_pDlgSystemPrompt)
        g_pDlgSystemPrompt->AddText(GetHUDString(key), uint32_t(-1));
}

// Returns 1 if the talisman may go into this card under its current kind and role, without
// changing the card. The first failed check decides the text shown, and missing data is refused
// without a text.
int CHUDTrumpCard::CanAccept(const TrumpDetail* talisman, const ItemImage* item, int message)
{
    if (!talisman || !item || !g_pDataTemplate)
        return 0;
    const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(ItemView{item}.TemplateId());
    if (!data)
        return 0;
    if (uint32_t(data->nItemType) != kTrumpCardTalismanType) {
        Refuse("IDS_TRUMPSYNTHESIZE_INVALID_TRUMP", message);
        return 0;
    }
    const TrumpRecord record{talisman};
    const TrumpTemplate* trump = GetTalismanTemplate(item);
    if (!trump)
        return 0;
    if (data->iLifeTime > 0) {
        Refuse("IDS_TRUMPSYNTHESIZE_TIME_LIMIT_ITEM", message);
        return 0;
    }
    if (record.OutOfComposeTimes()) {
        Refuse("IDS_TRUMPSYNTHESIZE_MIXCOUNT", message);
        return 0;
    }
    // Going by the refusals below, 1, 2 and 3 mark innate, spell and avatar talismans, one more
    // than the matching synthesis kind; 0 is unmarked.
    const int32_t c = int32_t(data->iReuseA);
    const char* refusal = nullptr;
    bool roleCheck = false;
    switch (m_nSynthKind) {
    case 0:
        // Innate synthesis turns away spell and avatar talismans; the rest still have to pass the
        // role check.
        if (c == 3)
            refusal = "IDS_SYNTH_ISNOT_AVATAR_SLT";
        else if (c == 2)
            refusal = "IDS_SYNTH_ISNOT_SPELL_SLT";
        else
            roleCheck = true;
        break;
    case 1:
        // A spell talisman may serve as the sub card here but not as the main one.
        if (c == 1)
            refusal = "IDS_SYNTH_ISNOT_INNATE_SLT";
        else if (c == 3)
            refusal = "IDS_SYNTH_ISNOT_AVATAR_SLT";
        else if (c == 2 && m_nRole == ROLE_MAIN)
            refusal = "IDS_SYNTH_ISNOT_SPELL_SLT";
        else
            roleCheck = true;
        break;
    case 2:
        // The two avatar cards want opposite things: the main card takes only an unmarked talisman
        // (0), the sub card only an avatar one (3). The role check below is not used for this
        // kind.
        if (c == 1)
            refusal = "IDS_SYNTH_ISNOT_INNATE_SLT";
        else if (c == 2)
            refusal = "IDS_SYNTH_ISNOT_SPELL_SLT";
        else if (m_nRole == ROLE_MAIN)
            refusal = c == 3 ? "IDS_SYNTH_ISNOT_AVATAR_SLT" : (c == 0 ? nullptr : "IDS_AVATAR_SYNTH_ISNOT_NORMAL");
        else if (m_nRole == ROLE_SUB)
            refusal = c == 3 ? nullptr : "IDS_AVATAR_SYNTH_ISNOT_AVATAR";
        break;
    // An unknown kind adds no refusal, so the checks above the switch alone decide.
    default: break;
    }
    // iMixLimit 2 bars a talisman from the main card and 1 bars it from the sub card; other values
    // allow either.
    if (roleCheck) {
        if (m_nRole == ROLE_MAIN && trump->iMixLimit == 2)
            refusal = "IDS_TRUMPSYNTHESIZE_DENY_MAIN";
        else if (m_nRole == ROLE_SUB && trump->iMixLimit == 1)
            refusal = "IDS_TRUMPSYNTHESIZE_DENY_VICE";
    }
    if (refusal) {
        Refuse(refusal, message);
        return 0;
    }
    return 1;
}

// Passes on where the talisman came from, the container in m_Value1 and the slot in m_Value2.
// CanAccept is not called here, so the caller has to ask it first.
void CHUDTrumpCard::NotifyItemDropped(int32_t container, int32_t slot)
{
    RaiseEvent(
        kTrumpCardEventDropped,
        [this, container, slot] {
            CHUDIntPairMessage message(kTrumpCardEventDropped, GetID());
            message.m_Value1 = container;
            message.m_Value2 = slot;
            return message;
        },
        true);
}

// Searches by item key, not by the remembered bag slot, so the lookup does not rely on the item
// staying in that slot. Null when the card is empty or the item is gone.
const ItemImage* CHUDTrumpCard::GetTrumpItem() const
{
    const CSlotObject* object = m_pSlotItem ? m_pSlotItem->GetObject() : nullptr;
    // The kind has to be checked before the static_cast below, which does no checking of its own.
    if (!object || object->GetKind() != kSlotItem || !g_pItemDAO)
        return nullptr;
    return g_pItemDAO->FindItemByGuidInAll(static_cast<const CItemSlotObject*>(object)->GetItemKey());
}

CHUDWindow* ConstructTrumpCard(const HUD_CONTROL_DESC& desc)
{
    auto* card = new CHUDTrumpCard(desc.parent, desc.id, desc.rect);
    if (!GetFactoryMgr()->LoadPanelLayout(card, "DlgTrumpCard.xml")) {
        GetHUDSystem()->DebugMsg("Error, Parse HUDTrumpCard Failed %s, %d", desc.name.c_str(), desc.id);
        TrumpCardDiscard(desc.parent, card);
        return nullptr;
    }
    card->SetPos(desc.rect.GetPos());
    card->SetSize(desc.rect.GetSize());
    card->SetWindowName(desc.name.c_str());
    card->Show(desc.visible != 0);
    card->Enable(desc.enable != 0);
    // The tips are set before the controls are bound, because PostAttachXML ends with a Reset that
    // puts them on the picture. A missing attribute or an empty text leaves the card without any.
    const char* key = desc.element ? desc.element->Attribute("DefaultTips") : nullptr;
    if (key && !GetHUDString(key).empty()) {
        card->SetDefaultTips(GetHUDString(key), true);
        card->SetTips(card->GetDefaultTips(), true);
    }
    if (!card->PostAttachXML()) {
        GetHUDSystem()->DebugMsg("Panel PostAttachXML Failed %d %s", desc.id, desc.name.c_str());
        TrumpCardDiscard(desc.parent, card);
        return nullptr;
    }
    // Reached only when both the layout and the bindings succeeded; the failure paths discard the
    // card and return null.
    card->SetLoaded(true);
    return card;
}
