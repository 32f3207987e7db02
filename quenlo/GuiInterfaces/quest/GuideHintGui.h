// The guide hint buttons: a row of small buttons on the world screen that
// tell the player guides of the teaching, level assistant and growth
// assistant kinds are waiting (at most five), and one movable button for
// the online surprise of the day. Hovering shows the guide's title, a click
// opens the guide in the guide book. The guide book makes the six buttons
// and keeps them; the guide list page, the guide prompts and the online
// surprise page ask the row to refill itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDPicture;

class GuideHintGui : public CHUDDialog {
public:
    // Index 0 to 4: the hint buttons; 5: the surprise button.
    static constexpr int32_t kSurpriseIndex = 5;
    static constexpr int32_t kRowSize = 6;

    GuideHintGui();
    ~GuideHintGui() override;
    int OnInitDialog() override;

    // Index, button name and sprite file of its place in the row; set
    // before the layout is loaded.
    void SetPlace(int32_t index);
    int32_t GetIndex() const { return m_nIndex; }
    int32_t GetGuideId() const { return m_nGuideId; }
    void SetGuideId(int32_t guideId) { m_nGuideId = guideId; }
    // The button's tip, and the button shown.
    void SetTip(const std::u16string& text);
    const std::u16string& GetTip() const { return m_Tip; }
    // The first button flashes when it takes a new guide.
    void Blink(int32_t guideId);

    CHUDButton* GetHintButton() const { return m_pHintButton; }
    CHUDPicture* GetSpriteBox() const { return m_pPicSprShowBox; }

private:
    void OnClick();

    int32_t m_nIndex = 0;
    int32_t m_nGuideId = 0;
    CHUDButton* m_pHintButton = nullptr;
    CHUDPicture* m_pPicSprShowBox = nullptr;
    std::string m_ButtonName;
    std::string m_SpriteFile;
    std::u16string m_Tip;
    HUD_POSITION m_DragStart;
};

// The row of the guide book's six buttons.
struct GuideHintRow {
    // The six windows, in index order, on the world screen; a window whose
    // layout does not load is left out. Nothing without the world screen.
    static void Create(std::vector<GuideHintGui*>& row);
    // Refills buttons 0 to 4 from the guide list; with the flag the first
    // filled button blinks.
    static void Update(bool blink);
    // Refills the surprise button for the character's day count.
    static void UpdateSurprise(int32_t dayCount);
};
