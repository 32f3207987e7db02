// The partner window's innate (talent) tree, inside the inherence tab: one
// node per talent of the player's race, laid out in a grid (layer = row,
// position = column), arrows from each talent to the talent that requires
// it, the player's level in each talent, an upgrade button where every
// requirement of the next level is met, and talents dragged from here into
// the inherence tab's innate slots. The guide system and the talent
// tooltip reach the tree through g_pPnlFellowInnateTree.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "HUDPanel.h"

class CHUDArrow;
class CHUDButton;
class CHUDMessage;
class CHUDPicture;
class CHUDSlot;
class CSlotObject;
class PnlFellowInnateTree;
struct TalentRecord;
struct TalentTemplate;

inline PnlFellowInnateTree* g_pPnlFellowInnateTree = nullptr;

// The inherence slots' kinds: group A, B and C (talent types 0, 1, 2).
constexpr int32_t kFellowInnateSlotKindA = 40;
constexpr int32_t kFellowInnateSlotKindC = 42;

// One talent of the tree: its slot and its upgrade button.
class PnlFellowInnateNode : public CHUDPanel {
public:
    explicit PnlFellowInnateNode(CHUDContainer* parent);
    ~PnlFellowInnateNode() override;
    int OnInitPanel() override;

    // The slot gets a talent object of the template; the record (null:
    // none) decides the learned look.
    void Setup(const TalentTemplate* talent, const TalentRecord* record);
    // The button by the requirements of the next level, the level text, the
    // learned look and the tip.
    void Update();
    // The button's tip: the next level's requirements while it is shown.
    void RefreshTip();

    uint32_t GetTalentId() const { return m_nTalentId; }
    const TalentTemplate* GetTalent() const { return m_pTalent; }
    CHUDSlot* GetSlot() const { return m_pSlot; }
    CHUDButton* GetButton() const { return m_pButton; }
    PnlFellowInnateNode* GetPrevious() const { return m_pPrevious; }
    PnlFellowInnateNode* GetNext() const { return m_pNext; }
    void SetPrevious(PnlFellowInnateNode* node) { m_pPrevious = node; }
    void SetNext(PnlFellowInnateNode* node) { m_pNext = node; }

private:
    void OnUpgrade();
    void OnDragQuery(CHUDMessage* message);
    void OnDrop(CHUDMessage* message);

    CHUDSlot* m_pSlot = nullptr;
    CHUDButton* m_pButton = nullptr;
    PnlFellowInnateNode* m_pPrevious = nullptr;
    PnlFellowInnateNode* m_pNext = nullptr;
    const TalentTemplate* m_pTalent = nullptr;
    uint32_t m_nTalentId = 0;
};

class PnlFellowInnateTree : public CHUDPanel {
public:
    static constexpr int32_t kRaceCount = 6;
    static constexpr int32_t kRaceBackground = 2220;
    static constexpr const char* kNodeLayout = "DlgFellow_InnateTree_Node.xml";

    explicit PnlFellowInnateTree(CHUDContainer* parent);
    ~PnlFellowInnateTree() override;
    int OnInitPanel() override;

    // Nodes and arrows for the talents of the player's race, then the
    // states; nothing without the object manager, the player's data or the
    // data tables.
    void Build();
    void DeleteNodes();
    // The layer points again, then every node.
    void RefreshStates();
    // 0 without nodes; else the lowest node's bottom + 4.
    int32_t GetContentHeight() const;
    CSlotObject* GetTalentSlotObject(uint32_t talentId) const;
    CHUDButton* GetNodeButton(uint32_t talentId) const;
    CHUDSlot* GetNodeSlot(uint32_t talentId) const;
    // The sum of the player's talent levels in the layer; 0 when absent.
    int32_t GetLayerPoints(int32_t layer) const;
    PnlFellowInnateNode* FindNode(uint32_t talentId) const;

    uint32_t GetLastTalent() const { return m_nLastTalent; }
    void SetLastTalent(uint32_t talentId) { m_nLastTalent = talentId; }
    const std::vector<PnlFellowInnateNode*>& GetNodes() const { return m_Nodes; }
    const std::vector<CHUDArrow*>& GetArrows() const { return m_Arrows; }

    // The local player's talent records (owner = the player).
    static std::vector<const TalentRecord*> PlayerTalents();
    // The player's record of the talent, or null.
    static const TalentRecord* FindPlayerTalent(uint32_t talentId);
    // The player's level in the talent; 0 without record.
    static int32_t PlayerTalentLevel(uint32_t talentId);

private:
    CHUDPicture* m_pBank[3] = {};
    CHUDPicture* m_pBackground = nullptr;
    std::vector<PnlFellowInnateNode*> m_Nodes;
    std::vector<CHUDArrow*> m_Arrows;
    std::unordered_map<int32_t, int32_t> m_LayerPoints;
    uint32_t m_nLastTalent = 0;
    int32_t m_RaceStyles[kRaceCount] = {};
};
