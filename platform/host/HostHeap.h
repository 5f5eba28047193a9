#pragma once
#include <string>

// The process's C heap in 2 MiB pages. On the machines this runs on the
// first touch of a fresh 4 KiB page costs some 25 us (a virtual machine's
// page fault), and a short run touches a few thousand of them: deck cards,
// the circuit, every node's waveform, the chart's pixels. A 2 MiB page costs
// one fault.
//
// Called once at start-up, before the plug-ins load: the heap is extended
// by a reserve that is marked for large pages and handed back to the heap
// at once, so that it stays mapped (without touching its pages) and every
// block is cut from it while it lasts; a large zeroed one is then cleared
// by the heap (the screen surface maps its own for that reason). Blocks
// freed go back to the heap for the next one instead of to the system, as a
// batch process wants. The price is memory: pages are resident 2 MiB at a
// time, some 1.5-3 MiB more at the peak of a small run, whose few hundred
// faults the reserve would not save anyway: a run takes it only for a deck
// whose circuit is large (LargePagesPay).
void PlaceHeapInLargePages();

// Whether a run of this deck gains from the reserve: its file is long enough
// to make a circuit whose matrix, instances and waveforms fill megabytes.
// A script's runs are not known in advance, so a script takes it.
bool LargePagesPay(const std::string& deck);

// For a run that takes no reserve: the heap grows by 768 KiB at once, and
// the kernel puts those pages in place in one call instead of a fault each
// (a 3-line deck's run wrote some 650 KiB of fresh heap pages: the deck,
// the circuit, the chart, the settings; and its blocks do not lie packed).
// The heap then keeps what is freed at its top rather than giving it back,
// as a batch process wants. The run's peak measured the same as with half
// of it populated.
void PopulateHeapStart();
