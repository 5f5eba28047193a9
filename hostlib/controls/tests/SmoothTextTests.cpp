#include <gtest/gtest.h>
#include "ControlsTestSupport.h"
#include "SmoothText.h"

namespace smooth_text_tests {
TEST(SmoothTextPlaceholder, Builds) { SUCCEED(); }
}  // namespace smooth_text_tests
