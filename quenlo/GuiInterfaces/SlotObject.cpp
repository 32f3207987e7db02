/*
 * Builds, draws and describes the objects shown in HUD slots: items, skills, buffs, action and
 * reward records, shortcut functions, gangs and partners. The creation functions near the end turn
 * a game record into an object: they look up its template, take an object from CObjectBankMgr,
 * then fill in icon, id, count and sprites. Rendering paints these parts in a fixed order within
 * the clip of the message. CreateTips picks its source by the sub kind, so a sub kind must go with
 * the record stored for it. Release returns the object to the bank when the last reference goes.
 */
#include "SlotObject.h"

#include <cmath>
#include <cstddef>
#include <string>

#include <DataRecords.h>

#include "BuffInfo.h"
#include "BuffSpec.h"
#include "DAOPartner.h"
#include "DataTemplate.h"
#include "GuiServices.h"
#include "HUDDrawBatcher.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDSprite.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "KyvFormat.h"
#include "ObjectBankMgr.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "TalismanTemplate.h"
#include "TeamManage.h"
#include "TrumpSpec.h"

const char kSlotCooldownSprite[] = "HUD\\Sprite\\iconmark.spr";
const char kSlotGainSprite[] = "hud\\Sprite\\ICONSpr\\GainEquipIconSpr.spr";
const char kSlotSkillGlowSprite[] = "fx\\FXSPRITE\\main_hud_spell_btn02c.spr";
const char kSlotBuffBlinkSprite[] = "HUD\\Sprite\\BUFFSpr\\BUFFSpr.spr";

// The record views read the data-table records by these places.

namespace {

// Values of ItemTemplate::nItemType that are handled specially below. Class 36, for example, shows
// no stack count even when the record holds more than one.
constexpr int32_t kItemClassEquipment = 1;
constexpr int32_t kItemClassSkillBook = 5;
constexpr int32_t kItemClassTalisman = 11;
constexpr int32_t kItemClassNoCount = 36;
constexpr int32_t kItemClassPartner = 47;

// Red stack counts of buffs.
constexpr uint32_t kBuffCountColour = 0xFFFF0000;
// Buffs blink for their last 15 seconds.
constexpr int32_t kBuffBlinkSeconds = 15;

// Both 0 and 0xFFFFFFFF stand for no item. Signed ids are cast on the way in, so an id of -1
// arrives as 0xFFFFFFFF and answers null as well.
const ItemTemplate* FindItemTemplate(uint32_t id)
{
    if (!g_pDataTemplate || id == 0 || id == 0xFFFFFFFFu)
        return nullptr;
    return g_pDataTemplate->GetItemTemplate(id);
}

// Takes the pointer by reference and clears it, so a second call does nothing and later null
// checks see that the sprite is gone.
void FreeSprite(CHUDSprite*& sprite)
{
    if (sprite)
        GetHUDSystem()->FreeSprite(sprite);
    sprite = nullptr;
}

void FreeText(CHUDText*& text)
{
    if (text)
        GetHUDSystem()->FreeText(text);
    text = nullptr;
}

// A sprite of that file; the old one goes unless it shows the file already
// and keepSame is set.
void TakeSprite(CHUDSprite*& sprite, const char* file, bool keepSame)
{
    // A null file leaves the old sprite in place; it does not clear it.
    if (!file)
        return;
    if (sprite && keepSame && sprite->GetFile() == file)
        return;
    // The old sprite goes before the new one is requested. If the allocation fails the pointer
    // stays null, which is why callers fetch and test the sprite again after setting it.
    FreeSprite(sprite);
    sprite = GetHUDSystem()->AllocSprite();
    if (!sprite)
        return;
    sprite->SetFile(file);
    sprite->Load(file);
}

// Replaces the top byte and keeps the colour below it: 0xFF102030 with alpha 0x80 becomes
// 0x80102030.
void SetAlphaByte(uint32_t& colour, uint8_t alpha) { colour = (colour & 0x00FFFFFF) | (uint32_t(alpha) << 24); }

// Serves both texts and sprites, since it needs just GetColor and SetColor. A null object is
// skipped, so SetAlpha can pass its optional parts without testing them.
template <typename T>
void SetObjectAlpha(T* object, uint8_t alpha)
{
    if (!object)
        return;
    uint32_t colour = object->GetColor();
    SetAlphaByte(colour, alpha);
    object->SetColor(colour);
}

std::u16string DecimalText(int32_t value)
{
    std::u16string text;
    FormatW(text, u"%d", value);
    return text;
}

// The id stored here is the template id, which CreateTips uses for sub kinds 3 and 8 to find the
// template again.
void SetIconFromItemTemplate(CSlotObject* object, const ItemTemplate* item)
{
    object->SetIcon(item->iIconID);
    object->SetID(int32_t(item->nTemplateId));
}

// The marks of an item record's flags.
void ShowItemMarks(CItemSlotObject* object, const ItemImage* item)
{
    const ItemView view{item};
    object->ShowBindMark((view.Flags() & ItemView::kFlagBound) != 0);
    object->ShowSecondMark((view.Flags() & ItemView::kFlagSecondMark) != 0);
}

// The record and the talisman may be null; the frame then follows the template alone. When no path
// is found, SetQualitySprite gets null and hides the frame.
void ApplyQuality(CItemSlotObject* object, const ItemTemplate* item, const ItemImage* record,
                  const TrumpDetail* talisman)
{
    object->SetQualitySprite(GetQualitySpritePath(item, record, talisman));
}

// State bit 4 while the player's level is below the talisman's requirement,
// or cannot be read.
void CheckTalismanLevel(CSlotObject* object, const TrumpDetail* talisman)
{
    int32_t level = 0;
    if (!GetPlayerLevel(level) || level < TalismanView{talisman}.RequiredLevel())
        object->AddState(kSlotStateNoUse);
}

// The sub kind tells GetItem and CreateTips where the data lies: 1 a container slot, 2 a stored
// copy, 3 and 8 a template, 4 a talisman, 6 a sale record, 7 goods.
CItemSlotObject* NewItemObject(int32_t subKind)
{
    CItemSlotObject* object = CObjectBankMgr::GetInstance()->CreateItemObject();
    if (object)
        object->SetSubKind(subKind);
    return object;
}

// Sub kind 1 is a spell looked up by id and level, 2 a bare template. Both sprites are loaded here
// but start hidden, so whoever lights the skill or starts its cooldown just has to show them.
CSkillSlotObject* NewSkillObject(const SpellTemplate* skill, int32_t subKind)
{
    CSkillSlotObject* object = CObjectBankMgr::GetInstance()->CreateSlotObjectKind();
    if (!object)
        return nullptr;
    object->m_SubKind = subKind;
    object->SetIcon(skill->iIconId);
    object->SetID(int32_t(skill->nSpellId));
    object->m_SkillId = skill->nSpellId;
    object->SetEffectSprite(kSlotSkillGlowSprite);
    if (CHUDSprite* glow = object->GetEffectSprite()) {
        glow->Show(false);
        // The glow repeats for as long as it is shown, while the cooldown mark below plays through
        // once.
        glow->SetLoop(true);
    }
    object->SetMarkSprite(kSlotCooldownSprite);
    if (CHUDSprite* mark = object->GetMarkSprite()) {
        mark->Show(false);
        mark->SetLoop(false);
    }
    return object;
}

} // namespace

