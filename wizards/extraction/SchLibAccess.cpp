#include "SchLibAccess.h"

TIntf<ISch_Lib> CurrentSchLibrary(TIntf<ISch_ServerInterface>& server) {
  server = GetSchServer();
  if (!server) return {};
  TIntf<ISch_Document> document;
  if (!Succeeded(server->GetCurrentSchDocument(document.Put())) || !document) return {};
  return document.As<ISch_Lib>();
}

TSchLibEditBracket::TSchLibEditBracket(ISch_Lib* library) : library_(library) {
  CheckHost(library_->BeginEdit(), "BeginEdit");
}

TSchLibEditBracket::~TSchLibEditBracket() {
  if (library_) library_->EndEdit();
}

void TSchLibEditBracket::Close() {
  ISch_Lib* library = library_;
  library_ = nullptr;
  CheckHost(library->EndEdit(), "EndEdit");
}
