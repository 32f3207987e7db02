/*
 * Builds, draws and handles the mouse for the pieces a rich label is laid out from: text, links,
 * items, pictures, icons, timers and toggles. Init comes first: it sets the kind and the owning
 * paragraph, then the content and, for many kinds, the size. Links, format strings and items are
 * composites with one string part for each UTF-16 unit, and a part draws through its own glyph
 * run. Events go up through the owner to its label and are dropped when there is none. Paragraphs
 * may keep finished glyph quads, so changes to colour, format or text tell the owner to drop them.
 */
#include "RichLabelElements.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DataRecords.h>

#include "DAOPartner.h"
#include "DataTemplate.h"
#include "GuiServices.h"
#include "HUDCheckBox.h"
#include "HUDFont.h"
#include "HUDGlyphRun.h"
#include "HUDInput.h"
#include "HUDKeys.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "MouseInput.h"
#include "ObjectBankMgr.h"
#include "RichTextMarkup.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"

namespace {

// The hover format is the plain link format 0x8 with the bit 0x2000 added, so entering and leaving
// a link switches that bit alone.
constexpr uint32_t kLinkHoverFormat = 0x2008;
constexpr uint32_t kLinkFormat = 0x8;
const char kIconChoiceSprite[] = "hud\\Sprite\\ActivitySpr\\MissionIconChoice.spr";

std::string ToUtf8(const std::u16string& text)
{
    std::string narrow;
    KyvWideToUtf8(text.data(), text.size(), narrow);
    return narrow;
}

// Alpha is the top byte: 0xFFAABBCC with alpha 0x80 becomes 0x80AABBCC. The cast comes before the
// shift because a promoted signed int would overflow for alpha values from 128.
void ReplaceAlpha(uint32_t& colour, uint8_t alpha) { colour = (colour & 0x00FFFFFF) | (uint32_t(alpha) << 24); }

HUD_POSITION Offset(const HUD_POSITION& origin, const HUD_POSITION& pos)
{
    return HUD_POSITION(origin.x + pos.x, origin.y + pos.y);
}

// Takes the pointer by reference and clears it, so a second call does nothing.
void FreeSprite(CHUDSprite*& sprite)
{
    if (sprite)
        GetHUDSystem()->FreeSprite(sprite);
    sprite = nullptr;
}

// A looping, shown sprite of the file and its size; null when none can be had.
CHUDSprite* TakeSprite(const char* file, HUD_SIZE& size)
{
    CHUDSprite* sprite = GetHUDSystem()->AllocSprite();
    if (!sprite)
        return nullptr;
    sprite->SetFile(file);
    sprite->Show(true);
    sprite->SetLoop(true);
    // Read after SetFile, so that it is the size of this file. When no sprite can be had, the
    // caller's size is left untouched.
    size = sprite->GetSize();
    return sprite;
}

// The item-template icon of an Icon element.
void FillTemplateIcon(CHUDSlot* slot, const ItemTemplate* item, intptr_t extra, int32_t sum)
{
    if (!item)
        return;
    CItemSlotObject* object = CreateItemTemplateSlotObject(item);
    if (!object)
        return;
    object->SetTipsExtra(extra);
    // A count is shown from two pieces up: a sum of 5 gives "5", while 1 or 0 gives an empty text.
    object->SetCountText(sum >= 2 ? [&] {
        std::u16string text;
        FormatW(text, u"%d", sum);
        return text;
    }() : std::u16string());
    // The effect sprite is put in place but hidden, so the icon starts without it.
    object->SetEffectSprite(kIconChoiceSprite);
    if (CHUDSprite* sprite = object->GetEffectSprite())
        sprite->Show(false);
    slot->SetObject(object);
}

} // namespace

// ---------------------------------------------------------------------------
// Base

CHUDRichLabel* CHUDRichLabelElement::GetLabel() const { return m_pOwner ? m_pOwner->GetLabel() : nullptr; }

// Clears what an element that is initialised again would carry over from its last use. String and
// Link start with this; the other kinds call SetKind alone and keep their data, position and size.
void CHUDRichLabelElement::ResetElement(int32_t kind, CHUDRichLabelParagraph* owner)
{
    SetKind(kind, owner);
    m_Data = 0;
    m_Pos = HUD_POSITION();
    m_Size = HUD_SIZE();
    m_Handled = 0;
}

// The base handlers report a message as not handled. A class that consumes one overrides the
// handler and sets 1.
void CHUDRichLabelElement::OnLButtonDown(CHUDMouseMessage*) { m_Handled = 0; }
void CHUDRichLabelElement::OnLButtonUp(CHUDMouseMessage*) { m_Handled = 0; }
void CHUDRichLabelElement::OnMButtonDown(CHUDMouseMessage*) { m_Handled = 0; }
void CHUDRichLabelElement::OnMButtonUp(CHUDMouseMessage*) { m_Handled = 0; }
void CHUDRichLabelElement::OnRButtonDown(CHUDMouseMessage*) { m_Handled = 0; }
void CHUDRichLabelElement::OnRButtonUp(CHUDMouseMessage*) { m_Handled = 0; }
void CHUDRichLabelElement::OnLButtonDblClk(CHUDMouseMessage*) { m_Handled = 0; }
void CHUDRichLabelElement::OnRButtonDblClk(CHUDMouseMessage*) { m_Handled = 0; }
void CHUDRichLabelElement::OnMouseMove(CHUDMouseMessage*) { m_Handled = 0; }

// ---------------------------------------------------------------------------
// String

CHUDRichLabelString::~CHUDRichLabelString()
{
    if (m_pRun)
        GetHUDSystem()->FreeGlyphRun(m_pRun);
}

int CHUDRichLabelString::Init(char16_t character, const HUDFontStyle* font, CHUDRichLabelParagraph* owner)
{
    CHUDFont* glyphs = font ? font->font : nullptr;
    // A missing font gives a null glyph, which the other Init accepts. The glyph fetched here
    // becomes that Init's to keep or give back.
    return Init(character, font, owner, glyphs ? glyphs->GetGlyph(character) : nullptr);
}

