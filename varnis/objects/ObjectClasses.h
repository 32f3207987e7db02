// Every C++ class that builds objects of a registered engine class.
#pragma once

#include "objects/EngineClasses.h"
#include "frame/GameBaseLite.h"
