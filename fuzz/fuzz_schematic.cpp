// A schematic library and sheet on any bytes, read as the schematic server
// stand-in reads them; each component drawn as the model preview draws it,
// and each SIM implementation read as the Sim Model dialog reads it (kind,
// model, port map, netlist template, parameters and pins); then the document
// written back and read again. The dialog's host errors are its own
// messages; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzFolder.h"
#include "Graphics.h"
#include "ImplementationData.h"
#include "SchPicture.h"
#include "SchTextObjects.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {
constexpr int kPreviewSize = 96;  // pixels: the painter fits the symbol to it

void ReadImplementation(ISch_Implementation* implementation, ISch_Component* component) {
  try {
    TImplementationData_Sch data(implementation, component);
    data.Load();
    (void)data.GetParametersCopy();
  } catch (const Exception&) {
    // A host call that failed: the dialog shows its message.
  }
}

template <class TVisit>
void ForEachChild(ISch_BasicContainer* container, TVisit visit) {
  int32_t count = 0;
  container->GetChildCount(count);
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    if (Succeeded(container->GetChild(i, child.Put())) && child) visit(child);
  }
}

void ReadComponent(ISch_Component* component, TBitmap& preview) {
  DrawSchComponent(preview.Canvas(), component, TRect{0, 0, kPreviewSize, kPreviewSize});
  ForEachChild(component, [&](TIntf<ISch_BasicContainer>& child) {
    if (auto implementation = child.As<ISch_Implementation>()) ReadImplementation(implementation.Get(), component);
  });
}

void ReadDocument(const fs::path& file, TBitmap& preview) {
  TIntf<ISch_Document> document = ReadSchDocument(file.string());
  if (!document) return;
  ForEachChild(document.Get(), [&](TIntf<ISch_BasicContainer>& child) {
    if (auto component = child.As<ISch_Component>()) ReadComponent(component.Get(), preview);
  });
  const fs::path copy = file.parent_path() / ("copy" + file.extension().string());
  if (Succeeded(WriteSchDocument(document.Get(), copy.string()))) (void)ReadSchDocument(copy.string());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fs::path& folder = fuzz_folder::ProcessFolder("fuzz_schematic.");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TBitmap preview;
  preview.SetPixelFormat(TPixelFormat::pf32bit);
  preview.SetSize(kPreviewSize, kPreviewSize);
  for (const char* name : {"Sim.SchLib", "Sheet.SchDoc"})
    ReadDocument(fuzz_folder::WriteInput(folder, name, text), preview);
  return 0;
}
