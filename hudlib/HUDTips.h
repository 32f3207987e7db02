// Tooltips: a small framed box that follows the pointer while it rests on a
// window or an item. IHUDTips is the abstract tooltip (placement, the
// enabled flag and the reference count its owners share); CHUDTips shows a
// plain text in a nine-piece frame and comes from the HUD system's tips
// pool. Rich tooltips implement the same interface.
#pragma once

#include <cstdint>
#include <string>

#include "HUDGeometry.h"
#include "HUDSplitFrame.h"

class CHUDText;
struct HUDColorStyle;
struct HUDFontStyle;

class IHUDTips {
public:
    IHUDTips() = default;
    IHUDTips(const IHUDTips&) = delete;
    IHUDTips& operator=(const IHUDTips&) = delete;

    // --- virtual operations, in slot order ----------------------------------
    // When enabled and with content: placed for the pointer, then drawn at
    // the placed position; the draw result, else 0.
    virtual int Show(const HUD_POSITION& pointer);
    // Draws the box with its top-left at the position.
    virtual int DrawAt(const HUD_POSITION& position) = 0;
    // Drops one reference; frees the object when none is left.
    virtual void Release() = 0;
    virtual HUD_SIZE GetSize() { return m_Size; }
    virtual ~IHUDTips() = default;
    // Below the pointer, one icon height down and one icon width right;
    // above it when there is no room below; left of it when there is no room
    // on the right; centred on an axis the box still overflows. Stores and
    // returns the position.
    virtual HUD_POSITION Place(const HUD_POSITION& pointer);

    void AddRef() { ++m_References; }
    int32_t DropRef() { return --m_References; }
    int32_t GetRefCount() const { return m_References; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    bool HasContent() const { return m_bHasContent; }
    const HUD_POSITION& GetPos() const { return m_Position; }

protected:
    HUD_POSITION m_Position;
    HUD_SIZE m_Size;
    bool m_bEnabled = false;
    bool m_bHasContent = false;
    int32_t m_References = 0;
};

// The placement rule for a box of that size on the current screen; without
// centreVertically a box that overflows vertically stays where it was put.
HUD_POSITION PlaceTips(const HUD_POSITION& pointer, const HUD_SIZE& box, bool centreVertically = true);

class CHUDTips : public IHUDTips {
public:
    CHUDTips();
    ~CHUDTips() override;

    int DrawAt(const HUD_POSITION& position) override;
    // One reference less; at 0 or below back to the tips pool.
    void Release() override;
    HUD_SIZE GetSize() override;

    // Lines at line feeds, centred, framed by split style 1005; the result
    // is kept as the content flag. 0 without a text object or a font.
    // Owners renew a tip's text often while nobody looks at it: the box is
    // measured and framed when its size or its drawing is first asked for.
    int SetText(const std::u16string& text);
    const std::u16string& GetText() const;
    const HUD_RECT& GetTextRect();

private:
    // Measures the text and frames it, when the text was set since.
    void LayOut();

    const HUDColorStyle* m_pColorStyle;
    const HUDSplitStyle* m_pFrameStyle;
    const HUDFontStyle* m_pFontStyle;
    CHUDText* m_pText = nullptr;
    CHUDSplitFrame m_Frame;
    HUD_RECT m_TextRect;
    bool m_bLayoutDue = false;
};
