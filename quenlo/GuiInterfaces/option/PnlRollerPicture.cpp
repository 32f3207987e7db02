/*
 * Shows a whole number on three digit pictures and rolls it up from 0 to a target. SetTarget
 * stores the goal and the start time; Render derives the count from the time elapsed and hands it
 * to ShowValue, which picks the styles. The count follows the clock and not the frames, so a slow
 * frame skips values instead of delaying the end.
 */
#include "PnlRollerPicture.h"

#include <algorithm>

#include "CharSelRecords.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "ClientInterfaces.h"
#include "iltclient.h"

namespace {

float RollerNow()
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

void RollerSetStyle(CHUDPicture* picture, int32_t style)
{
    if (CHUDRes* res = GetHUDRes())
        picture->SetBGStyle(res->GetBGStyle(style));
}

} // namespace

PnlRollerPicture::PnlRollerPicture(CHUDContainer* parent) : CHUDPanel(parent) {}

PnlRollerPicture::~PnlRollerPicture() = default;

int PnlRollerPicture::OnInitPanel()
{
    const struct {
        const char* name;
        const char* member;
        int line;
        CHUDPicture** target;
    } controls[] = {
        {"DlgItemSplit_SprPoint_PicHundred", "m_ui.m_pPicSprShowBoxHundred", __LINE__, &m_pPicHundred},
        {"DlgItemSplit_SprPoint_PicTen", "m_ui.m_pPicSprShowBoxTen", __LINE__, &m_pPicTen},
        {"DlgItemSplit_SprPoint_PicUnit", "m_ui.m_pPicSprShowBoxUnit", __LINE__, &m_pPicUnit},
    };
    for (const auto& control : controls) {
        *control.target = dynamic_cast<CHUDPicture*>(GetChildByName(control.name));
        if (!*control.target) {
            LogLoadControlFailed(control.member, "GuiInterfaces/PnlRollerPicture", control.line);
            return 0;
        }
    }
    m_nTarget = 0;
    ShowValue(0);
    m_fStartTime = RollerNow();
    return 1;
}

void PnlRollerPicture::SetTarget(int32_t value)
{
    m_nTarget = value;
    ShowValue(0);
    m_fStartTime = RollerNow();
}

void PnlRollerPicture::ShowValue(int32_t value)
{
    // The value is kept as given, not clamped, since Render compares it with the target: a target
    // of 1500 still ends its roll, with 999 on the pictures.
    m_nShown = value;
    if (!m_pPicUnit)
        return;
    // Three places only: a value outside 0..999 is held at the nearer end.
    int32_t rest = std::clamp(value, 0, 999);
    CHUDPicture* const pictures[3] = {m_pPicHundred, m_pPicTen, m_pPicUnit};
    const int32_t places[3] = {100, 10, 1};
    bool leading = true;
    // 75 gives a hidden hundred, a ten in style 1117 and a unit in style 1105. In 105 the middle
    // zero is shown because a leading digit came before it.
    for (int i = 0; i < 3; ++i) {
        const int32_t digit = rest / places[i];
        rest %= places[i];
        if (leading && digit != 0) {
            RollerSetStyle(pictures[i], kLeadingDigitStyle + digit);
            leading = false;
            pictures[i]->Show(true);
        } else {
            RollerSetStyle(pictures[i], kDigitStyle + digit);
            pictures[i]->Show(!leading);
        }
    }
    if (leading) {
        RollerSetStyle(m_pPicUnit, kDigitStyle);
        m_pPicUnit->Show(true);
    }
}

int PnlRollerPicture::Render(CHUDRenderMessage* message)
{
    const int result = CHUDPanel::Render(message);
    if (m_pPicUnit && IsVisible() && m_nShown != m_nTarget) {
        const float elapsed = RollerNow() - m_fStartTime;
        const float steps = elapsed > 0.0f ? elapsed / kStepTime : 0.0f;
        // A target of 50 stands at 25 after half a second and is reached after one. Comparing as
        // floats before the cast keeps a long elapsed time from overflowing the integer.
        ShowValue(steps >= float(m_nTarget) ? m_nTarget : int32_t(steps));
    }
    return result;
}