int CHUDRichLabelString::Init(char16_t character, const HUDFontStyle* font, CHUDRichLabelParagraph* owner,
                              HUDGlyphInfo* glyph)
{
    // Sets the new owner before SetColor below, which may tell that owner to drop its kept quads.
    ResetElement(kRichString, owner);
    m_pFont = font;
    m_Text.assign(1, character);
    m_Units = RichTextUnits(m_Text);
    m_Utf8 = ToUtf8(m_Text);
    if (m_pRun) {
        // A kept run draws as a new one: with its glyph given back (Recycle
        // did, unless the element is read again in place), only a link's
        // hover format can differ.
        m_pRun->Release();
        m_pRun->SetFormat(CHUDGlyphRun::kFormatClip);
    } else {
        m_pRun = GetHUDSystem()->AllocGlyphRun();
    }
    // Comes after the run is in place so that the run turns white too; a reused run would
    // otherwise keep its last colour.
    SetColor(0xFFFFFFFF);
    if (!m_pRun) {
        // Without a run nothing would ever give the glyph back, so it is released here. A glyph
        // must therefore come with a font, since the font is used unchecked.
        if (glyph)
            font->font->ReleaseGlyph(character);
        return 0;
    }
    m_pRun->SetFontStyle(font);
    m_pRun->SetGlyph(character, glyph);
    // The size is that of the run with this font and glyph, so it is read after both are set.
    m_Size = m_pRun->GetSize();
    return 1;
}

// Prepares the string for another use: the glyph is added to the caller's collection and the run
// stays for the next Init. The font style must still be alive here, because the held glyph goes
// back to its font. The owner is cleared so that a stored string no longer reaches its old
// paragraph.
void CHUDRichLabelString::Recycle(CHUDGlyphReturn& giveBack)
{
    if (m_pRun)
        if (const char16_t held = m_pRun->HandOverGlyph())
            giveBack.Add(m_pFont->font, held);
    SetKind(kRichString, nullptr);
}

void CHUDRichLabelString::SetColor(uint32_t colour)
{
    // Kept quads carry the old colour. Comparing first means that setting the same colour again
    // does not cost the paragraph its kept quads.
    if (colour != m_Colour && m_pOwner)
        m_pOwner->DropKeptQuads();
    m_Colour = colour;
    if (m_pRun)
        m_pRun->SetColor(colour);
}

// A string without a run draws nothing and so does not stand in the way. Otherwise the run must be
// clipped and have neither underline nor strike, since those lines are drawn between the glyphs
// and would lose their place in a kept batch.
bool CHUDRichLabelString::CanKeepGlyphs()
{
    if (!m_pRun)
        return true;
    const uint32_t format = m_pRun->GetFormat();
    return (format & CHUDGlyphRun::kFormatClip) &&
           !(format & (CHUDGlyphRun::kFormatUnderline | CHUDGlyphRun::kFormatStrike));
}

// Adds the most quads this glyph can need to the total of its page. A run without a glyph needs no
// room.
void CHUDRichLabelString::AddKeptRoom(CHUDKeptGlyphQuads::Room& room) const
{
    if (m_pRun && m_pRun->GetGlyph())
        room.Add(m_pRun->GetGlyph()->page, m_pRun->MostUncutQuads());
}

void CHUDRichLabelString::SetAlpha(uint8_t alpha)
{
    uint32_t colour = m_Colour;
    ReplaceAlpha(colour, alpha);
    // Going through SetColor drops the kept quads when the alpha really changes.
    SetColor(colour);
}

void CHUDRichLabelString::Render(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    // For a string drawn by itself. Inside a composite, the quads and the settings are shared by
    // the parts instead.
    CHUDGlyphQuads quads;
    PutGlyph(origin, clip, CHUDGlyphRun::ReadDrawSettings(), quads);
}

// ---------------------------------------------------------------------------
// Composites

CHUDRichLabelComposite::~CHUDRichLabelComposite() { ClearParts(); }

// Negative and too large indexes give null.
CHUDRichLabelElement* CHUDRichLabelComposite::GetChild(int32_t index)
{
    return index >= 0 && index < int32_t(m_Parts.size()) ? m_Parts[size_t(index)] : nullptr;
}

void CHUDRichLabelComposite::ClearParts()
{
    for (CHUDRichLabelString* part : m_Parts)
        CObjectBankMgr::GetInstance()->DestroyObject(part);
    // Clearing a vector keeps its capacity, which BuildParts relies on to refill it without new
    // memory.
    m_Parts.clear();
}

// With an owner, the parts go into the paragraph's store and their glyphs into the caller's
// collection. Without one there is nowhere to store them, so they are destroyed.
void CHUDRichLabelComposite::RecycleParts(CHUDGlyphReturn& giveBack)
{
    if (!m_pOwner) {
        ClearParts();
    } else {
        for (CHUDRichLabelString* part : m_Parts)
            m_pOwner->GiveString(part, giveBack);
        // The paragraph has the strings now; leaving them in the list would make ClearParts
        // destroy them a second time.
        m_Parts.clear();
    }
    // A hostile long text's room is not kept for the next.
    if (m_Parts.capacity() > kMaxKeptParts)
        std::vector<CHUDRichLabelString*>().swap(m_Parts);
}

