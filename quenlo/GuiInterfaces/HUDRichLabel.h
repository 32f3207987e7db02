// CHUDRichLabel: the read-only rich-text control. It shows paragraphs read
// from rich markup, each a row of rich elements wrapped at the label's width
// (character by character, each line centred vertically), can keep only its
// newest paragraphs (chat logs), routes the mouse to the element under the
// pointer and raises the elements' events on itself. It has no scroll bar:
// windows that scroll it move its client offset and read its content size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDGlyphRun.h"
#include "HUDMessage.h"
#include "HUDWindow.h"
#include "RichTextMarkup.h"

class CHUDRichLabel;
class CHUDRichLabelElement;
class CHUDRichLabelLink;
class CHUDRichLabelString;
class CHUDGlyphReturn;

constexpr int32_t kHUDTypeRichLabel = 48;

// Event 1010: a double click on a paragraph where no element lies.
class CHUDParagraphMessage : public CHUDIntPairMessage {
public:
    CHUDParagraphMessage(int32_t senderId, class CHUDRichLabelParagraph* paragraph)
        : CHUDIntPairMessage(1010, senderId), m_pParagraph(paragraph)
    {
    }
    CHUDRichLabelParagraph* m_pParagraph;
};

class CHUDRichLabelParagraph {
public:
    explicit CHUDRichLabelParagraph(CHUDRichLabel* label) : m_pLabel(label) {}
    virtual ~CHUDRichLabelParagraph();
    CHUDRichLabelParagraph(const CHUDRichLabelParagraph&) = delete;
    CHUDRichLabelParagraph& operator=(const CHUDRichLabelParagraph&) = delete;

    virtual void OnLButtonDown(CHUDMouseMessage* message);
    virtual void OnLButtonUp(CHUDMouseMessage* message);
    virtual void OnMButtonDown(CHUDMouseMessage* message);
    virtual void OnMButtonUp(CHUDMouseMessage* message);
    virtual void OnRButtonDown(CHUDMouseMessage* message);
    virtual void OnRButtonUp(CHUDMouseMessage* message);
    virtual void OnLButtonDblClk(CHUDMouseMessage* message);
    virtual void OnRButtonDblClk(CHUDMouseMessage* message);
    virtual void OnMouseMove(CHUDMouseMessage* message);
    virtual void OnMouseEnter(CHUDMouseMessage* message);
    virtual void OnMouseLeave();
    virtual int32_t GetHandled() { return m_Handled; }

    // Reads the element children of a "Paragraph" element (its elements
    // before go); 0 at the first element that fails, else laid out and 1.
    int Read(const TiXmlElement& paragraph);
    // The tag reader of one element: its element(s) appended, or false. A
    // String takes its look from look when given (RichStringLook).
    bool ReadElement(ERichTag tag, const TiXmlElement& element, const RichStringLook* look = nullptr);
    // Appends an element the paragraph then owns.
    void AddElement(CHUDRichLabelElement* element)
    {
        m_Elements.push_back(element);
        DropKeptQuads();
    }
    // Lays out again when the width changed. 1.
    int SetWidth(int32_t width);
    int32_t GetWidth() const { return m_LayoutWidth; }
    void Layout();
    HUD_SIZE Measure(int32_t width) const;
    // Draws the elements with the label's settings; consecutive characters
    // go to the batcher together through quads. The glyph quads of the last
    // draw are put again while they still show the paragraph.
    void Render(const HUD_POSITION& origin, const HUD_RECT& clip, const CHUDGlyphRun::DrawSettings& settings,
                CHUDGlyphQuads& quads);
    // The kept glyph quads no longer show the paragraph: its content, its
    // layout or an element's colour or format changed.
    void DropKeptQuads() { m_bKept = false; }
    // Makes room for the glyph quads a draw of the content keeps, so that
    // its first draw takes no memory however long after this it comes. The
    // room stays for the next content, up to what Clear keeps.
    void MakeDrawRoom();
    // The element under the point (paragraph coordinates), and the point
    // relative to it; a hit part yields its composite.
    CHUDRichLabelElement* ElementFromPoint(const HUD_POSITION& point, HUD_POSITION& local) const;
    void Clear();
    void SetAlpha(uint8_t alpha);

