#pragma once
// One row of a device's, a job's or the node's parameter table: static,
// read-only data, matched by keyword on cards and passed by id to set and ask.
#include <cstdint>

// The low byte is the value kind and equals the TValue kind code.
enum TParamTypeFlags : uint32_t {
  ptFlag = 0x1,
  ptInteger = 0x2,
  ptReal = 0x4,
  ptComplex = 0x8,
  ptNode = 0x10,
  ptString = 0x20,
  ptInstance = 0x40,
  ptParseTree = 0x80,
  ptAsk = 0x1000,
  ptSet = 0x2000,
  ptVector = 0x8000,
  ptRedundant = 0x10000,
  ptPrincipal = 0x20000,
  ptAc = 0x40000,
  ptAcOnly = 0x80000,
  ptNonsense = 0x200000,
  ptSetQuery = 0x400000,
  ptOrQuery = 0x800000,
  ptChkQuery = 0x1000000,
  ptUninteresting = 0x2000000,
};

constexpr uint32_t ptKindMask = 0xFF;
constexpr uint32_t ptAskSet = ptAsk | ptSet;

struct TParameterDescriptor {
  const char* Keyword = nullptr;
  int32_t Id = 0;
  uint32_t TypeFlags = 0;
  const char* Description = nullptr;
};
