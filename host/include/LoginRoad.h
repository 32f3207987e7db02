// The login road for the host's --login-road mode. With the client module
// running, the client's scripted player walks it through the login windows
// ("LoginRoad" on the engine console): the server list (fetched from the web
// address the environment's "env_region_tag" names), the login window, the
// line list, the character selection and the loading screen into the world,
// and logs out again; the host prints each request (->) and notification
// (<-) by its event name, and the player prints each screen change and box
// text. With the shared module alone the host sends the requests itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CKyvEngine;
class CKyvHost;
struct CModelDesc;

struct LoginRoadOptions {
    uint16_t nLoginPort = 0; // the login server (the shared module's road)
    int32_t nServerId = 1;   // the server the player picks in the list
    uint32_t nTimeoutMs = 5000; // for each step of the road
    // When set, the world screen, once the player read the character's name
    // on its portrait, is painted into this PNG file.
    std::string strPicturePath;
    // The player goes on along the world road once in the world.
    bool bWorldRoad = false;
    // When set (a folder), the world screen as the player enters it is
    // painted into it as "00-entry.png" and the frame after each step of the
    // world road as "<step>-<window>.png" (the step numbered from 01);
    // "steps.txt" lists the pictures, "<file>\t<window>\t<what it shows>" a
    // line ("-" the entry's window, else the step's window and action).
    std::string strGalleryFolder;
    // The whole of the world road may take this long.
    uint32_t nWorldRoadTimeoutMs = 600000;
    // The player stays in the world: the road ends there, with the chat
    // connection logged in, instead of logging out.
    bool bStayInWorld = false;
    // The world road storms every box it opens (the client's box storm):
    // its disturbances and the peer's checks go to the protocol peer as
    // commands of the peer's form, through this call, which answers "ok" or
    // the reason of a refusal. The client reaches it through the console
    // command "BoxStormPeer <command>".
    bool bBoxStorm = false;
    // The boxes the storm plays, in road order (0: every one); the road
    // answers the later ones its own way. The client reads it from the
    // console variable "BoxStormBoxes".
    uint32_t nBoxStormBoxes = 0;
    std::function<std::string(const std::string&)> peerCommand;
};

// The player's account and password on the road.
extern const char* const kLoginRoadAccount;
extern const char* const kLoginRoadPassword;

// The model the road gives every person of the sample world (the engine
// loads no model files): a standing figure that walks and runs with foot
// keys and the sample's footfall sound (model sound kFootfallSound), with the
// sockets the sample layouts' model pictures aim their cameras at.
CModelDesc StandInFigure();
inline constexpr const char* kFootfallSound = "1";
inline constexpr const char* kPortraitCameraSocket = "CameraHead";
inline constexpr const char* kFigureCameraSocket = "CameraBody";

// 0 when the road was walked to its end, 1 when it stopped or timed out.
int RunLoginRoad(CKyvEngine& engine, CKyvHost& host, const LoginRoadOptions& options);
