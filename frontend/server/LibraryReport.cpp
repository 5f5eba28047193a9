/*
 * Collects a report in memory and writes it to disk in one go at the end. BeginReport must come
 * first, since it empties the buffer that the later calls add to.
 */
#include "LibraryReport.h"
#include "ClientApi.h"
#include "ClientHolder.h"
#include "WinFileWriter.h"

// The title doubles as a path: "Amp.lib" gives "Amp.txt" in the same folder.
TLibraryReport_Text::TLibraryReport_Text(const std::string& title)
    : TLibraryReport(title), outputFileName_(ChangeFileExt(title, ".txt")) {}

void TLibraryReport_Text::BeginReport() {
  text_.clear();
  WriteLine("Simulation model report for: " + Title());
}

void TLibraryReport_Text::BeginSection(const std::string& title) {
  WriteLine(std::string(50, '-'));
  WriteLine(title);
  WriteLine("");
}

void TLibraryReport_Text::WriteLine(const std::string& text) { text_ += text + "\n"; }

// The file is written before the client is looked up, so without a client the report still exists.
void TLibraryReport_Text::EndReport() {
  WriteReplacingFile(outputFileName_, text_);
  auto client = GetClient();
  if (!client) return;
  TIntf<IServerDocument> doc;
  CheckHost(client->OpenDocument(u"Text", Utf8ToWide(outputFileName_), false, doc.Put()), "OpenDocument");
  if (doc) CheckHost(client->ShowDocument(doc.Get()), "ShowDocument");
}

std::unique_ptr<TLibraryReport> CreateLibraryReport(int kind, const std::string& title) {
  if (kind == 1) return std::make_unique<TLibraryReport_PDF>(title);
  return std::make_unique<TLibraryReport_Text>(title);
}
