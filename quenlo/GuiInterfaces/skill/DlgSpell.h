// The skill book: every spell of the character, learned or not, in twelve
// schools on radio tabs, on paged panels (the character schools, the
// business schools with proficiency and forgetting, and the study panel of
// the common and pose schools). The book owns the one spell slot object of
// each node; the shortcut bar, the new-skill slots, the assistant and the
// talisman bar show the object it made (FindSpellSlot).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "HUDDialog.h"
#include "HUDPanel.h"

class CHUDButton;
class CHUDLabel;
class CHUDMessage;
class CHUDProgressBar;
class CHUDRadioButton;
class CHUDSlot;
class CSkillSlotObject;
class CSlotObject;
class CTimer;
class IMessageReader;
struct SpellBookRecord;
struct SpellTemplate;

class DlgSpell;
class DlgSpell_PanelCharacter;
class DlgSpell_PanelBusiness;
class PanelSpellStudy;
inline DlgSpell* g_pDlgSpell = nullptr;

// Slot kinds of the drag and drop between the spell windows.
constexpr int32_t kSpellSlotKindBook = 6;
constexpr int32_t kSpellSlotKindShortcut = 7;
constexpr int32_t kSpellSlotKindAssist = 48;

// The page of spell cells that the three book panels share: a slot, a name
// label and a level label per cell, the page buttons and label, and the
// slot rules (right-click casts, a click on an unlearned spell explains,
// drags go to the shortcut bar or the assistant).
class SpellPagePanel : public CHUDPanel {
public:
    SpellPagePanel(CHUDDialog* parent, int32_t pageSize, bool toAssistant);

    int32_t GetSchool() const { return m_nType; }
    int32_t GetPage() const { return m_nPage; }
    int32_t GetLastPage() const { return m_nLastPage; }
    int32_t GetPageSize() const { return m_nPageSize; }
    CHUDSlot* GetSlot(int32_t cell) const;
    CHUDLabel* GetNameLabel(int32_t cell) const;
    CHUDLabel* GetLevelLabel(int32_t cell) const;
    CHUDButton* GetPrevButton() const { return m_pBtnPrev; }
    CHUDButton* GetNextButton() const { return m_pBtnNext; }
    CHUDLabel* GetPageLabel() const { return m_pLblPage; }

    virtual void Fill(int32_t type, int32_t page) = 0;
    // The page again at the current school and page.
    void Refill() { Fill(m_nType, m_nPage); }

    // The name as the character and study tabs show it: 12 characters and
    // ".." when longer.
    static std::u16string ShortName(const char* name);

protected:
    // Binds the page controls by name (each missing one fails without a
    // line) and wires the slots' events.
    bool BindPaging(const char* prev, const char* next, const char* page);
    void WireSlots();
    void ClearCells();
    // Puts the object into the cell: slot index = node, "IsLearn", name,
    // level text.
    void PutSpell(int32_t cell, CSkillSlotObject* object, const SpellTemplate& spell, bool learned, bool cutName);
    // The learned and unlearned passes of the school; returns the largest
    // cell seen. OnPlaced runs for each filled cell.
    int32_t PlaceSchool(int32_t type, int32_t page, bool cutName, bool keepHigherLevel);
    // A cell was filled: the book entry for a learned spell, else null.
    virtual void OnPlaced(int32_t, const SpellTemplate&, const SpellBookRecord*) {}
    // Paging after a fill: last page, label, button states.
    void FinishPaging(int32_t largestCell);
    bool IsPointerOver();

    void OnSlotRightClick(CHUDSlot* slot);
    void OnSlotLeftDown(CHUDSlot* slot);
    void OnDropQuery(CHUDMessage* message);
    void OnDrop(CHUDMessage* message);

    int32_t m_nPageSize;
    bool m_bToAssistant;
    int32_t m_nType = -1;
    int32_t m_nPage = 0;
    int32_t m_nLastPage = 0;
    std::vector<CHUDSlot*> m_Slots;
    std::vector<CHUDLabel*> m_Names;
    std::vector<CHUDLabel*> m_Levels;
    CHUDButton* m_pBtnPrev = nullptr;
    CHUDButton* m_pBtnNext = nullptr;
    CHUDLabel* m_pLblPage = nullptr;
};

