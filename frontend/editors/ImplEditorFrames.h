#pragma once
// The editor frames by family: each frame unit enters its frame in the
// editor registry; RegisterImplEditorFrames enters them all, once, in the
// order the registry's duplicates (the subcircuit frames) are listed in.

void RegisterImplEditorFrames();

// The parameterised subcircuit, initial conditions, passive parts.
void RegisterPassiveImplEditorFrames();
// Independent, controlled and equation sources.
void RegisterSourceImplEditorFrames();
// Switches, lines, semiconductors and the SIMetrix subcircuits.
void RegisterDeviceImplEditorFrames();
