/*
 * Turns rich markup into paragraphs of elements, breaks those into lines, draws them and leads
 * mouse messages down to the element under the pointer. The append calls hand the markup to a
 * reader that calls back into a sink; the sink takes a paragraph, fills it element by element,
 * lays it out and pushes it to the label, which then sums up its content size. Drawing and hit
 * testing rely on the positions the layout left, so a layout has to follow a change of elements or
 * width. Cleared paragraphs, and up to a limit their links and characters, are parked for reuse.
 * Label and paragraph both remember what is hovered, and that pointer must be reset whenever its
 * target goes.
 */
#include "HUDRichLabel.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <tinyxml.h>

#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDInput.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "KyvCodePage.h"
#include "ObjectBankMgr.h"
#include "RichLabelElements.h"

namespace {

// An unknown style falls back to the default one. The result can still be null when that is
// missing too, so the character code checks it before use.
const HUDFontStyle* FontOf(int32_t styleId)
{
    const HUDFontStyle* font = GetHUDRes()->GetFontStyle(styleId);
    return font ? font : GetHUDRes()->GetFontStyle(kHUDDefaultStyleId);
}

// The right and bottom edges are outside: a box at x 0 with width 10 covers 0 to 9. Two boxes side
// by side therefore do not both claim a point, and a box without width or height is not hit at
// all.
bool Contains(const HUD_POSITION& pos, const HUD_SIZE& size, const HUD_POSITION& point)
{
    return point.x >= pos.x && point.x < pos.x + size.width && point.y >= pos.y && point.y < pos.y + size.height;
}

// Elements are made by the object bank and have to go back to it; paragraphs, by contrast, are
// plain new and delete.
void Destroy(CHUDRichLabelElement* element) { CObjectBankMgr::GetInstance()->DestroyObject(element); }

// Room for needed entries, grown by at least half again when it grows: a
// paragraph read again with a line a little longer than its last takes no
// new memory each time.
template <typename Vector>
void ReserveGrowing(Vector& vector, size_t needed)
{
    // With a capacity of 100, a need of 101 reserves 150, while a need of 400 reserves exactly
    // 400.
    if (needed > vector.capacity())
        vector.reserve(std::max(needed, vector.capacity() + vector.capacity() / 2));
}

// Drops the storage a hostile long line left beyond what is kept.
template <typename Storage>
void TrimKept(Storage& storage, size_t kept)
{
    // The swap with an empty temporary is what frees the memory, as clear() would keep the
    // capacity. It drops the contents too, so call it only on storage whose contents are done
    // with.
    if (storage.capacity() > kept)
        Storage().swap(storage);
}

// Keeps the element when its initialiser succeeded; destroys it otherwise.
template <typename Element>
bool Keep(std::vector<CHUDRichLabelElement*>& elements, Element* element, int result)
{
    // The result is the return value of the element's Init, which has already run as an argument
    // when this is entered. After a false return the pointer is dead and the caller must not touch
    // it; after true the paragraph owns the element.
    if (!result) {
        Destroy(element);
        return false;
    }
    elements.push_back(element);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Paragraph

CHUDRichLabelParagraph::~CHUDRichLabelParagraph()
{
    // Clear comes first because it moves elements into the two spare stores, which are emptied
    // right after. The other way round, the spares it adds would be left behind.
    Clear();
    for (CHUDRichLabelLink* link : m_SpareLinks)
        Destroy(link);
    while (CHUDRichLabelString* element = TakeSpareString())
        Destroy(element);
}

// Empties the paragraph for reuse. Links and plain characters go to the spare stores while those
// have room, everything else is destroyed, and oversized buffers are freed.
void CHUDRichLabelParagraph::Clear()
{
    // The glyphs of the kept String elements go back a font's run at a time.
    CHUDGlyphReturn giveBack;
    for (CHUDRichLabelElement* element : m_Elements) {
        // Only a link takes the link's kind; other elements may take the
        // String's. A link gives its parts to the paragraph that made it.
        const int32_t kind = element->GetKind();
        // The owner test keeps a link made by another paragraph out of this one's spares. A link
        // beyond the limit falls through to Destroy.
        if (kind == kRichLink && element->GetOwner() == this && m_SpareLinks.size() < kMaxSpareLinks) {
            auto* link = static_cast<CHUDRichLabelLink*>(element);
            link->Release(giveBack);
            m_SpareLinks.push_back(link);
        } else if (kind == kRichString && typeid(*element) == typeid(CHUDRichLabelString)) {
            GiveString(static_cast<CHUDRichLabelString*>(element), giveBack);
        } else {
            Destroy(element);
        }
    }
    m_Elements.clear();
    // The hovered element has just been destroyed or parked, so the pointer is dropped without
    // telling it that the mouse left.
    m_pHovered = nullptr;
    DropKeptQuads();
    // What a long line took is not kept for the lines after it. The layout's
    // line had room for every box of the last layout.
    if (m_LineBoxes.capacity() > kMaxKeptElements)
        std::vector<CHUDKeptGlyphQuads>().swap(m_KeptStretches);
    TrimKept(m_Elements, kMaxKeptElements);
    TrimKept(m_LineBoxes, kMaxKeptElements);
    TrimKept(m_ElementText, kMaxKeptElements);
    TrimKept(m_DrawSteps, kMaxKeptElements);
}

// The last link parked is the first reused. A new one may come back null, which the caller checks
// before Init.
CHUDRichLabelLink* CHUDRichLabelParagraph::TakeLink()
{
    if (m_SpareLinks.empty())
        return CObjectBankMgr::GetInstance()->CreateRichLabelLink();
    CHUDRichLabelLink* link = m_SpareLinks.back();
    m_SpareLinks.pop_back();
    return link;
}

// The spare characters form a chain through the elements themselves, so parking them needs no
// extra memory. The next pointer is reset on the way out, so an element in use no longer points
// into the chain. Returns null when the chain is empty.
CHUDRichLabelString* CHUDRichLabelParagraph::TakeSpareString()
{
    CHUDRichLabelString* element = m_pSpareStrings;
    if (element) {
        m_pSpareStrings = element->GetNextSpare();
        element->SetNextSpare(nullptr);
        --m_SpareStringCount;
    }
    return element;
}

CHUDRichLabelString* CHUDRichLabelParagraph::TakeString()
{
    if (CHUDRichLabelString* element = TakeSpareString())
        return element;
    return CObjectBankMgr::GetInstance()->CreateRichLabelString();
}

// Takes ownership of the element. Once the limit is reached it is destroyed at once; otherwise its
// glyph is handed to giveBack and the element becomes the head of the chain.
void CHUDRichLabelParagraph::GiveString(CHUDRichLabelString* element, CHUDGlyphReturn& giveBack)
{
    if (m_SpareStringCount >= kMaxSpareStrings) {
        Destroy(element);
        return;
    }
    element->Recycle(giveBack);
    element->SetNextSpare(m_pSpareStrings);
    m_pSpareStrings = element;
    ++m_SpareStringCount;
}

// Replaces the content with the children of the given node. Children with an unknown tag are
// skipped, but a known one that fails ends the reading with 0: the elements read before it stay,
// without a layout.
int CHUDRichLabelParagraph::Read(const TiXmlElement& paragraph)
{
    Clear();
    for (const TiXmlElement* child = paragraph.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const ERichTag tag = RichTagFromName(child->Value());
        if (tag != kRichTagNone && !ReadElement(tag, *child))
            return 0;
    }
    Layout();
    return 1;
}

// Appends what one tag describes and returns false when a required attribute or text is missing or
// an object cannot be made or initialised. It does not lay out, so the caller has to call Layout
// after the last element.
bool CHUDRichLabelParagraph::ReadElement(ERichTag tag, const TiXmlElement& e, const RichStringLook* look)
{
    CObjectBankMgr* banks = CObjectBankMgr::GetInstance();
    switch (tag) {
    case kRichTagString: {
        // m_ElementText is a buffer shared by the tags of this paragraph; its content holds only
        // until the next tag is read.
        if (!RichStringChars(e, m_ElementText, look))
            return false;
        const uint32_t colour = RichStringColour(e, look);
        const HUDFontStyle* font = FontOf(RichStringFontStyle(e, kHUDDefaultStyleId, look));
        const size_t count = m_ElementText.size();
        // A string tag becomes one element per character, so the room for all of them is taken
        // before the loop.
        ReserveGrowing(m_Elements, m_Elements.size() + count);
        // The characters' glyphs are taken a stretch at a time, each under
        // one lock of their font.
        CHUDFont* fontGlyphs = font ? font->font : nullptr;
        // A text of 150 characters is taken as stretches of 64, 64 and 22.
        constexpr size_t kStretch = 64;
        // Without a font the entries stay null, and Init is then given a null glyph for each
        // character.
        HUDGlyphInfo* glyphs[kStretch] = {};
        for (size_t start = 0; start < count; start += kStretch) {
            const char16_t* characters = m_ElementText.data() + start;
            const size_t length = std::min(kStretch, count - start);
            if (fontGlyphs)
                fontGlyphs->GetGlyphs(characters, length, glyphs);
            for (size_t i = 0; i < length; ++i) {
                CHUDRichLabelString* element = TakeString();
                // The elements made so far hold the glyphs before i. Those from i to the end of
                // the stretch have no element to give them back later, so they are released here.
                if (!element) {
                    if (fontGlyphs)
                        fontGlyphs->ReleaseGlyphs(characters + i, length - i);
                    return false;
                }
                m_Elements.push_back(element);
                element->Init(characters[i], font, this, glyphs[i]);
                element->SetColor(colour);
            }
        }
        return true;
    }
    case kRichTagLink:
    case kRichTagFormatString: {
        // Links and format strings need both an id and some text; without either the tag fails
        // before anything is created.
        const char* id = RichAttrText(e, "id");
        RichElementText(e, m_ElementText);
        const std::u16string& text = m_ElementText;
        if (!id || text.empty())
            return false;
        const uint32_t colour = RichAttrColor(e, "color");
        const HUDFontStyle* font = FontOf(RichAttrInt(e, "fontstyle"));
        if (tag == kRichTagLink) {
            CHUDRichLabelLink* link = TakeLink();
            // The order of the test matters: a null link is caught first, then Init runs, then
            // Keep either stores or destroys the link. The setters below therefore work on a link
            // the paragraph owns.
            if (!link || !Keep(m_Elements, link, link->Init(text, font, this)))
                return false;
            link->SetColor(colour);
            link->SetCustomData(RichAttrInt(e, "customdata"));
            link->SetId(id);
        } else {
            CHUDRichLabelFormatString* format = banks->CreateRichLabelFormatString();
            if (!format || !Keep(m_Elements, format, format->Init(text, font, this)))
                return false;
            format->SetColor(colour);
            format->SetId(id);
        }
        return true;
    }
    case kRichTagItem: {
        // Only a positive type together with a data attribute is accepted; this is settled before
        // an item is created, so a refusal has nothing to undo.
        const int32_t type = RichAttrInt(e, "type");
        const char* data = RichAttrText(e, "data");
        if (type <= 0 || !data)
            return false;
        CHUDRichLabelItem* item = banks->CreateRichLabelItem();
        return item && Keep(m_Elements, item, item->InitFromTag(type, data, FontOf(kRichItemFontStyle), this));
    }
    case kRichTagChatFace: {
        // The presence of the attribute is tested apart from its value, so an id of 0 still
        // reaches Init.
        if (!RichAttrExists(e, "id"))
            return false;
        CHUDRichLabelChatFace* face = banks->CreateRichLabelChatFace();
        return face && Keep(m_Elements, face, face->Init(RichAttrInt(e, "id"), this));
    }
    case kRichTagSprite: {
        const char* src = RichAttrText(e, "src");
        if (!src)
            return false;
        CHUDRichLabelSprite* sprite = banks->CreateRichLabelSprite();
        return sprite && Keep(m_Elements, sprite, sprite->Init(src, this));
    }
    case kRichTagImage: {
        if (!RichAttrExists(e, "id"))
            return false;
        // Both sizes start at -1, and that is what Init receives unless the query writes a value
        // from the markup.
        int32_t width = -1;
        int32_t height = -1;
        RichAttrQuery(e, "width", width);
        RichAttrQuery(e, "height", height);
        CHUDRichLabelImage* image = banks->CreateRichLabelImage();
        if (!image || !Keep(m_Elements, image, image->Init(this, RichAttrInt(e, "id"), width, height)))
            return false;
        image->SetUserData(RichAttrInt(e, "customdata"));
        return true;
    }
    case kRichTagIcon: {
        if (!RichAttrExists(e, "id") || !RichAttrExists(e, "type") || !RichAttrExists(e, "item"))
            return false;
        CHUDRichLabelIcon* icon = banks->CreateRichLabelIcon();
        return icon && Keep(m_Elements, icon,
                            icon->Init(RichAttrInt(e, "id"), RichAttrInt(e, "type"), RichAttrInt(e, "item"),
                                       RichAttrInt(e, "sum"), this));
    }
    case kRichTagTimer: {
        if (!RichAttrExists(e, "id"))
            return false;
        int32_t seconds = 0;
        RichAttrQuery(e, "second", seconds);
        // The attribute is UTF-8 while the timer takes UTF-16. Without the attribute the string
        // stays empty.
        std::u16string timeout;
        if (const char* text = RichAttrText(e, "timeouttext"))
            KyvUtf8ToWide(text, std::strlen(text), timeout);
        CHUDRichLabelTimer* timer = banks->CreateRichLabelTimer();
        if (!timer || !Keep(m_Elements, timer,
                            timer->Init(this, seconds, FontOf(RichAttrInt(e, "fontstyle")), RichElementText(e),
                                        timeout)))
            return false;
        timer->SetColor(RichAttrColor(e, "color"));
        // The id must be present for the tag to be read, but only a positive one is passed on;
        // otherwise the timer keeps the id it has. The precision below follows the same rule.
        const int32_t id = RichAttrInt(e, "id");
        if (id > 0)
            timer->SetId(id);
        const int32_t precision = RichAttrInt(e, "timeprecision");
        if (precision > 0)
            timer->SetPrecision(precision);
        return true;
    }
    case kRichTagCheckBox:
    case kRichTagRadioBtn: {
        if (!RichAttrExists(e, "id"))
            return false;
        // As for images, -1 is passed on for a size the query did not fill in. Check boxes and
        // radio buttons share all of this reading and part only at the creation.
        int32_t width = -1;
        int32_t height = -1;
        RichAttrQuery(e, "width", width);
        RichAttrQuery(e, "height", height);
        const int32_t id = RichAttrInt(e, "id");
        const int32_t type = RichAttrInt(e, "type");
        const int32_t bgStyle = RichAttrInt(e, "bgstyle");
        if (tag == kRichTagCheckBox) {
            CHUDRichLabelCheckBox* box = banks->CreateRichLabelCheckBox();
            return box && Keep(m_Elements, box, box->Init(this, id, type, bgStyle, width, height));
        }
        CHUDRichLabelRadioBtn* radio = banks->CreateRichLabelRadioBtn();
        if (!radio || !Keep(m_Elements, radio, radio->Init(this, id, type, bgStyle, width, height)))
            return false;
        if (RichAttrExists(e, "rdat"))
            radio->m_Data = RichAttrInt(e, "rdat");
        // The text in the markup is a key for the string table, not the caption itself. An empty
        // or missing key leaves the button without a caption; the hint works the same way.
        if (const char* caption = e.GetText(); caption && *caption)
            radio->SetCaption(GetHUDString(caption));
        if (const char* hint = RichAttrText(e, "hint"); hint && *hint)
            radio->GetButton()->SetTipsText(GetHUDString(hint), true);
        return true;
    }
    // A tag without a case adds nothing but counts as read, so it does not cost the whole
    // paragraph.
    default:
        return true;
    }
}

// An unchanged width costs no layout. For that reason this cannot stand in for Layout after
// elements were added or changed in size.
int CHUDRichLabelParagraph::SetWidth(int32_t width)
{
    if (width != m_LayoutWidth) {
        m_LayoutWidth = width;
        Layout();
    }
    return 1;
}

// Places the boxes from left to right and starts a new line when the next one would pass the
// width. An element with parts, such as a link, is not placed as one box: its parts flow
// separately, so it can break across lines.
void CHUDRichLabelParagraph::Layout()
{
    // The kept quads have the old positions built in, so they must go before elements move.
    DropKeptQuads();
    m_Size = HUD_SIZE(0, 0);
    HUD_POSITION pen(0, 0);
    int32_t lineHeight = 0;
    std::vector<CHUDRichLabelElement*>& line = m_LineBoxes;
    line.clear();
    // Room for the longest line there can be, every box of the paragraph,
    // taken at once.
    size_t boxes = 0;
    for (CHUDRichLabelElement* element : m_Elements)
        boxes += size_t(std::max<int32_t>(1, element->GetChildCount()));
    ReserveGrowing(line, boxes);
    auto closeLine = [&] {
        for (CHUDRichLabelElement* box : line) {
            const int32_t height = box->GetSize().height;
            if (height < lineHeight) {
                HUD_POSITION pos = box->GetPos();
                pos.y += (lineHeight - height) / 2;
                box->SetPos(pos);
            }
        }
        line.clear();
    };
    auto place = [&](CHUDRichLabelElement* box) {
        const HUD_SIZE size = box->GetSize();
        // At width 100 a box 20 wide with the pen at 90 goes to the next line, while one 10 wide
        // still fits. A box wider than the whole width is placed all the same, and the next box
        // with any width wraps after it.
        if (pen.x + size.width > m_LayoutWidth) {
            m_Size.width = std::max(m_Size.width, pen.x);
            closeLine();
            pen.x = 0;
            pen.y += lineHeight;
            // The new line starts with this box's height; taking the maximum here would carry over
            // the height of the line before.
            lineHeight = size.height;
        } else {
            lineHeight = std::max(lineHeight, size.height);
        }
        line.push_back(box);
        box->SetPos(pen);
        pen.x += size.width;
    };
    for (CHUDRichLabelElement* element : m_Elements) {
        const int32_t parts = element->GetChildCount();
        if (parts == 0) {
            place(element);
            continue;
        }
        for (int32_t i = 0; i < parts; ++i)
            if (CHUDRichLabelElement* part = element->GetChild(i))
                place(part);
        // The element itself gets the pen position after its last part. Anything that needs the
        // place a link covers has to ask its parts, as ElementFromPoint does.
        element->SetPos(pen);
    }
    // The last line has no following box to close it, so it is centred here.
    closeLine();
    // Lines closed by a wrap have already entered the width; the last one is added now, and its
    // height is not yet in pen.y.
    m_Size = HUD_SIZE(std::max(m_Size.width, pen.x), pen.y + lineHeight);
}

// Follows the wrapping rule of Layout for a trial width, but moves nothing and leaves the kept
// quads valid. A change to how Layout wraps has to be made here too. Three boxes of 40 by 10 at
// width 100 give 80 by 20: the third would reach 120, so it starts a second line.
HUD_SIZE CHUDRichLabelParagraph::Measure(int32_t width) const
{
    int32_t x = 0;
    int32_t lineHeight = 0;
    int32_t widest = 0;
    int32_t total = 0;
    auto add = [&](const HUD_SIZE& size) {
        if (x + size.width > width) {
            widest = std::max(widest, x);
            total += lineHeight;
            x = size.width;
            lineHeight = size.height;
        } else {
            x += size.width;
            lineHeight = std::max(lineHeight, size.height);
        }
    };
    for (CHUDRichLabelElement* element : m_Elements) {
        const int32_t parts = element->GetChildCount();
        if (parts == 0)
            add(element->GetSize());
        for (int32_t i = 0; i < parts; ++i)
            if (CHUDRichLabelElement* part = element->GetChild(i))
                add(part->GetSize());
    }
    if (x > 0)
        total += lineHeight;
    return HUD_SIZE(std::max(widest, x), total);
}

// Draws from kept quads and rebuilds them only when they were dropped, the element count changed
// or one of the two compared settings differs. If another draw setting comes to affect the kept
// quads, it has to join this comparison, or old quads stay on screen.
void CHUDRichLabelParagraph::Render(const HUD_POSITION& origin, const HUD_RECT& clip,
                                    const CHUDGlyphRun::DrawSettings& settings, CHUDGlyphQuads& quads)
{
    // The element count guards the steps' ranges against elements read in
    // without a drop.
    if (!m_bKept || m_KeptElementCount != m_Elements.size() || m_KeptSettings.hidden != settings.hidden ||
        m_KeptSettings.plainOutline != settings.plainOutline)
        KeepGlyphs(settings);
    // The stretches' quads are read in turn below; their reads start now.
    for (const CHUDKeptGlyphQuads& stretch : m_KeptStretches)
        stretch.Prefetch();
    // The steps follow the order of the elements, so what is drawn later still lies on top. Kept
    // stretches are only shifted to the origin and clipped; the other elements draw themselves
    // afresh every time.
    for (const DrawStep& step : m_DrawSteps) {
        if (step.kept >= 0) {
            m_KeptStretches[size_t(step.kept)].Put(origin, &clip, quads);
            continue;
        }
        for (uint32_t i = step.first; i < step.end; ++i)
            m_Elements[i]->Draw(origin, clip, settings, quads);
    }
}

// Splits the elements into runs that can or cannot keep their glyphs and makes one step for each
// run. Five that can, one that cannot and three that can give the ranges 0 to 5, 5 to 6 and 6 to
// 9, the first and last with kept stretches 0 and 1.
void CHUDRichLabelParagraph::KeepGlyphs(const CHUDGlyphRun::DrawSettings& settings)
{
    // A stretch is put together in one scratch store (the HUD draws on one
    // thread) and copied into the paragraph's: a paragraph's first draw
    // takes its memory in one piece, not grown quad by quad, and a reused
    // paragraph with room takes none.
    static CHUDKeptGlyphQuads scratch;
    m_DrawSteps.clear();
    size_t stretches = 0;
    const uint32_t count = uint32_t(m_Elements.size());
    for (uint32_t first = 0; first < count;) {
        const bool keep = m_Elements[first]->CanKeepGlyphs();
        uint32_t end = first + 1;
        while (end < count && m_Elements[end]->CanKeepGlyphs() == keep)
            ++end;
        DrawStep step;
        step.first = first;
        step.end = end;
        if (keep) {
            scratch.Clear();
            {
                // The inner block ends the life of put before scratch is copied below; the copy
                // has to stay outside it.
                CHUDGlyphQuads put(&scratch);
                for (uint32_t i = first; i < end; ++i)
                    m_Elements[i]->KeepGlyphs(HUD_POSITION(0, 0), settings, put);
            }
            // The vector of stretches grows but does not shrink here. Entries beyond the ones used
            // now hold old quads, but no step refers to them, and their memory serves a later
            // build.
            if (stretches == m_KeptStretches.size())
                m_KeptStretches.emplace_back();
            m_KeptStretches[stretches] = scratch;
            m_KeptStretches[stretches].ReserveCut();
            step.kept = int32_t(stretches++);
        }
        m_DrawSteps.push_back(step);
        first = end;
    }
    // The scratch keeps no more room than a paragraph whose storage Clear
    // keeps may take (an outlined glyph puts ten quads): a long line's is
    // not kept for every draw after it.
    scratch.TrimTo(kMaxKeptElements * 10);
    // These are the values Render compares on the next draw, so they are set together and after
    // the steps are complete.
    m_KeptSettings = settings;
    m_KeptElementCount = m_Elements.size();
    m_bKept = true;
}

// Reserves the memory of the first draw ahead of time without building a quad. It divides the
// elements just as KeepGlyphs does; if the two drift apart, the room lands on the wrong stretches
// and the draw has to allocate after all.
void CHUDRichLabelParagraph::MakeDrawRoom()
{
    // The stretches as KeepGlyphs makes them, each with room for the most
    // its elements may put. A content whose room Clear would not keep (as
    // its layout's line shows) is left to its draw.
    if (m_Elements.size() > kMaxKeptElements || m_LineBoxes.capacity() > kMaxKeptElements)
        return;
    size_t steps = 0;
    size_t stretches = 0;
    const size_t count = m_Elements.size();
    for (size_t first = 0; first < count;) {
        const bool keep = m_Elements[first]->CanKeepGlyphs();
        size_t end = first + 1;
        while (end < count && m_Elements[end]->CanKeepGlyphs() == keep)
            ++end;
        ++steps;
        if (keep) {
            CHUDKeptGlyphQuads::Room room;
            for (size_t i = first; i < end; ++i)
                m_Elements[i]->AddKeptRoom(room);
            // A missing stretch is added through ReserveGrowing, so a paragraph that gains
            // stretches one by one does not reallocate for each.
            if (stretches == m_KeptStretches.size()) {
                ReserveGrowing(m_KeptStretches, stretches + 1);
                m_KeptStretches.emplace_back();
            }
            m_KeptStretches[stretches++].Reserve(room);
        }
        first = end;
    }
    ReserveGrowing(m_DrawSteps, steps);
}

// For an element with parts the alpha goes to the parts and not to the element itself. The value
// is not stored in the paragraph, so elements read afterwards do not receive it.
void CHUDRichLabelParagraph::SetAlpha(uint8_t alpha)
{
    for (CHUDRichLabelElement* element : m_Elements) {
        const int32_t parts = element->GetChildCount();
        if (parts == 0)
            element->SetAlpha(alpha);
        for (int32_t i = 0; i < parts; ++i)
            if (CHUDRichLabelElement* part = element->GetChild(i))
                part->SetAlpha(alpha);
    }
}

// For an element with parts the result is the whole element, while local is relative to the part
// that was hit. A link broken over two lines is thus hit only on its parts, not in the gap beside
// them. When nothing is hit, local is left unset.
CHUDRichLabelElement* CHUDRichLabelParagraph::ElementFromPoint(const HUD_POSITION& point, HUD_POSITION& local) const
{
    for (CHUDRichLabelElement* element : m_Elements) {
        const int32_t parts = element->GetChildCount();
        if (parts == 0) {
            if (Contains(element->GetPos(), element->GetSize(), point)) {
                local = HUD_POSITION(point.x - element->GetPos().x, point.y - element->GetPos().y);
                return element;
            }
            continue;
        }
        for (int32_t i = 0; i < parts; ++i) {
            CHUDRichLabelElement* part = element->GetChild(i);
            if (part && Contains(part->GetPos(), part->GetSize(), point)) {
                local = HUD_POSITION(point.x - part->GetPos().x, point.y - part->GetPos().y);
                return element;
            }
        }
    }
    return nullptr;
}

// Sends a copy of the message to the element under the point, in that element's coordinates, and
// takes over its handled state. Returns null when no element was there. The element is asked again
// after the call, so it has to outlive its own handler.
template <typename Call>
CHUDRichLabelElement* CHUDRichLabelParagraph::Dispatch(CHUDMouseMessage* message, Call call)
{
    m_Handled = 0;
    HUD_POSITION local;
    CHUDRichLabelElement* element = ElementFromPoint(message->m_Pos, local);
    if (!element)
        return nullptr;
    CHUDMouseMessage inner(message->m_MouseType, local, message->m_WheelDelta);
    // The origin moves by as much as the position shrinks, so their sum stays the same point on
    // screen: origin 100 and position 37 with local 5 give origin 132, and both add up to 137.
    inner.m_Origin = HUD_POSITION(message->m_Origin.x + message->m_Pos.x - local.x,
                                  message->m_Origin.y + message->m_Pos.y - local.y);
    call(element, &inner);
    m_Handled = element->GetHandled();
    return element;
}

void CHUDRichLabelParagraph::OnLButtonDown(CHUDMouseMessage* m)
{
    Dispatch(m, [](CHUDRichLabelElement* e, CHUDMouseMessage* i) { e->OnLButtonDown(i); });
}
void CHUDRichLabelParagraph::OnLButtonUp(CHUDMouseMessage* m)
{
    Dispatch(m, [](CHUDRichLabelElement* e, CHUDMouseMessage* i) { e->OnLButtonUp(i); });
}
void CHUDRichLabelParagraph::OnMButtonDown(CHUDMouseMessage* m)
{
    Dispatch(m, [](CHUDRichLabelElement* e, CHUDMouseMessage* i) { e->OnMButtonDown(i); });
}
void CHUDRichLabelParagraph::OnMButtonUp(CHUDMouseMessage* m)
{
    Dispatch(m, [](CHUDRichLabelElement* e, CHUDMouseMessage* i) { e->OnMButtonUp(i); });
}
void CHUDRichLabelParagraph::OnRButtonDown(CHUDMouseMessage* m)
{
    Dispatch(m, [](CHUDRichLabelElement* e, CHUDMouseMessage* i) { e->OnRButtonDown(i); });
}
void CHUDRichLabelParagraph::OnRButtonUp(CHUDMouseMessage* m)
{
    Dispatch(m, [](CHUDRichLabelElement* e, CHUDMouseMessage* i) { e->OnRButtonUp(i); });
}
void CHUDRichLabelParagraph::OnRButtonDblClk(CHUDMouseMessage* m)
{
    Dispatch(m, [](CHUDRichLabelElement* e, CHUDMouseMessage* i) { e->OnRButtonDblClk(i); });
}

// A double click on an element belongs to that element, whether or not it handled it. One on the
// free space of the paragraph is raised as an event of the label, if there is one, and counts as
// handled.
void CHUDRichLabelParagraph::OnLButtonDblClk(CHUDMouseMessage* m)
{
    if (Dispatch(m, [](CHUDRichLabelElement* e, CHUDMouseMessage* i) { e->OnLButtonDblClk(i); }))
        return;
    if (m_pLabel)
        m_pLabel->RaiseRichEvent(kRichEventParagraphDblClick,
                                 [this] { return CHUDParagraphMessage(m_pLabel->GetID(), this); });
    m_Handled = 1;
}

// The old element hears of the leave before the new one hears of the enter, and the move follows
// last. An element entered by this message therefore gets both calls.
void CHUDRichLabelParagraph::OnMouseMove(CHUDMouseMessage* m)
{
    HUD_POSITION local;
    CHUDRichLabelElement* element = ElementFromPoint(m->m_Pos, local);
    CHUDMouseMessage inner(m->m_MouseType, local);
    inner.m_Origin = HUD_POSITION(m->m_Origin.x + m->m_Pos.x - local.x, m->m_Origin.y + m->m_Pos.y - local.y);
    if (element != m_pHovered) {
        if (m_pHovered)
            m_pHovered->OnMouseLeave();
        if (element)
            element->OnMouseEnter(&inner);
        m_pHovered = element;
    }
    if (element) {
        element->OnMouseMove(&inner);
        m_Handled = element->GetHandled();
    }
}

// Does nothing when the element is already the hovered one. Setting m_pHovered here keeps the move
// that follows from entering it a second time.
void CHUDRichLabelParagraph::OnMouseEnter(CHUDMouseMessage* m)
{
    HUD_POSITION local;
    CHUDRichLabelElement* element = ElementFromPoint(m->m_Pos, local);
    if (element == m_pHovered)
        return;
    if (m_pHovered)
        m_pHovered->OnMouseLeave();
    if (element) {
        CHUDMouseMessage inner(m->m_MouseType, local);
        element->OnMouseEnter(&inner);
    }
    m_pHovered = element;
}

void CHUDRichLabelParagraph::OnMouseLeave()
{
    if (m_pHovered)
        m_pHovered->OnMouseLeave();
    m_pHovered = nullptr;
}

// ---------------------------------------------------------------------------
// Label

CHUDRichLabel::CHUDRichLabel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeRichLabel, parent, id, rect)
{
}

// Deletes paragraphs directly instead of through DeleteParagraph, which would park them as spares
// again. The spare count is lowered before each access, so with 3 spares the entries 2, 1 and 0
// go.
CHUDRichLabel::~CHUDRichLabel()
{
    for (CHUDRichLabelParagraph* paragraph : m_Paragraphs)
        delete paragraph;
    m_Paragraphs.clear();
    while (m_SpareParagraphCount > 0)
        delete m_SpareParagraphs[--m_SpareParagraphCount];
}

// Reads the document's paragraphs into the label, one by one as each is read
// whole; a paragraph that fails goes back unused.
class CRichLabelSink : public IRichMarkupSink {
public:
    explicit CRichLabelSink(CHUDRichLabel* label) : m_pLabel(label) {}
    bool BeginParagraph() override
    {
        // From here to EndParagraph the paragraph is in neither the label's list nor its spares;
        // the sink alone holds it, so every begin needs its end.
        m_pCurrent = m_pLabel->TakeParagraph();
        // A reused paragraph still has the width of its last use. It is empty at this point, so
        // the layout that counts is the one in EndParagraph.
        m_pCurrent->SetWidth(m_pLabel->GetRect().width);
        return true;
    }
    bool ReadElement(ERichTag tag, const TiXmlElement& element) override
    {
        return m_pCurrent->ReadElement(tag, element);
    }
    bool ReadStyledElement(ERichTag tag, const TiXmlElement& element, const RichStringLook& look) override
    {
        return m_pCurrent->ReadElement(tag, element, &look);
    }
    void EndParagraph(bool accepted) override
    {
        // Layout has to come before the push, since the content size and the drawing read the
        // paragraph's size. A refused paragraph was not pushed, so returning it needs no change to
        // the list.
        if (accepted) {
            m_pCurrent->Layout();
            m_pLabel->PushParagraph(m_pCurrent);
        } else {
            m_pLabel->DeleteParagraph(m_pCurrent);
        }
        m_pCurrent = nullptr;
    }

private:
    CHUDRichLabel* m_pLabel;
    CHUDRichLabelParagraph* m_pCurrent = nullptr;
};

// Adds to the paragraphs already there; call Clear first to replace them. Null markup gives 0, and
// the content size is worked out once after the whole document rather than per paragraph.
int CHUDRichLabel::AppendContent(const char* markup, RichTagSet accepted)
{
    if (!markup)
        return 0;
    CRichLabelSink sink(this);
    RichReadOptions options;
    options.accepted = accepted;
    if (!ReadRichDocument(markup, std::strlen(markup), sink, options))
        return 0;
    ComputeContentSize();
    return 1;
}

// The same path for a document that is already parsed, with an optional lead element and string
// look handed on to the reader.
int CHUDRichLabel::AppendDocument(const TiXmlDocument& document, RichTagSet accepted, const TiXmlElement* lead,
                                  const RichStringLook* look)
{
    CRichLabelSink sink(this);
    RichReadOptions options;
    options.accepted = accepted;
    options.lead = lead;
    options.look = look;
    if (!ReadRichDocument(document, sink, options))
        return 0;
    ComputeContentSize();
    return 1;
}

// Spares were cleared when they were parked, so both ways give an empty paragraph. The caller
// still has to set the width.
CHUDRichLabelParagraph* CHUDRichLabel::TakeParagraph()
{
    if (m_SpareParagraphCount == 0)
        return new CHUDRichLabelParagraph(this);
    return m_SpareParagraphs[--m_SpareParagraphCount];
}

// Takes ownership and drops the oldest paragraph once the limit is passed: with a limit of 100,
// the 101st pushes out the first. With a limit of 0 the paragraph just pushed is itself dropped,
// so the caller should not use it afterwards.
void CHUDRichLabel::PushParagraph(CHUDRichLabelParagraph* paragraph)
{
    m_Paragraphs.push_back(paragraph);
    if (m_Paragraphs.size() > m_MaxParagraphs) {
        DeleteParagraph(m_Paragraphs.front());
        m_Paragraphs.erase(m_Paragraphs.begin());
    }
}

// Parks the paragraph, or deletes it when the spare store is full. It does not touch m_Paragraphs,
// so a caller whose paragraph is listed there has to remove the entry itself.
void CHUDRichLabel::DeleteParagraph(CHUDRichLabelParagraph* paragraph)
{
    if (paragraph == m_pHovered)
        m_pHovered = nullptr;
    if (m_SpareParagraphCount >= kMaxSpareParagraphs) {
        delete paragraph;
        return;
    }
    paragraph->Clear();
    m_SpareParagraphs[m_SpareParagraphCount++] = paragraph;
}

// The list holds pointers to parked or deleted paragraphs while the loop runs; clearing it
// straight afterwards is what makes it valid again.
void CHUDRichLabel::DeleteAllParagraphs()
{
    for (CHUDRichLabelParagraph* paragraph : m_Paragraphs)
        DeleteParagraph(paragraph);
    m_Paragraphs.clear();
    m_pHovered = nullptr;
}

void CHUDRichLabel::Clear()
{
    DeleteAllParagraphs();
    SetClientOffset(HUD_POSITION(0, 0));
}

// For when elements changed their size at the same width, a case SetWidth would pass over.
void CHUDRichLabel::Relayout()
{
    for (CHUDRichLabelParagraph* paragraph : m_Paragraphs)
        paragraph->Layout();
    ComputeContentSize();
}

void CHUDRichLabel::MakeDrawRoom()
{
    for (CHUDRichLabelParagraph* paragraph : m_Paragraphs)
        paragraph->MakeDrawRoom();
}

// A lower limit takes effect at once, and the oldest paragraphs go first.
void CHUDRichLabel::SetMaxParagraphs(uint32_t count)
{
    m_MaxParagraphs = count;
    while (m_Paragraphs.size() > count) {
        DeleteParagraph(m_Paragraphs.front());
        m_Paragraphs.erase(m_Paragraphs.begin());
    }
}

// Paragraphs are stacked without a gap: 80 by 20 above 120 by 10 gives 120 by 30.
void CHUDRichLabel::ComputeContentSize()
{
    m_ContentSize = HUD_SIZE(0, 0);
    for (const CHUDRichLabelParagraph* paragraph : m_Paragraphs) {
        m_ContentSize.width = std::max(m_ContentSize.width, paragraph->GetSize().width);
        m_ContentSize.height += paragraph->GetSize().height;
    }
}

// Tells how large the content would be at another width, while the present layout stays as it is.
HUD_SIZE CHUDRichLabel::MeasureContent(int32_t width) const
{
    HUD_SIZE size(0, 0);
    for (const CHUDRichLabelParagraph* paragraph : m_Paragraphs) {
        const HUD_SIZE measured = paragraph->Measure(width);
        size.width = std::max(size.width, measured.width);
        size.height += measured.height;
    }
    return size;
}

// Returns the first element, from the oldest paragraph on, for which the predicate gives nonzero.
// Links are passed as a whole, not by their parts. A null predicate finds nothing.
CHUDRichLabelElement* CHUDRichLabel::FindElement(int (*predicate)(CHUDRichLabelElement*, void*), void* userData) const
{
    if (!predicate)
        return nullptr;
    for (const CHUDRichLabelParagraph* paragraph : m_Paragraphs)
        for (CHUDRichLabelElement* element : paragraph->GetElements())
            if (predicate(element, userData))
                return element;
    return nullptr;
}

// Adds the label's place, the scroll offset, the heights of the paragraphs above and the element's
// own position. The element is only compared by address until it is found; if no paragraph holds
// it, the result is the point below the last one.
HUD_POSITION CHUDRichLabel::GetElementPos(const CHUDRichLabelElement* element) const
{
    int32_t y = 0;
    for (const CHUDRichLabelParagraph* paragraph : m_Paragraphs) {
        const auto& elements = paragraph->GetElements();
        if (std::find(elements.begin(), elements.end(), element) != elements.end())
            return HUD_POSITION(m_Rect.x + m_ClientOffset.x + element->GetPos().x,
                                m_Rect.y + m_ClientOffset.y + y + element->GetPos().y);
        y += paragraph->GetSize().height;
    }
    return HUD_POSITION(m_Rect.x + m_ClientOffset.x, m_Rect.y + m_ClientOffset.y + y);
}

// The base call has to come first, as the width handed to the paragraphs is read from m_Rect.
void CHUDRichLabel::SetSize(const HUD_SIZE& size)
{
    CHUDWindow::SetSize(size);
    for (CHUDRichLabelParagraph* paragraph : m_Paragraphs)
        paragraph->SetWidth(m_Rect.width);
    ComputeContentSize();
}

void CHUDRichLabel::SetAlpha(uint8_t alpha)
{
    for (CHUDRichLabelParagraph* paragraph : m_Paragraphs)
        paragraph->SetAlpha(alpha);
}

// Undoes the scroll offset and walks down the stack: at offset -50 a point at y 10 lies at 60 in
// the content. A paragraph is only as wide as its longest line, so a point to the right of a short
// one finds nothing. The outputs are set only on a hit.
CHUDRichLabelParagraph* CHUDRichLabel::ParagraphFromPoint(const HUD_POSITION& point, HUD_POSITION& local,
                                                          int32_t* top) const
{
    const HUD_POSITION content(point.x - m_ClientOffset.x, point.y - m_ClientOffset.y);
    int32_t y = 0;
    for (CHUDRichLabelParagraph* paragraph : m_Paragraphs) {
        if (Contains(HUD_POSITION(0, y), paragraph->GetSize(), content)) {
            local = HUD_POSITION(content.x, content.y - y);
            if (top)
                *top = y;
            return paragraph;
        }
        y += paragraph->GetSize().height;
    }
    return nullptr;
}

// Passes the message to the paragraph under the point and takes over its handled state; over empty
// space the label ends up as not handled.
template <typename Call>
void CHUDRichLabel::Route(CHUDMouseMessage* message, int32_t mouseType, Call call)
{
    m_Handled = 0;
    HUD_POSITION local;
    int32_t top = 0;
    CHUDRichLabelParagraph* paragraph = ParagraphFromPoint(message->m_Pos, local, &top);
    if (!paragraph)
        return;
    CHUDMouseMessage inner(mouseType, local, message->m_WheelDelta);
    // Keeps origin plus position on the same screen point. With origin 200, offset -50, top 40 and
    // position 10, local is 20 and the new origin 190, and both sums give 210.
    inner.m_Origin = HUD_POSITION(message->m_Origin.x + m_ClientOffset.x, message->m_Origin.y + m_ClientOffset.y + top);
    call(paragraph, &inner);
    m_Handled = paragraph->GetHandled();
}

// Each handler runs the base window's first and then routes. Route resets m_Handled, so after a
// click the paragraph's answer stands and not the base's. The type given here replaces the one in
// the message.
#define KYV_RICH_ROUTE(Handler, type)                                                                           \
    void CHUDRichLabel::Handler(CHUDMouseMessage* message)                                                      \
    {                                                                                                           \
        CHUDWindow::Handler(message);                                                                           \
        Route(message, type, [](CHUDRichLabelParagraph* p, CHUDMouseMessage* m) { p->Handler(m); });            \
    }
KYV_RICH_ROUTE(OnLButtonDown, kMouseLDown)
KYV_RICH_ROUTE(OnLButtonUp, kMouseLUp)
KYV_RICH_ROUTE(OnMButtonDown, kMouseMDown)
KYV_RICH_ROUTE(OnMButtonUp, kMouseMUp)
KYV_RICH_ROUTE(OnRButtonDown, kMouseRDown)
KYV_RICH_ROUTE(OnRButtonUp, kMouseRUp)
KYV_RICH_ROUTE(OnLButtonDblClk, kMouseLDblClk)
KYV_RICH_ROUTE(OnRButtonDblClk, kMouseRDblClk)
#undef KYV_RICH_ROUTE

void CHUDRichLabel::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    HUD_POSITION local;
    int32_t top = 0;
    CHUDRichLabelParagraph* paragraph = ParagraphFromPoint(message->m_Pos, local, &top);
    CHUDMouseMessage inner(kMouseMove, local);
    inner.m_Origin = HUD_POSITION(message->m_Origin.x + m_ClientOffset.x, message->m_Origin.y + m_ClientOffset.y + top);
    // The enter passes through the paragraph's own hover tracking, so the move sent below finds
    // its element already entered and does not repeat it.
    if (paragraph != m_pHovered) {
        if (m_pHovered)
            m_pHovered->OnMouseLeave();
        if (paragraph)
            paragraph->OnMouseEnter(&inner);
        m_pHovered = paragraph;
    }
    if (paragraph)
        paragraph->OnMouseMove(&inner);
}

