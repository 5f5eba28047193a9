// Text the front end's tests read back or hand in: a whole file, a list of lines.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "Classes.h"

inline std::string Read(const std::filesystem::path& file) {
  std::ifstream is(file);
  return std::string(std::istreambuf_iterator<char>(is), {});
}

inline TStringList Lines(std::initializer_list<const char*> lines) {
  TStringList l;
  for (auto* s : lines) l.Add(s);
  return l;
}
