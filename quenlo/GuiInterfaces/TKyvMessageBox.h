// The game's message boxes. TKyvMessageBox is the non-blocking box: made on
// a screen, up to three buttons each with its own callback, keys mapped to
// buttons, laid out around its text, deleted by its screen after a button
// closed it; the caller never waits. CDlgTickMessageBox is the blocking
// countdown box. Both come from layouts ("DlgMessageBox.xml",
// "DlgTickMessageBox.xml"); the first shares its layout with the toolkit's
// modal CHUDMessageBox.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "HUDBoxRef.h"
#include "HUDEventSource.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDScreen;
class CHUDSourceWatch;
class CHUDTimerLabel;
class TKyvMessageBox;

// A button's callback: (owner, box). Runs only for a box with an owner.
using KyvBoxCallback = std::function<void(CHUDWindow* owner, TKyvMessageBox* box)>;

// A member function of the owner's class as a callback.
template <typename Owner>
KyvBoxCallback BoxCallback(void (Owner::*method)(TKyvMessageBox*))
{
    return [method](CHUDWindow* owner, TKyvMessageBox* box) { (static_cast<Owner*>(owner)->*method)(box); };
}

// Button ids (the key of the callback, the key map and SetButtonText).
constexpr int32_t kKyvBoxOK = 1;
constexpr int32_t kKyvBoxYes = 2;
constexpr int32_t kKyvBoxNo = 4;
constexpr int32_t kKyvBoxCancel = 8;
// The caption key of a button id; null for 0 and unknown ids.
const char* GetKyvBoxCaptionKey(int32_t buttonId);

class TKyvMessageBox : public CHUDDialog {
public:
    static constexpr int32_t kDefaultMaxWidth = 720;
    static constexpr int32_t kDefaultButtonSpacing = 20;

    // On the screen (the window manager's current one when null); null
    // without a screen, when the layout does not load or when the screen
    // refuses the box (which is destroyed then).
    static TKyvMessageBox* Create(CHUDWindow* owner, const std::u16string& caption, const std::u16string& text,
                                  CHUDScreen* screen);

    TKyvMessageBox();
    ~TKyvMessageBox() override;

    void OnKeyDown(CHUDKeyMessage* message) override;
    void Open() override;
    int OnInitDialog() override;

    void SetText(const std::u16string& text);
    // False once all three button controls are in use.
    bool AddButton(int32_t buttonId, KyvBoxCallback callback);
    void MapKey(int32_t virtualKey, int32_t buttonId);
    // The handler runs after a button closed the box, only while its owner
    // has not been destroyed.
    void SetCloseHandler(CHUDWindow* owner, KyvBoxCallback handler);
    void SetButtonText(int32_t buttonId, const std::u16string& text);
    void ShowTimerLabel(bool on);
    void SetTimerFormat(const std::u16string& text);
    void SetTimerSeconds(uint32_t seconds);

    // Presses the button of that id as a click does; nothing when there is
    // no such button.
    void PressButton(int32_t buttonId);

    // The owner, null once it has gone.
    CHUDWindow* GetOwner() const { return m_pOwnerWatch && m_pOwnerWatch->Alive() ? m_pOwner : nullptr; }
    CHUDLabel* GetLabel() const { return m_pLabel; }
    CHUDTimerLabel* GetTimerLabel() const { return m_pLblTimer; }
    CHUDButton* GetButtonControl(int index) const { return index >= 0 && index < 3 ? m_pButtons[index] : nullptr; }
    size_t GetButtonCount() const { return m_Entries.size(); }

private:
    struct ButtonEntry {
        int32_t nButtonId;
        int32_t nControlId;
        KyvBoxCallback callback;
    };

    CHUDLabel* TextLabel() const;
    void LayoutFrame();
    void LayoutLabel();
    void LayoutButtons();
    void Press(const ButtonEntry* entry);

    CHUDLabel* m_pLabel = nullptr;
    CHUDTimerLabel* m_pLblTimer = nullptr;
    CHUDButton* m_pButtons[3] = {};
    CHUDWindow* m_pOwner = nullptr;
    std::unique_ptr<CHUDSourceWatch> m_pOwnerWatch;
    std::vector<ButtonEntry> m_Entries;
    int32_t m_nMaxWidth = kDefaultMaxWidth;
    int32_t m_nButtonSpacing = kDefaultButtonSpacing;
    int32_t m_nButtonWidth = 0;
    int32_t m_nButtonHeight = 0;
    int32_t m_nLabelGap = 0;
    int32_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
    bool m_bKeysEnabled = true;
    std::unordered_map<int32_t, int32_t> m_KeyMap;
    CHUDWindow* m_pCloseOwner = nullptr;
    std::unique_ptr<CHUDSourceWatch> m_pCloseOwnerWatch;
    KyvBoxCallback m_CloseHandler;
};

// --- The show functions: the new box or null; the caller never deletes it.
// Buttons OK (1) and Cancel (8); Enter -> OK, Escape -> Cancel; opened and
// centred.
TKyvMessageBox* ShowMessageBoxOKCancel(CHUDWindow* owner, KyvBoxCallback okCallback, KyvBoxCallback cancelCallback,
                                       const std::u16string& caption, const std::u16string& text,
                                       CHUDScreen* screen);
// Button OK (1); Enter and Escape -> OK; opened only when 'open' is set,
// centred in both cases.
TKyvMessageBox* ShowMessageBoxOK(CHUDWindow* owner, KyvBoxCallback callback, const std::u16string& caption,
                                 const std::u16string& text, CHUDScreen* screen, bool open = true);
// No button: the caller adds buttons or closes the box itself.
TKyvMessageBox* ShowMessageBoxNoButton(CHUDWindow* owner, const std::u16string& caption,
                                       const std::u16string& text, CHUDScreen* screen);
// The text of the string-table key in an OK box without owner on the
// current screen; nothing for a null key or without a screen.
TKyvMessageBox* ShowNoticeBox(const char* textKey);
// The toolkit's shared empty text (what GetHUDString answers for a missing
// key), the empty caption.
const std::u16string& GetEmptyHUDText();

// The answers of the countdown box: the time ran out (or the box was
// accepted for the player), the player pressed its button, or it was closed
// from outside (the world left).
enum : int {
    kTickBoxTimeUp = HUDRC_OK,
    kTickBoxPressed = HUDRC_NO,
    kTickBoxCancelled = HUDRC_CANCEL,
};

// The blocking countdown box.
class CDlgTickMessageBox : public CHUDDialog {
public:
    CDlgTickMessageBox();
    ~CDlgTickMessageBox() override;

    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    // Its button: the player's own answer, told apart from a box cancelled
    // from outside (OnCancel).
    void Press() { EndModal(kTickBoxPressed); }

    void SetTicks(int32_t seconds);
    void SetTextFormat(const std::u16string& format) { m_Format = format; }
    int32_t GetRemaining() const { return m_nRemaining; }
    CHUDLabel* GetMessageLabel() const { return m_pLblMessage; }
    CHUDButton* GetCancelButton() const { return m_pBtnCancel; }

private:
    void RefreshText();

    CHUDLabel* m_pLblMessage = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    std::u16string m_Format;
    int32_t m_nRemaining = 0;
    float m_fLastTick = 0.0f;
};

// Runs the countdown box modally: one of the answers above, 0 without a
// screen or layout. *outBox holds the box while it runs (empty after).
int ShowTickMessageBox(int32_t seconds, const std::u16string& caption, const std::u16string& textFormat,
                       const std::u16string& cancelText, THUDBoxRef<CDlgTickMessageBox>* outBox = nullptr);
