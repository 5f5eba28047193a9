#include "WinFloat.h"

#if defined(__x86_64__) || defined(__i386__)
unsigned Get8087CW() {
  unsigned short cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
void Set8087CW(unsigned controlWord) {
  unsigned short cw = static_cast<unsigned short>(controlWord);
  __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(cw));
}
unsigned GetMXCSR() {
  unsigned v;
  __asm__ volatile("stmxcsr %0" : "=m"(v));
  return v;
}
void SetMXCSR(unsigned value) { __asm__ volatile("ldmxcsr %0" : : "m"(value)); }
#else
// No x87 or SSE: the words are kept so callers can still save and restore.
namespace {
unsigned g_cw = 0x137F, g_mxcsr = 0x1F80;
}
unsigned Get8087CW() { return g_cw; }
void Set8087CW(unsigned v) { g_cw = v; }
unsigned GetMXCSR() { return g_mxcsr; }
void SetMXCSR(unsigned v) { g_mxcsr = v; }
#endif
