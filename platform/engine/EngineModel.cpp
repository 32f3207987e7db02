// The model interface.
#include "EngineModel.h"

const char* CEngineModel::GetClassName()
{
    return "CLTModel";
}
