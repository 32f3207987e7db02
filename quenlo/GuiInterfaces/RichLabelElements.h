// The rich elements: one small class per markup tag. They measure and draw
// themselves, answer the mouse and raise the rich-label events on the label
// that owns their paragraph (elements without an owner, as in the rich edit
// box, raise nothing). Link, Item and FormatString are composites: they show
// their text as String parts, one per character. Every element comes from
// the object banks and goes back there.
#pragma once

#include <cstddef>
#include <new>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "HUDBGImage.h"
#include "HUDGeometry.h"
#include "HUDGlyphRun.h"
#include "HUDMessage.h"
#include "ItemLinkTag.h"

class CHUDGlyphReturn;
class CHUDSprite;
class CHUDText;
class CHUDSlot;
class CHUDCheckBox;
class CHUDRadioButton;
class CHUDRichLabel;
class CHUDRichLabelParagraph;
class CSlotObject;
struct HUDFontStyle;
struct HUDBGStyle;
struct HUDGlyphInfo;

// Element kinds (the markup tags' numbers).
enum ERichElementKind : int32_t {
    kRichString = 1,
    kRichLink = 2,
    kRichImage = 3,
    kRichIcon = 4,
    kRichSprite = 5,
    kRichItem = 6,
    kRichTimer = 7,
    kRichChatFace = 8,
    kRichFormatString = 9,
    kRichCheckBox = 10,
    kRichRadioBtn = 11,
};

// Rich-label events.
enum ERichLabelEvent : int32_t {
    kRichEventLinkClick = 1006,
    kRichEventLinkDblClick = 1007,
    kRichEventLinkRightClick = 1008,
    kRichEventLinkShiftDown = 1009,
    kRichEventParagraphDblClick = 1010,
    kRichEventIconClick = 1011,
    kRichEventItemClick = 1012,
    kRichEventItemCtrlClick = 1013,
    kRichEventItemRightClick = 1014,
    kRichEventImageClick = 1015,
    kRichEventCheck = 1016,
};

constexpr int32_t kRichItemFontStyle = 1013;

class CHUDRichLabelElement {
public:
    CHUDRichLabelElement() = default;
    // Their memory comes from the object banks' pools.
    static void* operator new(size_t size);
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* memory, size_t size) noexcept;
    CHUDRichLabelElement(const CHUDRichLabelElement&) = delete;
    CHUDRichLabelElement& operator=(const CHUDRichLabelElement&) = delete;

    // --- virtual operations, in slot order ----------------------------------
    virtual ~CHUDRichLabelElement() = default;
    virtual int32_t GetChildCount() { return 0; }
    virtual CHUDRichLabelElement* GetChild(int32_t index)
    {
        (void)index;
        return nullptr;
    }
    virtual const std::u16string& GetText() = 0;
    // In text units.
    virtual int32_t GetLength() = 0;
    virtual const std::string& GetMarkup() = 0;
    virtual void Render(const HUD_POSITION& origin, const HUD_RECT& clip) = 0;
    // Draws as part of a label's draw: characters put their quads with those
    // of the characters before them, with the settings the label read once;
    // any other element hands those quads to the batcher first, so that it
    // lies over them, and draws itself.
    virtual void Draw(const HUD_POSITION& origin, const HUD_RECT& clip, const CHUDGlyphRun::DrawSettings& settings,
                      CHUDGlyphQuads& quads)
    {
        (void)settings;
        quads.Flush();
        Render(origin, clip);
    }
    virtual void OnLButtonDown(CHUDMouseMessage* message);
    virtual void OnLButtonUp(CHUDMouseMessage* message);
    virtual void OnMButtonDown(CHUDMouseMessage* message);
    virtual void OnMButtonUp(CHUDMouseMessage* message);
    virtual void OnRButtonDown(CHUDMouseMessage* message);
    virtual void OnRButtonUp(CHUDMouseMessage* message);
    virtual void OnLButtonDblClk(CHUDMouseMessage* message);
    virtual void OnRButtonDblClk(CHUDMouseMessage* message);
    virtual void OnMouseMove(CHUDMouseMessage* message);
    virtual void OnMouseEnter(CHUDMouseMessage* message) { (void)message; }
    virtual void OnMouseLeave() {}
    virtual int32_t GetHandled() { return m_Handled; }
    virtual void SetAlpha(uint8_t alpha) { (void)alpha; }
    virtual void RenderInner(CHUDRenderMessage* message) { (void)message; }
    // Whether a label may keep what the element draws: only glyph quads,
    // each cut to the clip on its own, so that the quads put uncut and cut
    // when put again are what a draw afresh gives. The element tells its
    // paragraph (DropKeptQuads) when what it draws changes.
    virtual bool CanKeepGlyphs() { return false; }
    // Puts the glyph quads of the element at origin, uncut, for the label to
    // keep; only when CanKeepGlyphs.
    virtual void KeepGlyphs(const HUD_POSITION& origin, const CHUDGlyphRun::DrawSettings& settings,
                            CHUDGlyphQuads& keep)
    {
        (void)origin;
        (void)settings;
        (void)keep;
    }
    // Adds to room the most KeepGlyphs can put; only when CanKeepGlyphs.
    virtual void AddKeptRoom(CHUDKeptGlyphQuads::Room& room) const { (void)room; }

    // --- plain operations -----------------------------------------------------
    void SetKind(int32_t kind, CHUDRichLabelParagraph* owner)
    {
        m_Kind = kind;
        m_pOwner = owner;
    }
    int32_t GetKind() const { return m_Kind; }
    CHUDRichLabelParagraph* GetOwner() const { return m_pOwner; }
    const HUD_POSITION& GetPos() const { return m_Pos; }
    const HUD_SIZE& GetSize() const { return m_Size; }
    void SetPos(const HUD_POSITION& position) { m_Pos = position; }

    int32_t m_Data = 0;

