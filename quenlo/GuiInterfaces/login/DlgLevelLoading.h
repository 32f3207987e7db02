// The loading screen's only dialog: the map's loading picture kept at 4:3 in
// the middle of the screen, a progress bar and a random tip over it. Made
// from "DlgLevelLoading.xml" on the loading screen; one instance, named by
// g_pDlgLevelLoading while it exists. The loading thread draws it (inside
// the render lock) while the main thread sets the bar.
#pragma once

#include <atomic>
#include <cstdint>

#include "HUDBGImage.h"
#include "HUDDialog.h"

class CHUDLabel;
class CHUDProgressBar;
struct HUDBGStyle;

class DlgLevelLoading;
extern DlgLevelLoading* g_pDlgLevelLoading;

class DlgLevelLoading : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgLevelLoading;

    // The item background of a map whose own one does not load.
    static constexpr int32_t kFallbackBGStyle = 1000423;

    // Made by LoadUi: no parent, window id -1, the layout gives the rest.
    DlgLevelLoading() : DlgLevelLoading(nullptr, -1, HUD_RECT()) {}
    DlgLevelLoading(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~DlgLevelLoading() override;

    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;

    // Lays the screen out, resets the bar and loads the map's picture and a
    // tip; a map without a record keeps the picture and the tip it had.
    void Prepare(uint32_t mapId);
    // Any thread: the value is kept and the bar set under the render lock.
    void SetProgress(int32_t value);
    int32_t GetLastProgress() const { return m_nProgress.load(std::memory_order_relaxed); }

    CHUDWindow* GetPicture() const { return m_pPnlScale; }
    CHUDWindow* GetCenterPanel() const { return m_pPnlCenter; }
    CHUDLabel* GetTips() const { return m_pLblTips; }
    CHUDProgressBar* GetProgressBar() const { return m_pPbr; }
    const HUDBGStyle* GetBackground() const { return m_pBackground; }

private:
    void Layout();

    CHUDWindow* m_pPnlScale = nullptr;
    CHUDWindow* m_pPnlCenter = nullptr;
    CHUDLabel* m_pLblTips = nullptr;
    CHUDProgressBar* m_pPbr = nullptr;
    std::atomic<int32_t> m_nProgress{0};
    HUDBGStyle* m_pBackground = nullptr;
    CHUDBGImage m_Image;
};