    const HUD_SIZE& GetSize() const { return m_Size; }
    const std::vector<CHUDRichLabelElement*>& GetElements() const { return m_Elements; }
    CHUDRichLabel* GetLabel() const { return m_pLabel; }

    // A String element for new content: a spare one (Clear keeps those of
    // the last content with their glyph runs) or a new one. Null when none
    // can be had.
    CHUDRichLabelString* TakeString();
    // A String element of the paragraph's, or of a link's parts, is done
    // with: kept as a spare (Recycle, its glyph given back through
    // giveBack) while there is room, else destroyed.
    void GiveString(CHUDRichLabelString* element, CHUDGlyphReturn& giveBack);

private:
    // The element under the message's point gets the event through call.
    template <typename Call>
    CHUDRichLabelElement* Dispatch(CHUDMouseMessage* message, Call call);

    HUD_SIZE m_Size;
    std::vector<CHUDRichLabelElement*> m_Elements;
    // Links of the last content, kept by Clear for the next (a chat line's
    // sender link), with their parts given back.
    CHUDRichLabelLink* TakeLink();
    static constexpr size_t kMaxSpareLinks = 2;
    std::vector<CHUDRichLabelLink*> m_SpareLinks;
    // String elements of the last content (its characters, its links'
    // parts), kept for the next with their glyph runs: a chat log's oldest
    // paragraph is read again with a new line, a bubble's with the next,
    // and their characters take no element or run from the pools. Their
    // glyphs went back to the font when they were kept. Linked through
    // themselves, last kept first.
    static constexpr size_t kMaxSpareStrings = 256;
    // The most entries whose storage Clear keeps for the next content, in
    // the element list, the layout's line, the reader's text and the draw
    // steps.
    static constexpr size_t kMaxKeptElements = 512;
    CHUDRichLabelString* TakeSpareString();
    CHUDRichLabelString* m_pSpareStrings = nullptr;
    size_t m_SpareStringCount = 0;
    // Layout's current line and the reader's element text: kept between
    // calls so that a paragraph read and laid out again reuses their storage.
    std::vector<CHUDRichLabelElement*> m_LineBoxes;
    std::u16string m_ElementText;
    int32_t m_LayoutWidth = 0;
    // How the paragraph draws: stretches of elements whose glyph quads are
    // kept (in paragraph coordinates, uncut, as drawn with m_KeptSettings)
    // and put again, and between them elements drawn afresh (pictures,
    // slots, timers, underlined links). Built at the first draw after
    // DropKeptQuads: Clear, AddElement, Layout, and an element's colour,
    // alpha or format change drop them. A scroll or a move of the label
    // only moves where they are put; the clip cuts them when put. The
    // elements' glyph runs hold their glyphs, so the glyph pages stay.
    struct DrawStep {
        uint32_t first = 0;
        uint32_t end = 0;
        // Index in m_KeptStretches, or -1: drawn afresh.
        int32_t kept = -1;
    };
    void KeepGlyphs(const CHUDGlyphRun::DrawSettings& settings);
    std::vector<DrawStep> m_DrawSteps;
    // Cleared, not given back, between builds.
    std::vector<CHUDKeptGlyphQuads> m_KeptStretches;
    CHUDGlyphRun::DrawSettings m_KeptSettings;
    size_t m_KeptElementCount = 0;
    bool m_bKept = false;
    CHUDRichLabelElement* m_pHovered = nullptr;
    CHUDRichLabel* m_pLabel;
    int32_t m_Handled = 0;
};

class CHUDRichLabel : public CHUDWindow {
public:
    CHUDRichLabel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDRichLabel() override;

