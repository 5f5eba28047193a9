// A deck run through the whole road: the engine library loaded beside the
// viewer and the front end stand-in as the host loads them, and the chart the
// viewer wrote read back as a table.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "WinMessageBox.h"

namespace fs = std::filesystem;

// The viewer's table of one chart: a header and rows of numbers.
struct TTable {
  std::vector<std::string> Header;
  std::vector<std::vector<double>> Rows;

  std::size_t Column(const std::string& name) const {
    for (std::size_t i = 0; i < Header.size(); ++i)
      if (Header[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
  // The value in that row of the named column; a missing one fails the test.
  double At(std::size_t row, const std::string& name) const {
    for (std::size_t c = 0; c < Header.size(); ++c)
      if (Header[c] == name && row < Rows.size()) return Rows[row][c];
    ADD_FAILURE() << "no " << name << " in row " << row;
    return NAN;
  }
  std::vector<double> Values(const std::string& name) const {
    std::size_t c = Column(name);
    std::vector<double> v;
    for (const auto& row : Rows) v.push_back(row[c]);
    return v;
  }
};

inline std::vector<std::string> SplitCsvLine(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream s(line);
  std::string cell;
  while (std::getline(s, cell, ',')) cells.push_back(cell);
  return cells;
}

// One root of the viewer's pole-zero table.
struct TViewerRoot {
  std::string Name, Type;
  double Re = 0.0, Im = 0.0;
};

// One message as the workspace stand-in's panel received it, with the deck
// line it names (0 for none).
struct TPanelLine {
  std::string Kind, Text;
  int Line = 0;
};
inline void PrintTo(const TPanelLine& line, std::ostream* os) {
  *os << line.Kind << ' ' << line.Text;
  if (line.Line) *os << " (line " << line.Line << ')';
}

using TStart = int32_t (*)(const char*);
using TStop = int32_t (*)();

class TWholeRun : public ::testing::Test {
protected:
  // tempPrefix names the run's temporary folder; chartName is the part of the
  // viewer's file name that marks the analysis chart Chart() reads.
  TWholeRun(std::string tempPrefix, std::string chartName)
      : TempPrefix(std::move(tempPrefix)), ChartName(std::move(chartName)) {}

  // The front end's progress events: each percent update counts, and a test
  // may act on one (to stop the run, say).
  inline static std::function<void()> onPercentUpdate;
  inline static int percentUpdates = 0;
  // The status texts the engine shows (a job's name as it begins, say).
  inline static std::function<void(const char*)> onStatus;
  static void KestraListener(int event, const char* text) {
    if (event == 4 && onStatus) onStatus(text ? text : "");
    if (event != 1) return;
    ++percentUpdates;
    if (onPercentUpdate) onPercentUpdate();
  }

  void SetUp() override {
    std::string pattern = "/tmp/" + TempPrefix + "-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Dir = pattern;
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    Netlist = Dir / "deck.nsx";
    SetMessageBoxProvider([](const TMessageBoxRequest& r) { return DefaultMessageBoxAnswer(r.buttons); });
    void* viewer = Open(std::string(SUITE_BIN) + "/Plotwell.so");
    OpenDocument = reinterpret_cast<int32_t (*)(const char*)>(dlsym(viewer, "PlotwellHost_OpenDocument"));
    CloseDocument = reinterpret_cast<void (*)(const char*)>(dlsym(viewer, "PlotwellHost_CloseDocument"));
    void* kestra = Open(std::string(ENGINE_TEST_LIBS) + "/full/Kestra.so");
    reinterpret_cast<void (*)(void (*)(int, const char*))>(dlsym(kestra, "TestKestra_SetListener"))(&KestraListener);
    void* pellar = Open(std::string(SUITE_BIN) + "/Pellar.so");
    Start = reinterpret_cast<TStart>(dlsym(pellar, "Pellar_Start"));
    Stop = reinterpret_cast<TStop>(dlsym(pellar, "Pellar_Stop"));
    ASSERT_TRUE(Start && Stop && OpenDocument && CloseDocument);
    percentUpdates = 0;
    onPercentUpdate = nullptr;
    onStatus = nullptr;
  }
  void TearDown() override {
    onPercentUpdate = nullptr;
    onStatus = nullptr;
    SetMessageBoxProvider(nullptr);
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // The workspace stand-in beside the others: the engine's messages reach
  // its panel, which starts empty.
  inline static std::vector<TPanelLine> panel;
  static void PanelListener(const char* kind, const char* text, const char*, const char*, const char*,
                            const char* parameters, int) {
    const char* line = parameters ? std::strstr(parameters, "LineNumber=") : nullptr;
    panel.push_back({kind, text, line ? std::atoi(line + std::strlen("LineNumber=")) : 0});
  }
  void ListenToPanel() {
    void* workspace = Open(std::string(ENGINE_TEST_LIBS) + "/full/Quaystone.so");
    reinterpret_cast<void (*)(decltype(&PanelListener))>(dlsym(workspace, "TestWorkspace_SetListener"))(&PanelListener);
    panel.clear();
  }
  // Whether the panel has the line "kind text".
  bool PanelHas(const std::string& line) const {
    for (const TPanelLine& p : panel)
      if (p.Kind + " " + p.Text == line) return true;
    return false;
  }
  // Whether the panel has the text, of whatever kind.
  bool PanelHasText(const std::string& text) const {
    for (const TPanelLine& p : panel)
      if (p.Text == text) return true;
    return false;
  }

  void* Open(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    EXPECT_NE(h, nullptr) << dlerror();
    return h;
  }

  // Runs the deck and closes its data document, so that the viewer has
  // written what it received; the engine's status.
  int32_t Run(const std::string& deck) {
    for (const auto& entry : fs::directory_iterator(Dir))
      if (entry.path().extension() == ".csv") fs::remove(entry.path());
    std::ofstream(Netlist, std::ios::binary) << deck;
    const std::string document = fs::path(Netlist).replace_extension(".sdf").string();
    EXPECT_NE(OpenDocument(document.c_str()), 0);
    int32_t status = Start(("NetlistFilename=" + Netlist.string()).c_str());
    CloseDocument(document.c_str());
    return status;
  }
  std::string ErrorFile() const {
    std::ifstream in(fs::path(Netlist).replace_extension(".err"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The analysis chart's table as the viewer wrote it.
  TTable Chart() const {
    TTable table;
    for (const auto& entry : fs::directory_iterator(Dir)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".csv" || name.find(ChartName) == std::string::npos) continue;
      ReadChart(entry.path(), table);
    }
    return table;
  }
  // Reads one chart file of the viewer into the table: its header, then its
  // rows after those the table has.
  static void ReadChart(const fs::path& csv, TTable& table) {
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);
    table.Header = SplitCsvLine(line);
    while (std::getline(in, line)) {
      std::vector<double> row;
      for (const std::string& cell : SplitCsvLine(line)) row.push_back(std::strtod(cell.c_str(), nullptr));
      table.Rows.push_back(row);
    }
  }

  // The complex values of a waveform, from its ".re" and ".im" columns.
  static std::vector<std::complex<double>> Complex(const TTable& table, const std::string& name) {
    std::vector<double> re = table.Values(name + ".re"), im = table.Values(name + ".im");
    std::vector<std::complex<double>> values;
    for (std::size_t i = 0; i < re.size() && i < im.size(); ++i) values.emplace_back(re[i], im[i]);
    return values;
  }

  // The rows of the viewer's pole-zero table (the only table with a "type"
  // column) of the given type ("pole" or "zero"), or all of them.
  std::vector<TViewerRoot> ViewerRoots(const std::string& type = "") const {
    std::vector<TViewerRoot> roots;
    for (const auto& entry : fs::directory_iterator(Dir)) {
      if (entry.path().extension() != ".csv") continue;
      std::ifstream in(entry.path());
      std::string line;
      std::getline(in, line);
      if (line.rfind("name,series,type,re,im", 0) != 0) continue;
      while (std::getline(in, line)) {
        std::vector<std::string> cells = SplitCsvLine(line);
        if (cells.size() < 5 || (!type.empty() && cells[2] != type)) continue;
        roots.push_back(
            {cells[0], cells[2], std::strtod(cells[3].c_str(), nullptr), std::strtod(cells[4].c_str(), nullptr)});
      }
    }
    return roots;
  }

  const std::string TempPrefix, ChartName;
  fs::path Dir, Netlist;
  TStart Start = nullptr;
  TStop Stop = nullptr;
  int32_t (*OpenDocument)(const char*) = nullptr;
  void (*CloseDocument)(const char*) = nullptr;
};

// A name fixed at compile time, so that a fixture's names can be its
// template arguments.
template <size_t N>
struct TRunName {
  constexpr TRunName(const char (&text)[N]) { std::copy_n(text, N, Text); }
  char Text[N];
};

// A whole run that has nothing of its own but its temporary folder's prefix
// and the name of its chart.
template <TRunName FolderPrefix, TRunName ChartTitle>
class TNamedRun : public TWholeRun {
protected:
  TNamedRun() : TWholeRun(FolderPrefix.Text, ChartTitle.Text) {}
};
