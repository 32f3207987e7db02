// The mini map in the corner of the world screen: the player's surroundings
// in a map control, the map's name, the coordinates and the network lag, and
// a row of buttons that open other windows. The map manager feeds it the
// picture, markers, route, position, name, PvP flag and lag; the window
// keeps its zoom level in the account profile, builds the lag tooltip and
// raises the midnight notice. It also switches server lines, shows and
// leaves map instances, runs the tussle button and its quit countdown, the
// double-experience button, the unread-mail sprite, the online-prize
// arming and the instance-queue button. One instance, made with the world
// screen; the map manager, the team frames, the instance queue and the
// guide book reach it through g_pDlgMiniMap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDMap;
class CHUDMenu;
class CHUDMessage;
class CHUDPicture;
class CHUDRes;
class CTimer;
class DlgMenu_FindNPC;
class IHUDTips;
class IMessageReader;
class TKyvMessageBox;
struct HUDBGStyle;
struct MapMarker;

class DlgMiniMap;
inline DlgMiniMap* g_pDlgMiniMap = nullptr;

class DlgMiniMap : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgMiniMap;

    static constexpr int32_t kMinZoom = -2;
    static constexpr int32_t kMaxZoom = 2;

    DlgMiniMap();
    ~DlgMiniMap() override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;

    // --- what the map manager sets ---------------------------------------------
    // Display coordinates, at least three digits.
    void SetPlayerPos(int32_t x, int32_t y);
    void SetMapName(const std::u16string& name);
    void SetPvpArea(int32_t flag);
    void SetNetLag(int32_t lag, int32_t serverTime);
    void SaveZoom();
    void LoadZoom();
    void ZoomIn();
    void ZoomOut();
    int32_t GetZoomLevel() const { return m_nZoomLevel; }
    // The one mini map (g_pDlgMiniMap), null while there is none.
    static DlgMiniMap* Instance() { return g_pDlgMiniMap; }

    // The map control's operations, passed on unchanged.
    void SetMap(const HUDBGStyle* picture);
    MapMarker* AddMarker(const HUD_POSITION& point, uint32_t kind);
    void RemoveMarker(MapMarker* marker);
    void MoveMarker(MapMarker* marker, const HUD_POSITION& point);
    void SetMarkerDir(MapMarker* marker, int32_t heading);
    void SetMarkerIcon(MapMarker* marker, int32_t styleId);
    int SetMarkerSprite(MapMarker* marker, const char* spriteFile, int32_t playCount);
    void SetCenter(const HUD_POSITION& point);
    int SetMarkerTipText(MapMarker* marker, const std::u16string& text);
    int SetMarkerTips(MapMarker* marker, IHUDTips* tips);
    int SetMarkerName(MapMarker* marker, const std::u16string& name);
    void SetTypeMask(uint32_t mask);
    void SetRoute(const std::vector<HUD_POSITION>& route);
    void TrimRoute(const std::vector<HUD_POSITION>& ahead);
    void ClearRoute();

    // The guide book's attention sprites run on these.
    CHUDPicture* GetHelpSpriteBox() const { return m_pPicBtnHelpSprShowBox; }
    CHUDPicture* GetHelpSpriteBoxNew() const { return m_pPicBtnHelpSprShowBoxNew; }

    // --- lines, instances, tussle, double experience ---------------------------
    // The team member whose line the player wants to join (-1 none).
    void SetTargetMember(int32_t memberId) { m_nTargetMemberId = memberId; }
    // A line menu choice (the item id in word 1 of the menu message).
    void OnLineMenuCommand(CHUDMessage* message);
    // The same choice by item id.
    void OnLineMenuItem(int32_t itemId);
    void ShowInstanceQueueButton(bool show);
    void BuildLineMenu();
    void UpdateDoubleExpButton();
    void RefreshMailSprite();
    void RefreshNetLagTips(int32_t lag, int32_t time);
    void CheckMidnight();
    void SetTussleMode(bool on);

    // --- read back ----------------------------------------------------------------
    CHUDMap* GetMap() const { return m_pMap; }
    CHUDMenu* GetLineMenu() const { return m_pMenuBranch; }
    CHUDMenu* GetMapInstMenu() const { return m_pMenuMapInst; }
    CHUDMenu* GetTussleMenu() const { return m_pTussleMenu; }
    DlgMenu_FindNPC* GetFindNpcMenu() const { return m_pMenuFindNPC; }
    TKyvMessageBox* GetQuitTussleBox() const { return m_pQuitTussleBox; }
    CTimer* GetQuitTussleTimer() const { return m_pQuitTussleTimer.get(); }
    CHUDWindow* GetControl(const char* name) { return FindChildByName(name); }
    int32_t GetTargetLineId() const { return m_nTargetLineId; }
    int32_t GetTargetMemberId() const { return m_nTargetMemberId; }
    int32_t GetDoubleExpSeconds() const { return m_nDoubleExpSeconds; }
    int32_t IsDoubleExpFrozen() const { return m_nDoubleExpFrozen; }
    bool IsTussleMode() const { return m_bTussleMode; }
    int32_t IsOnlinePrizeArmed() const { return m_nOnlinePrizeArmed; }
    int32_t GetWorldLevelId() const { return m_nWorldLevelId; }
    // The second of 00:00 at which the midnight notice goes out.
    static int32_t GetMidnightSecond();