// ---------------------------------------------------------------------------
// CSlotObject

CSlotObject::CSlotObject(int32_t kind) : m_Kind(kind)
{
    // A zero size means that no owner has sized the object yet. SetIcon tests for this before it
    // decides whether to keep the size.
    m_Icon.SetSize(HUD_SIZE(0, 0));
    ReadOverlayColours();
}

// The quality frame is not freed here: it belongs to CItemSlotObject, whose destructor runs before
// this one.
CSlotObject::~CSlotObject()
{
    FreeText(m_pCountText);
    FreeText(m_pLabelText);
    FreeSprite(m_pEffectSprite);
    FreeSprite(m_pMarkSprite);
    FreeSprite(m_pExtraSprite);
}

// Copies the three colours so that drawing needs no lookup. Colours changed in the HUD resources
// later show after another call.
void CSlotObject::ReadOverlayColours()
{
    for (int i = 0; i < 3; ++i)
        m_OverlayColours[i] = GetHUDRes()->GetColor(kSlotOverlayColours[i]);
}

void CSlotObject::SetSize(const HUD_SIZE& size) { m_Icon.SetSize(size); }

void CSlotObject::Release()
{
    // The test sees the count before the decrement. With two references the first call leaves one
    // and keeps the object; the second sees 1 and destroys it, so the caller must not touch the
    // object afterwards.
    if (m_References-- == 1)
        CObjectBankMgr::GetInstance()->DestroyObject(this);
}

// The text object is made on first use, and its font and format are set just then. A caller that
// wants another colour must set it after this call, as InitBuff does.
void CSlotObject::SetCountText(const std::u16string& text)
{
    if (!m_pCountText) {
        m_pCountText = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        if (!m_pCountText)
            return;
        m_pCountText->SetFont(GetHUDRes()->GetFontStyle(kSlotCountFontStyle));
        m_pCountText->SetFormat(CHUDText::kRight | CHUDText::kBottom | CHUDText::kClip);
    }
    m_pCountText->SetText(text.c_str());
}