    void SetSize(const HUD_SIZE& size) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMButtonDown(CHUDMouseMessage* message) override;
    void OnMButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnRButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    bool PtInWindow(const HUD_POSITION& point) override;
    int Render(CHUDRenderMessage* message) override;
    void SetAlpha(uint8_t alpha) override;

    // Appends the document's paragraphs (a failing paragraph alone is
    // dropped); 0, nothing changed, when it does not parse or has no
    // "Content". The accepted tags default to all eleven.
    int AppendContent(const char* markup, RichTagSet accepted = kRichAllTags);
    int AppendContent(const std::string& markup, RichTagSet accepted = kRichAllTags)
    {
        return AppendContent(markup.c_str(), accepted);
    }
    // The same from a document its maker parsed and checked already; lead,
    // when given, holds elements read in front of its first paragraph's own
    // (RichReadOptions::lead).
    // look, when given, is the look of the document's String elements (not
    // of lead's), which the document then need not carry.
    int AppendDocument(const TiXmlDocument& document, RichTagSet accepted = kRichAllTags,
                       const TiXmlElement* lead = nullptr, const RichStringLook* look = nullptr);
    void Clear();
    void Relayout();
    // Every paragraph makes room for its draw now (MakeDrawRoom): for a
    // label whose content is set long before it is first drawn, or never.
    void MakeDrawRoom();
    void SetMaxParagraphs(uint32_t count);
    const HUD_SIZE* GetContentSize() const { return &m_ContentSize; }
    HUD_SIZE MeasureContent(int32_t width) const;
    CHUDRichLabelElement* FindElement(int (*predicate)(CHUDRichLabelElement*, void*), void* userData) const;
    HUD_POSITION GetElementPos(const CHUDRichLabelElement* element) const;
    void AddPassThroughKind(int32_t kind) { m_PassThroughKinds.push_back(kind); }

    const std::vector<CHUDRichLabelParagraph*>& GetParagraphs() const { return m_Paragraphs; }
    int32_t GetHandled() const { return m_Handled; }

    // Raises a rich-label event: native handler, then script handler.
    template <typename Make>
    void RaiseRichEvent(int32_t eventId, Make make)
    {
        RaiseEvent(eventId, make);
    }

private:
    friend class CRichLabelSink;
    void ComputeContentSize();
    // A paragraph for new content: a spare one when the label has one.
    CHUDRichLabelParagraph* TakeParagraph();
    // Appends a paragraph read whole, dropping the oldest beyond the limit.
    void PushParagraph(CHUDRichLabelParagraph* paragraph);
    // The paragraph goes out of the content; its object is kept as a spare.
    void DeleteParagraph(CHUDRichLabelParagraph* paragraph);
    void DeleteAllParagraphs();
    // The paragraph under a point of the label and the point relative to it.
    CHUDRichLabelParagraph* ParagraphFromPoint(const HUD_POSITION& point, HUD_POSITION& local,
                                               int32_t* top = nullptr) const;
    template <typename Call>
    void Route(CHUDMouseMessage* message, int32_t mouseType, Call call);

    std::vector<CHUDRichLabelParagraph*> m_Paragraphs;
    // How far ahead of its walk Render fetches the paragraphs.
    static constexpr size_t kParagraphsAhead = 8;
    // Emptied paragraphs kept for the next content (a chat log at its limit
    // drops one for every one it appends, a bubble is cleared and refilled).
    static constexpr size_t kMaxSpareParagraphs = 4;
    CHUDRichLabelParagraph* m_SpareParagraphs[kMaxSpareParagraphs] = {};
    size_t m_SpareParagraphCount = 0;
    HUD_SIZE m_ContentSize;
    uint32_t m_MaxParagraphs = 0xFFFFFFFFu;
    CHUDRichLabelParagraph* m_pHovered = nullptr;
    int32_t m_Handled = 0;
    std::vector<int32_t> m_PassThroughKinds;
};