// Replaces the parts with one string per UTF-16 unit, so a surrogate pair takes two. Font, colour
// and owner must be set before the call. Room grows by at least half: with a capacity of 10, a
// text of 12 units reserves max(12, 10 + 5) = 15. On false, the parts made so far stay in the list
// and go with the next ClearParts.
bool CHUDRichLabelComposite::BuildParts(const std::u16string& text)
{
    ClearParts();
    // A kept composite read again with a little longer text takes no new
    // memory each time.
    if (text.size() > m_Parts.capacity())
        m_Parts.reserve(std::max(text.size(), m_Parts.capacity() + m_Parts.capacity() / 2));
    for (char16_t character : text) {
        CHUDRichLabelString* part =
            m_pOwner ? m_pOwner->TakeString() : CObjectBankMgr::GetInstance()->CreateRichLabelString();
        if (!part)
            return false;
        // Listed before Init, whose result is not looked at, so the part is cleaned up with the
        // others even if it got no run.
        m_Parts.push_back(part);
        part->Init(character, m_pFont, m_pOwner);
        // Init has just turned the part white, so the composite's colour has to follow it.
        part->SetColor(m_Colour);
    }
    return true;
}

void CHUDRichLabelComposite::Render(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    CHUDGlyphQuads quads;
    Draw(origin, clip, CHUDGlyphRun::ReadDrawSettings(), quads);
}

// The parts share one set of quads and one reading of the settings, which spares doing both per
// glyph. The origin is passed on as it is, without this element's own position.
void CHUDRichLabelComposite::Draw(const HUD_POSITION& origin, const HUD_RECT& clip,
                                  const CHUDGlyphRun::DrawSettings& settings, CHUDGlyphQuads& quads)
{
    for (CHUDRichLabelString* part : m_Parts)
        part->PutGlyph(origin, clip, settings, quads);
}

// One part that cannot be kept rules out the whole composite. An empty composite can be kept.
bool CHUDRichLabelComposite::CanKeepGlyphs()
{
    for (CHUDRichLabelString* part : m_Parts)
        if (!part->CanKeepGlyphs())
            return false;
    return true;
}

// Takes no clip, unlike Draw, because the kept quads are meant for later draws as well.
void CHUDRichLabelComposite::KeepGlyphs(const HUD_POSITION& origin, const CHUDGlyphRun::DrawSettings& settings,
                                        CHUDGlyphQuads& keep)
{
    for (CHUDRichLabelString* part : m_Parts)
        part->KeepGlyphs(origin, settings, keep);
}

// Changes the parts and leaves m_Colour alone, so parts built later, and the markup, still use the
// colour without this alpha.
void CHUDRichLabelComposite::SetAlpha(uint8_t alpha)
{
    for (CHUDRichLabelString* part : m_Parts)
        part->SetAlpha(alpha);
}

void CHUDRichLabelComposite::SetColor(uint32_t colour)
{
    // Remembered for parts that BuildParts makes later, and for the markup.
    m_Colour = colour;
    for (CHUDRichLabelString* part : m_Parts)
        part->SetColor(colour);
}

// ---------------------------------------------------------------------------
// Link

int CHUDRichLabelLink::Init(const std::u16string& text, const HUDFontStyle* font, CHUDRichLabelParagraph* owner)
{
    // Everything is put back to its start because a link can be read again in place; a press or an
    // id from the last use must not leak into the new one. Colour and font are set before
    // BuildParts, which hands them to the parts.
    ResetElement(kRichLink, owner);
    m_Colour = 0xFFFFFFFF;
    m_CustomData = 0;
    m_Id.clear();
    m_Markup.clear();
    m_bLeftPressed = false;
    m_bRightPressed = false;
    m_pFont = font;
    m_Text = text;
    return BuildParts(text) ? 1 : 0;
}

int32_t CHUDRichLabelLink::GetLength() { return RichTextUnits(m_Text); }

const std::string& CHUDRichLabelLink::GetMarkup()
{
    // The text is escaped so that characters with a meaning in markup are read back as text. The
    // result is written into a member, so the returned reference changes with the next call.
    std::u16string escaped = m_Text;
    EscapeRichText(escaped);
    WriteRichLink(m_Markup, 0, ToUtf8(escaped).c_str(), m_Id.c_str(), m_Colour, m_pFont ? m_pFont->id : 0, 0);
    return m_Markup;
}

void CHUDRichLabelLink::RaiseLinkEvent(int32_t eventId)
{
    CHUDRichLabel* label = GetLabel();
    if (!label)
        return;
    // The message is passed as a function that makes it. The function captures locals by
    // reference, so it may not be kept beyond the call.
    label->RaiseRichEvent(eventId, [&] {
        CHUDStringMessage message(eventId, label->GetID());
        message.m_Text = m_Id;
        message.m_Value = m_CustomData;
        return message;
    });
}

void CHUDRichLabelLink::OnLButtonDown(CHUDMouseMessage*)
{
    // A press with Shift raises its event at once and does not arm the click, so the release that
    // follows does not raise a second one.
    if (IsKeyDown(kKeyShift))
        RaiseLinkEvent(kRichEventLinkShiftDown);
    else
        m_bLeftPressed = true;
    m_Handled = 1;
}

void CHUDRichLabelLink::OnLButtonUp(CHUDMouseMessage*)
{
    m_Handled = 1;
    // A release counts as a click when the press began on this link.
    if (m_bLeftPressed)
        RaiseLinkEvent(kRichEventLinkClick);
    m_bLeftPressed = false;
}

void CHUDRichLabelLink::OnRButtonDown(CHUDMouseMessage*)
{
    m_bRightPressed = true;
    m_Handled = 1;
}

void CHUDRichLabelLink::OnRButtonUp(CHUDMouseMessage*)
{
    m_Handled = 1;
    if (m_bRightPressed)
        RaiseLinkEvent(kRichEventLinkRightClick);
    m_bRightPressed = false;
}

void CHUDRichLabelLink::OnLButtonDblClk(CHUDMouseMessage*)
{
    m_Handled = 1;
    RaiseLinkEvent(kRichEventLinkDblClick);
}

void CHUDRichLabelLink::OnMouseMove(CHUDMouseMessage*)
{
    m_Handled = 1;
    // Sets the shared request for the link cursor; items under the mouse do the same.
    LinkCursorRequest() = 1;
}

