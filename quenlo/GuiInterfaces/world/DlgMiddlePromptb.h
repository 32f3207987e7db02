// The roller of system bulletins in the middle of the world screen: each
// bulletin may play a sound and carry a money amount, and is shown in its
// colour style when its flags ask for the roller. One instance, made with
// the world screen.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDRoller;
class IMessageReader;

class DlgMiddlePromptb;
inline DlgMiddlePromptb* g_pDlgMiddlePromptb = nullptr;

// The first "#coin:AMOUNT#" token replaced by the money text of the amount;
// a token without its closing "#" loses only its six characters.
std::u16string ReplaceCoinToken(const std::u16string& text);

class DlgMiddlePromptb : public CHUDDialog {
public:
    DlgMiddlePromptb();
    ~DlgMiddlePromptb() override;
    int OnInitDialog() override;

    CHUDRoller* GetRoller() const { return m_pRoller; }

private:
    uint32_t OnBulletin(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* reader);

    CHUDRoller* m_pRoller = nullptr;
};
