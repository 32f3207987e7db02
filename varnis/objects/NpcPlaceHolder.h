// The world editor's placement objects: the NPC spawn places, the race start
// points and the path points. They carry their settings as engine properties
// for the editor and the game server's world data and do nothing in the game:
// their handler answers 0 to every message.
#pragma once

#include <cstdint>

#include "ltserverobj.h"

class CInertPlacement : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t, void*, float) override { return 0; }
    uint32_t ObjectMessageFn(HOBJECT, IMessageReader*) override { return 0; }
};

class NpcPlaceHolder : public CInertPlacement {};
class RaceStartPoint : public CInertPlacement {};
class PathPoint : public CInertPlacement {};
