#pragma once
// Fills the reader's control hooks (EngineHooks.h) with this folder's
// routines. The engine calls it once when it initialises.
void InstallControlHooks();
