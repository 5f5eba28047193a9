// Data the loader maps and nothing writes: its pages stay out of the process
// until something writes or populates them.
extern "C" {
__attribute__((visibility("default"))) int PrefaultProbeData[16384] = {7};
}
