// The server line list of the character screen: the lines of the chosen
// server with their states, the player's line choice, and the requests about
// lines and character picking.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDLabel;
class CHUDListView;
class IMessageReader;

std::u16string GetServerLineStateText(uint32_t state);
int32_t GetServerLineStateColor(uint32_t state);
// {6, 33, character id}.
void RequestServerLineUpdate(uint32_t characterId);
// {6, 34, u8 kind, line id, character id}.
void RequestServerLineSwitch(uint8_t kind, uint32_t lineId, uint32_t characterId);
// {6, 90, line id, character id}.
void RequestPickChar(uint32_t lineId, uint32_t characterId);

class IntroAndThreadDlg : public CHUDDialog {
public:
    // The one line list, null while there is none.
    static IntroAndThreadDlg* Instance();

    explicit IntroAndThreadDlg(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~IntroAndThreadDlg() override;

    int OnInitDialog() override;
    // Showing this window plays no sound and raises no event.
    void OnShow() override {}

    // The line id of the selected row; 0 when none is selected.
    uint32_t GetSelectedLine() const;
    int32_t IsSelectedLineOpen() const;
    void FillLines();
    void SelectLine(uint32_t lineId);
    // {6, 30, selected line}; 0 (nothing sent) without a selected line.
    int32_t SendSelectedLine();
    uint32_t OnThreadList(uint32_t eventId, IMessageReader* reader);

    CHUDListView* GetListView() const { return m_pListView; }
    CHUDLabel* GetServerNameLabel() const { return m_pLblServerName; }

private:
    void NameSelectedLine();

    CHUDLabel* m_pLblTitleThread = nullptr;
    CHUDLabel* m_pLblServerName = nullptr;
    CHUDListView* m_pListView = nullptr;
};
