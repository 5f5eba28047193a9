#pragma once
// The .save requests of a run: a current list and one an analysis has set
// aside. Ids are numbered from 1 in each run.
#include <cstdint>
#include <string>
#include <vector>

struct wordlist;

constexpr int SaveRequestKind = 7;

struct TSaveRequest {
  int32_t Id = 0;
  int Kind = SaveRequestKind;
  std::string Name;
  bool HasAnalysis = false;
  std::string Analysis;
};

// Each word, one pair of surrounding double quotes removed, becomes a request.
void AddSaves(const wordlist* words);
// The kind-7 requests as {name, analysis, 0}; the count.
struct TCollectedSave {
  std::string Name;
  bool HasAnalysis = false;
  std::string Analysis;
  int Used = 0;
};
int CollectSaves(std::vector<TCollectedSave>& saves);
void FreeSaveList();
// A non-empty current list is set aside (the current becomes empty); else
// the set-aside list becomes current again.
void SwapSaveLists();
// The other analyses' requests set aside while an analysis with its own
// outputs (noise, transfer function) runs.
class TSaveListsAside {
public:
  TSaveListsAside() { SwapSaveLists(); }
  ~TSaveListsAside() { SwapSaveLists(); }
  TSaveListsAside(const TSaveListsAside&) = delete;
  TSaveListsAside& operator=(const TSaveListsAside&) = delete;
};
// Both lists empty, ids restart at 1.
void ResetSaveLists();
const std::vector<TSaveRequest>& CurrentSaveList();
