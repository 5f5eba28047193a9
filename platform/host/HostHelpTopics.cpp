/*
 * Maps help topics to help files, read from a text file of Topic=HelpFile lines. Load empties the
 * table before reading and again when Parse reports a bad line, so a failed load leaves no partial
 * table. Lookups ignore case through the map's ordering.
 */
#include "HostHelpTopics.h"
#include <fstream>
#include <sstream>
#include "SysUtils.h"

bool THelpTopicTable::NoCase::operator()(const std::string& a, const std::string& b) const {
  return CompareText(a, b) < 0;
}

THelpTopicTable& HostHelpTopicTable() {
  static THelpTopicTable t;
  return t;
}

bool THelpTopicTable::Load(const std::string& file, std::string& error) {
  Clear();
  if (file.empty()) return true;
  std::ifstream is(file, std::ios::binary);
  if (!is) {
    error = "cannot read the help topics " + file;
    return false;
  }
  std::stringstream text;
  text << is.rdbuf();
  if (int bad = Parse(text.str(), ExtractFilePath(ExpandFileName(file)))) {
    Clear();
    error = Format("line %d of the help topics %s is no Topic=HelpFile", bad, file.c_str());
    return false;
  }
  return true;
}

// Returns 0 on success, else the bad line's number, counted from 1 with blank and comment lines
// included.
int THelpTopicTable::Parse(const std::string& text, const std::string& folder) {
  // A file saved with a byte-order mark reads as one without.
  std::istringstream is(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
  int number = 0;
  for (std::string line; std::getline(is, line);) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) return number;
    std::string topic = TrimRight(line.substr(0, equals)), file = TrimLeft(line.substr(equals + 1));
    for (char& c : file)
      if (c == '\\') c = '/';
    if (file.empty()) return number;
    // A relative path with a folder part is resolved against the topics file's folder; a bare name
    // is kept as written.
    if (file[0] != '/' && file.find('/') != std::string::npos) file = ExpandFileName(folder + file);
    // A repeated topic takes its last file.
    topics_[topic] = file;
  }
  return 0;
}

std::string THelpTopicTable::Find(const std::string& topic) const {
  auto it = topics_.find(topic);
  if (it == topics_.end()) {
    size_t colon = topic.find(':');
    // Without an entry of its own, "Intro:Page2" falls back to "Intro".
    if (colon != std::string::npos) it = topics_.find(topic.substr(0, colon));
  }
  return it == topics_.end() ? std::string() : it->second;
}
