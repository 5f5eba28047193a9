/*
 * Keeps the save requests in one module-wide state of two lists and an id counter. AddSaves fills
 * the current list, CollectSaves copies it out, and SwapSaveLists exchanges it with the list set
 * aside.
 */
#include "SaveRequests.h"

#include "runtime/Wordlist.h"

namespace {
struct TSaveListsState {
  std::vector<TSaveRequest> Current;
  std::vector<TSaveRequest> SetAside;
  int32_t NextId = 1;
};
TSaveListsState saveLists;

std::string Unquoted(const char* word) {
  std::string s = word ? word : "";
  // The length test keeps a lone quote character as it is, since it cannot be both ends of a pair.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}
}  // namespace

void AddSaves(const wordlist* words) {
  for (const wordlist* w = words; w; w = w->Next) {
    TSaveRequest request;
    request.Id = saveLists.NextId++;
    request.Name = Unquoted(w->Word);
    saveLists.Current.push_back(std::move(request));
  }
}

int CollectSaves(std::vector<TCollectedSave>& saves) {
  saves.clear();
  for (const TSaveRequest& r : saveLists.Current)
    if (r.Kind == SaveRequestKind) saves.push_back(TCollectedSave{r.Name, r.HasAnalysis, r.Analysis, 0});
  return static_cast<int>(saves.size());
}

// Leaves the set-aside list and the id counter alone; only ResetSaveLists restarts the ids.
void FreeSaveList() { saveLists.Current.clear(); }

void SwapSaveLists() {
  if (!saveLists.Current.empty()) {
    saveLists.SetAside = std::move(saveLists.Current);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    saveLists.Current.clear();
  } else {
    saveLists.Current = std::move(saveLists.SetAside);
    saveLists.SetAside.clear();
  }
}

void ResetSaveLists() { saveLists = TSaveListsState{}; }

const std::vector<TSaveRequest>& CurrentSaveList() { return saveLists.Current; }
