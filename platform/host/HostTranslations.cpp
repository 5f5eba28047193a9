/*
 * Reads [Context] sections of Key=Text lines into a two-level table and answers lookups from it.
 * The manager keeps a stack of open forms: BeginContext pushes a name or, given an empty one, pops
 * the innermost, and Translate uses the top of that stack to prefer a form's own section. A
 * missing translation is reported through found, not through the result code.
 */
#include "HostTranslations.h"
#include <fstream>
#include <sstream>
#include "HostTrace.h"
#include "SysUtils.h"

// Names that differ only in case are neither less than the other, so a container ordered by this
// treats them as one key.
bool TTranslationTable::NoCase::operator()(const std::string& a, const std::string& b) const {
  return CompareText(a, b) < 0;
}

TTranslationTable& HostTranslationTable() {
  static TTranslationTable t;
  return t;
}

bool TTranslationTable::Load(const std::string& file, std::string& error) {
  Clear();
  if (file.empty()) return true;
  std::ifstream is(file, std::ios::binary);
  if (!is) {
    error = "cannot read the translations " + file;
    return false;
  }
  std::stringstream text;
  text << is.rdbuf();
  // Parse stores lines as it goes, so those before the bad one are already in the table and must
  // be cleared again.
  if (int bad = Parse(text.str())) {
    Clear();
    error = Format("line %d of the translations %s is no [Context] and no Key=Text", bad, file.c_str());
    return false;
  }
  return true;
}

int TTranslationTable::Parse(const std::string& text) {
  // A file saved with a byte-order mark reads as one without.
  std::istringstream is(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
  std::string section;
  int number = 0;
  for (std::string line; std::getline(is, line);) {
    // Blank and comment lines count too, so the number reported is the line's place in the file.
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Trim(line.substr(1, line.size() - 2));
      continue;
    }
    // The first "=" outside single quotes ends the key; a doubled quote
    // inside the quotes toggles twice and so stays inside.
    size_t equals = std::string::npos;
    bool quoted = false;
    for (size_t i = 0; i < line.size() && equals == std::string::npos; ++i) {
      if (line[i] == '\'') quoted = !quoted;
      else if (line[i] == '=' && !quoted) equals = i;
    }
    // In 'A=B'=C the "=" at index 2 is quoted and the one at 5 ends the key. An unpaired quote
    // before the "=" hides it, and the line is refused, as is a pair before the first named
    // section.
    if (equals == std::string::npos || equals == 0 || section.empty()) return number;
    // A repeated section adds to the earlier one, and a repeated key takes the later text; "Key="
    // stores an empty text that still counts as found.
    sections_[section][TrimRight(line.substr(0, equals))] = TrimLeft(line.substr(equals + 1));
  }
  return 0;
}

bool TTranslationTable::Find(const std::string& context, const std::string& key, std::string& text) const {
  auto s = sections_.find(context);
  if (s == sections_.end()) return false;
  auto k = s->second.find(key);
  if (k == s->second.end()) return false;
  text = k->second;
  return true;
}

HRESULT THostTranslationManager::GetTranslationsEnabled(bool& enabled) {
  enabled = !table_.Empty();
  return S_OK;
}

HRESULT THostTranslationManager::BeginContext(const WideString& context) {
  std::string name = WideToUtf8(context);
  if (!name.empty()) forms_.push_back(name);
  else if (!forms_.empty()) forms_.pop_back();
  Trace(name.empty() ? std::string("translate end") : "translate begin " + Quote(name));
  return S_OK;
}

HRESULT THostTranslationManager::Translate(const WideString& context, const WideString& key, WideString& text,
                                           bool& found) {
  const std::string c = WideToUtf8(context), k = WideToUtf8(key);
  std::string translation;
  found = false;
  // With form "Main" open, context "Dlg" is looked up as "Main.Dlg" first and as plain "Dlg" after
  // that.
  if (!forms_.empty() && !SameText(forms_.back(), c)) found = table_.Find(forms_.back() + "." + c, k, translation);
  if (!found) found = table_.Find(c, k, translation);
  text = found ? Utf8ToWide(translation) : WideString();
  Trace("translate " + Quote(c) + " " + Quote(k) + (found ? " -> " + Quote(translation) : std::string(" (none)")));
  return S_OK;
}
