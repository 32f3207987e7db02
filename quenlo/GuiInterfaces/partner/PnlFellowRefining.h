// The refining furnace panel of the partner window's property tab: up to 15
// furnaces of a partner, opened one by one, fed with refining materials or
// catalysts from the bag, tended while they refine (three needs cured with
// three tools), cleaned and emptied of their product. It can show a related
// character's partner; then only collecting and tending are possible. Every
// action is one refine operation request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDPanel.h"

class CHUDButton;
class CHUDLabel;
class CHUDPicture;
class CHUDProgressBar;
class CHUDRoller;
class CHUDSlot;
class CHUDWindow;
class IMessageReader;
struct HUDBGStyle;
struct ItemBlock;
struct PartnerOpenSlotTemplate;
struct RefineTemplate;

class PnlFellowRefining;
inline PnlFellowRefining* g_pPnlFellowRefining = nullptr;

// Rising numbers of gained experience and naza beside a place: the pair of
// rollers is made on first use, children of the panel.
void ShowGrowthNumbers(CHUDPanel* panel, CHUDRoller** pair, const HUD_POSITION& at, uint32_t experience,
                       uint32_t naza);
// The requirement texts of the furnace questions: rich-text paragraphs.
std::string BuildOpenFurnaceText(const PartnerOpenSlotTemplate& slot);
std::string BuildRefineText(const RefineTemplate& refine);

class PnlFellowRefining : public CHUDPanel {
public:
    static constexpr int32_t kFurnaceCount = 15;
    static constexpr int32_t kItemSlots = 7;

    enum ETool : int32_t { TOOL_COLLECT = 0, TOOL_CLEAN = 1, TOOL_CURE1 = 2, TOOL_CURE2 = 3, TOOL_CURE3 = 4,
                           TOOL_NONE = 5 };
    enum EListKind : int32_t { LIST_NONE = 0, LIST_MATERIAL = 1, LIST_CATALYST = 2 };
    enum EOperation : uint32_t { OP_OPEN = 0, OP_REFINE = 1, OP_CLEAN = 2, OP_COLLECT = 3, OP_CURE = 4,
                                 OP_CATALYZE = 5, OP_COLLECT_OTHER = 6 };

    explicit PnlFellowRefining(CHUDContainer* parent);
    ~PnlFellowRefining() override;
    int OnInitPanel() override;
    void OnPanelShow() override;
    void OnPanelHide() override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;

    void ShowCharacter(int32_t charId);
    // A bag item dropped on a window; acts only on a furnace picture.
    void DropBagItem(int32_t bagSlot, CHUDWindow* target);
    // The first item slot standing for the item, or null.
    CHUDSlot* FindItemSlot(uint32_t itemId) const;

    uint32_t GetOwnerId() const;
    bool IsOwnPartner() const;
    int32_t GetOpenedFurnaces() const { return m_nOpened; }
    int32_t GetTool() const { return m_nTool; }
    int32_t GetListKind() const { return m_nListKind; }
    int32_t GetListPage() const { return m_nPage; }
    const std::vector<int32_t>& GetCandidates() const { return m_Candidates; }
    // The tool a furnace suggests (TOOL_NONE for none), and the smallest
    // over all opened furnaces.
    int32_t GetSuggestedTool(int32_t furnace) const;
    int32_t GetPanelSuggestedTool() const;

    void ChooseTool(int32_t tool);
    void ClickFurnace(int32_t furnace);
    void EnterFurnace(int32_t furnace);
    void LeaveFurnace(int32_t furnace);
    void OpenNextFurnace();
    void ToggleList(int32_t kind);
    void SetListPage(int32_t page);
    void StartRefining(int32_t furnace, int32_t bagSlot);
    void AddCatalyst(int32_t furnace, int32_t bagSlot);
    void FullRefresh();

