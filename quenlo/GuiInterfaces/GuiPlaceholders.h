// PLACEHOLDERS, under their real names, for what the GUI root and the
// screens call of managers built later. Each does the least its callers
// rely on. None stands in at present.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

class CHUDWindow;
