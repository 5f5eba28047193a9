// A front end for the engine's tests: the six progress exports, each passed
// to a listener the test sets, so that a test can call the engine again from
// inside a progress call. Built with the file name and SONAME Kestra.so.
#include <cstdint>

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void (*listener)(int event, const char* text) = nullptr;
void Tell(int event, const char* text) {
  if (listener) listener(event, text);
}
}  // namespace

// Events: 0 percent init, 1 percent update, 2 percent finish, 3 push, 4 set
// state, 5 pop.
TEST_EXPORT void TestKestra_SetListener(void (*l)(int, const char*)) { listener = l; }

TEST_EXPORT void SimAPI_PercentInit(int32_t) { Tell(0, nullptr); }
TEST_EXPORT void SimAPI_PercentUpdate(int32_t) { Tell(1, nullptr); }
TEST_EXPORT void SimAPI_PercentFinish() { Tell(2, nullptr); }
TEST_EXPORT void SimAPI_StatusBar_PushStatus() { Tell(3, nullptr); }
TEST_EXPORT void SimAPI_StatusBar_SetState(const char* text) { Tell(4, text); }
#ifndef TEST_KESTRA_WITHOUT_POP
TEST_EXPORT void SimAPI_StatusBar_PopStatus() { Tell(5, nullptr); }
#endif
