#pragma once
// Which help file holds a topic (IClient::GetHelpFileOfTopic), from the file
// that the setting HelpTopics names: lines "Topic=HelpFile". A topic is found
// as written (ignoring case), else by its part before the first ":" (a line
// "Common=Common" serves every "Common:..." topic). A help file with a
// folder in a relative path is taken from the table's folder; a bare name
// stays bare (the plug-in looks in its help folder). Blank lines and lines
// starting "#" or ";" are skipped.
#include <map>
#include <string>

class THelpTopicTable {
public:
  // An empty file name only clears the table.
  bool Load(const std::string& file, std::string& error);
  void Clear() { topics_.clear(); }
  // Reads the table from text, relative help files taken from folder; the
  // line number of the first bad line, 0 when all are good.
  int Parse(const std::string& text, const std::string& folder);
  // The help file of a topic, empty when none.
  std::string Find(const std::string& topic) const;

private:
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, std::string, NoCase> topics_;
};
THelpTopicTable& HostHelpTopicTable();