void CHUDRichLabelLink::SetPartsFormat(uint32_t format)
{
    // The hover underline goes to the batcher between the glyphs.
    if (m_pOwner)
        m_pOwner->DropKeptQuads();
    // The format is set on the runs directly, and parts without a run are skipped.
    for (CHUDRichLabelString* part : m_Parts)
        if (CHUDGlyphRun* run = part->GetGlyphRun())
            run->SetFormat(format);
}

void CHUDRichLabelLink::OnMouseEnter(CHUDMouseMessage*) { SetPartsFormat(kLinkHoverFormat); }

void CHUDRichLabelLink::OnMouseLeave() { SetPartsFormat(kLinkFormat); }

// ---------------------------------------------------------------------------
// FormatString

int CHUDRichLabelFormatString::Init(const std::u16string& text, const HUDFontStyle* font,
                                    CHUDRichLabelParagraph* owner)
{
    // The id is not touched here, so one set earlier stays.
    SetKind(kRichFormatString, owner);
    m_Colour = 0xFFFFFFFF;
    m_pFont = font;
    m_Text = text;
    return BuildParts(text) ? 1 : 0;
}

int32_t CHUDRichLabelFormatString::GetLength() { return RichTextUnits(m_Text); }

const std::string& CHUDRichLabelFormatString::GetMarkup()
{
    std::u16string escaped = m_Text;
    EscapeRichText(escaped);
    WriteRichFormatString(m_Markup, 0, ToUtf8(escaped).c_str(), m_Id.c_str(), m_Colour, m_pFont ? m_pFont->id : 0);
    return m_Markup;
}

// Keeps font and colour and rebuilds the parts from the new text. Kept quads still show the old
// glyphs, so the owner must drop them.
void CHUDRichLabelFormatString::SetText(const std::u16string& text)
{
    m_Text = text;
    BuildParts(text);
    if (m_pOwner)
        m_pOwner->DropKeptQuads();
}

// ---------------------------------------------------------------------------
// Item

void CHUDRichLabelItem::Reset(const HUDFontStyle* font, CHUDRichLabelParagraph* owner)
{
    // Starts the item as invalid with an all-zero record. A shorter record copied in later then
    // has no remains of an earlier one behind it, and each Init function can return early without
    // further clearing.
    SetKind(kRichItem, owner);
    m_Colour = 0xFFFFFFFF;
    m_bLeftPressed = m_bRightPressed = false;
    m_bValid = false;
    m_Record.fill(0);
    m_RecordType = 0;
    m_pFont = font;
    ClearParts();
}

// Turns the record into what is shown: template, colour by grade, markup, text, parts. A record
// type outside 1 to 6 or an unknown template ends it with false, and the callers then mark the
// item invalid.
bool CHUDRichLabelItem::BuildDisplay()
{
    if (m_RecordType < 1 || m_RecordType > 6 || !g_pDataTemplate)
        return false;
    const int32_t templateId = GetItemRecordTemplateId(m_RecordType, m_Record.data());
    if (templateId == 0 || templateId == -1)
        return false;
    const ItemTemplate* item = g_pDataTemplate->GetItemTemplate(uint32_t(templateId));
    if (!item)
        return false;
    // A type 3 record has its talisman data right behind the item image, and the grade comes from
    // there. Other types take the quality of the template.
    const int32_t grade = m_RecordType == 3
                              ? GetTalismanGrade(reinterpret_cast<const TrumpDetail*>(m_Record.data() + ItemView::kSize))
                              : item->iQuality;
    m_Colour = GetGradeColor(grade);
    if (!WriteRichItem(m_Markup, 0, m_RecordType, m_Record.data()))
        return false;
    // Another player's record: its name is read within its field.
    std::u16string name;
    KyvUtf8ToWide(item->szName, strnlen(item->szName, sizeof(item->szName)), name);
    // The format is a template: its first "%s" takes the name.
    std::u16string format = GetHUDString("IDS_RICHLABEL_ITEM_FMT");
    const size_t at = format.find(u"%s");
    // With the format "[%s]" and the name "Sword", the match is at 1 and its two characters are
    // replaced, giving "[Sword]". The name is inserted, not formatted, so a percent sign in it
    // does no harm.
    m_Text = at == std::u16string::npos ? format : format.replace(at, 2, name);
    return BuildParts(m_Text);
}

int CHUDRichLabelItem::InitFromTag(int32_t recordType, const char* tag, const HUDFontStyle* font,
                                   CHUDRichLabelParagraph* owner)
{
    Reset(font, owner);
    // The tag is read straight into the record, limited by its size. A tag that fails the check
    // leaves the item invalid and gives 0.
    if (CheckItemLinkTag(recordType, tag, m_Record.data(), m_Record.size())) {
        m_RecordType = recordType;
        m_bValid = BuildDisplay();
    }
    return m_bValid ? 1 : 0;
}

int CHUDRichLabelItem::InitFromRecord(int32_t recordType, const uint8_t* record, const HUDFontStyle* font,
                                      CHUDRichLabelParagraph* owner)
{
    Reset(font, owner);
    // The type decides how many bytes are read, so the caller's buffer must hold a full record of
    // that type. A size of zero or less is refused.
    const int32_t size = GetItemRecordSize(recordType);
    if (record && size > 0) {
        std::memcpy(m_Record.data(), record, size_t(size));
        m_RecordType = recordType;
        m_bValid = BuildDisplay();
    }
    return m_bValid ? 1 : 0;
}

