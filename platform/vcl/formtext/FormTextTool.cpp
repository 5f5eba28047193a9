// suite_formtext: converts a text form definition into the binary stream a
// module embeds, at build time. A fault fails the build naming the file and
// line; no output is left behind then.
//
//   suite_formtext IN.form OUT.bin
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include "FormTextCheck.h"
#include "FormTextParser.h"
#include "FormTextWriter.h"

// The registrations of the libraries whose classes definitions may name
// (suite_form_classes in the build).
void RunFormClassRegistrars();

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: suite_formtext IN.form OUT.bin\n");
    return 2;
  }
  const std::string in = argv[1], out = argv[2];
  std::remove(out.c_str());
  std::ifstream file(in, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: error: cannot read the file\n", in.c_str());
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(file)), {});
  try {
    RunFormClassRegistrars();
    TTextObject root = ParseFormText(text);
    CheckFormText(root);
    TMemoryStream binary;
    WriteFormBinary(root, binary);
    if (!binary.SaveToFile(out)) {
      std::fprintf(stderr, "%s: error: cannot write the file\n", out.c_str());
      return 1;
    }
  } catch (const EFormTextError& e) {
    std::fprintf(stderr, "%s:%d: error: %s\n", in.c_str(), e.Line(), e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: error: %s\n", in.c_str(), e.what());
    return 1;
  }
  return 0;
}
