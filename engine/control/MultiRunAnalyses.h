#pragma once
// The analyses the sweep and Monte Carlo commands repeat: the keywords that
// select them, the deck's cards that set them up, the hidden operating point
// of a kept setup, and the decision whether a run has anything to show.
#include <string>
#include <vector>

#include "simcode/SimCodeDevice.h"

struct TCard;
struct wordlist;


class TMultiRunAnalyses {
public:
  TMultiRunAnalyses() = default;
  ~TMultiRunAnalyses();
  TMultiRunAnalyses(const TMultiRunAnalyses&) = delete;
  TMultiRunAnalyses& operator=(const TMultiRunAnalyses&) = delete;

  // An analysis keyword sets its flag; false for another word.
  bool TakeKeyword(const char* word);
  // No keyword given: every analysis, the operating point when the deck has
  // an .op card.
  void SelectAllWhenNone() { All = !(Op || Ac || Dc || Tran || Noise || Tf); }
  // The first .ac, .dc, .tran and .noise cards and every .tf card of the
  // deck, up to .end.
  void CollectCards(const TCard* deck);
  // The requested analyses without a card: "AC,DC" (empty when none).
  std::string MissingCards() const;
  bool Runnable() const;

  // Runs body(name, keyword, card words) for each analysis to run, in the
  // order OP, AC, DC, TRAN, NOISE, then the TF cards in deck order.
  template <class F>
  void ForEach(F body) const {
    if (Op) body("OP", "op", nullptr);
    const struct {
      bool Selected;
      const char* Name;
      const char* Keyword;
      wordlist* Words;
    } rows[] = {{Ac, "AC", "ac", AcWords},
                {Dc, "DC", "dc", DcWords},
                {Tran, "TRAN", "tran", TranWords},
                {Noise, "NOISE", "noise", NoiseWords}};
    for (const auto& r : rows)
      if ((All || r.Selected) && r.Words) body(r.Name, r.Keyword, r.Words);
    if (All || Tf)
      for (wordlist* words : TfWords) body("TF", "tf", words);
  }

private:
  bool All = false, Op = false, Ac = false, Dc = false, Tran = false, Noise = false, Tf = false;
  wordlist *AcWords = nullptr, *DcWords = nullptr, *TranWords = nullptr, *NoiseWords = nullptr;
  std::vector<wordlist*> TfWords;
};

// With the option KeepLastSetup on: an operating point without the viewer,
// whose plot goes, and the option off. The task's jobs stay the deck's.
void ResetLastSetup();
// Whether a run of the analysis has results to show: the vectors of the
// current plot for OP (and NOISE and TF with card words), the deck's plot
// requests for AC, DC and TRAN with card words. Without names and with card
// words the warning (its %s the analysis name) goes to the listing.
bool HasOutputNames(const char* analysis, const wordlist* cardWords, const char* warningFormat);
