// The gang buildings window: the state of the gang's buildings of one
// category (elementary, secondary, advanced), one row per five levels of a
// building, with their levels, wear and construction. It only displays.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDListView;
class CHUDRadioButton;
class IMessageReader;

class DlgGangBuilding;
inline DlgGangBuilding* g_pDlgGangBuilding = nullptr;

class DlgGangBuilding : public CHUDDialog {
public:
    DlgGangBuilding(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgGangBuilding() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnMouseWheel(CHUDMouseMessage* message) override;

    void Rebuild();
    void SetCategoryFromRadios();
    int32_t GetCategory() const { return m_nCategory; }
    CHUDListView* GetList() const { return m_pLstv; }
    CHUDRadioButton* GetRadio(int32_t category) const
    {
        return category == 0 ? m_pRadElementary : category == 1 ? m_pRadSecondary : m_pRadAdvanced;
    }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDRadioButton* m_pRadElementary = nullptr;
    CHUDRadioButton* m_pRadSecondary = nullptr;
    CHUDRadioButton* m_pRadAdvanced = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDListView* m_pLstv = nullptr;
    int32_t m_nCategory = 0;
};
