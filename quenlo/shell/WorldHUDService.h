// What the client shell asks of the world screen's head-up display, which
// is built above it: the overhead name plates (drawn every frame between the
// 3-D scene and the dialogs, their speech bubbles aged every frame) and the
// live model pictures (rendered in the 3-D pass, told when the engine drops
// an object or the device is lost). The world windows' module load installs
// the service; a missing one is reported at start.
#pragma once

#include "ltbasedefs.h"

class IWorldHUDService {
public:
    virtual ~IWorldHUDService() = default;

    // --- name plates ---------------------------------------------------------
    virtual void DrawNamePlates() = 0;
    virtual void UpdateBubbles() = 0;
    // The far distance of the scene record (engine message 14).
    virtual void SetFarDistance(float distance) = 0;
    // The object under the mouse (null: none).
    virtual void SetHoverObject(HOBJECT object) = 0;
    // The engine's end: the plates free what they made.
    virtual void TermNamePlates() = 0;

    // --- model pictures ------------------------------------------------------
    // Renders the live model pictures (after Start3D).
    virtual void RenderModelPictures(float frameTime) = 0;
    // The engine removed the object: the pictures showing it go blank.
    virtual void DropModelObject(HOBJECT object) = 0;
    // The device is lost: the pictures release their textures.
    virtual void ReleaseModelPictureTextures() = 0;
    // The player leaves the world: every picture forgets its model.
    virtual void ResetModelPictures() = 0;
};

// Null while no service is installed (then the shell's calls do nothing).
void SetWorldHUDService(IWorldHUDService* service);
IWorldHUDService* GetWorldHUDService();