protected:
    // The label of the owner paragraph, or null.
    CHUDRichLabel* GetLabel() const;
    // Every field of the base as a new element has it, for an element that
    // is read again.
    void ResetElement(int32_t kind, CHUDRichLabelParagraph* owner);

    HUD_POSITION m_Pos;
    HUD_SIZE m_Size;
    int32_t m_Kind = 0;
    CHUDRichLabelParagraph* m_pOwner = nullptr;
    int32_t m_Handled = 0;
};

class CHUDRichLabelString : public CHUDRichLabelElement {
public:
    ~CHUDRichLabelString() override;
    // 0 when no glyph run can be had (the element then draws nothing). Sets
    // every field, so that an element a paragraph kept from its last
    // content (Recycle) is read again as a new one, in the run it kept.
    int Init(char16_t character, const HUDFontStyle* font, CHUDRichLabelParagraph* owner);
    // The same with the character's glyph taken from the font's style
    // already (CHUDFont::GetGlyphs, null when none): the element holds that
    // reference, or gives it back when it fails.
    int Init(char16_t character, const HUDFontStyle* font, CHUDRichLabelParagraph* owner, HUDGlyphInfo* glyph);
    // The element leaves its content to be kept for the next: its glyph
    // goes back to the font through giveBack, its glyph run stays for the
    // next Init.
    void Recycle(CHUDGlyphReturn& giveBack);
    const std::u16string& GetText() override { return m_Text; }
    int32_t GetLength() override { return m_Units; }
    const std::string& GetMarkup() override { return m_Utf8; }
    void Render(const HUD_POSITION& origin, const HUD_RECT& clip) override;
    void Draw(const HUD_POSITION& origin, const HUD_RECT& clip, const CHUDGlyphRun::DrawSettings& settings,
              CHUDGlyphQuads& quads) override
    {
        PutGlyph(origin, clip, settings, quads);
    }
    // Draw without the virtual call, for the parts of a composite.
    void PutGlyph(const HUD_POSITION& origin, const HUD_RECT& clip, const CHUDGlyphRun::DrawSettings& settings,
                  CHUDGlyphQuads& quads)
    {
        if (m_pRun)
            m_pRun->Draw(HUD_POSITION(origin.x + m_Pos.x, origin.y + m_Pos.y), clip, settings, quads);
    }
    bool CanKeepGlyphs() override;
    void KeepGlyphs(const HUD_POSITION& origin, const CHUDGlyphRun::DrawSettings& settings,
                    CHUDGlyphQuads& keep) override
    {
        if (m_pRun)
            m_pRun->DrawUncut(HUD_POSITION(origin.x + m_Pos.x, origin.y + m_Pos.y), settings, keep);
    }
    void AddKeptRoom(CHUDKeptGlyphQuads::Room& room) const override;
    void SetAlpha(uint8_t alpha) override;
    // The glyph run takes the colour here, not at every draw.
    void SetColor(uint32_t colour);
    uint32_t GetColor() const { return m_Colour; }
    char16_t GetChar() const { return m_Text.empty() ? 0 : m_Text[0]; }
    const HUDFontStyle* GetFont() const { return m_pFont; }
    CHUDGlyphRun* GetGlyphRun() const { return m_pRun; }
    // The next of a paragraph's spare elements, which are linked through
    // themselves (CHUDRichLabelParagraph::GiveString).
    CHUDRichLabelString* GetNextSpare() const { return m_pNextSpare; }
    void SetNextSpare(CHUDRichLabelString* next) { m_pNextSpare = next; }

private:
    CHUDGlyphRun* m_pRun = nullptr;
    CHUDRichLabelString* m_pNextSpare = nullptr;
    uint32_t m_Colour = 0xFFFFFFFF;
    std::u16string m_Text;
    int32_t m_Units = 0;
    std::string m_Utf8;
    const HUDFontStyle* m_pFont = nullptr;
};

