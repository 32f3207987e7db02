/*
 * Lays a string out as one glyph run per character and draws it from kept glyph quads. Setters
 * hand format and colours to the existing runs and mark other work as due through m_bDirty or by
 * dropping the quads. The next GetSize or Draw then runs Layout, which gets its runs from
 * BuildRuns, breaks them into lines and ends in AlignLines. Draw refills stale quads through
 * KeepQuads, while an idle release leaves a purge mark that makes Draw start afresh.
 */
#include "HUDText.h"

#include <algorithm>

#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDGlyphRun.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "kyvwin.h"

namespace {

size_t TerminatedLength(const char16_t* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

} // namespace

CHUDText::CHUDText()
{
    // Never drawn yet: the idle time counts from the text's making.
    m_LastDraw = timeGetTime();
}

CHUDText::~CHUDText()
{
    Reset();
}

// Existing runs keep their old style and the layout is not made due, so the font has to be set
// before the text is first measured or drawn.
void CHUDText::SetFont(const HUDFontStyle* style)
{
    m_pFontStyle = style;
    m_bHasFont = 1;
    DropKeptQuads();
}

int CHUDText::SetText(const char16_t* text, int32_t length)
{
    const char16_t* given = text ? text : u"";
    // Compared up to the terminator: the length only bounds what Assign takes.
    if (m_Text.compare(given) != 0)
        Assign(given, length);
    return 1;
}

void CHUDText::Assign(const char16_t* text, int32_t length)
{
    // BuildRuns returns at once while any run exists, so the old text's runs must go before the
    // new string is laid out.
    ReleaseRuns();
    const char16_t* given = text ? text : u"";
    const size_t available = TerminatedLength(given);
    const size_t count = length < 0 ? available : std::min<size_t>(size_t(length), available);
    m_Text.assign(given, count);
    m_bDirty = 1;
}

void CHUDText::ChangeExtent(int32_t width, int32_t height)
{
    m_Extent = HUD_SIZE(width, height);
    m_bDirty = 1;
    DropKeptQuads();
}

void CHUDText::SetFormat(uint32_t format)
{
    // The runs always carry the text's format and colours: controls set
    // them on every draw, mostly to what they already are.
    if (format == m_Format)
        return;
    // The XOR leaves just the changed bits: adding kCenter gives 0x100, a layout bit, while adding
    // kUnderline gives 0x2000, which leaves the layout valid.
    if ((format ^ m_Format) & kLayoutBits)
        m_bDirty = 1;
    m_Format = format;
    DropKeptQuads();
    for (Run& run : m_Runs)
        run.run->SetFormat(format);
}

void CHUDText::ChangeColor(uint32_t color)
{
    m_Color = color;
    DropKeptQuads();
    for (Run& run : m_Runs)
        run.run->SetColor(color);
}

void CHUDText::SetShadowColor(uint32_t color)
{
    if (color == m_ShadowColor)
        return;
    m_ShadowColor = color;
    DropKeptQuads();
    for (Run& run : m_Runs)
        run.run->SetShadowColor(color);
}

void CHUDText::BuildRuns()
{
    if (!m_Runs.empty() || m_Text.empty())
        return;
    // Runs of a text released for idleness and measured again without a
    // draw go back at the next idle release, as its first ones did.
    if (m_bPurged)
        GetHUDSystem()->NoteIdleTextRebuilt(this);
    CHUDSystem* system = GetHUDSystem();
    m_Runs.reserve(m_Text.size());
    for (char16_t character : m_Text) {
        // When no run is to be had, the text ends at the characters so far. Layout and GetCharSize
        // therefore count m_Runs, not m_Text.
        CHUDGlyphRun* run = system->AllocGlyphRun();
        if (!run)
            break;
        run->SetFontStyle(m_pFontStyle);
        run->SetChar(character);
        run->SetFormat(m_Format);
        run->SetColor(m_Color);
        run->SetShadowColor(m_ShadowColor);
        m_Runs.push_back({0, 0, run});
    }
}

void CHUDText::ReleaseRuns()
{
    if (!m_Runs.empty()) {
        CHUDSystem* system = GetHUDSystem();
        for (Run& run : m_Runs)
            system->FreeGlyphRun(run.run);
    }
    // Lines hold indices into m_Runs, so both lists go together. Clearing leaves their capacity,
    // which CHUDSpareTextStores::Keep hands on.
    m_Runs.clear();
    m_Lines.clear();
    DropKeptQuads();
}

void CHUDText::Layout()
{
    m_bDirty = 0;
    DropKeptQuads();
    if (m_bPurged)
        GetHUDSystem()->NoteIdleTextRebuilt(this);
    BuildRuns();
    m_Lines.clear();

    enum { kSingle, kFeeds, kWrapped } mode = kSingle;
    if (m_Format & kSingleLine)
        mode = kSingle;
    else if (m_Format & kLineFeeds)
        mode = kFeeds;
    else if (m_Format & kWrap)
        mode = kWrapped;

    const int32_t fontLineHeight =
        m_pFontStyle && m_pFontStyle->font ? m_pFontStyle->font->GetLineHeight() : 0;
    int64_t penX = 0, penY = 0;
    Line line;
    line.height = fontLineHeight;
    auto endLine = [&](uint32_t next) {
        line.width = int32_t(penX);
        m_Lines.push_back(line);
        penY += line.height;
        penX = 0;
        line = Line();
        line.height = fontLineHeight;
        line.firstRun = next;
    };

    for (uint32_t i = 0; i < m_Runs.size(); ++i) {
        Run& run = m_Runs[i];
        const HUD_SIZE size = run.run->GetSize();
        // The feed's own run stays in the list but belongs to no line: "ab\nc" gives a line with
        // first run 0 and count 2, then one with first run 3 and count 1.
        if (mode != kSingle && run.run->GetChar() == u'\n') {
            endLine(i + 1);
            continue;
        }
        // Breaks fall between characters, not words: with a box 25 wide and advances of 10, the
        // third character would reach 30 and starts the next line.
        if (mode == kWrapped && penX + size.width > m_Extent.width)
            endLine(i);
        run.x = int32_t(penX);
        run.y = int32_t(penY);
        if (size.height > line.height)
            line.height = size.height;
        ++line.runCount;
        penX += size.width;
    }
    // Single-line mode yields a line even for an empty text, which so measures one font line high.
    // In the other modes "a\n" yields one line and an empty text none.
    if (mode == kSingle || line.runCount > 0) {
        line.width = int32_t(penX);
        m_Lines.push_back(line);
    }

    int32_t width = 0;
    int64_t height = 0;
    for (const Line& each : m_Lines) {
        width = std::max(width, each.width);
        height += each.height;
    }
    m_Size = HUD_SIZE(width, int32_t(height));
    AlignLines();
}

void CHUDText::AlignLines()
{
    int32_t originY = 0;
    if (m_Format & kTop)
        originY = 0;
    else if (m_Format & kMiddle)
        originY = int32_t((int64_t(m_Extent.height) - m_Size.height) / 2);
    else if (m_Format & kBottom)
        originY = int32_t(int64_t(m_Extent.height) - m_Size.height);
    // A line wider than the box gets a negative origin: 120 centred in 100 starts at -10. The
    // lines share one originY because run.y already holds each line's offset.
    for (Line& line : m_Lines) {
        if (m_Format & kLeft)
            line.originX = 0;
        else if (m_Format & kCenter)
            line.originX = int32_t((int64_t(m_Extent.width) - line.width) / 2);
        else if (m_Format & kRight)
            line.originX = int32_t(int64_t(m_Extent.width) - line.width);
        else
            line.originX = 0;
        line.originY = originY;
    }
}

HUD_SIZE CHUDText::GetSize()
{
    if (m_bDirty)
        Layout();
    return m_Size;
}

// Builds the runs if there are none but needs no layout, so single characters can be measured
// while m_bDirty is still set.
HUD_SIZE CHUDText::GetCharSize(int32_t index)
{
    if (m_Runs.empty())
        BuildRuns();
    if (index < 0 || size_t(index) >= m_Runs.size())
        return HUD_SIZE();
    const CHUDGlyphRun* run = m_Runs[size_t(index)].run;
    if ((m_Format & kLineFeeds) && run->GetChar() == u'\n')
        return HUD_SIZE();
    return run->GetSize();
}

void CHUDText::Draw(const HUD_POSITION& position, const HUD_RECT& clip)
{
    // The quads are read below; their reads start now.
    m_KeptQuads.Prefetch();
    // Every draw of a pass takes the pass's clock: the idle rule counts in
    // minutes, a pass lasts a fraction of a frame.
    m_LastDraw = GetDrawBatcher()->GetPassClock();
    if (m_pLiveOwner)
        m_pLiveOwner->NoteTextDrawn(m_LastDraw);
    // Measuring may have built runs again since the purge, so they are released too. The mark is
    // cleared before Layout, which would otherwise report the text as rebuilt while idle.
    if (m_bPurged) {
        ReleaseRuns();
        m_bPurged = 0;
        m_bDirty = 1;
    }
    if (m_bDirty)
        Layout();
    if (m_Lines.empty())
        return;
    const CHUDGlyphRun::DrawSettings settings = CHUDGlyphRun::ReadDrawSettings();
    if (settings.hidden)
        return;
    if (m_Format & (kUnderline | kStrike)) {
        // The lines go to the batcher between the glyphs' quads: drawn afresh.
        CHUDGlyphQuads quads;
        for (const Line& line : m_Lines) {
            for (uint32_t i = 0; i < line.runCount; ++i) {
                const Run& run = m_Runs[line.firstRun + i];
                run.run->Draw(HUD_POSITION(position.x + line.originX + run.x, position.y + line.originY + run.y),
                              clip, settings, quads);
            }
        }
        return;
    }
    // The outline setting comes from outside the text, so no setter drops the quads when it
    // changes; it is compared here instead.
    if (!m_bKept || m_bKeptPlainOutline != uint8_t(settings.plainOutline))
        KeepQuads(settings);
    m_KeptQuads.Draw(position, (m_Format & kClip) ? &clip : nullptr);
}

// Quads are stored relative to the text's origin and uncut, so a moved text or another clip
// rectangle can reuse them.
void CHUDText::KeepQuads(const CHUDGlyphRun::DrawSettings& settings)
{
    m_KeptQuads.Clear();
    {
        CHUDGlyphQuads keep(&m_KeptQuads);
        for (const Line& line : m_Lines) {
            for (uint32_t i = 0; i < line.runCount; ++i) {
                const Run& run = m_Runs[line.firstRun + i];
                run.run->DrawUncut(HUD_POSITION(line.originX + run.x, line.originY + run.y), settings, keep);
            }
        }
    }
    m_bKept = 1;
    m_bKeptPlainOutline = uint8_t(settings.plainOutline);
}

void CHUDText::ReleaseIfIdle()
{
    ReleaseIfIdle(timeGetTime());
}

void CHUDText::ReleaseIfIdle(uint32_t now)
{
    // Unsigned subtraction survives the wrap of the millisecond clock: from 0xFFFFFF00 to
    // 0x00000100 counts as 512. A text idle for exactly the limit keeps its runs.
    if (uint32_t(now - m_LastDraw) <= kIdleMilliseconds)
        return;
    // m_bDirty is left alone, so GetSize can still answer from m_Size without building runs.
    m_bPurged = 1;
    ReleaseRuns();
    m_KeptQuads.Free();
}

void CHUDText::Reset()
{
    ReleaseRuns();
    m_KeptQuads.Free();
    m_Text.clear();
    m_Text.shrink_to_fit();
}

void CHUDSpareTextStores::Keep(CHUDText& text)
{
    // Capacity is tested rather than length, since a short text that once was long still holds the
    // larger memory. A text turned away keeps its lists, and its destructor releases them.
    if (m_Count >= m_Stores.size() || text.m_Runs.capacity() == 0 || text.m_Runs.capacity() > kMostRuns ||
        text.m_Lines.capacity() > kMostRuns)
        return;
    text.ReleaseRuns();
    text.m_KeptQuads.Clear();
    text.m_KeptQuads.TrimTo(4 * kMostRuns);
    Store& store = m_Stores[m_Count++];
    store.runs = std::move(text.m_Runs);
    store.lines = std::move(text.m_Lines);
    store.kept = std::move(text.m_KeptQuads);
    // A moved-from vector is only promised to be valid, not empty, so the lists are cleared
    // explicitly.
    text.m_Runs.clear();
    text.m_Lines.clear();
    text.m_KeptQuads.Clear();
}

void CHUDSpareTextStores::Give(CHUDText& text)
{
    if (m_Count == 0)
        return;
    Store& store = m_Stores[--m_Count];
    // The moves replace the text's lists without freeing glyph runs, so the text must not hold any
    // yet.
    text.m_Runs = std::move(store.runs);
    text.m_Lines = std::move(store.lines);
    text.m_KeptQuads = std::move(store.kept);
    store.runs.clear();
    store.lines.clear();
    store.kept.Clear();
}
