// CHUDRichTips: the tooltip whose body is rich text (item, skill, buff and
// mission hints): a nine-piece frame around a rich label it owns, with an
// optional small picture at the frame's top-right corner. Game code takes
// one from the object banks and prepares it with Init, SetFrameStyle and
// SetContent.
#pragma once

#include <cstddef>
#include <new>

#include <cstdint>
#include <string>
#include <vector>

#include "HUDBGImage.h"
#include "HUDSplitFrame.h"
#include "HUDTips.h"

class CHUDRichLabel;
struct HUDSplitStyle;

class CHUDRichTips : public IHUDTips {
public:
    // Their memory comes from the object banks' pools.
    static void* operator new(size_t size);
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* memory, size_t size) noexcept;
    CHUDRichTips() = default;
    ~CHUDRichTips() override;

    int DrawAt(const HUD_POSITION& position) override;
    // The last reference gives the tooltip back to the object banks.
    void Release() override;

    // The body width in layout units (200 for most, 133 for some); the
    // default frame style; the content goes (the next SetContent starts
    // anew).
    void Init(int32_t width);
    void SetFrameStyle(const HUDSplitStyle* style);
    void SetIcon(int32_t bgStyleId);
    // Appends the markup to the body and lays the tooltip out; the label.
    CHUDRichLabel* SetContent(const char* markup);
    CHUDRichLabel* SetContent(const std::string& markup) { return SetContent(markup.c_str()); }
    CHUDRichLabel* GetLabel() const { return m_pLabel; }
    CHUDSplitFrame& GetFrame() { return m_Frame; }
    CHUDBGImage* GetIcon() const { return m_pIcon; }
    // Sizes the frame to the label again (after the label's content changed).
    void UpdateLayout();

private:

    const HUDSplitStyle* m_pFrameStyle = nullptr;
    CHUDRichLabel* m_pLabel = nullptr;
    CHUDSplitFrame m_Frame;
    CHUDBGImage* m_pIcon = nullptr;
    int32_t m_Width = 0;
};
