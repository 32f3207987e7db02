// The engine's object creation record as both modules fill it before an
// object is created: cleared to its defaults (scale 1, rotation identity,
// empty names) and, when done, freed of the two buffers it owns.
#pragma once

struct ObjectCreateStruct;

// Zeroes the record, scale 1.0, identity rotation; no owned buffers.
void InitCreateRecord(ObjectCreateStruct* record);
// As InitCreateRecord, but the owned buffers stay with the record.
void ResetCreateRecord(ObjectCreateStruct* record);
// Frees the owned buffers.
void ReleaseCreateRecord(ObjectCreateStruct* record);
