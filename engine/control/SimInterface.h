#pragma once
// The deck's option cards, taken out of the deck for the simulation.
struct TCard;

// Every card after the title whose text begins with ".opt", normalised, in
// reverse deck order.
TCard* ExtractOptionCards(TCard* deck);
