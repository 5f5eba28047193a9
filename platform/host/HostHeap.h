#pragma once
// The process's C heap in 2 MiB pages. On the machines this runs on the
// first touch of a fresh 4 KiB page costs some 25 us (a virtual machine's
// page fault), and a short run touches a few thousand of them: deck cards,
// the circuit, every node's waveform, the chart's pixels. A 2 MiB page costs
// one fault.
//
// Called once at start-up, before the plug-ins load: the heap is extended
// by a reserve that is marked for large pages and handed back to the heap
// at once, so that it stays mapped (without touching its pages) and every
// block below 4 MiB is cut from it. Blocks freed go back to
// the heap for the next one instead of to the system, as a batch process
// wants. The price is memory: pages are resident 2 MiB at a time, some
// 7 MiB more at the peak of a small run.
void PlaceHeapInLargePages();