// Copies what a slot shows into a record, so the item no longer depends on the slot object. The
// slot's sub kind selects the record type and the layout: talisman and partner data follow the
// item image at ItemView::kSize.
int CHUDRichLabelItem::InitFromSlotObject(CSlotObject* object, const HUDFontStyle* font,
                                          CHUDRichLabelParagraph* owner)
{
    Reset(font, owner);
    // The kind is checked before the cast below, which would be wrong for another sort of slot
    // object.
    if (!object || object->GetKind() != kSlotItem)
        return 0;
    auto* item = static_cast<CItemSlotObject*>(object);
    const ItemImage* entry = item->GetItem();
    uint8_t* record = m_Record.data();
    auto copyEntry = [&] { std::memcpy(record, entry, ItemView::kSize); };
    auto copyPartner = [&](const PartnerRecord* partner) {
        std::memcpy(record + ItemView::kSize, partner, kPartnerImageSize);
    };
    auto copyTalisman = [&](const TrumpDetail* talisman) {
        std::memcpy(record + ItemView::kSize, talisman, TalismanView::kSize);
    };
    switch (item->GetSubKind()) {
    case 1: {
        if (!entry)
            return 0;
        copyEntry();
        const std::string key(ItemView{entry}.Key());
        // The item's key is looked up among the talismans first and among the partners only if
        // that finds nothing. An empty key skips both and leaves a plain item of type 1.
        const TrumpDetail* talisman = g_pTrumpSpec && !key.empty() ? g_pTrumpSpec->GetTrumpInfo(key.c_str()) : nullptr;
        const PartnerRecord* partner =
            talisman || !g_pDaoFellow || key.empty() ? nullptr : g_pDaoFellow->GetPartnerByItemGuid(key.c_str());
        if (talisman) {
            copyTalisman(talisman);
            m_RecordType = 3;
        } else if (partner) {
            copyPartner(partner);
            m_RecordType = 6;
        } else {
            m_RecordType = 1;
        }
        break;
    }
    case 2:
        if (!entry)
            return 0;
        copyEntry();
        m_RecordType = 1;
        // Here the partner comes from the slot object itself, not from a lookup by key. Without
        // one the type stays 1.
        if (item->GetPartnerRecord()) {
            copyPartner(item->GetPartnerRecord());
            m_RecordType = 6;
        }
        break;
    case 4: {
        const TrumpDetail* talisman = item->GetTrump();
        if (!entry || !talisman)
            return 0;
        copyEntry();
        copyTalisman(talisman);
        m_RecordType = 3;
        break;
    }
    case 5:
        if (!entry || !item->GetPartnerRecord())
            return 0;
        copyEntry();
        copyPartner(item->GetPartnerRecord());
        m_RecordType = 6;
        break;
    case 6:
        if (!item->GetSaleRecord())
            return 0;
        // The sale record also starts at ItemView::kSize, and the space before it stays zero from
        // Reset. The goods record of type 5 starts at the beginning instead.
        std::memcpy(record + ItemView::kSize, item->GetSaleRecord(), SaleAgentView::kSize);
        m_RecordType = 4;
        break;
    case 7:
        if (!item->GetGoodsRecord())
            return 0;
        std::memcpy(record, item->GetGoodsRecord(), GoodsView::kSize);
        m_RecordType = 5;
        break;
    case 3:
    case 8: {
        const int32_t id = item->GetID();
        // A type 2 record is just the four bytes of the id, with zeros behind.
        std::memcpy(record, &id, 4);
        m_RecordType = 2;
        break;
    }
    default:
        return 0;
    }
    m_bValid = BuildDisplay();
    return m_bValid ? 1 : 0;
}

// Takes over the finished record, markup and text, so no template is needed again. Parts belong to
// one composite and are therefore built anew. From an invalid item only owner, font, colour and
// the invalid state are taken.
void CHUDRichLabelItem::CopyFrom(CHUDRichLabelItem& other)
{
    SetKind(kRichItem, other.m_pOwner);
    m_pFont = other.m_pFont;
    m_Colour = other.m_Colour;
    m_bValid = other.m_bValid;
    ClearParts();
    if (!other.m_bValid)
        return;
    m_RecordType = other.m_RecordType;
    m_Record = other.m_Record;
    m_Markup = other.m_Markup;
    m_Text = other.m_Text;
    m_bValid = BuildParts(m_Text);
}

int32_t CHUDRichLabelItem::GetLength() { return RichTextUnits(m_Text); }

void CHUDRichLabelItem::RaiseItemEvent(int32_t eventId)
{
    CHUDRichLabel* label = GetLabel();
    if (!label)
        return;
    label->RaiseRichEvent(eventId, [&] {
        CHUDItemMessage message(eventId, label->GetID());
        message.m_Value = m_RecordType;
        // Copies the full record whatever its type; m_Value tells the receiver how to read it.
        std::memcpy(message.m_Item, m_Record.data(), m_Record.size());
        return message;
    });
}

void CHUDRichLabelItem::OnLButtonDown(CHUDMouseMessage*)
{
    m_bLeftPressed = true;
    m_Handled = 1;
}

void CHUDRichLabelItem::OnLButtonUp(CHUDMouseMessage*)
{
    // Control is read at the release, not at the press, so its state at that moment decides which
    // event goes out.
    if (m_bLeftPressed)
        RaiseItemEvent(IsKeyDown(kKeyControl) ? kRichEventItemCtrlClick : kRichEventItemClick);
    m_bLeftPressed = false;
    m_Handled = 1;
}

void CHUDRichLabelItem::OnRButtonDown(CHUDMouseMessage*)
{
    m_bRightPressed = true;
    m_Handled = 1;
}

void CHUDRichLabelItem::OnRButtonUp(CHUDMouseMessage*)
{
    if (m_bRightPressed)
        RaiseItemEvent(kRichEventItemRightClick);
    m_bRightPressed = false;
    m_Handled = 1;
}

void CHUDRichLabelItem::OnMouseMove(CHUDMouseMessage*)
{
    m_Handled = 1;
    LinkCursorRequest() = 1;
}

// A left press does not survive leaving the item, so coming back and releasing is no click. The
// right press is not cleared here.
void CHUDRichLabelItem::OnMouseLeave() { m_bLeftPressed = false; }

// ---------------------------------------------------------------------------
// ChatFace and Sprite

CHUDRichLabelChatFace::~CHUDRichLabelChatFace() { FreeSprite(m_pSprite); }

