// CHUDNumberEditBox: an edit box (window type 25) that holds a non-negative
// decimal number. Typing and pasting let only digits and the edit keys
// through, and a text is taken only when it is made of digits.
#pragma once

#include "HUDEditBox.h"

constexpr int32_t kHUDTypeNumberEditBox = 25;

class CHUDNumberEditBox : public CHUDEditBox {
public:
    CHUDNumberEditBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDNumberEditBox() override;

    void OnChar(CHUDKeyMessage* message) override;
    // 0 and nothing changed unless every character is a digit (an empty text
    // is taken).
    int SetText(const std::u16string& text) override;

    // Written in decimal and passed through SetText, so a negative value is
    // refused.
    void SetValue(int32_t value);
    // The leading digits as a decimal number; 0 for none.
    int32_t GetValue() const;
};
