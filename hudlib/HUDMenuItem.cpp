/*
 * Holds one row of a menu: a caption and a frame, and optionally an icon, a tips object and a
 * submenu, which the destructor frees, releases or deletes. SetCaption works out the row's natural
 * size, the menu then stretches frame and caption to its common width through SetSize, and Draw
 * turns the state flags into frame state and text colour. Caption and icon may fail to allocate,
 * so they are tested for null before use.
 */
#include "HUDMenuItem.h"

#include "HUDButton.h"
#include "HUDInput.h"
#include "HUDMenu.h"
#include "HUDSprite.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDTips.h"

CHUDMenuItem::CHUDMenuItem(CHUDMenu* menu, int32_t id) : CHUDItem(menu, kHUDItemMenu), m_ID(id)
{
    m_pCaption = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    if (m_pCaption) {
        m_pCaption->SetFont(menu ? menu->GetFontStyle() : nullptr);
        m_pCaption->SetFormat(kHUDCaptionCentred);
    }
}

CHUDMenuItem::~CHUDMenuItem()
{
    CHUDSystem* system = GetHUDSystem();
    if (m_pIcon)
        system->FreeSprite(m_pIcon);
    if (m_pCaption)
        system->FreeText(m_pCaption);
    delete m_pSubMenu;
    if (m_pTips)
        m_pTips->Release();
}

void CHUDMenuItem::SetCaption(const std::u16string& text)
{
    if (!m_pCaption)
        return;
    m_pCaption->SetText(text.c_str(), int32_t(text.size()));
    HUD_SIZE size = m_pCaption->GetSize();
    const HUD_SIZE border = m_Frame.GetBorderSize();
    size.width += border.width;
    size.height += border.height;
    m_Frame.SetSize(size);
    m_pCaption->SetExtent(size.width, size.height);
    // Text 14 high in a border of 6 makes the frame 20; an extra height of 4 lies outside the
    // frame and makes the item 24.
    m_Size = HUD_SIZE(size.width, size.height + m_ExtraHeight);
}

const std::u16string& CHUDMenuItem::GetCaption() const
{
    return m_pCaption ? m_pCaption->GetText() : kHUDNoText;
}

// Stretches the frame and caption only; m_Size keeps the natural size from SetCaption.
void CHUDMenuItem::SetSize(const HUD_SIZE& size)
{
    m_Frame.SetSize(size);
    if (m_pCaption)
        m_pCaption->SetExtent(size.width, size.height);
}

void CHUDMenuItem::SetFrameStyle(const HUDSplitStyle* style)
{
    m_Frame.SetStyle(style);
}

void CHUDMenuItem::SetExtraHeight(int32_t value)
{
    // Only the difference is added: a height of 24 that includes 4 extra becomes 30 for a value of
    // 10.
    m_Size.height += value - m_ExtraHeight;
    m_ExtraHeight = value;
}

void CHUDMenuItem::SetSubMenu(CHUDMenu* menu)
{
    // Replaces the pointer without deleting the old submenu; CHUDMenu::SetItemSubmenu does that
    // first.
    m_pSubMenu = menu;
    SetState(kHUDItemSubmenu, menu != nullptr);
}

int CHUDMenuItem::SetIcon(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    if (m_pIcon && m_pIcon->GetFile() == name)
        return 1;
    CHUDSystem* system = GetHUDSystem();
    if (m_pIcon)
        system->FreeSprite(m_pIcon);
    // Loop and visibility settings are not carried over, so call SetIconLoop and ShowIcon after
    // SetIcon. If allocation fails, the old icon is already gone.
    m_pIcon = system->AllocSprite();
    if (!m_pIcon)
        return 0;
    m_pIcon->SetFile(name.c_str());
    return 1;
}

void CHUDMenuItem::SetIconLoop(bool loop)
{
    if (m_pIcon)
        m_pIcon->SetLoop(loop);
}

void CHUDMenuItem::ShowIcon(bool show)
{
    if (m_pIcon)
        m_pIcon->Show(show);
}

int CHUDMenuItem::SetTipsText(const std::u16string& text)
{
    CHUDTips* tips = GetHUDSystem()->AllocTips();
    if (!tips)
        return 0;
    tips->SetText(text);
    // This is the item's own reference, released by the destructor or the next SetTipsText. When
    // the allocation above fails, the old tips stay.
    tips->AddRef();
    if (m_pTips)
        m_pTips->Release();
    m_pTips = tips;
    tips->SetEnabled(true);
    return 1;
}

void CHUDMenuItem::Draw(const HUD_POSITION& position, const HUD_RECT& clip, int32_t)
{
    int32_t state = kStateNormal;
    if (HasState(kHUDItemDisabled))
        state = kStateDisable;
    else if (HasState(kHUDItemHover))
        state = kStateHover;
    m_Frame.SetState(state);
    m_Frame.Draw(position, clip);
    if (m_pCaption) {
        m_pCaption->SetColor(m_pOwner ? GetControlTextColour(m_pOwner, state) : 0xFFFFFFFF);
        m_pCaption->Draw(position, clip);
    }
    DrawIcon(position, clip);
    // Placed again at each draw, so the tip follows the pointer while the item is hovered.
    if (m_pTips && HasState(kHUDItemHover)) {
        // Placed for the pointer, then placed once more by Show from there.
        m_pTips->Show(PlaceTips(GetHUDCursorPos(), m_pTips->GetSize()));
    }
}

void CHUDMenuItem::DrawIcon(const HUD_POSITION& position, const HUD_RECT& clip)
{
    if (!m_pIcon || !m_pIcon->IsVisible())
        return;
    const HUD_SIZE icon = m_pIcon->GetSize();
    if (!m_pIcon->IsLoaded())
        return;
    // The icon is centred: width 100 and icon width 16 give an offset of 42. A larger icon gets a
    // negative offset and sticks out on both sides.
    const int32_t width = m_FixedWidth ? m_FixedWidth : m_Size.width;
    m_pIcon->Draw(HUD_POSITION(position.x + (width - icon.width) / 2, position.y + (m_Size.height - icon.height) / 2),
                  clip);
}
