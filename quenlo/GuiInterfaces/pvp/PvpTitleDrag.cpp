/*
 * Moves a window by its title from an origin that the caller keeps between the two calls;
 * TitleDragBegin has to fill it before TitleDragMove reads it.
 */
#include "PvpTitleDrag.h"

#include "HUDMessage.h"
#include "HUDWindow.h"

void TitleDragBegin(CHUDWindow* window, HUD_POSITION& origin)
{
    if (window)
        origin = window->GetPos();
}

void TitleDragMove(CHUDWindow* window, const HUD_POSITION& origin, CHUDMessage* message)
{
    auto* drag = dynamic_cast<CHUDNotifyMessage*>(message);
    if (!window || !drag)
        return;
    // Offsets are not accumulated: origin 100 with offsets 5, then 8, gives 105, then 108.
    const HUD_POSITION target(origin.x + drag->GetInt(0), origin.y + drag->GetInt(1));
    const HUD_POSITION now = window->GetPos();
    if (target.x != now.x || target.y != now.y)
        window->SetPos(target);
}
