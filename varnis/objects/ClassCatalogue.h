// The module's engine object classes: the generated definitions (from
// classes.txt) and the class list that ObjectDLLSetup hands out.
#pragma once

#include <cstdint>

#include "ltserverobj.h"

enum : int32_t { kKyvClassCount = 82 };

// The definitions in registration order (BaseClass first).
extern ClassDef g_KyvClassDefs[kKyvClassCount];
// Writes the vector and colour defaults of one class's properties.
void KyvFillClassDefaults(int32_t index);

// One node of the class list; each registration goes to the head, so the
// list holds the classes last-registered first.
struct ClassListNode {
    ClassDef* m_pClass;
    ClassListNode* m_pNext;
};

void KyvRegisterClass(ClassListNode* node);
// Registers the catalogue's classes [first, end) in order, each after its
// vector and colour defaults are written (module load).
void KyvRegisterClasses(int32_t first, int32_t end);
// Empties the list and frees every array ObjectDLLSetup handed out.
void KyvClearClassList();
