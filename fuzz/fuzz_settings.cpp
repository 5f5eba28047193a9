// A settings (ini) file on any bytes, read as the front end and the host
// read their preferences: every section and key, as text, number, flag and
// float; then changed, written back (through the writer's temporary) and
// read again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzFolder.h"
#include "IniFiles.h"

namespace fs = std::filesystem;

namespace {
void ReadEverything(const TCustomIniFile& ini) {
  TStringList sections;
  ini.ReadSections(sections);
  for (int s = 0; s < sections.Count(); ++s) {
    const std::string& section = sections.Strings(s);
    TStringList keys, values;
    ini.ReadSection(section, keys);
    ini.ReadSectionValues(section, values);
    for (int k = 0; k < keys.Count(); ++k) {
      const std::string& key = keys.Strings(k);
      (void)ini.ReadString(section, key, "");
      (void)ini.ReadInteger(section, key, 0);
      (void)ini.ReadBool(section, key, false);
      (void)ini.ReadFloat(section, key, 0.0);
      (void)ini.ValueExists(section, key);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fs::path& folder = fuzz_folder::ProcessFolder("fuzz_settings.");
  const fs::path file =
      fuzz_folder::WriteInput(folder, "Kestra.ini", std::string_view(reinterpret_cast<const char*>(data), size));
  {
    TMemIniFile ini(file.string());
    ReadEverything(ini);
    TStringList sections;
    ini.ReadSections(sections);
    const std::string first = sections.Count() ? sections.Strings(0) : "Simulation";
    ini.WriteString(first, "Added", "a value");
    ini.WriteInteger(first, "Count", 7);
    ini.WriteFloat(first, "Scale", 1.5e-3);
    if (sections.Count() > 1) ini.EraseSection(sections.Strings(1));
    ini.DeleteKey(first, "Count");
    ini.UpdateFile();
  }
  TMemIniFile again(file.string());
  ReadEverything(again);
  return 0;
}