// The String parts of a composite.
class CHUDRichLabelComposite : public CHUDRichLabelElement {
public:
    ~CHUDRichLabelComposite() override;
    int32_t GetChildCount() override { return int32_t(m_Parts.size()); }
    CHUDRichLabelElement* GetChild(int32_t index) override;
    void Render(const HUD_POSITION& origin, const HUD_RECT& clip) override;
    void Draw(const HUD_POSITION& origin, const HUD_RECT& clip, const CHUDGlyphRun::DrawSettings& settings,
              CHUDGlyphQuads& quads) override;
    bool CanKeepGlyphs() override;
    void KeepGlyphs(const HUD_POSITION& origin, const CHUDGlyphRun::DrawSettings& settings,
                    CHUDGlyphQuads& keep) override;
    void AddKeptRoom(CHUDKeptGlyphQuads::Room& room) const override
    {
        for (const CHUDRichLabelString* part : m_Parts)
            part->AddKeptRoom(room);
    }
    void SetAlpha(uint8_t alpha) override;
    void SetColor(uint32_t colour);
    uint32_t GetColor() const { return m_Colour; }
    const HUDFontStyle* GetFont() const { return m_pFont; }

protected:
    // One String part per character of the text, taken from the owner
    // paragraph's spares while it has any; false when one could not be made.
    bool BuildParts(const std::u16string& text);
    void ClearParts();
    // The parts go to the owner paragraph's spares (destroyed without one),
    // their glyphs back through giveBack. Room for at most kMaxKeptParts
    // stays for the next text.
    void RecycleParts(CHUDGlyphReturn& giveBack);
    static constexpr size_t kMaxKeptParts = 256;

    std::vector<CHUDRichLabelString*> m_Parts;
    const HUDFontStyle* m_pFont = nullptr;
    uint32_t m_Colour = 0xFFFFFFFF;
};

class CHUDRichLabelLink : public CHUDRichLabelComposite {
public:
    // Sets every field, so that a link a paragraph kept from its last
    // content is read again as a new one.
    int Init(const std::u16string& text, const HUDFontStyle* font, CHUDRichLabelParagraph* owner);
    // Gives the parts back to the owner paragraph's spares (RecycleParts);
    // the link keeps its storage for the next Init, but for a long text's.
    void Release(CHUDGlyphReturn& giveBack)
    {
        RecycleParts(giveBack);
        if (m_Text.capacity() > kMaxKeptParts)
            std::u16string().swap(m_Text);
        if (m_Id.capacity() > kMaxKeptParts)
            std::string().swap(m_Id);
        if (m_Markup.capacity() > kMaxKeptParts)
            std::string().swap(m_Markup);
    }
    const std::u16string& GetText() override { return m_Text; }
    int32_t GetLength() override;
    const std::string& GetMarkup() override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    void SetId(const char* id) { m_Id = id ? id : ""; }
    const std::string& GetId() const { return m_Id; }
    void SetCustomData(int32_t data) { m_CustomData = data; }
    int32_t GetCustomData() const { return m_CustomData; }

private:
    void RaiseLinkEvent(int32_t eventId);
    void SetPartsFormat(uint32_t format);