int CHUDRichLabelChatFace::Init(int32_t faceId, CHUDRichLabelParagraph* owner)
{
    SetKind(kRichChatFace, owner);
    m_FaceId = faceId;
    const ChatFaceTemplate* face = g_pDataTemplate ? g_pDataTemplate->GetChatFace(faceId) : nullptr;
    // An unknown face still counts as a success; the element then has no sprite and draws nothing.
    if (!face)
        return 1;
    // In the text a face stands for one space, with a length of 1.
    m_Text = u" ";
    m_Length = 1;
    WriteRichChatFace(m_Markup, 0, faceId);
    const std::string path(face->szPath, strnlen(face->szPath, sizeof(face->szPath)));
    m_pSprite = TakeSprite(path.c_str(), m_Size);
    return 1;
}

void CHUDRichLabelChatFace::SetHeight(int32_t height)
{
    if (!m_pSprite)
        return;
    const HUD_SIZE size = m_pSprite->GetSize();
    if (size.height == 0)
        return;
    // Keeps the proportions: a sprite of 48 by 32 set to height 20 becomes 20 * 48 / 32 = 30 wide.
    // Multiplying before dividing keeps the whole-number result close, and the check above
    // prevents a division by zero.
    m_pSprite->SetSize(HUD_SIZE(height * size.width / size.height, height));
    m_Size = m_pSprite->GetSize();
}

void CHUDRichLabelChatFace::Render(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    if (m_pSprite)
        m_pSprite->Draw(Offset(origin, m_Pos), clip);
}

CHUDRichLabelSprite::~CHUDRichLabelSprite() { FreeSprite(m_pSprite); }

int CHUDRichLabelSprite::Init(const char* src, CHUDRichLabelParagraph* owner)
{
    SetKind(kRichSprite, owner);
    WriteRichSprite(m_Markup, 0, src);
    // Without a source there is no sprite, but the element is still valid and its markup is
    // written.
    if (src)
        m_pSprite = TakeSprite(src, m_Size);
    return 1;
}

void CHUDRichLabelSprite::Render(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    if (m_pSprite)
        m_pSprite->Draw(Offset(origin, m_Pos), clip);
}

// ---------------------------------------------------------------------------
// Image

CHUDRichLabelImage::~CHUDRichLabelImage()
{
    // Item backgrounds are acquired and must be released; styles from GetBGStyle are merely looked
    // up. The flag remembers which kind this one is.
    if (m_bItemBG && m_pStyle)
        GetHUDRes()->ReleaseItemBG(m_pStyle);
}

int CHUDRichLabelImage::Init(CHUDRichLabelParagraph* owner, int32_t id, int32_t width, int32_t height)
{
    SetKind(kRichImage, owner);
    CHUDRes* res = GetHUDRes();
    if (res->HasItemBG(id)) {
        m_pStyle = res->AcquireItemBG(id);
        m_bItemBG = m_pStyle != nullptr;
    } else {
        m_pStyle = res->GetBGStyle(id);
    }
    if (m_pStyle) {
        m_Image.SetStyle(&m_pStyle->sets[0]);
        // A -1 for either side means the image's own size: 40 by -1 ignores the 40 as well.
        if (width != -1 && height != -1)
            m_Image.SetSize(HUD_SIZE(width, height));
    }
    m_Size = m_Image.GetSize();
    m_Id = id;
    return 1;
}

// Written when asked for (copying rich text), not for every image shown.
const std::string& CHUDRichLabelImage::GetMarkup()
{
    // Both sizes are written as -1, so an image read back from this markup gets its own size and
    // not one passed to Init.
    WriteRichImage(m_Markup, 0, m_Id, -1, -1);
    return m_Markup;
}

void CHUDRichLabelImage::Render(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    m_Image.Draw(Offset(origin, m_Pos), clip);
}

void CHUDRichLabelImage::OnLButtonDown(CHUDMouseMessage*)
{
    m_bLeftPressed = true;
    m_Handled = 1;
}

void CHUDRichLabelImage::OnLButtonUp(CHUDMouseMessage*)
{
    if (m_bLeftPressed)
        if (CHUDRichLabel* label = GetLabel())
            label->RaiseRichEvent(kRichEventImageClick, [&] {
                CHUDIntPairMessage message(kRichEventImageClick, label->GetID());
                message.m_Value1 = m_UserData;
                return message;
            });
    m_bLeftPressed = false;
    m_Handled = 1;
}

// ---------------------------------------------------------------------------
// Icon

CHUDRichLabelIcon::~CHUDRichLabelIcon() { delete m_pSlot; }

// Makes a slot without a parent, which this element owns and deletes, and fills it by type. Type 2
// finds an item template by item, type 3 an activity reward by id, type 4 a skill by item, and
// types 0 and 1 a quest reward by item. Other types leave the slot empty. The result is 1 even
// when nothing was found.
int CHUDRichLabelIcon::Init(int32_t id, int32_t type, int32_t item, int32_t sum, CHUDRichLabelParagraph* owner)
{
    SetKind(kRichIcon, owner);
    m_Id = id;
    m_Type = type;
    m_Item = item;
    m_bLeftPressed = m_bRightPressed = false;
    // The slot is 32 by 32 before scaling, and the scaled rectangle gives both the slot and the
    // layout size.
    HUD_RECT rect(0, 0, 32, 32);
    GetHUDSystem()->ScaleRect(rect);
    m_Size = rect.GetSize();
    m_pSlot = new CHUDSlot(nullptr, id, rect);
    switch (type) {
    case 2:
        FillTemplateIcon(m_pSlot, g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(uint32_t(item)) : nullptr, 0,
                         sum);
        break;
    case 3:
        FillTemplateIcon(m_pSlot, GetActivityRewardItem(id), 0, sum);
        break;
    case 4:
        m_pSlot->SetObject(CreateSkillTemplateSlotObject(
            g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(uint32_t(item)) : nullptr));
        break;
    case 0:
    case 1: {
        const QuestRewardInfo* reward = g_pDataTemplate ? g_pDataTemplate->GetQuestRewardInfo(uint32_t(item)) : nullptr;
        // The address of the reward record travels with the slot object as its extra value for
        // tips, so the record must outlive it.
        if (reward)
            FillTemplateIcon(m_pSlot, g_pDataTemplate->GetItemTemplate(reward->nItemId),
                             reinterpret_cast<intptr_t>(reward), sum);
        break;
    }
    default:
        m_pSlot->SetObject(nullptr);
        break;
    }
    return 1;
}

