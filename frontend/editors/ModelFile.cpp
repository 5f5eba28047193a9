/*
 * Finds a simulation model's file through the host's library manager, reads it into memory and
 * takes a subcircuit's pins and parameters from its text. Load does the lookup and finds the
 * definition line, then passes that line to ReadSubcircuit, which fills the lists that the name
 * lookups search. ParamEntries and SubcircuitParameters run parallel: the label at index i
 * describes the entry at index i, so neither may be reordered alone.
 */
#include "ModelFile.h"
#include <functional>
#include "ClientApi.h"
#include "ClientHolder.h"
#include "HostSim.h"
#include "SpiceText.h"
#include "StringHelpers.h"
#include "SysUtils.h"

namespace ImplementationData {
namespace {
// The separator added to the text flushes the last item. Empty items are dropped, so "a::b" cut at
// ':' gives "a" and "b". With atBlanks the separator must itself be a blank, or the last item
// would be lost.
std::vector<std::string> SplitText(const std::string& text, char separator, bool atBlanks) {
  std::vector<std::string> items;
  std::string item;
  for (char c : text + separator) {
    bool cut = atBlanks ? IsBlankChar(c) : c == separator;
    if (!cut) {
      item += c;
      continue;
    }
    if (!item.empty()) items.push_back(item);
    item.clear();
  }
  return items;
}

// "R=1" gives "R"; an entry without '=' has no name and gives an empty string.
std::string NamePart(const std::string& entry) {
  size_t eq = entry.find('=');
  return eq == std::string::npos ? std::string() : entry.substr(0, eq);
}

// "PARAMS:" or "VARS:" at the start of an item, as written in the header.
bool StartsParameterKeyword(const std::string& item) {
  return StartsText("PARAMS:", item) || StartsText("VARS:", item);
}

// A failed host call becomes an empty string, which Load treats as nothing found.
std::string Ask(const std::function<HRESULT(WideString&)>& call) {
  WideString w;
  if (!Succeeded(call(w))) return {};
  return WideToUtf8(w);
}
}  // namespace

bool IsSimetrixModelName(const std::string& modelName) {
  return StartsText("SIMetrix_", modelName) || StartsText("SIMPLIS_", modelName);
}

// "Gain:LIST:1|2" gives the caption Gain, kind 0 and the choices 1 and 2. An unknown or absent
// type leaves ParamKind at 3, an empty label makes the whole entry the caption, and Choices stays
// null without a third part.
TSubcircuitParameter::TSubcircuitParameter(std::string definition, const std::string& label)
    : Definition(std::move(definition)) {
  auto parts = SplitText(label, ':', false);
  Caption = parts.empty() ? Definition : parts[0];
  if (parts.size() > 1) {
    if (SameText(parts[1], "BOOL")) ParamKind = 1;
    else if (SameText(parts[1], "INTEGER")) ParamKind = 2;
    else if (SameText(parts[1], "LIST")) ParamKind = 0;
  }
  if (parts.size() > 2) {
    Choices = std::make_unique<TStringList>();
    for (auto& choice : SplitText(parts[2], '|', false)) Choices->Add(choice);
  }
}

TModelFile::TModelFile(bool useLibrary, bool libraryContext, const std::string& fileKind, const std::string& modelType,
                       const std::string& location, const std::string& modelName, const std::string& libraryItemId,
                       const std::string& libraryId, uint8_t libraryIdKind) {
  Load(useLibrary, libraryContext, fileKind, modelType, location, modelName, libraryItemId, libraryId, libraryIdKind);
}

void TModelFile::Load(bool useLibrary, bool libraryContext, const std::string& fileKind, const std::string& modelType,
                      const std::string& location, const std::string& modelName, const std::string& libraryItemId,
                      const std::string& libraryId, uint8_t libraryIdKind) {
  UseLibrary = useLibrary;
  FilePath.clear();
  auto manager = GetLibraryManager().As<ILibraryManager>();
  if (manager) {
    const WideString id = Utf8ToWide(libraryId), item = Utf8ToWide(libraryItemId), name = Utf8ToWide(modelName);
    if (useLibrary) {
      FoundIn = Ask([&](WideString& w) { return manager->FindComponentLibrary(libraryIdKind, id, item, w); });
      FilePath = Ask([&](WideString& w) {
        return manager->GetModelFileFromComponentLibrary(libraryIdKind, id, item, name, Utf8ToWide(modelType), w);
      });
    } else {
      uint8_t kind = ClassifyModelLocation(location);
      if (kind == 1) kind = 2;
      WideString where = Utf8ToWide(location);
      // SIMetrix and SIMPLIS names are looked up as "LB", whatever file kind the caller passed.
      WideString fileKindW = Utf8ToWide(IsSimetrixModelName(modelName) ? std::string("LB") : fileKind);
      FoundIn = Ask(
          [&](WideString& w) { return manager->LocateModelFoundIn(kind, where, name, fileKindW, libraryContext, w); });
      FilePath =
          Ask([&](WideString& w) { return manager->LocateModelPath(kind, where, name, fileKindW, libraryContext, w); });
    }
  }
  // The host may name a path that does not exist in the VFS. FoundIn is then cleared, while
  // FilePath keeps that path.
  if (FilePath.empty() || !VFS_FileExists(FilePath)) {
    FoundIn.clear();
    return;
  }
  Lines = std::make_unique<TStringList>();
  LoadLinesThroughVfs(FilePath, *Lines);
  ModelName = modelName;
  int definition = FindModelDefinitionLine(*Lines, ModelName);
  // The index is tested first because a negative one is no line to read. The upper-case copy lets
  // ".subckt" match in any letter case.
  IsSubcircuit = definition >= 0 && UpperCase(Lines->Strings(definition)).find(".SUBCKT") != std::string::npos;
  if (IsSubcircuit) ReadSubcircuit(definition);
}

void TModelFile::ReadSubcircuit(int definitionLine) {
  std::string header = Lines->Strings(definitionLine);
  int next = definitionLine + 1;
  // Lines starting with '+' continue the header, and blank lines do not end it. The first other
  // line does, and next stays there for the labels search below.
  for (; next < Lines->Count(); ++next) {
    std::string line = Trim(Lines->Strings(next));
    if (!line.empty() && line[0] != '+') break;
    header += " " + Trim(line.empty() ? line : line.substr(1));
  }
  const std::string upper = UpperCase(header);
  // PARAMS: is tried before VARS:, and only the first one found is used. The search runs on the
  // upper-case copy but the entries are cut from header, so they keep their letter case.
  for (const char* keyword : {"PARAMS:", "VARS:"}) {
    size_t at = upper.find(keyword);
    if (at == std::string::npos) continue;
    // The entries start after the keyword and whatever blanks follow it,
    // so "PARAMS:R=1" keeps its name.
    ParamEntries = std::make_unique<TStringList>();
    for (auto& entry : SplitText(header.substr(at + std::string(keyword).size()), ' ', true)) ParamEntries->Add(entry);
    break;
  }
  // Only the first line with text left after its comment is stripped can hold the labels; any
  // other line ends the search.
  for (; next < Lines->Count(); ++next) {
    std::string line = Lines->Strings(next);
    StripSemicolonComment(line);
    if (Trim(line).empty()) continue;
    if (StartsText("*#LABELS ,", line)) {
      SubcircuitParameters = std::make_unique<TSubcircuitParameterList>();
      // Position 9 is the comma that ends the prefix; SplitText drops the empty item before it.
      // Labels beyond the last entry are ignored.
      auto labels = SplitText(line.substr(9), ',', false);
      for (size_t i = 0; i < labels.size() && ParamEntries && int(i) < ParamEntries->Count(); ++i)
        SubcircuitParameters->push_back(
            std::make_unique<TSubcircuitParameter>(ParamEntries->Strings(int(i)), labels[i]));
    }
    break;
  }
  PinNames = std::make_unique<TStringList>();
  auto items = SplitText(header, ' ', true);
  // Items 0 and 1 are the directive and the model name. ".SUBCKT AMP 1 2 PARAMS: R=1" gives the
  // pins 1 and 2.
  for (size_t i = 2; i < items.size() && !StartsParameterKeyword(items[i]); ++i) PinNames->Add(items[i]);
}

std::string TModelFile::ParameterName(int index) const {
  if (index < 0 || index >= ParameterCount()) return {};
  return NamePart(ParamEntries->Strings(index));
}

bool TModelFile::DeclaresParameter(const std::string& name) const {
  for (int i = 0; i < ParameterCount(); ++i)
    if (SameText(ParameterName(i), name)) return true;
  return false;
}

// The first entry with the name decides. The result is null if that entry has no label, and
// otherwise still belongs to this object.
TSubcircuitParameter* TModelFile::FindSubcircuitParameter(const std::string& name) const {
  for (int i = 0; i < ParameterCount(); ++i)
    if (SameText(ParameterName(i), name))
      return SubcircuitParameters && size_t(i) < SubcircuitParameters->size() ? (*SubcircuitParameters)[size_t(i)].get()
                                                                              : nullptr;
  return nullptr;
}

std::string TModelFile::PinName(int index) const {
  return index >= 0 && index < PinCount() ? PinNames->Strings(index) : std::string();
}

}  // namespace ImplementationData
