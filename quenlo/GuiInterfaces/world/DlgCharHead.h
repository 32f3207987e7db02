// The local player's portrait on the world screen: name, level, face, hair,
// profession, HP and MP, the figure, team count and captain mark, PK mode,
// PvP marks, the low-HP warning and the pet's panel, with the team, pet and
// PK-mode menus. It also keeps the two bars the name plates copy and the
// running hang-up item. One instance, made with the world screen; other
// windows reach it through g_pDlgCharHead.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"
#include "HUDGeometry.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDLabel;
class CHUDMenu;
class CHUDModelPicture;
class CHUDPicture;
class CHUDProgressBar;
class IMessageReader;
struct CHAR_DATA;

class DlgCharHead;
inline DlgCharHead* g_pDlgCharHead = nullptr;

// What the HP bars over heads copy of a template bar: its size and its fill
// layout.
struct HeadBarTemplate {
    HUD_SIZE size;
    HUD_RECT fillRect;
    uint8_t frameMode = 1;
    HUD_SIZE imageBarSize;
};

// The team menu's items and the mode the leader picks.
enum ECharHeadMenuItem : int32_t {
    kCharHeadItemName = 0,
    kCharHeadItemDistribute = 1,
    kCharHeadItemDismiss = 2,
    kCharHeadItemLeave = 3,
    kCharHeadItemFreeJoin = 4,
    kCharHeadItemFreePick = 100,
    kCharHeadItemRandom = 101,
    kCharHeadItemOnDemand = 102,
};

class DlgCharHead : public CHUDDialog {
public:
    DlgCharHead();
    ~DlgCharHead() override;
    int OnInitDialog() override;

    // The team's size and the captain mark.
    void RefreshTeam();
    void ShowHpMpValues(bool show);
    // Whether the running hang-up item is the bag item of this unique key.
    bool IsHangupItem(const char* key) const;
    // Seconds left of the hang-up item; 0 without one or when it ran out.
    int64_t GetHangupRemaining() const;
    // The name colour of a player: outlaws (flag 0x2), sinners (500 and
    // more), and everyone else in the label's initial font style.
    static void ColorName(CHUDLabel* label, uint32_t flags, uint32_t sinValue, const HUDFontStyle* initialFont);
    static bool HasGlobalVar3();

    // The templates of the bars over players and over NPCs and pets; false
    // when the control is missing.
    bool GetPlayerBarTemplate(HeadBarTemplate& bar) const;
    bool GetNpcBarTemplate(HeadBarTemplate& bar) const;