// Repeats the hover change of OnMouseMove without sending a move; a paragraph already hovered is
// left alone.
void CHUDRichLabel::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseEnter(message);
    HUD_POSITION local;
    CHUDRichLabelParagraph* paragraph = ParagraphFromPoint(message->m_Pos, local);
    if (paragraph == m_pHovered)
        return;
    if (m_pHovered)
        m_pHovered->OnMouseLeave();
    if (paragraph) {
        CHUDMouseMessage inner(kMouseMove, local);
        paragraph->OnMouseEnter(&inner);
    }
    m_pHovered = paragraph;
}

// The paragraph passes the leave on to its own hovered element, so both levels are reset together.
void CHUDRichLabel::OnMouseLeave()
{
    CHUDWindow::OnMouseLeave();
    if (m_pHovered)
        m_pHovered->OnMouseLeave();
    m_pHovered = nullptr;
}

// Without kinds to let through, the whole rectangle counts. With some set, the label claims a
// point only over an element of another kind, so empty space and the listed kinds let the mouse
// reach what lies behind.
bool CHUDRichLabel::PtInWindow(const HUD_POSITION& point)
{
    if (m_PassThroughKinds.empty())
        return CHUDWindow::PtInWindow(point);
    if (!CHUDWindow::PtInWindow(point))
        return false;
    HUD_POSITION local;
    // The point comes in the coordinates m_Rect uses, while the paragraph search expects it
    // relative to the label's corner.
    const HUD_POSITION inLabel(point.x - m_Rect.x, point.y - m_Rect.y);
    CHUDRichLabelParagraph* paragraph = ParagraphFromPoint(inLabel, local);
    if (!paragraph)
        return false;
    HUD_POSITION inElement;
    CHUDRichLabelElement* element = paragraph->ElementFromPoint(local, inElement);
    if (!element)
        return false;
    return std::find(m_PassThroughKinds.begin(), m_PassThroughKinds.end(), element->GetKind()) ==
           m_PassThroughKinds.end();
}

