#pragma once
// Reads the class library's text form format:
//
//   object Probe: TProbeForm            (or inherited / inline; "object TClass"
//     Caption = 'Probe'                  for an unnamed one, "[n]" after the
//     Font.Style = [fsBold]              class for its child position)
//     Items.Strings = ('first' 'second')
//     Data = { 0A0B0C }
//     Columns = < item Width = 40 end >
//     object Label1: TLabel ... end
//   end
//
// Strings join quoted runs ('It''s') and character codes (#13, #$0D), and
// continue over lines with '+'; numbers are integers (decimal or $hex) or
// floats, with the suffix s, c or d for a single, a currency or a date.
#include <string_view>
#include "FormTextTree.h"

// The root object of text; EFormTextError at the first syntax fault.
TTextObject ParseFormText(std::string_view text);
