// CHUDPanel: a framed container used inside dialogs, loaded from its own
// layout file and shown or hidden as a whole; once loaded it reports its
// showing (105) and hiding (106).
#pragma once

#include "HUDContainer.h"
#include "HUDSplitFrame.h"

class CHUDPanel : public CHUDContainer {
public:
    CHUDPanel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    CHUDPanel(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    explicit CHUDPanel(CHUDContainer* parent);
    ~CHUDPanel() override;

    void Show(bool show) override;
    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;
    virtual void OnPanelShow();
    virtual void OnPanelHide();
    virtual int OnCreate();
    virtual int OnInitPanel();

    void SetLoaded(bool loaded) { m_bLoaded = loaded; }
    bool IsLoaded() const { return m_bLoaded; }
    CHUDSplitFrame& GetFrame() { return m_Frame; }

private:
    CHUDSplitFrame m_Frame;
    bool m_bLoaded = false;
};