// The character schools (-1 and 1000 to 5000), twelve spells a page.
class DlgSpell_PanelCharacter : public SpellPagePanel {
public:
    static constexpr int32_t kPageSize = 12;
    explicit DlgSpell_PanelCharacter(CHUDDialog* parent);
    ~DlgSpell_PanelCharacter() override;
    int OnInitPanel() override;
    void Fill(int32_t type, int32_t page) override;

private:
    uint32_t OnPlayerLogin(uint32_t eventId, IMessageReader* reader);
};

// The business schools (6000, 7000, 8000), six rows a page with the
// proficiency bar and, on the business and make tabs, the forget button.
class DlgSpell_PanelBusiness : public SpellPagePanel {
public:
    static constexpr int32_t kPageSize = 6;
    explicit DlgSpell_PanelBusiness(CHUDDialog* parent);
    ~DlgSpell_PanelBusiness() override;
    int OnInitPanel() override;
    void Fill(int32_t type, int32_t page) override;

    CHUDButton* GetForgetButton(int32_t row) const;
    void OnPlaced(int32_t row, const SpellTemplate& spell, const SpellBookRecord* entry) override;
    CHUDProgressBar* GetProficiencyBar(int32_t row) const;
    // Asks, then sends the forget request of the row's spell.
    void Forget(int32_t row);

private:
    uint32_t OnPlayerLogin(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnForget[kPageSize] = {};
    CHUDProgressBar* m_pBarProficiency[kPageSize] = {};
    uint32_t m_nForgetSpell[kPageSize] = {};
};

class DlgSpell : public CHUDDialog {
public:
    static constexpr int32_t kSchoolCount = 12;
    static constexpr uint32_t kRangeCheckMs = 300;
    // The school types in tab order.
    static const int32_t kSchoolTypes[kSchoolCount];

    DlgSpell();
    ~DlgSpell() override;

    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Whether the node lies in the school of that type (false for any other
    // type).
    static bool IsNodeInSchool(int32_t type, int32_t node);
    // The node's spell object, or null.
    CSkillSlotObject* FindSpellSlot(int32_t node) const;
    // The first object of that spell id, or null.
    CSkillSlotObject* FindSpellObjectById(uint32_t spellId) const;
    // The node of a book object (its template's), -1 without one.
    static int32_t NodeOf(const CSlotObject* object);
    static bool IsLearnedObject(const CSlotObject* object);
    static bool IsInBook(const CSlotObject* object);
    static void SetInBook(CSlotObject* object, bool inBook);

    // The spell objects made again from the book and the race's spells.
    void Rebuild();
    // Shows the school's panel alone, filled at page 0 or at its own page.
    void ShowSchool(int32_t type, bool keepPage);
    // The out-of-range marks for the selected target.
    void CheckRange();
    // The reply to a transfer: the position clipped to the first obstacle
    // between the player and it.
    void ReplyTransfer(uint32_t id, const float position[3]);
    void ReleaseSpellObjects();
    // Refreshes the cooldown look of the object's spell.
    static void RefreshCooldown(CSkillSlotObject* object);

    int32_t GetCurrentSchool() const { return m_nCurrentSchool; }
    size_t GetSpellObjectCount() const { return m_SpellObjects.size(); }
    const std::unordered_map<int32_t, CSkillSlotObject*>& GetSpellObjects() const { return m_SpellObjects; }
    DlgSpell_PanelCharacter* GetCharacterPanel() const { return m_pPanelCharacter; }
    DlgSpell_PanelBusiness* GetBusinessPanel() const { return m_pPanelBusiness; }
    PanelSpellStudy* GetStudyPanel() const { return m_pPanelStudy; }
    CHUDRadioButton* GetSchoolTab(int32_t index) const
    {
        return index >= 0 && index < kSchoolCount ? m_pRadSchools[index] : nullptr;
    }

private:
    void SetAllInBook(bool inBook);
    void SetPoseCaptions();
    void ShowHelpTopic();
    void OnRangeTimer(CTimer* timer);
    void StoreObject(int32_t node, CSkillSlotObject* object);
    void DropObject(int32_t node);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    std::unordered_map<int32_t, CSkillSlotObject*> m_SpellObjects;
    int32_t m_nCurrentSchool = -1;
    DlgSpell_PanelCharacter* m_pPanelCharacter = nullptr;
    DlgSpell_PanelBusiness* m_pPanelBusiness = nullptr;
    PanelSpellStudy* m_pPanelStudy = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDRadioButton* m_pRadSchools[kSchoolCount] = {};
    CTimer* m_pRangeTimer = nullptr;
    bool m_bTargetCounted = false;
};
