// Every C++ class that builds objects of a registered engine class.
#pragma once

#include "BezierCurve.h"
#include "DebugLineSystem.h"
#include "EngineClasses.h"
#include "GameBase.h"
#include "GameBaseLite.h"
#include "KyvDoor.h"
#include "KyvVolumeBrush.h"
#include "KyvWorldModel.h"
#include "KyvWorldProperties.h"
#include "Prop.h"
#include "PropTypeMgr.h"
#include "SoundFX.h"
#include "SpecialFX.h"
#include "Trigger.h"