int CHUDRichLabel::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const HUD_RECT window(message->m_Origin.x + m_Rect.x, message->m_Origin.y + m_Rect.y, m_Rect.width,
                          m_Rect.height);
    // IntersectClip narrows its first argument, so it works on a copy; window keeps the full
    // rectangle that the content position is based on.
    HUD_RECT visible = window;
    if (CHUDDrawBatcher::IntersectClip(visible, message->m_Clip)) {
        // One read of the text settings and one quad batch for all the
        // label's characters; handed to the batcher before the tips.
        const CHUDGlyphRun::DrawSettings settings = CHUDGlyphRun::ReadDrawSettings();
        CHUDGlyphQuads quads;
        const HUD_POSITION content(window.x + m_ClientOffset.x, window.y + m_ClientOffset.y);
        int32_t y = content.y;
        const size_t count = m_Paragraphs.size();
        for (size_t i = 0; i < count && i < kParagraphsAhead; ++i)
            __builtin_prefetch(m_Paragraphs[i]);
        for (size_t i = 0; i < count; ++i) {
            // A log's paragraphs lie apart: each one's size is fetched while
            // those before it are looked at, not when its turn comes.
            if (i + kParagraphsAhead < count)
                __builtin_prefetch(m_Paragraphs[i + kParagraphsAhead]);
            CHUDRichLabelParagraph* paragraph = m_Paragraphs[i];
            const HUD_SIZE size = paragraph->GetSize();
            // This rectangle serves only to test for an overlap and is narrowed by it. The
            // paragraph is given visible as its clip.
            HUD_RECT rect(content.x, y, size.width, size.height);
            // Paragraphs ending above the visible part (a log scrolled down)
            // are passed over without a look at their rectangle.
            if (int64_t(y) + size.height > visible.y && size.width > 0 && size.height > 0 &&
                CHUDDrawBatcher::IntersectClip(rect, visible))
                paragraph->Render(HUD_POSITION(content.x, y), visible, settings, quads);
            // Runs for skipped paragraphs as well, since the position of the next one depends on
            // every height above it.
            y += size.height;
            // Paragraphs below the visible part need no look.
            if (y >= visible.y + visible.height)
                break;
        }
    }
    // Outside the clip test, so it is reached even when no part of the label is visible through
    // the clip.
    DrawTips(GetHUDCursorPos());
    return 0;
}
