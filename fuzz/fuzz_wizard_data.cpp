// A measured-data file on any bytes, imported into the wizards' grids as
// their "Import" command imports it (comma and tab separated, two and three
// columns), then read by the extractors' loaders with their grid checks and,
// when a loader takes the data, fitted as the wizards fit them. A fit that
// never ends shows as a timeout; arithmetic faults are the fits' own
// messages and are caught as the wizards catch them.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "BJT_DC_Parameter_Extraction.h"
#include "Capacitance_Parameter_Extraction.h"
#include "Diode_DC_Parameter_Extraction.h"
#include "Forms.h"
#include "FuzzFolder.h"
#include "ImportTextFile.h"
#include "StringGridProcedures.h"
#include "SysUtils.h"
#include "XPTreeList.h"

namespace fs = std::filesystem;

namespace {
// A wizard page's grid with its columns, on a form of its own.
struct TDataPage {
  explicit TDataPage(int columns) {
    form->SetClientSize(300, 260);
    grid->SetParent(form);
    grid->SetBounds(10, 10, 280, 240);
    for (int c = 0; c < columns; ++c) grid->CreateColumn()->SetCaption("Column " + std::to_string(c + 1));
  }
  ~TDataPage() { delete form; }
  TDataPage(const TDataPage&) = delete;
  TDataPage& operator=(const TDataPage&) = delete;
  TForm* form = new TForm(nullptr);
  TXPTreeList* grid = new TXPTreeList(form);
};

// The extraction a wizard runs when its loader takes the grid; no Escape
// is held, so nothing stops it but its own end.
template <class TExtractor>
void LoadAndFit(TXPTreeList& grid, bool (TExtractor::*load)(TDataGrid&, std::string&),
                const std::function<void(TExtractor&)>& fit) {
  TExtractor e;
  e.LetsMessagesThrough = false;
  std::string message;
  if (!LoadThroughDataGrid(grid, [&](TDataGrid& g) { return (e.*load)(g, message); })) return;
  try {
    fit(e);
  } catch (const Exception&) {
    // "Divide by zero", "Invalid floating point operation": the wizard's box.
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fs::path& folder = fuzz_folder::ProcessFolder("fuzz_wizard_data.");
  const std::string file =
      fuzz_folder::WriteInput(folder, "data.csv", std::string_view(reinterpret_cast<const char*>(data), size)).string();
  for (char separator : {',', '\t'}) {
    std::string message;
    TDataPage two(2);
    ImportTextFileToGrid(separator, *two.grid, file, message, TImportMode::imReplace);
    LoadAndFit<TCapParamExtraction>(*two.grid, &TCapParamExtraction::LoadCapacitanceData, [](TCapParamExtraction& e) {
      e.ExtractCapacitanceParameters();
      if (e.Completed) e.ComputeCapacitanceCurve();
    });
    LoadAndFit<TDiodeDcParamExtraction>(*two.grid, &TDiodeDcParamExtraction::LoadForwardData,
                                        [](TDiodeDcParamExtraction& e) {
                                          e.ExtractDiodeParameters();
                                          if (e.Completed) e.ComputeDiodeCurve();
                                        });
    TDataPage three(3);
    ImportTextFileToGrid(separator, *three.grid, file, message, TImportMode::imReplace);
    ImportTextFileToGrid(separator, *three.grid, file, message, TImportMode::imAppend);
    LoadAndFit<TBJTExtractDcParameters>(*three.grid, &TBJTExtractDcParameters::LoadForwardGummelData,
                                        [](TBJTExtractDcParameters& e) {
                                          e.ExtractForward();
                                          if (e.Completed) e.ComputeForwardGummelCurve();
                                        });
  }
  Application().ProcessMessages();
  return 0;
}
