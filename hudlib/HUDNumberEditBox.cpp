/*
 * Keeps a text box to digits and converts between its text and an int32_t. OnChar filters single
 * characters and SetText checks whole texts; SetValue passes through that check too. GetValue
 * parses by its own, wider rules and does not depend on the filter.
 */
#include "HUDNumberEditBox.h"

#include <climits>
#include <string>

CHUDNumberEditBox::CHUDNumberEditBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDEditBox(kHUDTypeNumberEditBox, parent, id, rect)
{
}

CHUDNumberEditBox::~CHUDNumberEditBox() = default;

void CHUDNumberEditBox::OnChar(CHUDKeyMessage* message)
{
    const char16_t c = message->m_Char;
    if (c == 8 || c == 13 || c == 27 || (c >= u'0' && c <= u'9'))
        CHUDEditBox::OnChar(message);
}

int CHUDNumberEditBox::SetText(const std::u16string& text)
{
    for (char16_t c : text)
        if (c < u'0' || c > u'9')
            return 0;
    return CHUDEditBox::SetText(text);
}

void CHUDNumberEditBox::SetValue(int32_t value)
{
    // For -5 this gives "-5"; SetText refuses the minus sign and the box keeps its old text, with
    // no report to the caller.
    const std::string digits = std::to_string(value);
    SetText(std::u16string(digits.begin(), digits.end()));
}

int32_t CHUDNumberEditBox::GetValue() const
{
    // As the C library reads it: leading blanks and one sign, then digits;
    // a value past the int range saturates instead of wrapping.
    const std::u16string& text = GetText();
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= 9 && text[i] <= 13)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Clamping at 2147483648 after each digit keeps the int64_t from overflowing however long
        // the text is. The one above INT_MAX lets "-2147483648" come out exact; without a sign it
        // is cut to 2147483647 below.
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return int32_t(value);
}
