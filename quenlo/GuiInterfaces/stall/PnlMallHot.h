// The mall's page of hot goods: five offers a page from the goods service's
// sorted list, paged with two buttons. A child of the mall window, made
// with it. The list is fetched on a worker that only reads the body; the
// reply is parsed on the main thread when the panel sees the worker end,
// into a fresh list that replaces the shown one. While a request is pending
// no second one starts: the pending page is the one shown. The worker is
// stopped and joined before the panel goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDPanel.h"
#include "HttpRequest.h"
#include "MallGoodsCell.h"
#include "MallQueryManager.h"

class CHUDButton;
class CHUDDialog;
class CHUDLabel;
class IMessageReader;

class PnlMallHot : public CHUDPanel {
public:
    static constexpr int kEntries = 5;
    static constexpr size_t kMaxUrl = 512;
    static constexpr const char* kQueryFormat = "%s/goodsshopsort.php?p=%d";

    explicit PnlMallHot(CHUDDialog* parent);
    ~PnlMallHot() override;
    int OnInitPanel() override;
    int Render(CHUDRenderMessage* message) override;
    void OnPanelShow() override;

    // Page 0 and a new query.
    void Refresh();
    void UncheckGoodsFrames();
    // Empties the list and the entries and starts the query of the page
    // (none while one is pending, nor without a base address).
    void Query();
    // Takes the reply once the worker has ended; called every frame.
    void PollQuery();
    bool IsQueryRunning() const { return m_Query.IsRunning(); }
    void StopQuery() { m_Query.Stop(); }

    int32_t GetPage() const { return m_nPage; }
    const std::string& GetUrl() const { return m_strUrl; }
    const std::vector<MallGoods>& GetGoods() const { return m_Goods; }
    const MallQueryHeader& GetHeader() const { return m_Header; }
    const MallGoodsCell& GetEntry(int index) const { return m_Entries[index]; }
    CHUDLabel* GetPageLabel() const { return m_pLblPage; }
    CHUDButton* GetNextButton() const { return m_pBtnPageUp; }
    CHUDButton* GetPreviousButton() const { return m_pBtnPageDown; }

    // The page bar of a reply (the label "page/count" and both buttons).
    void ShowReply(MallQueryHeader header, std::vector<MallGoods> goods);

    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

private:
    void ClearEntries();
    void Select(int32_t goodsId);
    void Buy(int32_t goodsId);
    void TryOn(int32_t goodsId);
    void NextPage();
    void PreviousPage();

    CWebQueryThread m_Query;
    std::string m_strUrl;
    MallQueryHeader m_Header;
    std::vector<MallGoods> m_Goods;
    int32_t m_nPage = 0;
    MallGoodsCell m_Entries[kEntries];
    // The entries' slots point at these copies.
    MallGoods m_EntryGoods[kEntries] = {};
    CHUDLabel* m_pLblPage = nullptr;
    CHUDButton* m_pBtnPageUp = nullptr;
    CHUDButton* m_pBtnPageDown = nullptr;
};