    // A choice of the team, pet or PK-mode menu, as the menus raise it.
    void OnTeamMenuChoice(int32_t item);
    void OnPetMenuChoice(int32_t item);
    void OnPkMenuChoice(int32_t item);
    // The right click on the figure and on the pet plate, the PK button.
    void OpenTeamMenu();
    void OpenPetMenu();
    void OpenPkMenu();

    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDLabel* GetLevelLabel() const { return m_pLblLevel; }
    CHUDLabel* GetTeamNumLabel() const { return m_pLblTeamNum; }
    CHUDLabel* GetHpValueLabel() const { return m_pLblHpValue; }
    CHUDLabel* GetMpValueLabel() const { return m_pLblMpValue; }
    CHUDProgressBar* GetHpBar() const { return m_pPbrHp; }
    CHUDProgressBar* GetMpBar() const { return m_pPbrMp; }
    CHUDButton* GetPkButton() const { return m_pBtnPkMode; }
    CHUDPicture* GetWarningSprite() const { return m_pPicSpr; }
    CHUDPicture* GetPvpSprite() const { return m_pPicPvpSprShowBox; }
    CHUDPicture* GetPvpRuleMark() const { return m_pPicPvpRule; }
    CHUDPicture* GetCaptainMark() const { return m_pPicCaptain; }
    CHUDModelPicture* GetFigure() const { return m_pMpic; }
    CHUDWindow* GetPetPanel() const { return m_pPnlPet; }
    CHUDLabel* GetPetLevelLabel() const { return m_pLblPetGrade; }
    CHUDProgressBar* GetPetHpBar() const { return m_pPbrPetHp; }
    CHUDWindow* GetHpMpBackground() const { return m_pFrmHpMpBg; }
    CHUDMenu* GetTeamMenu() const { return m_pMenuTeam; }
    CHUDMenu* GetPetMenu() const { return m_pMenuPet; }
    CHUDMenu* GetPkMenu() const { return m_pMenuPk; }
    int32_t GetDistributeMode() const { return m_nDistributeMode; }

private:
    void RefreshAll();
    void RefreshPet();
    void ShowPkMode(int32_t mode);
    void CheckLowHp();
    // The big map at the hang-up item's place, one of its spots marked.
    void ShowHangupPlace(uint32_t itemTemplateId);
    const CHAR_DATA* Record() const;
    std::string OwnName() const;
    void UpdateLeaderItems();
    uint32_t OnPlayerLogin(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPetGone(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerDead(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerDamage(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPvpConfirm(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPvpConfirmResponse(uint32_t eventId, IMessageReader* reader);
    uint32_t OnHangupResponse(uint32_t eventId, IMessageReader* reader);
    uint32_t OnCharData(uint32_t eventId, IMessageReader* reader);
    uint32_t OnCharDataInit(uint32_t eventId, IMessageReader* reader);
    uint32_t OnHpChanged(uint32_t eventId, IMessageReader* reader);
    uint32_t OnDistributeMode(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPetCreate(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPetUpdate(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPkModeResult(uint32_t eventId, IMessageReader* reader);
    uint32_t OnServerPlayer(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPvpRule(uint32_t eventId, IMessageReader* reader);

    CHUDPicture* m_pPicHair = nullptr;
    CHUDPicture* m_pPicFace = nullptr;
    CHUDPicture* m_pPicProfession = nullptr;
    CHUDPicture* m_pPicTeam = nullptr;
    CHUDLabel* m_pLblTeamNum = nullptr;
    CHUDPicture* m_pPicCaptain = nullptr;
    CHUDProgressBar* m_pPbrHp = nullptr;
    CHUDProgressBar* m_pPbrMp = nullptr;
    CHUDLabel* m_pLblHpValue = nullptr;
    CHUDLabel* m_pLblMpValue = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDCheckBox* m_pChkHpMpValue = nullptr;
    CHUDWindow* m_pFrmHpMpBg = nullptr;
    CHUDPicture* m_pPicHpMpBgRight = nullptr;
    CHUDWindow* m_pPnlPet = nullptr;
    CHUDPicture* m_pPicPetHead = nullptr;
    CHUDPicture* m_pPicPetPlate = nullptr;
    CHUDProgressBar* m_pPbrPetHp = nullptr;
    CHUDLabel* m_pLblPetGrade = nullptr;
    CHUDButton* m_pBtnPkMode = nullptr;
    CHUDModelPicture* m_pMpic = nullptr;
    CHUDPicture* m_pPicPvpSprShowBox = nullptr;
    CHUDProgressBar* m_pPbrPlayerHud = nullptr;
    CHUDProgressBar* m_pPbrNpcHud = nullptr;
    CHUDPicture* m_pPicSpr = nullptr;
    CHUDPicture* m_pPicPvpRule = nullptr;

    CHUDMenu* m_pMenuTeam = nullptr;
    CHUDMenu* m_pMenuPet = nullptr;
    CHUDMenu* m_pMenuPk = nullptr;
    int32_t m_nDistributeMode = -1;
    std::string m_strHangupKey;
    int64_t m_nHangupStart = 0;
    int64_t m_nHangupDuration = 0;
    const HUDFontStyle* m_pNameFont = nullptr;
    bool m_bNameFontKept = false;
};
