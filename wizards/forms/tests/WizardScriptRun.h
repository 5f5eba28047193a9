#pragma once
// The wizards' whole road: halvard with the front end, which finds the wizard
// libraries beside it, run on a script in a test folder; and readers of what
// the run leaves: snapshot listings, model files and schematic libraries.
// HALVARD_PATH and KESTRA_PATH name the two.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunFixture.h"

namespace wizard_script_run {
namespace fs = std::filesystem;

// One line a named component of a snapshot: its screen rectangle and state.
struct TSnapEntry {
  std::string name;
  long left = 0, top = 0, right = 0, bottom = 0;
  bool visible = false;
};
inline std::vector<TSnapEntry> ReadSnapEntries(const fs::path& file) {
  std::vector<TSnapEntry> entries;
  std::ifstream is(file);
  for (std::string line; std::getline(is, line);) {
    std::istringstream s(line);
    std::string className, rect, visible;
    TSnapEntry e;
    s >> e.name >> className >> rect >> visible;
    std::sscanf(rect.c_str(), "%ld,%ld,%ld,%ld", &e.left, &e.top, &e.right, &e.bottom);
    e.visible = visible == "visible";
    entries.push_back(e);
  }
  return entries;
}

inline std::vector<std::string> ReadLines(const fs::path& file, bool& crlf) {
  std::vector<std::string> lines;
  std::ifstream is(file, std::ios::binary);
  crlf = true;
  for (std::string line; std::getline(is, line);) {
    if (line.empty() || line.back() != '\r') crlf = false;
    else line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline RunResult RunWizardScript(const fs::path& dir, const std::string& script, const std::string& answer) {
  std::ofstream(dir / "wizard.script") << script;
  return RunHost("XDG_CONFIG_HOME=" + (dir / "config").string() + " " + HALVARD_PATH, dir,
                 "--plugin " + std::string(KESTRA_PATH) + " --answer \"Client:RunCommonDialog:" + answer +
                     "\" --script " + (dir / "wizard.script").string());
}

// The library's objects as written back: a block per object, its kind first.
struct TSchBlock {
  std::string kind;
  std::map<std::string, std::string> fields;
};
inline std::vector<TSchBlock> ReadSchBlocks(const fs::path& file) {
  std::vector<TSchBlock> blocks;
  std::ifstream is(file, std::ios::binary);
  for (std::string line; std::getline(is, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) blocks.push_back({line, {}});
    else if (!blocks.empty()) blocks.back().fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return blocks;
}
// The blocks of the component named libRef, from its own block to the next component's.
inline std::vector<TSchBlock> ComponentBlocks(const std::vector<TSchBlock>& all, const std::string& libRef) {
  std::vector<TSchBlock> out;
  bool inside = false;
  for (const TSchBlock& b : all) {
    if (b.kind == "Component") inside = b.fields.count("LibReference") && b.fields.at("LibReference") == libRef;
    if (inside) out.push_back(b);
  }
  return out;
}
inline size_t CountKind(const std::vector<TSchBlock>& blocks, const std::string& kind) {
  return size_t(std::count_if(blocks.begin(), blocks.end(), [&](const TSchBlock& b) { return b.kind == kind; }));
}
// The lines of a model file's card, between "+(" and "+)".
inline std::vector<std::string> CardLines(const std::vector<std::string>& lines) {
  auto open = std::find(lines.begin(), lines.end(), "+(");
  if (open == lines.end()) return {};
  return std::vector<std::string>(open + 1, std::find(open, lines.end(), "+)"));
}

// The parameters (name, text) that follow an implementation's block.
inline std::vector<std::pair<std::string, std::string>> ImplementationParameters(
    std::vector<TSchBlock>::const_iterator implementation, std::vector<TSchBlock>::const_iterator end) {
  std::vector<std::pair<std::string, std::string>> parameters;
  for (auto b = implementation + 1; b != end && b->kind == "Parameter"; ++b)
    parameters.emplace_back(b->fields.at("Name"), b->fields.count("Text") ? b->fields.at("Text") : "");
  return parameters;
}

}  // namespace wizard_script_run