void CHUDRichLabelIcon::Render(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    CHUDRenderMessage message(Offset(origin, m_Pos), clip, 0);
    RenderInner(&message);
}

void CHUDRichLabelIcon::RenderInner(CHUDRenderMessage* message)
{
    if (m_pSlot)
        m_pSlot->Render(message);
}

void CHUDRichLabelIcon::OnLButtonDown(CHUDMouseMessage*)
{
    m_Handled = 1;
    // A press with Control puts a link to the object into the chat instead of arming a click, so
    // its release raises no icon event.
    if (!IsKeyDown(kKeyControl)) {
        m_bLeftPressed = true;
        return;
    }
    CSlotObject* object = m_pSlot ? m_pSlot->GetObject() : nullptr;
    if (!object)
        return;
    GuiServiceHooks& hooks = GetGuiServiceHooks();
    CHUDWindow* p2p = hooks.getActiveChatP2P ? hooks.getActiveChatP2P() : nullptr;
    CHUDScreen* screen = PeekWindowManager() ? PeekWindowManager()->GetActiveScreen() : nullptr;
    // The private chat window gets the link if it had the focus last on the active screen and the
    // object is an item. Otherwise, as for a skill, the link goes to the normal chat input.
    if (p2p && screen && screen->GetLastFocusWindow() == p2p && object->GetKind() == kSlotItem) {
        if (hooks.chatP2PInsertSlotLink)
            hooks.chatP2PInsertSlotLink(p2p, object);
    } else if (hooks.chatInputInsertSlotLink) {
        hooks.chatInputInsertSlotLink(object);
    }
}

void CHUDRichLabelIcon::OnLButtonUp(CHUDMouseMessage*)
{
    m_Handled = 1;
    if (m_bLeftPressed)
        if (CHUDRichLabel* label = GetLabel())
            label->RaiseRichEvent(kRichEventIconClick,
                                  [&] { return CHUDTripleMessage(label->GetID(), m_Id, m_Type, m_Item); });
    m_bLeftPressed = false;
}

void CHUDRichLabelIcon::OnRButtonDown(CHUDMouseMessage*)
{
    m_bRightPressed = true;
    m_Handled = 1;
}

void CHUDRichLabelIcon::OnRButtonUp(CHUDMouseMessage*)
{
    m_Handled = 1;
    m_bRightPressed = false;
}

void CHUDRichLabelIcon::OnLButtonDblClk(CHUDMouseMessage*) { m_Handled = 1; }

void CHUDRichLabelIcon::OnMouseMove(CHUDMouseMessage* message)
{
    m_Handled = 1;
    // The slot has no parent window to pass it mouse messages, so the element forwards movement,
    // entering and leaving.
    if (m_pSlot)
        m_pSlot->OnMouseMove(message);
}

void CHUDRichLabelIcon::OnMouseEnter(CHUDMouseMessage* message)
{
    if (m_pSlot)
        m_pSlot->OnMouseEnter(message);
}

void CHUDRichLabelIcon::OnMouseLeave()
{
    if (m_pSlot)
        m_pSlot->OnMouseLeave();
}

// ---------------------------------------------------------------------------
// Timer

CHUDRichLabelTimer::~CHUDRichLabelTimer()
{
    if (m_pText)
        GetHUDSystem()->FreeText(m_pText);
}

std::u16string CHUDRichLabelTimer::FormatDisplay(int32_t remaining) const
{
    std::u16string duration;
    FormatDurationByFlags(duration, remaining, m_Precision);
    // The format is a template: its first "%s" takes the time, any other
    // "%" stays as it is.
    std::u16string text = m_Format;
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, duration);
    return text;
}

int CHUDRichLabelTimer::Init(CHUDRichLabelParagraph* owner, int32_t seconds, const HUDFontStyle* font,
                             const std::u16string& format, const std::u16string& timeoutText)
{
    SetKind(kRichTimer, owner);
    m_Seconds = seconds;
    m_Format = format;
    m_TimeoutText = timeoutText;
    // The time left is worked out from this start and not counted down, so frames that were not
    // drawn do not slow the timer.
    m_StartTime = GetHUDSystem()->GetTime();
    // Differs from any positive time left, so the first Render writes the text.
    m_LastShown = -1;
    m_Display = FormatDisplay(seconds);
    m_Length = RichTextUnits(m_Display);
    m_pText = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    if (!m_pText)
        return 0;
    m_pText->SetFont(font);
    m_pText->SetText(m_Display.c_str());
    m_Size = m_pText->GetSize();
    // Extent, size and length come from the starting text and stay the same while the text
    // changes.
    m_pText->SetExtent(m_Size.width, m_Size.height);
    return 1;
}

void CHUDRichLabelTimer::SetColor(uint32_t colour)
{
    if (m_pText)
        m_pText->SetColor(colour);
}

void CHUDRichLabelTimer::SetFormat(uint32_t flags)
{
    if (m_pText)
        m_pText->SetFormat(flags);
}

int32_t CHUDRichLabelTimer::GetRemaining() const
{
    // Only full seconds count as passed: with 10 seconds and 3.7 gone, 10 - 3 = 7 remain. After
    // the end the value goes on below zero.
    return m_Seconds - int32_t(std::trunc(GetHUDSystem()->GetTime() - m_StartTime));
}

