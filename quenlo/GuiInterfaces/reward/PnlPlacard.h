// The announcement page of the guide book: the publisher's web page for the
// chosen server in a browser control, loaded each time the page shows, and
// the game bulletin the server sends, in a scrollable rich label.
#pragma once

#include <cstdint>
#include <string>

#include "GuideTextScroller.h"
#include "HUDPanel.h"

class CHUDBrowser;
class CHUDLabel;
class CHUDRichLabel;
class IMessageReader;

// The address of a publisher page: the base followed by "?sid=%d"; empty
// unless the base is an http or https address.
std::string MakeServerPageAddress(const std::string& base, int32_t serverId);

class PnlPlacard : public CHUDPanel {
public:
    explicit PnlPlacard(CHUDContainer* parent);
    ~PnlPlacard() override;
    void OnPanelShow() override;
    int OnInitPanel() override;

    // Hands the page's address for the selected server to the browser.
    void LoadPage();
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    CHUDRichLabel* GetRichInfo() const { return m_pRichInfo; }
    CHUDBrowser* GetBrowser() const { return m_pWidget; }
    CHUDScrollBar* GetScrollBar() const { return m_Scroller.GetBar(); }

private:
    CHUDLabel* m_pLblTitle = nullptr;
    CHUDRichLabel* m_pRichInfo = nullptr;
    CHUDBrowser* m_pWidget = nullptr;
    CGuideTextScroller m_Scroller;
};
