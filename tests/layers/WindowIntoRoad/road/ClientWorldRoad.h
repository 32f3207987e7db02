#pragma once
#include "DlgPlanted.h"
