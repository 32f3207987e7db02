// DlgDirectMall: the small side panel beside the windows that the data
// table DirectMallTemplate names, offering up to six mall goods that fit the
// window. The goods come from the web service "/directmall.php" for the
// window's GUI name, the character's race and level; the side-panel manager
// (CDirectMallPanels) makes one panel per name, docks it and starts its
// query whenever the window shows. The panel shows itself once goods have
// arrived while its window is visible.
//
// The query runs on a worker that fetches the body only; the reply is read
// on the main thread into a fresh list. The worker is stopped and joined
// before the panel goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "HttpRequest.h"
#include "MallGoodsCell.h"

class CHUDButton;
class CHUDPicture;
class IMessageReader;

class DlgDirectMall : public CHUDDialog {
public:
    static constexpr int kCells = 6;
    static constexpr int32_t kMaxRetries = 5;
    static constexpr size_t kMaxAddress = 255;
    static constexpr const char* kMarkSprite = "HUD\\Sprite\\tuijianshangpin.spr";

    DlgDirectMall();
    ~DlgDirectMall() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;
    void OnHide() override;

    // The GUI name this panel serves (the manager sets it after making it).
    void SetKey(const std::string& key) { m_strGuiName = key; }
    const std::string& GetKey() const { return m_strGuiName; }
    // Empties the cells and the list and starts the query (none while one
    // runs, nor without a GUI name, an address or a player).
    void Refresh();
    // The per-frame poll of the query.
    void PollQuery();
    // The goods as if the query had returned them: the first six fill the
    // cells; the panel fits them and shows when its window is visible.
    void ShowGoods(std::vector<MallGoods> goods);
    // Marks the cell of the first offer of that item template; false when
    // no shown cell holds one.
    bool MarkRecommended(uint32_t templateId);
    void ClearMarks();

    // The query's address for a GUI name, race and level; empty when it
    // would be longer than the service takes.
    static std::string MakeAddress(const std::string& base, const std::string& guiName, int32_t race, int32_t level);

    int32_t GetInstanceNumber() const { return m_nInstance; }
    int32_t GetSourceTag() const { return m_nInstance + 2; }
    int32_t GetRetries() const { return m_nRetries; }
    bool IsQueryRunning() const { return m_Query.IsRunning(); }
    void StopQuery() { m_Query.Stop(); }
    const std::vector<MallGoods>& GetGoods() const { return m_Goods; }
    const MallGoodsCell& GetCell(int index) const { return m_Cells[index]; }
    CHUDButton* GetMoreButton() const { return m_pBtnMore; }

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

private:
    void Select(uint32_t goodsId);
    void Preview(uint32_t goodsId);
    void Buy(uint32_t goodsId);
    void More();
    void FitToGoods();
    const MallGoods* Find(uint32_t goodsId) const;

    std::string m_strGuiName;
    int32_t m_nInstance = 0;
    CWebQueryThread m_Query;
    std::vector<MallGoods> m_Goods;
    int32_t m_nRetries = 0;
    MallGoodsCell m_Cells[kCells];
    CHUDWindow* m_pFrmOut = nullptr;
    CHUDWindow* m_pFrmInl = nullptr;
    CHUDButton* m_pBtnMore = nullptr;
    int32_t m_nOuterMargin = 0;
    int32_t m_nInnerMargin = 0;
    int32_t m_nDialogMargin = 0;
    int32_t m_nMoreMargin = 0;
};