void CSlotObject::SetLabelText(const std::u16string& text)
{
    // Same scheme as the count text, but aligned to the top left, so that label and count sit in
    // opposite corners.
    if (!m_pLabelText) {
        m_pLabelText = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        if (!m_pLabelText)
            return;
        m_pLabelText->SetFont(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
        m_pLabelText->SetFormat(CHUDText::kLeft | CHUDText::kTop | CHUDText::kClip);
    }
    m_pLabelText->SetText(text.c_str());
}

const std::u16string& CSlotObject::GetCountString() const
{
    // The static empty string gives the returned reference something lasting to refer to when
    // there is no count text.
    static const std::u16string kNone;
    return m_pCountText ? m_pCountText->GetText() : kNone;
}

// Reaches the parts that exist at the time of the call. A text or sprite created later starts with
// its own colour, so the alpha has to be set again after such a change.
void CSlotObject::SetAlpha(uint8_t alpha)
{
    uint32_t colour = m_Icon.GetColor();
    SetAlphaByte(colour, alpha);
    m_Icon.SetColor(colour);
    SetObjectAlpha(m_pCountText, alpha);
    SetObjectAlpha(m_pLabelText, alpha);
    SetObjectAlpha(m_pEffectSprite, alpha);
    SetObjectAlpha(m_pMarkSprite, alpha);
    SetObjectAlpha(m_pExtraSprite, alpha);
}

void CSlotObject::SetIcon(int32_t bgStyleId)
{
    // If id 500 is asked for and a style with another id comes back, nothing changes. The default
    // id itself is exempt, because there the default style is what was wanted.
    const HUDBGStyle* style = GetHUDRes()->GetBGStyle(bgStyleId);
    // Unknown ids answer the default style: the icon keeps what it had.
    if (!style || (style->id != bgStyleId && bgStyleId != kHUDDefaultStyleId))
        return;
    // Read before SetStyle, so that the owner's size can be put back once the style is applied.
    const HUD_SIZE size = m_Icon.GetSize();
    m_Icon.SetStyle(&style->sets[0]);
    // Objects already sized by their owner keep their size.
    if (size.width > 0 && size.height > 0)
        m_Icon.SetSize(size);
    // Stored after the style has been accepted, so the field keeps matching the icon on show when
    // an id is rejected.
    m_IconStyleId = bgStyleId;
}

void CSlotObject::SetEffectSprite(const char* file) { TakeSprite(m_pEffectSprite, file, false); }
// The mark is kept when it already shows the file. The effect and extra sprites are replaced
// whenever a file is given, so a pointer to the old sprite must not be used after those calls.
void CSlotObject::SetMarkSprite(const char* file) { TakeSprite(m_pMarkSprite, file, true); }
void CSlotObject::SetExtraSprite(const char* file) { TakeSprite(m_pExtraSprite, file, false); }

void CSlotObject::DrawIcon(CHUDRenderMessage* message)
{
    m_Icon.SetState(message->m_State);
    m_Icon.Draw(message->m_Origin, message->m_Clip);
}

void CSlotObject::DrawStateOverlay(CHUDRenderMessage* message)
{
    uint32_t colour;
    // The order of the tests ranks the states: 0x24 wins over 0x13, and 0x13 over 0x40. A state of
    // 0x41 gives 0 for the first mask and 1 for the second, so it takes colour 1, not colour 2.
    if (m_State & 0x24)
        colour = m_OverlayColours[0];
    else if (m_State & 0x13)
        colour = m_OverlayColours[1];
    else if (m_State & 0x40)
        colour = m_OverlayColours[2];
    else
        return;
    // The overlay leaves a border of the icon uncovered, thinner under the mouse. A 40 by 40 slot
    // at (100, 50) gets a 36 by 36 quad at (102, 52), or 38 by 38 at (101, 51) while hovered.
    const int32_t inset = message->m_State == kStateHover ? 1 : 2;
    const HUD_SIZE size = GetSize();
    HUD_RECT rect(message->m_Origin.x + inset, message->m_Origin.y + inset, size.width - 2 * inset,
                  size.height - 2 * inset);
    // Small slots leave nothing to cover: a width of 4 with an inset of 2 gives 4 - 2 * 2 = 0.
    // Slots outside the clip are dropped here too.
    if (rect.width <= 0 || rect.height <= 0 || !CHUDDrawBatcher::IntersectClip(rect, message->m_Clip))
        return;
    const HUDFlatQuad quad{rect.x, rect.y, rect.width, rect.height, colour};
    GetDrawBatcher()->AddQuads(&quad, 1);
}

void CSlotObject::DrawCount(CHUDRenderMessage* message)
{
    if (!m_pCountText)
        return;
    const HUD_SIZE size = GetSize();
    // Right and bottom alignment work against the extent, so it is renewed at each draw in case
    // SetSize or a new style has changed the slot.
    m_pCountText->SetExtent(size.width, size.height);
    // The shift of two pixels to the left keeps the digits off the right edge.
    m_pCountText->Draw(HUD_POSITION(message->m_Origin.x - 2, message->m_Origin.y), message->m_Clip);
}

void CSlotObject::DrawLabel(CHUDRenderMessage* message)
{
    if (!m_pLabelText)
        return;
    const HUD_SIZE size = GetSize();
    m_pLabelText->SetExtent(size.width, size.height);
    m_pLabelText->Draw(message->m_Origin, message->m_Clip);
}

// A sprite may be larger than its slot: 64 wide on a slot of 40 gives an offset of (40 - 64) / 2 =
// -12, so it sticks out evenly on both sides as far as the clip allows. Null and hidden sprites
// are skipped.
void CSlotObject::DrawSpriteCentred(CHUDSprite* sprite, CHUDRenderMessage* message)
{
    if (!sprite || !sprite->IsVisible())
        return;
    const HUD_SIZE size = GetSize();
    const HUD_SIZE spriteSize = sprite->GetSize();
    sprite->Draw(HUD_POSITION(message->m_Origin.x + (size.width - spriteSize.width) / 2,
                              message->m_Origin.y + (size.height - spriteSize.height) / 2),
                 message->m_Clip);
}

// The mark comes second and so lies over the effect. The extra sprite is left out, because
// CItemSlotObject::Render draws it after its own marks.
void CSlotObject::DrawSprites(CHUDRenderMessage* message)
{
    DrawSpriteCentred(m_pEffectSprite, message);
    DrawSpriteCentred(m_pMarkSprite, message);
}

// ---------------------------------------------------------------------------
// Items

CItemSlotObject::CItemSlotObject() : CSlotObject(kSlotItem)
{
    if (const HUDBGStyle* style = GetHUDRes()->GetBGStyle(kSlotBindMarkStyle))
        m_BindMark.SetStyle(&style->sets[0]);
    if (const HUDBGStyle* style = GetHUDRes()->GetBGStyle(kSlotSecondMarkStyle))
        m_SecondMark.SetStyle(&style->sets[0]);
}

CItemSlotObject::~CItemSlotObject() { FreeSprite(m_pQualitySprite); }

// Keeps the place, not the record. GetItem reads that slot afresh for sub kind 1, so the tip
// follows whatever the slot holds by then.
void CItemSlotObject::SetLocation(uint8_t containerId, uint8_t slotIndex)
{
    m_Container = containerId;
    m_Slot = slotIndex;
}

// Clearing first leaves no tail of a longer former key. A null key ends up with a zero first byte,
// which makes GetItem and GetTrump fall back to the stored records. Longer input is cut at
// kKeySize.
void CItemSlotObject::SetItemKey(const char* key)
{
    m_Key.fill(0);
    if (key)
        std::memcpy(m_Key.data(), key, strnlen(key, ItemView::kKeySize));
}

// Stores a copy, so the caller's record need not outlive the object. Null clears the stored one.
void CItemSlotObject::SetItemRecord(const ItemImage* item)
{
    if (item)
        m_Item = *item;
    else
        m_Item.reset();
}

void CItemSlotObject::SetPartnerRecord(const PartnerRecord* partner)
{
    if (partner)
        m_Partner = *partner;
    else
        m_Partner.reset();
}

// Copies SaleAgentView::kSize bytes, so the caller must pass a whole record. The reset comes first
// so that null leaves no old sale behind.
void CItemSlotObject::SetSaleRecord(const void* sale)
{
    m_Sale.reset();
    if (sale)
        std::memcpy(m_Sale.emplace().data(), sale, SaleAgentView::kSize);
}

// The copy lives on the heap, so items that are not goods carry just an empty pointer.
// GoodsView::kSize bytes must be readable at the source.
void CItemSlotObject::SetGoodsRecord(const void* goods)
{
    m_pGoods.reset();
    if (!goods)
        return;
    m_pGoods = std::make_unique<std::array<uint8_t, GoodsView::kSize>>();
    std::memcpy(m_pGoods->data(), goods, GoodsView::kSize);
}

// Null hides the frame but keeps the sprite. A later call with the same path can then reuse it,
// and needs the Show(true) below to make it visible again.
void CItemSlotObject::SetQualitySprite(const char* path)
{
    if (!path) {
        if (m_pQualitySprite)
            m_pQualitySprite->Show(false);
        return;
    }
    TakeSprite(m_pQualitySprite, path, true);
    if (m_pQualitySprite) {
        m_pQualitySprite->SetLoop(true);
        m_pQualitySprite->Show(true);
    }
}

// Answers a live record for sub kind 1 and for a sub kind 4 object with a key, and the stored copy
// for sub kind 2 or a talisman without a key. Other sub kinds answer null even if a record is
// stored, so CreateTips reads StoredItem directly for those.
const ItemImage* CItemSlotObject::GetItem() const
{
    switch (m_SubKind) {
    case 1:
        return g_pItemDAO ? g_pItemDAO->GetItem(m_Container, m_Slot) : nullptr;
    case 2:
        return StoredItem();
    case 4:
        return m_Key[0] ? FindItemByGuidInAll(m_Key.data()) : StoredItem();
    default:
        return nullptr;
    }
}

// Uses the same key test as GetItem, so item and talisman come from the same kind of source: both
// looked up by key, or both as stored.
const TrumpDetail* CItemSlotObject::GetTrump() const
{
    if (m_SubKind == 4 && m_Key[0])
        return g_pTrumpSpec ? g_pTrumpSpec->GetTrumpInfo(m_Key.data()) : nullptr;
    return m_pTrump;
}

IHUDTips* CItemSlotObject::CreateTips()
{
    switch (m_SubKind) {
    case 1: {
        // The slot may have been emptied or refilled since the object was made, so both record and
        // template are looked up again, and an empty slot gives no tip.
        const ItemImage* item = GetItem();
        if (!item)
            return nullptr;
        const ItemView view{item};
        const std::string key(view.Key());
        if (const ItemTemplate* item_template = FindItemTemplate(view.TemplateId())) {
            if (int32_t(item_template->nItemType) == kItemClassTalisman)
                return CreateSlotItemTip(item, g_pTrumpSpec ? g_pTrumpSpec->GetTrumpInfo(key.c_str()) : nullptr, 0);
            if (int32_t(item_template->nItemType) == kItemClassPartner)
                return CreateFellowItemTip(
                    item, g_pDaoFellow ? g_pDaoFellow->GetPartnerByItemGuid(key.c_str()) : nullptr, 0);
        }
        return CreateItemTip(item, 0, m_TipsOption);
    }
    case 2:
        // The partner record is tested first, so it decides the kind of tip if a talisman is set
        // as well.
        if (m_Partner)
            return CreateFellowItemTip(StoredItem(), GetPartnerRecord(), 0);
        if (m_pTrump)
            return CreateSlotItemTip(StoredItem(), m_pTrump, 0);
        return CreateItemTip(StoredItem(), 0, m_TipsOption);
    case 3:
    case 8: {
        const ItemTemplate* item = FindItemTemplate(uint32_t(m_ID));
        if (!item)
            return nullptr;
        // Needs both the partner class and a stored partner record. A partner item built from its
        // template alone gets the plain template tip.
        if (int32_t(item->nItemType) == kItemClassPartner && m_Partner)
            return CreateFellowItemTip(StoredItem(), GetPartnerRecord(), 0);
        return CreateItemTemplateTip(item, m_TipsExtra);
    }
    case 4:
        return CreateSlotItemTip(GetItem(), GetTrump(), 0);
    case 6:
        return CreateSaleItemTip(GetSaleRecord());
    case 7:
        return CreateGoodsTip(GetGoodsRecord());
    default:
        return nullptr;
    }
}

void CItemSlotObject::SetAlpha(uint8_t alpha)
{
    CSlotObject::SetAlpha(alpha);
    uint32_t colour = m_BindMark.GetColor();
    SetAlphaByte(colour, alpha);
    m_BindMark.SetColor(colour);
    SetObjectAlpha(m_pQualitySprite, alpha);
}

void CItemSlotObject::Render(CHUDRenderMessage* message)
{
    // Later parts cover earlier ones: the state overlay tints the icon but not the count, and the
    // extra sprite ends up on top.
    DrawIcon(message);
    DrawStateOverlay(message);
    DrawCount(message);
    DrawLabel(message);
    DrawSprites(message);
    const HUD_SIZE size = GetSize();
    if (m_bBindMark) {
        const HUD_SIZE mark = m_BindMark.GetSize();
        // Placed in the lower left corner: with a slot height of 40 and a mark height of 12 it
        // starts 28 below the origin. The second mark uses the origin itself, the upper left
        // corner.
        m_BindMark.Draw(HUD_POSITION(message->m_Origin.x, message->m_Origin.y + size.height - mark.height),
                        message->m_Clip);
    }
    if (m_bSecondMark)
        m_SecondMark.Draw(message->m_Origin, message->m_Clip);
    if (m_pQualitySprite && m_pQualitySprite->IsVisible())
        m_pQualitySprite->Draw(message->m_Origin, message->m_Clip);
    DrawSpriteCentred(m_pExtraSprite, message);
}

// ---------------------------------------------------------------------------
// Skills, records, buffs, shortcut functions, gangs, partners

void CSkillSlotObject::Render(CHUDRenderMessage* message)
{
    // Labels are not drawn here or in the other kinds below; text given to SetLabelText shows on
    // items alone.
    DrawIcon(message);
    DrawStateOverlay(message);
    DrawCount(message);
    DrawSprites(message);
}

IHUDTips* CSkillSlotObject::CreateTips()
{
    // Sub kind 1 asks the player's spell book by id and level, while the rest read the bare
    // template by id. A failed lookup gives no tip.
    if (m_SubKind == 1) {
        const SpellBookRecord* skill = g_pSpellSpec ? g_pSpellSpec->FindSpell(m_SkillId, m_Level) : nullptr;
        return skill ? CreateSkillTip(skill, m_TipsArgs[0], m_TipsArgs[1]) : nullptr;
    }
    const SpellTemplate* skill = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(m_SkillId) : nullptr;
    return skill ? CreateSkillTemplateTip(skill, m_TipsArgs[0], m_TipsArgs[1]) : nullptr;
}

void CRecordSlotObject::Render(CHUDRenderMessage* message)
{
    DrawIcon(message);
    DrawStateOverlay(message);
    DrawCount(message);
    DrawSprites(message);
}

IHUDTips* CRecordSlotObject::CreateTips()
{
    if (!m_pRecord)
        return nullptr;
    // The record is an untyped pointer, so the sub kind alone says what it is. It has to be set
    // together with m_pRecord, as the two creation functions do, or the tip would read the wrong
    // type.
    return m_SubKind == 0 ? CreateActionTip(m_pRecord) : CreateRewardTip(m_pRecord);
}

// Takes a snapshot of the remaining time and the HUD clock, from which UpdateBlink counts on. If
// the buff is renewed or its stacks change, this must be called again.
void CBuffSlotObject::InitBuff(const CBuffInfo* buff)
{
    m_BuffId = buff->nBuffId;
    m_bHasDuration = buff->IsTimed() != 0;
    m_RemainingAtStart = buff->GetRemainingTime();
    m_StartTime = GetHUDSystem()->GetTime();
    const int32_t stacks = buff->nStackCount;
    if (stacks < 2) {
        // A single stack shows no number, and the empty text also clears one left by an earlier
        // call.
        SetCountText(u"");
    } else {
        SetCountText(DecimalText(stacks));
        if (m_pCountText)
            m_pCountText->SetColor(kBuffCountColour);
    }
}

void CBuffSlotObject::UpdateBlink()
{
    if (!m_pMarkSprite)
        return;
    // Without this exit, a buff with no duration and a remaining time of 0 would pass the test
    // below and blink for good.
    if (!m_bHasDuration) {
        m_pMarkSprite->Show(false);
        return;
    }
    // Elapsed time is cut to whole seconds. With 40 left at the start, 24.9 seconds give 40 - 24 =
    // 16 and no blinking; at 25 seconds 15 are left and it begins. Past the end the value goes
    // negative and the mark stays on.
    const int32_t elapsed = int32_t(std::trunc(GetHUDSystem()->GetTime() - m_StartTime));
    m_pMarkSprite->Show(m_RemainingAtStart - elapsed <= kBuffBlinkSeconds);
}

void CBuffSlotObject::Render(CHUDRenderMessage* message)
{
    // Must come before the mark is drawn, since it decides whether the mark is visible in this
    // frame.
    UpdateBlink();
    DrawIcon(message);
    // The id holds the count-visible flag.
    if (m_ID)
        DrawCount(message);
    DrawSpriteCentred(m_pMarkSprite, message);
}

IHUDTips* CBuffSlotObject::CreateTips()
{
    // Looks the buff up again by id, so there is no tip once it is gone. CreateBuffSlotObject
    // leaves m_Owner and m_ObjectId to its caller, and without them the search has no place to
    // look.
    const CBuffInfo* buff = nullptr;
    switch (m_Owner) {
    case kBuffOfObject:
        buff = g_pBuffSpec ? g_pBuffSpec->FindBuff(m_ObjectId, m_BuffId) : nullptr;
        break;
    case kBuffOfTeamMember:
        if (const std::vector<CBuffInfo>* buffs = g_pTeamManage ? g_pTeamManage->GetMemberBuffs(m_ObjectId) : nullptr)
            for (const CBuffInfo& entry : *buffs)
                if (entry.nBuffId == m_BuffId) {
                    buff = &entry;
                    break;
                }
        break;
    case kBuffOfNobody: break;
    }
    return buff ? CreateBuffTip(buff) : nullptr;
}

void CShortcutFuncSlotObject::Render(CHUDRenderMessage* message) { DrawIcon(message); }

IHUDTips* CShortcutFuncSlotObject::CreateTips()
{
    // The record bytes have no meaning until CreateShortcutFuncSlotObject has copied them in and
    // set this flag.
    if (!m_bValid)
        return nullptr;
    // The function's activity text of type 1, as its icon came from.
    const ShortcutFuncView view{m_Record.data()};
    return CreateTableTextTip(view.Type(), 1, view.Elapsed(), view.Total());
}

void CGangSlotObject::Render(CHUDRenderMessage* message)
{
    DrawIcon(message);
    DrawStateOverlay(message);
}

IHUDTips* CGangSlotObject::CreateTips() { return m_pRecord ? CreateGangRecordTip(m_pRecord) : nullptr; }

void CPartnerSlotObject::Render(CHUDRenderMessage* message)
{
    DrawIcon(message);
    DrawStateOverlay(message);
    DrawCount(message);
    DrawSprites(message);
}

IHUDTips* CPartnerSlotObject::CreateTips()
{
    if (!m_pRecord)
        return nullptr;
    const TalentRecord* found = FindPartnerRecord(static_cast<const TalentTemplate*>(m_pRecord)->nTalentId);
    if (!found)
        return nullptr;
    const uint32_t playerId = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
    // A record of another owner still gets a tip, but with level 0 in place of its real one.
    return CreatePartnerTip(m_pRecord, found->nOwner == playerId ? found->nLevel : 0);
}

// ---------------------------------------------------------------------------
// Creation functions

CItemSlotObject* CreateItemSlotObject(const ItemImage* item, int32_t subKind)
{
    // Other sub kinds are refused, because they expect data that this function does not store.
    if (!item || (subKind != 1 && subKind != 2))
        return nullptr;
    const ItemView view{item};
    const ItemTemplate* itemTemplate = FindItemTemplate(view.TemplateId());
    if (!itemTemplate)
        return nullptr;
    // Taken from the bank after the lookups that can fail, so an early return has no object to
    // give back. The other creation functions keep to this order too.
    CItemSlotObject* object = NewItemObject(subKind);
    if (!object)
        return nullptr;
    SetIconFromItemTemplate(object, itemTemplate);
    // Sub kind 1 remembers where the item lies, and sub kind 2 copies the record. This matches
    // what GetItem reads for each.
    if (subKind == 1) {
        object->SetLocation(view.Container(), view.Slot());
        object->KeepMadeFrom(*item);
    } else {
        object->SetItemRecord(item);
    }

    if (view.StackCount() > 1 && int32_t(itemTemplate->nItemType) != kItemClassNoCount)
        object->SetCountText(DecimalText(view.StackCount()));

    object->SetMarkSprite(kSlotCooldownSprite);
    if (CHUDSprite* mark = object->GetMarkSprite()) {
        float total = 0.0f;
        float elapsed = 0.0f;
        // With a total of 30 and 12 elapsed, the sprite plays over 30 from an offset of 12, so a
        // slot built in mid cooldown joins it part way. Otherwise the mark is loaded but hidden.
        if (GetItemCooldown(total, elapsed, view.TemplateId())) {
            mark->SetLoop(false);
            mark->SetPlayTime(total);
            mark->SetElapsedOffset(elapsed);
            mark->Restart();
            mark->Show(true);
        } else {
            mark->Show(false);
        }
    }
    // Loaded in advance and hidden; it plays once when something shows it.
    object->SetExtraSprite(kSlotGainSprite);
    if (CHUDSprite* extra = object->GetExtraSprite()) {
        extra->Show(false);
        extra->SetLoop(false);
    }
    ShowItemMarks(object, item);

    const std::string key(view.Key());
    const TrumpDetail* talisman = g_pTrumpSpec && !key.empty() ? g_pTrumpSpec->GetTrumpInfo(key.c_str()) : nullptr;
    // The talisman's own icon replaces the item's when its template exists. SetIcon leaves the id
    // alone, so the object keeps the template id of the item.
    if (talisman)
        if (const ItemTemplate* iconItem = FindItemTemplate(TalismanView{talisman}.IconItemId()))
            object->SetIcon(iconItem->iIconID);
    // Has to follow the talisman lookup, as the talisman's grade chooses the frame.
    ApplyQuality(object, itemTemplate, item, talisman);

    // Marks a skill book whose required spell has not been learned. A requirement of 0 or less
    // means none, and without g_pSpellSpec the spell counts as not learned.
    if (int32_t(itemTemplate->nItemType) == kItemClassSkillBook && itemTemplate->iReqSpellNode > 0 &&
        !(g_pSpellSpec && g_pSpellSpec->IsSpellLearned(uint32_t(itemTemplate->iReqSpellNode))))
        object->AddState(kSlotStateNoUse);
    return object;
}

CItemSlotObject* CreateItemTemplateSlotObject(const ItemTemplate* item)
{
    if (!item)
        return nullptr;
    CItemSlotObject* object = NewItemObject(3);
    if (!object)
        return nullptr;
    SetIconFromItemTemplate(object, item);
    ApplyQuality(object, item, nullptr, nullptr);
    // There is no item record here to read a bound flag from, so the mark follows the template's
    // bind type.
    object->ShowBindMark(item->iBindType == 2);
    return object;
}

CItemSlotObject* CreateItemInstanceSlotObject(const PartnerRecord* partner, const ItemImage* item)
{
    if (!partner)
        return nullptr;
    const ItemTemplate* itemTemplate = FindItemTemplate(partner->nItemTemplate);
    if (!itemTemplate)
        return nullptr;
    CItemSlotObject* object = NewItemObject(3);
    if (!object)
        return nullptr;
    SetIconFromItemTemplate(object, itemTemplate);
    object->SetPartnerRecord(partner);
    // The item may be null here. The template comes from the partner record, so the object can
    // still be built, just without marks.
    object->SetItemRecord(item);
    ApplyQuality(object, itemTemplate, item, nullptr);
    if (item)
        ShowItemMarks(object, item);
    return object;
}

namespace {

// The talisman item of an item record and its talisman record; keepKey
// stores the item's key instead of the two records.
CItemSlotObject* CreateTalismanObject(const ItemImage* item, const TrumpDetail* talisman, bool keepKey)
{
    if (!item || !talisman)
        return nullptr;
    const TalismanView view{talisman};
    // The item record leads to a talisman template, which names the item that supplies the icon,
    // id and quality frame.
    const TrumpTemplate* trump = GetTalismanTemplate(item);
    if (!trump)
        return nullptr;
    const ItemTemplate* itemTemplate = FindItemTemplate(trump->nTrumpItemId);
    if (!itemTemplate)
        return nullptr;
    CItemSlotObject* object = NewItemObject(4);
    if (!object)
        return nullptr;
    // With the key, GetItem and GetTrump look the talisman up at each call and so see later
    // changes. Without it they answer what is stored here.
    if (keepKey) {
        const std::string key(ItemView{item}.Key());
        object->SetItemKey(key.c_str());
    } else {
        object->SetItemRecord(item);
        object->SetTrumpRecord(talisman);
    }
    // Set first as a fallback: if the talisman's icon item has no template, this icon stays.
    object->SetIcon(itemTemplate->iIconID);
    if (const ItemTemplate* iconItem = FindItemTemplate(view.IconItemId()))
        object->SetIcon(iconItem->iIconID);
    ApplyQuality(object, itemTemplate, item, talisman);
    ShowItemMarks(object, item);
    object->SetID(int32_t(trump->nTrumpItemId));
    CheckTalismanLevel(object, talisman);
    return object;
}

// An item of a record that names its template (goods, sale records, shop
// templates): icon, id, quality frame.
CItemSlotObject* CreateTemplateItem(uint32_t templateId, int32_t subKind)
{
    const ItemTemplate* itemTemplate = FindItemTemplate(templateId);
    if (!itemTemplate)
        return nullptr;
    CItemSlotObject* object = NewItemObject(subKind);
    if (!object)
        return nullptr;
    SetIconFromItemTemplate(object, itemTemplate);
    ApplyQuality(object, itemTemplate, nullptr, nullptr);
    return object;
}

} // namespace

CItemSlotObject* CreateEquipSlotObject(const ItemImage* item, const TrumpDetail* talisman)
{
    return CreateTalismanObject(item, talisman, false);
}

CItemSlotObject* CreateTrumpKeySlotObject(const ItemImage* item, const TrumpDetail* talisman)
{
    return CreateTalismanObject(item, talisman, true);
}

CItemSlotObject* CreateGoodsSlotObject(const void* goods)
{
    if (!goods)
        return nullptr;
    const GoodsView view{goods};
    CItemSlotObject* object = CreateTemplateItem(view.TemplateId(), 7);
    if (!object)
        return nullptr;
    // The goods are copied, so the caller's record is needed just for this call; the tip of sub
    // kind 7 reads the copy.
    object->SetGoodsRecord(goods);
    if (view.Quantity() > 1)
        object->SetCountText(DecimalText(view.Count()));
    return object;
}

CItemSlotObject* CreateShopItemSlotObject(const ItemTemplate* item)
{
    return item ? CreateTemplateItem(item->nTemplateId, 8) : nullptr;
}

CItemSlotObject* CreateSaleAgentSlotObject(const void* sale)
{
    if (!sale)
        return nullptr;
    const SaleAgentView view{sale};
    CItemSlotObject* object = CreateTemplateItem(view.TemplateId(), 6);
    if (!object)
        return nullptr;
    object->SetSaleRecord(sale);
    // The count: none while the record holds none.
    if (const std::optional<int32_t> count = view.Count(); count && *count > 1)
        object->SetCountText(DecimalText(*count));
    return object;
}

CSkillSlotObject* CreateSkillTemplateSlotObject(const SpellTemplate* skill)
{
    return skill ? NewSkillObject(skill, 2) : nullptr;
}

CSkillSlotObject* CreateSkillSlotObject(uint32_t skillId, uint32_t level)
{
    const SpellTemplate* skill = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(skillId) : nullptr;
    if (!skill)
        return nullptr;
    CSkillSlotObject* object = NewSkillObject(skill, 1);
    if (object) {
        object->m_SkillId = skillId;
        // The level is part of the spell lookup in CreateTips, so a tip for sub kind 1 depends on
        // it.
        object->m_Level = level;
    }
    return object;
}

CBuffSlotObject* CreateBuffSlotObject(const CBuffInfo* buff, uint32_t flags)
{
    if (!buff)
        return nullptr;
    CBuffSlotObject* object = CObjectBankMgr::GetInstance()->CreateBuffObject();
    if (!object)
        return nullptr;
    object->SetMarkSprite(kSlotBuffBlinkSprite);
    if (CHUDSprite* blink = object->GetMarkSprite())
        blink->Show(false);
    // Keeps the low byte alone, which Render tests to show the count. Flags of 0x101 leave 1 and
    // show it; 0x100 leaves 0 and hides it.
    object->SetID(int32_t(flags & 0xFF));
    // A missing template is no failure here: the object is still returned, just without an icon of
    // its own.
    if (const BuffTemplate* buffTemplate = buff->GetBuffTemplate())
        object->SetIcon(int32_t(buffTemplate->nIconPath));
    object->InitBuff(buff);
    return object;
}

CRecordSlotObject* CreateRewardSlotObject(const void* reward)
{
    if (!reward)
        return nullptr;
    const auto* award = static_cast<const RouletteRewardTemplate*>(reward);
    int32_t icon = kSlotRewardIcon;
    // Award type 1 is an item and borrows its icon; other types share one fixed icon. An item
    // award without a template fails altogether instead of taking the fixed icon.
    if (award->nAwardType == 1) {
        const ItemTemplate* item = FindItemTemplate(award->nAwardItemId);
        if (!item)
            return nullptr;
        icon = item->iIconID;
    }
    CRecordSlotObject* object = CObjectBankMgr::GetInstance()->CreateRecordObject();
    if (!object)
        return nullptr;
    object->m_SubKind = 1;
    // Keeps the pointer, not a copy, so the reward record must outlive the object: CreateTips
    // reads it later.
    object->m_pRecord = reward;
    object->SetIcon(icon);
    return object;
}

CRecordSlotObject* CreateActionSlotObject(const void* action)
{
    if (!action)
        return nullptr;
    CRecordSlotObject* object = CObjectBankMgr::GetInstance()->CreateRecordObject();
    if (!object)
        return nullptr;
    object->m_SubKind = 0;
    // Not copied either; the action record must stay in place while the object can still show a
    // tip.
    object->m_pRecord = action;
    object->SetIcon(int32_t(static_cast<const ActionTemplate*>(action)->nIconID));
    return object;
}

CShortcutFuncSlotObject* CreateShortcutFuncSlotObject(const void* record)
{
    if (!record || !g_pDataTemplate)
        return nullptr;
    const ActivityTypeTemplate* type = g_pDataTemplate->GetActivityType(ShortcutFuncView{record}.Type(), 1);
    if (!type)
        return nullptr;
    CShortcutFuncSlotObject* object = CObjectBankMgr::GetInstance()->CreateShortcutFuncObject();
    if (!object)
        return nullptr;
    object->SetIcon(int32_t(type->nIconID));
    // Unlike the kinds that keep a pointer, this one copies ShortcutFuncView::kSize bytes, so the
    // source may go away after the call.
    std::memcpy(object->m_Record.data(), record, ShortcutFuncView::kSize);
    object->m_bValid = true;
    return object;
}

CGangSlotObject* CreateGangSlotObject(const void* gang)
{
    if (!gang)
        return nullptr;
    CGangSlotObject* object = CObjectBankMgr::GetInstance()->CreateGangObject();
    if (!object)
        return nullptr;
    // The gang record stays with its owner and must remain valid for as long as tips are asked
    // for.
    object->m_pRecord = gang;
    object->SetIcon(static_cast<const GuildScienceTemplate*>(gang)->iIcon);
    return object;
}

CPartnerSlotObject* CreatePartnerSlotObject(const void* partner)
{
    if (!partner)
        return nullptr;
    CPartnerSlotObject* object = CObjectBankMgr::GetInstance()->CreatePartnerObject();
    if (!object)
        return nullptr;
    // Must point to a TalentTemplate, since CreateTips casts it back to read the talent id.
    object->m_pRecord = partner;
    object->SetIcon(static_cast<const TalentTemplate*>(partner)->iIcon);
    return object;
}

// ---------------------------------------------------------------------------
// Grades and quality frames

int32_t ComputeTrumpGrade(const TrumpDetail* talisman)
{
    // The answer -1 means no grade and lies outside the real range of 1 to 9, so
    // GetQualitySpritePath can tell the two apart.
    if (!talisman)
        return -1;
    const TalismanView view{talisman};
    int32_t aptitudes[talisman::kAptitudes];
    for (int i = 0; i < talisman::kAptitudes; ++i) {
        // Without its aptitudes a talisman has no grade, as without a record.
        const std::optional<int32_t> aptitude = view.Aptitude(i);
        if (!aptitude)
            return -1;
        aptitudes[i] = *aptitude;
    }
    return ComputeTrumpGradeOfAptitudes(aptitudes);
}

int32_t ComputeTrumpGradeOfAptitudes(const int32_t (&aptitudes)[talisman::kAptitudes])
{
    // An aptitude of 1000 gives a factor of 0.2 + 0.8 = 1 and leaves the product unchanged; higher
    // ones raise it and lower ones reduce it.
    long double product = 1.0L;
    for (const int32_t aptitude : aptitudes)
        product *= static_cast<long double>(0.0002f) * static_cast<long double>(aptitude) +
                   static_cast<long double>(0.8f);
    const long double level = std::log(product) * static_cast<long double>(35.714283f) * -0.2L;
    // In sum this is 1 + 7.14 * ln(product). A product of 1.5 gives about 3.9 and so grade 3, as
    // the cast drops the fraction. The logarithm of 0 is minus infinity and falls under the lower
    // limit, while that of a negative product is NaN, which fails ordinary comparisons and needs
    // its own test.
    const long double raw = 1.0L - level;
    // A product of zero or below (hostile attributes) has no logarithm: the
    // lowest grade.
    if (std::isnan(raw) || raw < 1.0L)
        return 1;
    if (raw >= 9.0L)
        return 9;
    return int32_t(raw);
}

const char* GetQualitySpritePath(const ItemTemplate* item, const ItemImage* record, const TrumpDetail* talisman)
{
    if (!item || !g_pDataTemplate)
        return nullptr;
    // Group 3 serves items that are neither equipment nor talismans; their quality and star come
    // straight from the template.
    uint32_t group = 3;
    uint32_t quality = uint32_t(item->iQuality);
    uint32_t star = uint32_t(item->iIconEffectType);
    if (int32_t(item->nItemType) == kItemClassEquipment) {
        group = 1;
        // Equipment takes its star from the attribute row of the actual item. Without a record or
        // a row, the template's value stands.
        if (record)
            if (const EquipAttrTemplate* attr =
                    g_pDataTemplate->GetEquipAttrTemplate(ItemView{record}.EquipAttrId()))
                star = uint32_t(attr->iAttrLevel);
    } else if (int32_t(item->nItemType) == kItemClassTalisman) {
        group = 2;
        // A talisman of grade 4 asks for quality 4. Without a grade the template's quality
        // remains, and the star is the template's in both cases.
        if (const int32_t grade = ComputeTrumpGrade(talisman); grade != -1)
            quality = uint32_t(grade);
    }
    return g_pDataTemplate->GetEfxQualitySprite(group, quality, star);
}

// Objects live in memory from the bank, so new and delete have to be changed together. This form
// throws when the bank has none left.
void* CSlotObject::operator new(size_t size)
{
    if (void* memory = CObjectBankMgr::TakeMemory(size))
        return memory;
    throw std::bad_alloc();
}

// Answers null instead of throwing. The language then skips the constructor, so the caller must
// test the result.
void* CSlotObject::operator new(size_t size, const std::nothrow_t&) noexcept
{
    return CObjectBankMgr::TakeMemory(size);
}

// The size goes back with the block, because the bank takes both.
void CSlotObject::operator delete(void* memory, size_t size) noexcept
{
    CObjectBankMgr::GiveMemory(memory, size);
}
