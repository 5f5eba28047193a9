#pragma once
// Stream-style files for the ported code: open by mode, read bytes and lines
// (carriage returns dropped), write texts. Failures answer none or -1.
#include <cstddef>

struct TEngineFile;

TEngineFile* FileOpen(const char* name, const char* mode);
int FileClose(TEngineFile* file);
void FileRewind(TEngineFile* file);
int FileGetChar(TEngineFile* file);
char* FileGets(char* buffer, int n, TEngineFile* file);
int FilePuts(TEngineFile* file, const char* text);
