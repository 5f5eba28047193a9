// The deck reader and the subcircuit expansion on any bytes: the input is
// the netlist file, read, cleaned and expanded as the deck driver does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "DeckReader.h"
#include "EngineHooks.h"
#include "PolySources.h"
#include "SubcircuitExpander.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace fs = std::filesystem;

namespace {
void FreeCards(TCard* card) {
  while (card) {
    TCard* next = card->Next;
    EngineFree(card->Text);
    EngineFree(card->ErrorText);
    FreeCards(card->Children);
    EngineFree(card);
    card = next;
  }
}

// Includes may name only files of the deck's own folder: a path elsewhere
// (a device, a pipe, the whole disk) tests the machine, not the reader.
bool IncludesStayInFolder(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    bool include = false;
    for (std::size_t i = 0; i + 8 <= line.size() && !include; ++i)
      include = CiPrefix(".include", std::string(line.substr(i, 8)).c_str());
    if (include && line.find_first_of("/\\~") != std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

// A folder of this process with a small library that decks may include.
const fs::path& DeckFolder() {
  static const fs::path folder = [] {
    fs::path dir = fs::temp_directory_path() / ("fuzz_deck." + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.lib") << ".subckt div in out\nr1 in out 1k\nr2 out 0 1k\n.ends\n";
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(DeckFolder(), ignored);
    });
    return dir;
  }();
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!IncludesStayInFolder(text)) return -1;
  const fs::path deck = DeckFolder() / "deck.nsx";
  std::ofstream(deck, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));

  static TNullMessageSink sink;
  CreateEngineHeap();
  ResetDeckReader();
  ControlHooks().FreeCardList = FreeCards;
  EngineContext().Messages = &sink;
  EngineContext().NetlistName = deck.string();
  TTextFile file;
  TCard* cards = nullptr;
  if (OpenTextForRead(file, deck.string())) ReadNetlistLines(file, cards);
  if (cards) {
    FreeCards(CopyCardList(cards));
    for (TCard* card = cards->Next; card; card = card->Next)
      if (card->Text) NormalizeCardTextQuiet(card->Text);
    TranslatePolySources(cards->Next);
    cards->Next = ExpandSubcircuits(cards->Next);
  }
  FreeCards(cards);
  ResetEngineContext();
  ResetDeckReader();
  ControlHooks() = TControlHooks{};
  DestroyEngineHeap();
  return 0;
}
