/*
 * Runs a recalculation and turns four kinds of numeric error into a message, a restore and a
 * second run. The catch blocks only pick the text, so the box, the restore and the rerun happen
 * after the exception has been handled.
 */
#include "ResultRecalculation.h"

#include "Controls.h"
#include "FloatChecks.h"
#include "MessageBoxes.h"

namespace {
const char* const kZeroDivideText = "Divide by zero error. Parameter values restored to original values.";
const char* const kConvertText = "Not a valid floating point value. Parameter values restored to original values.";
const char* const kValueText = "The value you provided caused an error. Parameter values restored to original values.";
}  // namespace

bool RecalculateOrRestore(const std::function<void()>& recalc, const std::function<void()>& restore,
                          TRecalcMessages messages) {
  const char* text = nullptr;
  try {
    recalc();
    return true;
  } catch (const EZeroDivide&) {
    text = kZeroDivideText;
  } catch (const EConvertError&) {
    text = kConvertText;
  } catch (const EInvalidOp&) {
    text = kValueText;
  } catch (const EOverflow&) {
    text = kValueText;
  }
  ShowErrorBox(messages == TRecalcMessages::OneForAll ? kValueText : text);
  restore();
  // Nothing guards this run: an error raised even with the restored values reaches the caller.
  recalc();
  return false;
}

double ResultBoxValue(const TWinControl& box) { return StrToFloat(box.GetText()); }
