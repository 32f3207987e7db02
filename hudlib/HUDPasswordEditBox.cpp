#include "HUDPasswordEditBox.h"

#include <string>

#include "HUDInput.h"
#include "HUDRes.h"
#include "HUDStyles.h"

CHUDPasswordEditBox::CHUDPasswordEditBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDEditBox(kHUDTypePasswordEditBox, parent, id, rect)
{
    SetWipeText(true);
    // A display from the start, so that the box takes a text before a
    // layout gives it its font.
    SetFontStyle(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
}

// The edit box wipes the text storage as it goes.
CHUDPasswordEditBox::~CHUDPasswordEditBox() = default;

void CHUDPasswordEditBox::OnKeyDown(CHUDKeyMessage* message)
{
    // Ctrl+C and Ctrl+X are dropped unhandled; the rest is the edit box's.
    if ((message->m_Key == 67 || message->m_Key == 88) && IsKeyDown(17))
        return;
    CHUDEditBox::OnKeyDown(message);
}

void CHUDPasswordEditBox::SetDisplayText(const char16_t* /*text*/, int32_t length)
{
    const std::u16string masked(size_t(length > 0 ? length : 0), u'*');
    CHUDEditBox::SetDisplayText(masked.c_str(), int32_t(masked.size()));
}

int CHUDPasswordEditBox::Copy()
{
    return 1;
}

int CHUDPasswordEditBox::Cut()
{
    return 1;
}
