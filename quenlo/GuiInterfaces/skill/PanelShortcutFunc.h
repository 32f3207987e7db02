// The middle panel of the shortcut bar: twelve check buttons that open and
// close the main windows, the player's PK state and the PK mode switch.
// Each main window keeps its button's check state in step with its own
// visibility through SetFuncChecked. One instance, reached through
// g_pPanelShortcutFunc.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDCheckBox;
class CHUDDialog;
class CHUDPicture;
class CHUDWindow;
class IMessageReader;

class PanelShortcutFunc;
inline PanelShortcutFunc* g_pPanelShortcutFunc = nullptr;

class PanelShortcutFunc : public CHUDPanel {
public:
    enum EFuncButton : int32_t {
        ST_PROPERTY = 0,
        ST_SPELL,
        ST_MISSION,
        ST_PACKAGE,
        ST_SOCIALITY,
        ST_PKSTATE,
        ST_SYSTEM,
        ST_GOLDTRADE,
        ST_ACTION,
        ST_FELLOWFRIEND,
        ST_GUIDE,
        ST_MALL,
        ST_COUNT
    };

    explicit PanelShortcutFunc(CHUDDialog* parent);
    ~PanelShortcutFunc() override;
    int OnInitPanel() override;

    // The check state of the button of a window kind (0-10); other kinds do
    // nothing.
    void SetFuncChecked(int32_t kind, bool checked);
    // Shows or hides the sprite of a button (0-11).
    void ShowFuncSprite(int32_t index, bool shown);
    CHUDCheckBox* GetFuncButton(int32_t index) const;
    // Without 'explicitMode' the next mode after the current one (3 wraps to
    // 0); leaving mode 0 asks first while the server wants it asked.
    void CyclePkMode(bool explicitMode = false, uint32_t mode = 0);
    bool IsPkConfirmPending() const { return m_bPkConfirmPending != 0; }
    void ShowPkState();

    CHUDPicture* GetPkStatePicture() const { return m_pPicPKState; }
    CHUDPicture* GetPkModePicture() const { return m_pPicPkMode; }

    // The mode request {6, INLMSG_SPELL_REQUESTCHANGECHARPARAM, u8 0, mode}.
    static void SendPkMode(uint32_t mode);

private:
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void OnButton(int32_t index);

    CHUDCheckBox* m_pChkFunc[ST_COUNT] = {};
    CHUDPicture* m_pPicPKState = nullptr;
    CHUDPicture* m_pPicPkMode = nullptr;
    int32_t m_bPkConfirmPending = 0;
    uint32_t m_nPendingMode = 0;
};
