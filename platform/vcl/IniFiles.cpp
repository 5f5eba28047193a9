#include "IniFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WinFileWriter.h"

namespace {
// Whether the path is a plain file of exactly this text; anything else (no
// file, a folder in its place, a read that fails) answers false.
bool FileHolds(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a pipe in its place does not wait
  if (fd < 0) return false;
  struct stat st {};
  bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == text.size();
  std::string held(same ? text.size() : 0, '\0');
  for (size_t done = 0; same && done < held.size();) {
    const ssize_t n = read(fd, held.data() + done, held.size() - done);
    if (n <= 0) same = false;
    else done += static_cast<size_t>(n);
  }
  close(fd);
  return same && held == text;
}
}  // namespace

TCustomIniFile::TCustomIniFile(const std::string& fileName) : fileName_(fileName) {
  TStringList lines;
  if (!lines.LoadFromFile(fileName)) return;  // a missing file reads as empty
  Section* cur = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    std::string line = Trim(lines.Strings(i));
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      cur = &GetSection(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    size_t eq = line.find('=');
    if (!cur || eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    bool dup = false;
    for (auto& kv : cur->values)
      if (SameText(kv.first, key)) dup = true;  // first one wins
    if (!dup) cur->values.emplace_back(key, Trim(line.substr(eq + 1)));
  }
}

const TCustomIniFile::Section* TCustomIniFile::FindSection(const std::string& name) const {
  for (auto& s : sections_)
    if (SameText(s.name, name)) return &s;
  return nullptr;
}
TCustomIniFile::Section& TCustomIniFile::GetSection(const std::string& name) {
  if (auto* s = FindSection(name)) return const_cast<Section&>(*s);
  sections_.push_back({name, {}});
  return sections_.back();
}

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& key,
                                       const std::string& def) const {
  if (const Section* s = FindSection(section))
    for (auto& kv : s->values)
      if (SameText(kv.first, key)) return kv.second;
  return def;
}
int TCustomIniFile::ReadInteger(const std::string& s, const std::string& k, int def) const {
  return StrToIntDef(ReadString(s, k, ""), def);
}
bool TCustomIniFile::ReadBool(const std::string& s, const std::string& k, bool def) const {
  return ReadInteger(s, k, def ? 1 : 0) != 0;
}
double TCustomIniFile::ReadFloat(const std::string& s, const std::string& k, double def) const {
  return StrToFloatDef(ReadString(s, k, ""), def);
}
void TCustomIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Section& s = GetSection(section);
  bool found = false;
  for (auto& kv : s.values)
    if (SameText(kv.first, key)) {
      kv.second = value;
      found = true;
      break;
    }
  if (!found) s.values.emplace_back(key, value);
  Changed();
}
void TCustomIniFile::WriteInteger(const std::string& s, const std::string& k, int v) { WriteString(s, k, IntToStr(v)); }
void TCustomIniFile::WriteBool(const std::string& s, const std::string& k, bool v) { WriteString(s, k, v ? "1" : "0"); }
void TCustomIniFile::WriteFloat(const std::string& s, const std::string& k, double v) {
  WriteString(s, k, FloatToStr(v));
}
bool TCustomIniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }
bool TCustomIniFile::ValueExists(const std::string& section, const std::string& key) const {
  if (const Section* s = FindSection(section))
    for (auto& kv : s->values)
      if (SameText(kv.first, key)) return true;
  return false;
}
void TCustomIniFile::ReadSections(TStringList& list) const {
  list.Clear();
  for (auto& s : sections_) list.Add(s.name);
}
void TCustomIniFile::ReadSection(const std::string& section, TStringList& list) const {
  list.Clear();
  if (const Section* s = FindSection(section))
    for (auto& kv : s->values) list.Add(kv.first);
}
void TCustomIniFile::ReadSectionValues(const std::string& section, TStringList& list) const {
  list.Clear();
  if (const Section* s = FindSection(section))
    for (auto& kv : s->values) list.Add(kv.first + "=" + kv.second);
}
void TCustomIniFile::EraseSection(const std::string& section) {
  std::erase_if(sections_, [&](const Section& s) { return SameText(s.name, section); });
  Changed();
}
void TCustomIniFile::DeleteKey(const std::string& section, const std::string& key) {
  for (auto& s : sections_)
    if (SameText(s.name, section)) std::erase_if(s.values, [&](auto& kv) { return SameText(kv.first, key); });
  Changed();
}
bool TCustomIniFile::UpdateFile() {
  std::string text;
  for (auto& s : sections_) {
    text += "[" + s.name + "]\n";
    for (auto& kv : s.values) text += kv.first + "=" + kv.second + "\n";
    text += "\n";
  }
  // A file that already holds the text is left as it is: a run that set
  // every value as it was read writes nothing.
  if (FileHolds(fileName_, text)) return true;
  // A new file renamed over the old one: never half-written, never written
  // through a link planted in its place. Settings are saved a key at a time,
  // so the rename does not wait for the disk.
  return WriteReplacingFile(fileName_, text, nullptr, 0644, false);
}