    CHUDPicture* GetFurnace(int32_t i) const { return i >= 0 && i < kFurnaceCount ? m_pFurnaces[i] : nullptr; }
    CHUDPicture* GetTopMark(int32_t i) const { return i >= 0 && i < kFurnaceCount ? m_pTopMarks[i] : nullptr; }
    CHUDPicture* GetBottomMark(int32_t i) const { return i >= 0 && i < kFurnaceCount ? m_pBottomMarks[i] : nullptr; }
    CHUDSlot* GetItemSlot(int32_t i) const { return i >= 0 && i < kItemSlots ? m_pItemSlots[i] : nullptr; }
    CHUDButton* GetToolButton(int32_t tool) const { return tool >= 0 && tool < 5 ? m_pToolButtons[tool] : nullptr; }
    CHUDButton* GetOpenButton() const { return m_pBtnOpen; }
    CHUDButton* GetBackButton() const { return m_pBtnBack; }
    CHUDButton* GetListButton(int32_t kind) const;
    CHUDButton* GetPrevButton() const { return m_pBtnPagePrev; }
    CHUDButton* GetNextButton() const { return m_pBtnPageNext; }
    CHUDProgressBar* GetEnergyBar() const { return m_pPbrEnergy; }
    // The sprite a furnace picture shows (empty for none).
    const std::string& GetFurnaceSprite(int32_t i) const { return m_FurnaceSprites[i]; }
    // The cursor the panel shows (1 the default).
    int32_t GetCursor() const { return m_nCursor; }
    CHUDLabel* GetTalentLabel() const { return m_pLblTalPoint; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void Reset();
    void ApplyOwnership();
    void LayoutFurnaces(bool withOpenButton);
    void ApplyLooks();
    void RebuildList();
    void ShowListPage();
    void ShowItemList(bool show);
    void SetCursorTool(int32_t tool);
    void ShowCursor(int32_t cursor);
    void SendOperation(int32_t furnace, uint32_t operation, uint32_t parameter);
    bool PassesTalismanCheck(const ItemBlock* item);
    int32_t FurnaceIndexOf(CHUDWindow* window) const;
    bool AcceptsListDrop(CHUDWindow* target) const;
    void DropListItem(int32_t slot, CHUDWindow* target);

    std::vector<int32_t> m_Candidates;
    int32_t m_nPage = 0;
    int32_t m_nListKind = LIST_NONE;
    int32_t m_nShownId = -1;
    int32_t m_nOpened = 0;
    const HUDBGStyle* m_pClosedStyle = nullptr;
    const HUDBGStyle* m_pListStyles[2] = {};
    int32_t m_bMaterialOpen = 0;
    int32_t m_bCatalystOpen = 0;
    int32_t m_nTool = TOOL_NONE;
    // The furnace the pointer is over, -1 for none.
    int32_t m_nHoverFurnace = -1;
    int32_t m_nCursor = 1;
    std::string m_FurnaceSprites[kFurnaceCount];

    CHUDPicture* m_pFurnaces[kFurnaceCount] = {};
    CHUDPicture* m_pTopMarks[kFurnaceCount] = {};
    CHUDPicture* m_pBottomMarks[kFurnaceCount] = {};
    CHUDSlot* m_pItemSlots[kItemSlots] = {};
    CHUDLabel* m_pLblEnergy = nullptr;
    CHUDLabel* m_pLblEXercise = nullptr;
    CHUDProgressBar* m_pPbrEnergy = nullptr;
    CHUDLabel* m_pLblTalPoint = nullptr;
    CHUDButton* m_pBtnBack = nullptr;
    CHUDButton* m_pBtnMall = nullptr;
    CHUDButton* m_pBtnPagePrev = nullptr;
    CHUDButton* m_pBtnPageNext = nullptr;
    CHUDButton* m_pBtnListMaterial = nullptr;
    CHUDButton* m_pBtnListCatalyze = nullptr;
    CHUDLabel* m_pLblCleanUp = nullptr;
    CHUDLabel* m_pLblState_1 = nullptr;
    CHUDLabel* m_pLblState_2 = nullptr;
    CHUDLabel* m_pLblState_3 = nullptr;
    CHUDLabel* m_pLblOperate_0 = nullptr;
    CHUDLabel* m_pLblOperate_1 = nullptr;
    CHUDLabel* m_pLblPickUp = nullptr;
    CHUDButton* m_pBtn2List = nullptr;
    CHUDButton* m_pToolButtons[5] = {};
    CHUDButton* m_pBtnOpen = nullptr;
    CHUDRoller* m_pRollers[kFurnaceCount][2] = {};
};
