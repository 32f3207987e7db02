/*
 * Remembers the owner and the active screen before a blocking box, so Shown can compare them
 * afterwards.
 */
#include "HUDBoxOwner.h"

#include "HUDWindow.h"
#include "HUDWindowManager.h"

namespace {
CHUDScreen* ActiveScreen()
{
    CHUDWindowManager* manager = PeekWindowManager();
    return manager ? manager->GetActiveScreen() : nullptr;
}
} // namespace

CHUDBoxOwner::CHUDBoxOwner(CHUDWindow* owner) : m_pOwner(owner), m_pScreen(ActiveScreen()), m_Watch(owner) {}

bool CHUDBoxOwner::Shown() const
{
    // Exists is tested first: a destroyed owner's pointer must not be followed.
    return Exists() && m_pOwner->IsVisibleInTree() && ActiveScreen() == m_pScreen;
}
