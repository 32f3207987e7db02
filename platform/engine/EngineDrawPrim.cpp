// The draw-primitive interface.
#include "EngineDrawPrim.h"

const char* CEngineDrawPrim::GetClassName()
{
    return "CLTDrawPrim";
}
