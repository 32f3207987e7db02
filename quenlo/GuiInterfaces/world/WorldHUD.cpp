/*
 * Passes the shell's head-up display calls straight to two singletons, HeadGUIMgr for name plates
 * and bubbles and CHUDModelPictureMgr for model pictures, through one stateless service object
 * that is registered by address between bind and unbind.
 */
#include "WorldHUD.h"

#include "HUDModelPicture.h"
#include "HeadGUIMgr.h"
#include "WorldHUDService.h"

namespace {

class CWorldHUDService final : public IWorldHUDService {
public:
    void DrawNamePlates() override { HeadGUIMgr::GetInstance()->Draw(); }
    void UpdateBubbles() override { HeadGUIMgr::GetInstance()->UpdateBubbles(); }
    void SetFarDistance(float distance) override { HeadGUIMgr::GetInstance()->SetFarDistance(distance); }
    void SetHoverObject(HOBJECT object) override { HeadGUIMgr::GetInstance()->SetHoverObject(object); }
    void TermNamePlates() override { HeadGUIMgr::GetInstance()->Term(); }
    void RenderModelPictures(float frameTime) override { CHUDModelPictureMgr::GetInstance()->RenderAll(frameTime); }
    void DropModelObject(HOBJECT object) override { CHUDModelPictureMgr::GetInstance()->OnObjectRemoved(object); }
    void ReleaseModelPictureTextures() override { CHUDModelPictureMgr::GetInstance()->OnDeviceLost(); }
    void ResetModelPictures() override { CHUDModelPictureMgr::GetInstance()->ResetAll(); }
};

CWorldHUDService g_WorldHUDService;

} // namespace

void BindWorldHUD()
{
    SetWorldHUDService(&g_WorldHUDService);
}

void UnbindWorldHUD()
{
    // Clears the slot only while it still holds this object, so a service installed by someone
    // else in the meantime stays in place.
    if (GetWorldHUDService() == &g_WorldHUDService)
        SetWorldHUDService(nullptr);
}