    std::string m_Id;
    std::u16string m_Text;
    std::string m_Markup;
    int32_t m_CustomData = 0;
    bool m_bLeftPressed = false;
    bool m_bRightPressed = false;
};

class CHUDRichLabelFormatString : public CHUDRichLabelComposite {
public:
    int Init(const std::u16string& text, const HUDFontStyle* font, CHUDRichLabelParagraph* owner);
    const std::u16string& GetText() override { return m_Text; }
    int32_t GetLength() override;
    const std::string& GetMarkup() override;
    // Replaces the text; the caller lays the label out again.
    void SetText(const std::u16string& text);
    void SetId(const char* id) { m_Id = id ? id : ""; }
    const std::string& GetId() const { return m_Id; }

private:
    std::string m_Id;
    std::u16string m_Text;
    std::string m_Markup;
};

class CHUDRichLabelItem : public CHUDRichLabelComposite {
public:
    int InitFromSlotObject(CSlotObject* object, const HUDFontStyle* font, CHUDRichLabelParagraph* owner);
    int InitFromTag(int32_t recordType, const char* tag, const HUDFontStyle* font, CHUDRichLabelParagraph* owner);
    int InitFromRecord(int32_t recordType, const uint8_t* record, const HUDFontStyle* font,
                       CHUDRichLabelParagraph* owner);
    void CopyFrom(CHUDRichLabelItem& other);
    const std::u16string& GetText() override { return m_Text; }
    int32_t GetLength() override;
    const std::string& GetMarkup() override { return m_Markup; }
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;

    int32_t GetRecordType() const { return m_RecordType; }
    const std::array<uint8_t, kItemLinkRecordCapacity>& GetRecord() const { return m_Record; }

    bool m_bValid = false;

private:
    void Reset(const HUDFontStyle* font, CHUDRichLabelParagraph* owner);
    bool BuildDisplay();
    void RaiseItemEvent(int32_t eventId);

    std::u16string m_Text;
    std::string m_Markup;
    bool m_bLeftPressed = false;
    bool m_bRightPressed = false;
    int32_t m_RecordType = 0;
    std::array<uint8_t, kItemLinkRecordCapacity> m_Record = {};
};

class CHUDRichLabelChatFace : public CHUDRichLabelElement {
public:
    ~CHUDRichLabelChatFace() override;
    int Init(int32_t faceId, CHUDRichLabelParagraph* owner);
    // Sized to that height, keeping the face's proportions.
    void SetHeight(int32_t height);
    const std::u16string& GetText() override { return m_Text; }
    int32_t GetLength() override { return m_Length; }
    const std::string& GetMarkup() override { return m_Markup; }
    void Render(const HUD_POSITION& origin, const HUD_RECT& clip) override;
    int32_t GetFaceId() const { return m_FaceId; }

private:
    CHUDSprite* m_pSprite = nullptr;
    int32_t m_FaceId = 0;
    std::u16string m_Text;
    int32_t m_Length = 0;
    std::string m_Markup;
};

class CHUDRichLabelSprite : public CHUDRichLabelElement {
public:
    ~CHUDRichLabelSprite() override;
    int Init(const char* src, CHUDRichLabelParagraph* owner);
    const std::u16string& GetText() override { return m_Text; }
    int32_t GetLength() override { return 1; }
    const std::string& GetMarkup() override { return m_Markup; }
    void Render(const HUD_POSITION& origin, const HUD_RECT& clip) override;

private:
    CHUDSprite* m_pSprite = nullptr;
    std::u16string m_Text = u" ";
    std::string m_Markup;
};

class CHUDRichLabelImage : public CHUDRichLabelElement {
public:
    ~CHUDRichLabelImage() override;
    int Init(CHUDRichLabelParagraph* owner, int32_t id, int32_t width, int32_t height);
    void SetUserData(int32_t data) { m_UserData = data; }
    const std::u16string& GetText() override { return m_Text; }
    int32_t GetLength() override { return 1; }
    const std::string& GetMarkup() override;
    void Render(const HUD_POSITION& origin, const HUD_RECT& clip) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;

private:
    CHUDBGImage m_Image;
    const HUDBGStyle* m_pStyle = nullptr;
    bool m_bItemBG = false;
    int32_t m_Id = 0;
    std::u16string m_Text;
    std::string m_Markup;
    bool m_bLeftPressed = false;
    int32_t m_UserData = 0;
};

