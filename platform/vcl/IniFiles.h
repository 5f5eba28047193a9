/*
 * Holds a whole ini file in memory as an ordered list of sections, each with its ordered key and
 * value pairs. The constructor loads it, and the typed readers and writers convert to and from
 * text around ReadString and WriteString. Writing, erasing and deleting end in Changed(), the hook
 * by which a subclass decides when to save. UpdateFile rebuilds the text from the sections alone,
 * so comment lines skipped at loading are not written back.
 */
#pragma once
// Text ini files as Windows reads them: sections and keys ignore case, values
// are trimmed. TIniFile writes through at once; TMemIniFile on UpdateFile.
#include <string>
#include <vector>
#include "Classes.h"

class TCustomIniFile : public TObject {
public:
  explicit TCustomIniFile(const std::string& fileName);
  const std::string& FileName() const { return fileName_; }
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // A missing key and text that is not a number both answer def: with def 5, a stored "x" reads as
  // 5.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  double ReadFloat(const std::string& section, const std::string& key, double def) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void WriteFloat(const std::string& section, const std::string& key, double value);
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  void ReadSections(TStringList& list) const;
  void ReadSection(const std::string& section, TStringList& list) const;        // the keys
  void ReadSectionValues(const std::string& section, TStringList& list) const;  // key=value
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);
  virtual bool UpdateFile();  // false when the file cannot be written

protected:
  virtual void Changed() {}

private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
  };
  const Section* FindSection(const std::string& name) const;
  // Appends the section when it is absent; the reference holds only until sections_ next changes
  // its size.
  Section& GetSection(const std::string& name);
  std::string fileName_;
  std::vector<Section> sections_;
};

class TMemIniFile : public TCustomIniFile {
  using TCustomIniFile::TCustomIniFile;
};

class TIniFile : public TCustomIniFile {
public:
  using TCustomIniFile::TCustomIniFile;

protected:
  void Changed() override { UpdateFile(); }
};
