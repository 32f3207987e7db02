// The small button shown when the character's noble level went up or down:
// a click hides it and asks whether to look at the noble tab. The noble tab
// sets the change kind and shows it. One instance, made with the world
// screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class IMessageReader;

class DlgVip;
inline DlgVip* g_pDlgVip = nullptr;

class DlgVip : public CHUDDialog {
public:
    // The change kinds.
    static constexpr uint32_t kNone = 0;
    static constexpr uint32_t kLevelUp = 1;
    static constexpr uint32_t kLevelDown = 2;

    DlgVip();
    ~DlgVip() override;
    int OnInitDialog() override;

    void SetChangeKind(uint32_t kind) { m_nChangeKind = kind; }
    uint32_t GetChangeKind() const { return m_nChangeKind; }
    // The window and its button together.
    void ShowButton(bool show);
    void OnClick();

    CHUDButton* GetButton() const { return m_pBtn; }

private:
    uint32_t OnLogout(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtn = nullptr;
    uint32_t m_nChangeKind = kNone;
};