class CHUDRichLabelIcon : public CHUDRichLabelElement {
public:
    ~CHUDRichLabelIcon() override;
    int Init(int32_t id, int32_t type, int32_t item, int32_t sum, CHUDRichLabelParagraph* owner);
    const std::u16string& GetText() override { return m_Text; }
    int32_t GetLength() override { return 0; }
    const std::string& GetMarkup() override { return m_Markup; }
    void Render(const HUD_POSITION& origin, const HUD_RECT& clip) override;
    void RenderInner(CHUDRenderMessage* message) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    CHUDSlot* GetSlot() const { return m_pSlot; }

private:
    CHUDSlot* m_pSlot = nullptr;
    int32_t m_Id = 0;
    int32_t m_Type = 0;
    int32_t m_Item = 0;
    bool m_bLeftPressed = false;
    bool m_bRightPressed = false;
    std::u16string m_Text;
    std::string m_Markup;
};

class CHUDRichLabelTimer : public CHUDRichLabelElement {
public:
    ~CHUDRichLabelTimer() override;
    int Init(CHUDRichLabelParagraph* owner, int32_t seconds, const HUDFontStyle* font, const std::u16string& format,
             const std::u16string& timeoutText);
    void SetId(int32_t id) { m_Id = id; }
    int32_t GetId() const { return m_Id; }
    void SetPrecision(int32_t precision) { m_Precision = precision; }
    void SetColor(uint32_t colour);
    void SetFormat(uint32_t flags);
    // Seconds minus the whole seconds since the start.
    int32_t GetRemaining() const;
    const std::u16string& GetText() override { return m_Display; }
    int32_t GetLength() override { return m_Length; }
    const std::string& GetMarkup() override { return m_Markup; }
    void Render(const HUD_POSITION& origin, const HUD_RECT& clip) override;

private:
    std::u16string FormatDisplay(int32_t remaining) const;

    CHUDText* m_pText = nullptr;
    std::u16string m_Format;
    std::u16string m_TimeoutText;
    int32_t m_Seconds = 0;
    float m_StartTime = 0.0f;
    int32_t m_LastShown = -1;
    int32_t m_Length = 0;
    std::u16string m_Display;
    std::string m_Markup;
    int32_t m_Id = -1;
    int32_t m_Precision = 2;
};

// The check box and the radio button share their element behaviour.
class CHUDRichLabelToggle : public CHUDRichLabelElement {
public:
    ~CHUDRichLabelToggle() override;
    const std::u16string& GetText() override { return m_Text; }
    int32_t GetLength() override { return 0; }
    const std::string& GetMarkup() override { return m_Markup; }
    void Render(const HUD_POSITION& origin, const HUD_RECT& clip) override;
    void RenderInner(CHUDRenderMessage* message) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    CHUDWindow* GetControl() const { return m_pControl; }
    // The markup's id and type.
    int32_t GetId() const { return m_Id; }
    int32_t GetType() const { return m_Type; }

protected:
    int InitToggle(int32_t kind, CHUDRichLabelParagraph* owner, int32_t id, int32_t type, int32_t bgStyle,
                   int32_t width, int32_t height);
    virtual int32_t GetChecked() const = 0;

    CHUDWindow* m_pControl = nullptr;
    int32_t m_Id = 0;
    int32_t m_Type = 0;
    bool m_bLeftPressed = false;
    std::u16string m_Text;
    std::string m_Markup;
};

class CHUDRichLabelCheckBox : public CHUDRichLabelToggle {
public:
    int Init(CHUDRichLabelParagraph* owner, int32_t id, int32_t type, int32_t bgStyle, int32_t width,
             int32_t height);
    CHUDCheckBox* GetCheckBox() const;

protected:
    int32_t GetChecked() const override;
};

class CHUDRichLabelRadioBtn : public CHUDRichLabelToggle {
public:
    int Init(CHUDRichLabelParagraph* owner, int32_t id, int32_t type, int32_t bgStyle, int32_t width,
             int32_t height);
    void SetCaption(const std::u16string& text);
    CHUDRadioButton* GetButton() const;

protected:
    int32_t GetChecked() const override;
};
