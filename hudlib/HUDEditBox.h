// CHUDEditBox: the single-line text entry (window type 10). A wide text with
// a caret, a mouse and keyboard selection, clipboard copy, cut and paste, a
// per-character filter event (114), a maximum length in display units, a
// horizontal and vertical scroll offset, an input-method switch while it has
// the focus, a read-only mode and a password mode in which the typed
// characters live only enciphered while the text shows asterisks.
//
// Password block (36 bytes): all spaces when empty; otherwise the big-endian
// length 32 followed by the 32-byte plain block (the lower-cased password as
// UTF-8, padded with spaces) enciphered with the edit boxes' AES cipher in
// ECB mode. Equal passwords give byte-equal blocks, which callers compare.
#pragma once

#include <cstdint>
#include <string>

#include "HUDCaret.h"
#include "HUDSplitFrame.h"
#include "HUDWindow.h"

class CHUDText;

constexpr int32_t kHUDTypeEditBox = 10;
constexpr size_t kHUDPasswordBlockSize = 36;
constexpr size_t kHUDPasswordPlainSize = 32;

// A character above 0x100 counts 2 display units, every other one 1.
int32_t GetHUDTextUnits(char16_t character);
int32_t GetHUDTextUnits(const std::u16string& text);

// Zeroes the bytes in a way the compiler keeps.
void WipeHUDMemory(void* data, size_t size);

class CHUDEditBox : public CHUDWindow {
public:
    CHUDEditBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    // Creates no display object: the creator sets a font style before the
    // box is drawn or edited.
    CHUDEditBox(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDEditBox() override;

    void SetColorStyle(const HUDColorStyle* style) override;
    void SetFontStyle(const HUDFontStyle* style) override;
    void SetFocus(bool focus) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnChar(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    // Replaces the text (no filter, no maximum length, no event, the
    // password block untouched) and puts the caret at the end; 0 without a
    // display object.
    virtual int SetText(const std::u16string& text);
    virtual int SetTextA(const char* utf8);
    virtual void SetDisplayText(const char16_t* text, int32_t length);
    virtual int Copy();
    virtual int Cut();
    virtual int Paste();

    const std::u16string& GetText() const { return m_Text; }
    CHUDText* GetDisplay() const { return m_pDisplay; }
    void SetMaxLength(int32_t units) { m_MaxLength = units; }
    int32_t GetMaxLength() const { return m_MaxLength; }
    void SetTextFormat(uint32_t flags);
    uint32_t GetTextFormat() const { return m_TextFormat; }
    void SetReadOnly(int32_t flag) { m_bReadOnly = flag; }
    int32_t IsReadOnly() const { return m_bReadOnly; }
    void SetPasswordMode(int32_t flag) { m_bPasswordMode = flag; }
    int32_t IsPasswordMode() const { return m_bPasswordMode; }

    int SelectAll();
    void MoveCaretToEnd();
    void MoveCaretHome();
    int32_t GetCaretIndex() const { return m_CaretIndex; }
    int32_t GetSelStart() const { return m_SelStart; }
    int32_t GetSelEnd() const { return m_SelEnd; }
    const HUD_POSITION& GetScroll() const { return m_Scroll; }
    const CHUDCaret& GetCaret() const { return m_Caret; }

    // The plain password (UTF-8, up to its first space) in password mode
    // with a non-empty text; otherwise empty.
    std::string GetPasswordText() const;
    void CopyPasswordBlock(uint8_t destination[kHUDPasswordBlockSize]) const;
    // In password mode with an empty text: the block back to its empty state.
    void ClearPasswordBlock();

protected:
    // The text's storage, for classes that must not leave copies behind: a
    // replaced or destroyed text is wiped first.
    void SetWipeText(bool wipe) { m_bWipeText = wipe; }
    void ReplaceText(const std::u16string& text);
    void WipeText();

private:
    void Reset();
    // Typing, deleting and caret steps; 1 when something changed.
    int TypeChar(char16_t character);
    int Backspace();
    int DeleteForward();
    void DeleteSelection();
    int MoveCaretLeft(bool shift);
    int MoveCaretRight(bool shift);
    void CollapseSelection();
    void ShowCaretAgain();
    void UpdateScroll();
    HUD_RECT GetClientRect();
    // The caret index and its x nearest to a point of the window.
    void HitTest(const HUD_POSITION& point, int32_t& index, int32_t& x);
    int32_t CharAdvance(int32_t index) const;
    int32_t TextWidth() const;
    int32_t TextHeight() const;
    void InsertText(int32_t index, char16_t character);
    void EraseText(int32_t index, int32_t count);

    // Password block; every plain copy lives in a PlainPassword, which
    // wipes itself.
    struct PlainPassword;
    void DecipherPassword(PlainPassword& plain) const;
    void EncipherPassword(const PlainPassword& plain);
    int InsertPasswordChar(char16_t character, int32_t index);
    void RemovePasswordChars(int32_t index, int32_t count);

    CHUDText* m_pDisplay = nullptr;
    int32_t m_MaxLength = -1;
    std::u16string m_Text;
    int32_t m_SelStart = 0;
    HUD_POSITION m_SelStartPos;
    int32_t m_SelEnd = 0;
    HUD_POSITION m_SelEndPos;
    int32_t m_CaretIndex = 0;
    HUD_POSITION m_Scroll;
    CHUDSplitFrame m_Frame;
    uint32_t m_TextFormat = 0;
    CHUDCaret m_Caret;
    int32_t m_bReadOnly = 0;
    int32_t m_bPasswordMode = 0;
    uint8_t m_PasswordBlock[kHUDPasswordBlockSize];
    bool m_bWipeText = false;
};