void CHUDRichLabelTimer::Render(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    if (!m_pText)
        return;
    const int32_t remaining = GetRemaining();
    // From zero down, the timeout text is shown. Before that, the text is formatted again when the
    // whole second changes, not on every frame.
    if (remaining < 1) {
        m_Display = m_TimeoutText;
        m_pText->SetText(m_Display.c_str());
    } else if (remaining != m_LastShown) {
        m_Display = FormatDisplay(remaining);
        m_pText->SetText(m_Display.c_str());
    }
    m_LastShown = remaining;
    m_pText->Draw(Offset(origin, m_Pos), clip);
}

// ---------------------------------------------------------------------------
// CheckBox and RadioBtn

CHUDRichLabelToggle::~CHUDRichLabelToggle() { delete m_pControl; }

int CHUDRichLabelToggle::InitToggle(int32_t kind, CHUDRichLabelParagraph* owner, int32_t id, int32_t type,
                                    int32_t bgStyle, int32_t width, int32_t height)
{
    SetKind(kind, owner);
    m_Id = id;
    m_Type = type;
    HUD_RECT rect(0, 0, width, height);
    GetHUDSystem()->ScaleRect(rect);
    m_Size = rect.GetSize();
    // The typed getters of the two classes cast m_pControl without a check and rely on this
    // choice. They may be used only after Init.
    if (kind == kRichCheckBox)
        m_pControl = new CHUDCheckBox(nullptr, -1, rect);
    else
        m_pControl = new CHUDRadioButton(nullptr, -1, rect);
    if (const HUDBGStyle* style = GetHUDRes()->GetBGStyle(bgStyle)) {
        // When no usable size was given, the style's first piece supplies it. The style goes to
        // the control before the size.
        if (m_Size.width < 1 || m_Size.height < 1) {
            const HUDStylePiece& piece = style->sets[0].states[0];
            m_Size = HUD_SIZE(piece.width, piece.height);
        }
        m_pControl->SetBGStyle(style);
        m_pControl->SetSize(m_Size);
    }
    return 1;
}

void CHUDRichLabelToggle::Render(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    CHUDRenderMessage message(Offset(origin, m_Pos), clip, 0);
    RenderInner(&message);
}

void CHUDRichLabelToggle::RenderInner(CHUDRenderMessage* message)
{
    // The inner controls draw at their own position: both follow the
    // element, so that a check box is not left at the screen's corner.
    m_pControl->SetPos(message->m_Origin);
    m_pControl->Render(message);
}

void CHUDRichLabelToggle::OnLButtonDown(CHUDMouseMessage* message)
{
    m_bLeftPressed = true;
    m_Handled = 1;
    m_pControl->OnLButtonDown(message);
}

void CHUDRichLabelToggle::OnLButtonUp(CHUDMouseMessage* message)
{
    if (m_bLeftPressed) {
        // The control handles the release first, so the event reports the checked state after it.
        // A release whose press began elsewhere is not passed on.
        m_pControl->OnLButtonUp(message);
        if (CHUDRichLabel* label = GetLabel())
            label->RaiseRichEvent(kRichEventCheck,
                                  [&] { return CHUDTripleMessage1016(label->GetID(), m_Id, m_Type, GetChecked()); });
    }
    m_bLeftPressed = false;
    m_Handled = 1;
}

// Hover messages go to the control and leave m_Handled as it was.
void CHUDRichLabelToggle::OnMouseMove(CHUDMouseMessage* message) { m_pControl->OnMouseMove(message); }
void CHUDRichLabelToggle::OnMouseEnter(CHUDMouseMessage* message) { m_pControl->OnMouseEnter(message); }
void CHUDRichLabelToggle::OnMouseLeave() { m_pControl->OnMouseLeave(); }

int CHUDRichLabelCheckBox::Init(CHUDRichLabelParagraph* owner, int32_t id, int32_t type, int32_t bgStyle,
                                int32_t width, int32_t height)
{
    return InitToggle(kRichCheckBox, owner, id, type, bgStyle, width, height);
}

CHUDCheckBox* CHUDRichLabelCheckBox::GetCheckBox() const { return static_cast<CHUDCheckBox*>(m_pControl); }
int32_t CHUDRichLabelCheckBox::GetChecked() const { return GetCheckBox()->GetCheck(); }

int CHUDRichLabelRadioBtn::Init(CHUDRichLabelParagraph* owner, int32_t id, int32_t type, int32_t bgStyle,
                                int32_t width, int32_t height)
{
    InitToggle(kRichRadioBtn, owner, id, type, bgStyle, width, height);
    // A given size is set on the button as passed, without scaling, while m_Size keeps the value
    // from InitToggle. A zero on either side leaves the button as InitToggle made it.
    if (width != 0 && height != 0)
        m_pControl->SetSize(HUD_SIZE(width, height));
    return 1;
}

void CHUDRichLabelRadioBtn::SetCaption(const std::u16string& text)
{
    GetButton()->SetCaption(text);
    GetButton()->SetForceTextCenter(1);
}

CHUDRadioButton* CHUDRichLabelRadioBtn::GetButton() const { return static_cast<CHUDRadioButton*>(m_pControl); }
int32_t CHUDRichLabelRadioBtn::GetChecked() const { return GetButton()->GetCheck(); }

void* CHUDRichLabelElement::operator new(size_t size)
{
    if (void* memory = CObjectBankMgr::TakeMemory(size))
        return memory;
    // The plain form of new may not return null, so a failed request becomes an exception here.
    throw std::bad_alloc();
}

// The form the bank manager uses: null skips the constructor and reaches the caller as a failed
// creation.
void* CHUDRichLabelElement::operator new(size_t size, const std::nothrow_t&) noexcept
{
    return CObjectBankMgr::TakeMemory(size);
}

// Deleting through the virtual destructor passes the size of the real class, even from a base
// pointer. GiveMemory needs exactly that size to find the pool.
void CHUDRichLabelElement::operator delete(void* memory, size_t size) noexcept
{
    CObjectBankMgr::GiveMemory(memory, size);
}
