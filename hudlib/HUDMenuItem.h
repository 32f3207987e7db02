// CHUDMenuItem: an entry of a CHUDMenu (item kind 5): a centred caption in
// a row frame, an optional animated icon, an optional tooltip and an
// optional cascading submenu, which the item owns.
#pragma once

#include <cstdint>
#include <string>

#include "HUDItem.h"
#include "HUDSplitFrame.h"

class CHUDMenu;
class CHUDSprite;
class CHUDText;
class IHUDTips;

class CHUDMenuItem : public CHUDItem {
public:
    CHUDMenuItem(CHUDMenu* menu, int32_t id);
    // Gives icon and caption back, deletes the submenu, releases the tooltip.
    ~CHUDMenuItem() override;

    // Frame and caption by state (disabled, hovered, else normal), the icon,
    // and the tooltip while hovered.
    void Draw(const HUD_POSITION& position, const HUD_RECT& clip, int32_t renderState) override;
    // The icon centred in the fixed width (or the item width) and height.
    virtual void DrawIcon(const HUD_POSITION& position, const HUD_RECT& clip);

    // The item takes the caption's size plus the frame's borders, and its
    // extra height below.
    void SetCaption(const std::u16string& text);
    const std::u16string& GetCaption() const;
    int32_t GetID() const { return m_ID; }
    // The frame's size and the caption's extent.
    void SetSize(const HUD_SIZE& size);
    void SetFrameStyle(const HUDSplitStyle* style);
    // The height follows the change of the value.
    void SetExtraHeight(int32_t value);
    int32_t GetExtraHeight() const { return m_ExtraHeight; }
    // The submenu bit follows.
    void SetSubMenu(CHUDMenu* menu);
    CHUDMenu* GetSubMenu() const { return m_pSubMenu; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsVisible() const { return m_bVisible; }
    void SetFixedWidth(int32_t width) { m_FixedWidth = width; }
    // 1 with an icon of that file (the same file keeps the icon as it is), 0
    // when the pool has none.
    int SetIcon(const char* fileName);
    CHUDSprite* GetIcon() const { return m_pIcon; }
    void SetIconLoop(bool loop);
    void ShowIcon(bool show);
    // A text tooltip, enabled; 0 when the pool has none.
    int SetTipsText(const std::u16string& text);
    IHUDTips* GetTips() const { return m_pTips; }
    const CHUDSplitFrame& GetFrame() const { return m_Frame; }
    CHUDText* GetCaptionText() const { return m_pCaption; }

private:
    CHUDText* m_pCaption = nullptr;
    CHUDMenu* m_pSubMenu = nullptr;
    IHUDTips* m_pTips = nullptr;
    CHUDSprite* m_pIcon = nullptr;
    CHUDSplitFrame m_Frame;
    int32_t m_ID;
    bool m_bVisible = true;
    int32_t m_FixedWidth = 0;
    int32_t m_ExtraHeight = 0;
};
