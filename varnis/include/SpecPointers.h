// The pointers to the specs: data exports of the module for the client
// module, and module-internal globals for the five specs it cannot see. Each
// is set by CreateDataObjects and cleared by DestroyDataObjects.
#pragma once

#include "VarnisExport.h"

#define KYV_SPEC(type, pointer) class type; VARNIS_EXPORT type* pointer;
#define KYV_SPEC_INTERNAL(type, pointer) class type; extern type* pointer;
#include "SpecList.inc"
#undef KYV_SPEC
#undef KYV_SPEC_INTERNAL
