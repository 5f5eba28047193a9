#pragma once
// The token reader of code-model cards ("A" cards), which the POLY
// translation and the subcircuit expander read their cards with as well.
// Unlike the plain card tokens it keeps quoted strings and brace
// expressions whole and gives the connection marks %, <, >, [, ], ~ as
// tokens of their own.

// The next token as a new engine string (the caller frees it), or none at
// the end of the text; the cursor moves past it and the separators after it.
char* ReadCardToken(const char*& cursor);
