// The character creation window: sex, profession, face, hair style and
// colour, home province and city; asks the server for a live preview of the
// look and sends the create request with the name typed into the character
// screen's name box. Made from "DlgChar_Create.xml" on the login screen; one
// instance while it exists. Its script drives it.
#pragma once

#include <cstdint>

#include "CharCreateRecord.h"
#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDComboBox;
class CHUDLabel;
class CHUDMessageBox;
class CHUDRadioButton;
class IMessageReader;

class DlgCharCreate : public CHUDDialog {
public:
    // The game status while the creation window is open, and before.
    static constexpr uint32_t kStatusCharSelect = 8;
    static constexpr uint32_t kStatusCharCreate = 9;

    // Made by LoadUi: no parent, window id -1, the layout gives the rest.
    DlgCharCreate() : DlgCharCreate(nullptr, -1, HUD_RECT()) {}
    DlgCharCreate(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~DlgCharCreate() override;
    static DlgCharCreate* Instance();

    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // The province box from the province table (item 0 chosen), then the
    // city box for it.
    void ResetProvinceAndCity();
    // The city box: the cities of the chosen province, item 0 chosen.
    void FillCities();
    // {6, event, profession, sex, face, hair style, hair colour}.
    void SendPreview(uint32_t eventId);
    // Checks the name and sends the create request; 1 when sent.
    int32_t CreateChar();
    uint32_t OnCreateResult(uint32_t eventId, IMessageReader* reader);

    // The choices as the controls hold them.
    CharCreateChoices ReadChoices() const;
    CHUDComboBox* GetProvinceBox() const { return m_pCmbProvince; }
    CHUDComboBox* GetCityBox() const { return m_pCmbCity; }
    CHUDMessageBox* GetCreatingBox() const { return m_CreatingBox.Get(); }

private:
    void CloseCreatingBox();

    CHUDRadioButton* m_pRadMale = nullptr;
    CHUDLabel* m_pLblRace = nullptr;
    CHUDLabel* m_pLblFace = nullptr;
    CHUDLabel* m_pLblHair = nullptr;
    CHUDLabel* m_pLblHairColor = nullptr;
    CHUDComboBox* m_pCmbProvince = nullptr;
    CHUDComboBox* m_pCmbCity = nullptr;
    THUDBoxRef<CHUDMessageBox> m_CreatingBox;
};
