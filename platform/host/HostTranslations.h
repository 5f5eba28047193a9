#pragma once
// The host's translations of the plug-ins' form texts, read from the file
// that the setting Translations names, and the translation manager over them.
//
// The file: sections "[Context]" (a form's context name, a component's name,
// or both joined: "[ProbeDialog.Button1]") of lines "Key=Text", the key as the
// plug-ins form it (Caption.'Options'); an "=" inside the quotes belongs to
// the key. Blank lines and lines starting "#" or ";" are skipped.
#include <map>
#include <string>
#include <vector>
#include "HostTranslation.h"

class TTranslationTable {
public:
  // An empty file name only clears the table.
  bool Load(const std::string& file, std::string& error);
  void Clear() { sections_.clear(); }
  bool Empty() const { return sections_.empty(); }
  // Reads the table from text; the line number of the first bad line, 0 when all are good.
  int Parse(const std::string& text);
  bool Find(const std::string& context, const std::string& key, std::string& text) const;

private:
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, std::map<std::string, std::string>, NoCase> sections_;
};
TTranslationTable& HostTranslationTable();

// Answers from the host's table; a form's context holds while it is read.
class THostTranslationManager : public TInterfacedObjectNoRef<ITranslationManager> {
public:
  explicit THostTranslationManager(const TTranslationTable& table) : table_(table) {}
  HRESULT GetTranslationsEnabled(bool& enabled) override;
  HRESULT BeginContext(const WideString& context) override;
  HRESULT Translate(const WideString& context, const WideString& key, WideString& text, bool& found) override;

private:
  const TTranslationTable& table_;
  std::vector<std::string> forms_;  // the forms being read, innermost last
};