private:
    bool BindControls();
    void UpdateZoomButtons();
    void OnMapClick(CHUDMessage* message);
    void OnBtnHelp();
    void OnBtnRank();
    void OnBtnOnlinePrize();
    void OnBtnMail();
    void OnBtnDaily();
    void OnBtnSalary();
    void OnBtnAutoFight();
    void OnBtnGrowAssist();
    void OnBtnClosePlayers();
    void OnBtnFindNpc();
    void OnBtnBranch();
    void OnBtnMapInst();
    void OnBtnPvp();
    void OnBtnDoubleExp();
    void OnBtnInstanceQueue();
    void OnMapInstMenu(CHUDMessage* message);
    void OnTussleMenu(CHUDMessage* message);
    void OnLineConfirmed(TKyvMessageBox* box);
    void OnQuitTussleTimer(CTimer* timer);
    void RefreshInstanceQueueLabel();
    void RefreshMapInstanceTips();
    void RefreshDoubleExpTips();
    void CountDownDoubleExp();
    static void SendLineSwitch(uint8_t mode, int32_t lineId);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    uint32_t OnLineSwitchResponse(IMessageReader* reader);

    // Controls, in binding order.
    CHUDMap* m_pMap = nullptr;
    CHUDPicture* m_pMapBg = nullptr;
    CHUDButton* m_pBtnZoomIn = nullptr;
    CHUDButton* m_pBtnZoomOut = nullptr;
    CHUDButton* m_pBtnShowBigMap = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblPosX = nullptr;
    CHUDLabel* m_pLblPosY = nullptr;
    CHUDPicture* m_pPicNetLag = nullptr;
    CHUDButton* m_pBtnFNPC = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnRank = nullptr;
    CHUDButton* m_pBtnTeamFind = nullptr;
    CHUDPicture* m_pPicBtnHelpSprShowBox = nullptr;
    CHUDButton* m_pBtnOnlinePrize = nullptr;
    CHUDButton* m_pBtnMapInst = nullptr;
    CHUDWindow* m_pFrmBtnMapInstBG = nullptr;
    CHUDButton* m_pBtnMail = nullptr;
    CHUDPicture* m_pPicBtnHelpSprShowBoxNew = nullptr;
    CHUDPicture* m_pPicBtnMailSprShowBox = nullptr;
    CHUDButton* m_pBtnDayly = nullptr;
    CHUDButton* m_pBtnDoubleExp = nullptr;
    CHUDButton* m_pBtnLaborage = nullptr;
    CHUDPicture* m_pPicBtnDoubleExpSprShowBox = nullptr;
    CHUDWindow* m_pFrmBtnPvp = nullptr;
    CHUDButton* m_pBtnPvp = nullptr;
    CHUDButton* m_pBtnBranch = nullptr;
    CHUDButton* m_pBtnAutoFight = nullptr;
    CHUDButton* m_pBtnGrowAssist = nullptr;
    CHUDButton* m_pBtnClosePlayers = nullptr;
    CHUDButton* m_pBtnInstanceQueue = nullptr;
    CHUDWindow* m_pFrmInstanceQueue = nullptr;
    CHUDLabel* m_pLblInstanceQueue = nullptr;

    // Menus, owned.
    DlgMenu_FindNPC* m_pMenuFindNPC = nullptr;
    CHUDMenu* m_pMenuMapInst = nullptr;
    CHUDMenu* m_pTussleMenu = nullptr;
    CHUDMenu* m_pMenuBranch = nullptr;

    int32_t m_nZoomLevel = 0;
    int32_t m_nOnlinePrizeArmed = 0;
    int32_t m_nNetLag = 0;
    int32_t m_nServerTime = 0;
    uint32_t m_nRefreshCount = 0;
    float m_fLagBaseTime = 0.0f;
    std::unique_ptr<CTimer> m_pQuitTussleTimer;
    TKyvMessageBox* m_pQuitTussleBox = nullptr;
    int32_t m_nTargetLineId = 0;
    int32_t m_nTargetMemberId = -1;
    int32_t m_nWorldLevelId = -1;
    bool m_bWorldLevelFlag = false;
    int32_t m_nDoubleExpSeconds = 0;
    int32_t m_nDoubleExpFrozen = 1;
    bool m_bTussleMode = false;
    // What the PvP button does: 0 pops the tussle menu, 1 shows the queue
    // window.
    int32_t m_nPvpAction = 0;
    // Texts reused each frame.
    std::u16string m_strTips;
    std::u16string m_strTipLine;

    // What the lag tip is made of, kept between its renewals (once a second
    // for its clock). The string table's texts and the lag picture's styles
    // are looked up again when the table or the style sheets changed.
    void ReadLagTipLooks();
    struct LagTipTexts {
        const std::u16string* pNetLag = nullptr;
        const std::u16string* pServerLevel = nullptr;
        const std::u16string* pServerLine = nullptr;
        const std::u16string* pDateTime = nullptr;
        const std::u16string* pLevelLimit = nullptr;
        const std::u16string* pOpenLimit1 = nullptr;
        const std::u16string* pOpenLimit2 = nullptr;
        const std::u16string* pBranchTip = nullptr;
        const std::u16string* pInstanceTip = nullptr;
    };
    LagTipTexts m_LagTipTexts;
    uint32_t m_nLagTipTextChanges = 0;
    bool m_bLagTipTextsKnown = false;
    const HUDBGStyle* m_pLagStyles[3] = {};
    CHUDRes* m_pLagStyleRes = nullptr;
    uint32_t m_nLagStyleChanges = 0;
    bool m_bLagStylesKnown = false;
    // The lines above the clock (the lag, the chosen server's level and the
    // player's line) and below it (the world level's limits), with what they
    // were made from.
    struct LagTipHead {
        int32_t nLag = 0;
        bool bServer = false;
        int32_t nServerLevel = 0;
        int32_t nLine = 0;
        bool operator==(const LagTipHead&) const = default;
    };
    struct LagTipLimits {
        bool bShown = false;
        bool bFlag = false;
        int32_t nLimit = 0;
        int32_t nOpenLevel = 0;
        int32_t nPlayerLevel = 0;
        int32_t nPlayerNum = 0;
        bool operator==(const LagTipLimits&) const = default;
    };
    LagTipHead m_LagTipHead;
    std::u16string m_strLagTipServer;
    std::u16string m_strLagTipHead;
    bool m_bLagTipHeadKnown = false;
    LagTipLimits m_LagTipLimits;
    std::u16string m_strLagTipLimits;
    bool m_bLagTipLimitsKnown = false;
};
